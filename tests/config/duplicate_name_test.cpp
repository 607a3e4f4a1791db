/*
 * Checks that duplicatename gives a copy's title a final "(n)" that no title in the working list
 * already holds, comparing without regard to case. Each case builds a working group with the
 * duplicated title first and the other titles after it, then compares the result with the expected
 * title.
 */
#include "config/duplicate_name.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

using test::Item;

TEST(DuplicateName, RaisesTheFinalNumberPastEveryTakenTitle)
{
    struct Case
    {
        const char *title;
        std::vector<const char *> others; // titles of the working list besides the duplicated one
        const char *expected;
    };
    // Only a final "(n)" holding plain digits is raised, as "(7)" to "(8)". Texts like "(x)",
    // "()", "(-4)", an eleven-digit number or a lone ")" get " (2)" added instead. Blanks around
    // the title are trimmed first.
    const Case cases[] = {
        {"Docs", {}, "Docs (2)"},
        {"Docs (2)", {}, "Docs (3)"},
        {"Docs (2)", {"docs (3)", "DOCS (4)"}, "Docs (5)"},
        {"Backup (3)", {"backup (4)"}, "Backup (5)"},
        {"Docs (x)", {}, "Docs (x) (2)"},
        {"", {}, "(2)"},
        {"   ", {"(2)"}, "(3)"},
        {"  Docs  ", {}, "Docs (2)"},
        {"Docs ()", {}, "Docs () (2)"},
        {"Docs (-4)", {}, "Docs (-4) (2)"},
        {"Docs (99999999999)", {}, "Docs (99999999999) (2)"},
        {"Docs)", {}, "Docs) (2)"},
        {"(7)", {}, "(8)"},
        {"a (1) (b)", {}, "a (1) (b) (2)"},
    };
    for (const Case &c : cases) {
        // The duplicated title sits in the list itself, so it counts as taken too.
        tbackupgroup working{Item(QString::fromUtf8(c.title))};
        for (const char *other : c.others)
            working.push_back(Item(QString::fromUtf8(other)));
        EXPECT_EQ(duplicatename(QString::fromUtf8(c.title), working), QString::fromUtf8(c.expected))
            << c.title;
    }
}

TEST(DuplicateName, TheDuplicatedTitleItselfCounts)
{
    // "Docs (1)" would come back as "Docs (2)"; a list already holding "Docs (2)" moves it on.
    const tbackupgroup working{Item(QStringLiteral("Docs (2)")), Item(QStringLiteral("Docs (1)"))};
    // "Docs (2)" is already in the list, so the first free number is 3.
    EXPECT_EQ(duplicatename(QStringLiteral("Docs (1)"), working), u"Docs (3)");
}

} // namespace
} // namespace tessel

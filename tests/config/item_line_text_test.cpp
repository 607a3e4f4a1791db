/*
 * Tests the one-line text that stands for an item in a list, its split back into columns, and the
 * helpers that flatten line breaks and trim text.
 */
#include "config/item_line_text.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

using test::Item;

TEST(ItemLineText, CopyAndProgramItemsAndTheirColumns)
{
    titemrecord photos =
        Item(QStringLiteral("Photos"), QStringLiteral("/data/Photos"), QStringLiteral("/backup/Photos"));
    // The number and a period lead, and columns are joined by a comma and two blanks.
    // composeitemstring gives the same line without the number, and a program item shows its path
    // after "Execute:" with its parameters left out.
    EXPECT_EQ(ItemLineText(3, photos), u"3. Photos,  /data/Photos,  /backup/Photos");
    titemrecord program = Item(QStringLiteral("Sync"), QStringLiteral("/usr/bin/sync"), QStringLiteral("-f"));
    program.executefile = true;
    EXPECT_EQ(composeitemstring(program), u". Sync,  Execute: /usr/bin/sync,  ");

    struct Case
    {
        QString line;
        ItemColumns columns;
    };
    // Only the first two commas split the line, and missing columns come back empty.
    const Case cases[] = {
        {QStringLiteral("3. Photos,  /a,  /b"), {"3. Photos", "  /a", "  /b"}},
        // A comma in the title shifts the later columns; the third keeps every further comma.
        {QStringLiteral("1. A, B,  /a,  /b"), {"1. A", " B", "  /a,  /b"}},
        {QStringLiteral("1. Sync,  Execute: /x,  "), {"1. Sync", "  Execute: /x", "  "}},
        {QStringLiteral("no commas"), {"no commas", "", ""}},
        {QStringLiteral("one, comma"), {"one", " comma", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitItemColumns(c.line), c.columns) << c.line.toStdString();
}

TEST(ItemLineText, LineBreaksBecomeBlanksAndTrimmingTakesControlCharacters)
{
    // CR LF gives two blanks and LF one; trimming also takes tabs and line-end characters.
    EXPECT_EQ(OneLineText(QStringLiteral("two\r\nlines\nhere")), u"two  lines here");
    EXPECT_EQ(TrimmedText(QStringLiteral("\t  Docs \r\n")), u"Docs");
    EXPECT_EQ(TrimmedText(QStringLiteral(" \t ")), u"");
}

} // namespace
} // namespace tessel

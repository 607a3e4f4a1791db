/*
 * Checks the search dialog against a small GroupTable and a group of 300 generated entries. The
 * fixture passes the table to the form and records each activation and each located (group, item)
 * pair. Messages the form shows land in messages_, so refused searches can be checked without a
 * real message box.
 */
#include "dialogs/find_form.h"

#include "support/scripted_messages.h"
#include "support/window_checks.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tessel::dialogs {
namespace {

// A record with only a title and, optionally, a source. The search reads these two fields.
titemrecord Item(const QString &title, const QString &source = QString())
{
    titemrecord item;
    item.title = title;
    item.source = source;
    return item;
}

class FindForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A group's first record is its name: "ABC" is group 0's name, so group 0's matches read
        // "ABC  |  <title>". "ab" matches the titles ABC and Tab backup without regard to case,
        // and none of these sources contain it.
        table_.groups[0] = {Item("ABC"), Item("Tab backup", "/x/y"), Item("Other", "/data/Invoices")};
        table_.groups[1] = {Item("Mail"), Item("Old", "/Invoices/2024")};
        tbackupgroup big{Item("Many")};
        for (int i = 0; i < 300; ++i)
            big.push_back(Item(QStringLiteral("entry %1").arg(i)));
        // Group 2 holds its name "Many" and then "entry 0" to "entry 299", giving 300 titles that
        // all match "entry".
        table_.groups[2] = big;
        table_.groupcount = 3;
    }
    // Hands the form the fixture's table. It also counts activations and appends each located
    // (group, item) pair, so the tests can check what the form reported.
    FindContext Context()
    {
        FindContext context;
        context.table = &table_;
        context.activated = [this] { ++activations_; };
        context.locate = [this](int group, int item) { located_.push_back({group, item}); };
        return context;
    }

    GroupTable table_;
    int activations_ = 0;
    std::vector<std::pair<int, int>> located_;
    test::ScriptedMessages messages_;
};

TEST_F(FindForm, RefusalsLeaveTheListAlone)
{
    Tfindform form(Context());
    form.show();
    EXPECT_EQ(form.windowTitle(), u"Search");
    // Showing the form calls its activated callback at least once.
    EXPECT_GE(activations_, 1);
    EXPECT_EQ(test::UnnamedControls(&form), QStringList());
    EXPECT_EQ(form.finded->accessibleName(), u"Find");
    struct Case
    {
        const char *text;
        bool titles;
        bool names;
        const char *message;
    };
    // Each case must be refused with its message. " x " is three characters, yet it gets the
    // too-short message, so the length is judged after the blanks are trimmed. "ab" with both
    // boxes unchecked has nothing to search in.
    const Case cases[] = {
        {"", true, true, "Nothing to search for."},
        {" x ", true, true, "Search string must be longer than one character."},
        {"ab", false, false, "At least one of the check boxes must be checked"},
    };
    form.finded->setText(QStringLiteral("ab"));
    form.searchbtn->click();
    // This successful search fills the list with two rows, and each refused search below must
    // leave those two rows in place.
    ASSERT_EQ(form.ListBox1->count(), 2);
    for (const Case &c : cases) {
        form.finded->setText(QString::fromUtf8(c.text));
        form.titlescb->setChecked(c.titles);
        form.fnamescb->setChecked(c.names);
        form.searchbtn->click();
        EXPECT_EQ(messages_.shown.back().message, QString::fromUtf8(c.message));
        EXPECT_EQ(form.ListBox1->count(), 2);
    }
}

TEST_F(FindForm, ListsAtMostTwoHundredMatchesAndLocatesTheSelectedOne)
{
    Tfindform form(Context());
    form.show();
    form.finded->setText(QStringLiteral("entry"));
    form.searchbtn->click();
    // 300 titles match, and the list and the status line stop at 200.
    EXPECT_EQ(form.ListBox1->count(), 200);
    EXPECT_EQ(form.statuspanel->text(), u" 200 matches");
    EXPECT_EQ(form.ListBox1->currentRow(), 0);

    form.fnamescb->setChecked(true);
    form.titlescb->setChecked(false);
    form.finded->setText(QStringLiteral("invo"));
    form.searchbtn->click();
    // Only group 0's "Other" is listed, though Old's source, /Invoices/2024, also contains "invo".
    ASSERT_EQ(form.ListBox1->count(), 1);
    EXPECT_EQ(form.ListBox1->item(0)->text(), u"ABC  |  Other [Item]");

    form.finded->setText(QStringLiteral("zz"));
    form.searchbtn->click();
    EXPECT_EQ(form.ListBox1->count(), 0);
    EXPECT_EQ(form.statuspanel->text(), u" 0 matches");
    // Locate with an empty list reports nothing and keeps the dialog open.
    form.locatebtn->click(); // nothing selected
    EXPECT_TRUE(located_.empty());
    EXPECT_TRUE(form.isVisible());

    form.titlescb->setChecked(true);
    form.finded->setText(QStringLiteral("ab"));
    form.searchbtn->click();
    // Row 1 is Tab backup, record 1 of group 0, so locate reports (0, 1) and then hides the form.
    form.ListBox1->setCurrentRow(1);
    form.locatebtn->click();
    EXPECT_EQ(located_, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_FALSE(form.isVisible());
}

} // namespace
} // namespace tessel::dialogs

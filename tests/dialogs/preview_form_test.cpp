/*
 * Checks the preview of planned backup actions: the summary lines, the list model's columns,
 * filtering and sorting, and the keyboard ways to close or run. TwoItems builds the plan most
 * tests share, starting items with StartItem and adding actions under the current item in walk
 * order. The form hands out its PreviewModel, which both the filter combo and the header sort act
 * on. Tests read its rows back as display text.
 */
#include "dialogs/preview_form.h"
#include "dialogs/preview_model.h"
#include "support/window_checks.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace tessel::dialogs {
namespace {

using engine::PlannedActions;
using engine::PlannedKind;

class PreviewFormTest : public ::testing::Test
{
protected:
    // Counts and sizes follow the default locale, so US English is set for "9,812" and "7.88 KiB"
    // to come out as written. TearDown puts the C locale back so later tests see the usual
    // default.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// Two items: a mirror with a bit of everything, and a timestamped copy.
PlannedActions TwoItems()
{
    PlannedActions plan;
    plan.StartItem(QStringLiteral("Letters"));
    plan.Add(PlannedKind::NewFile, "/home/ann/Letters", "b.txt", 2048);
    plan.Add(PlannedKind::ChangedFile, "/home/ann/Letters", "a.txt", 100);
    plan.Add(PlannedKind::NewFile, "/home/ann/Letters/old", "c.txt", 5000);
    plan.Add(PlannedKind::TrashedFile, "/backup/Letters", "gone.txt", 10);
    plan.Add(PlannedKind::RemovedFolder, "/backup/Letters", "empty", 0);
    plan.Add(PlannedKind::Unreadable, "/home/ann/Letters", "secret", 0, "Permission denied");
    plan.StartItem(QStringLiteral("Photos"));
    plan.Add(PlannedKind::LinkedFile, "/home/ann/Photos", "p1.jpg", 3 * 1024 * 1024);
    plan.Add(PlannedKind::NewFile, "/home/ann/Photos", "p2.jpg", 1024);
    return plan;
}

// Reads the display text of every row the model gives now, after filter and sort.
QStringList Column(const PreviewModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, column)).toString();
    return texts;
}

TEST_F(PreviewFormTest, SummaryCountsAndSizesEachKindThenTheGuardAndAStop)
{
    PlannedActions plan = TwoItems();
    // New files add up to 2048 + 5000 + 1024 = 8072 bytes, and 8072 / 1024 = 7.88 KiB. The removed
    // folder and the unreadable entry get a count but no size.
    EXPECT_EQ(PreviewSummaryLines(plan),
              (QStringList{"New files to copy: 3 (7.88 KiB)", "Changed files to copy: 1 (100 bytes)",
                           "Unchanged files to link to the previous copy: 1 (3.00 MiB)",
                           "Files to move to the trash: 1 (10 bytes)", "Folders to remove: 1",
                           "Could not be read: 1"}));

    PlannedActions guarded;
    guarded.StartItem(QStringLiteral("Docs"));
    // With nothing planned, a held guard and a stop give the "nothing" line, then the guard line
    // with both counts, then the stop line.
    guarded.CurrentItem().guardHeld = true;
    guarded.CurrentItem().filesToTrash = 9812;
    guarded.CurrentItem().filesInBackup = 10040;
    guarded.stopped = true;
    EXPECT_EQ(PreviewSummaryLines(guarded),
              (QStringList{"Nothing would be copied, linked or deleted.",
                           "\"Docs\" would delete 9,812 of 10,040 files in the backup: the run asks before "
                           "deleting them.",
                           "The preview was stopped: the list is not complete."}));
}

// Filtering and sorting both act on the model the form hands out, so one model reads back every
// state.
TEST_F(PreviewFormTest, ListFiltersByKindAndSortsByEachColumnKeepingTheWalksOrderForTies)
{
    Tpreviewform form(QStringLiteral("backup group \"Mine\""), TwoItems());
    PreviewModel &model = *form.model();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Preview of backup group \"Mine\""));
    ASSERT_EQ(model.columnCount(), 4); // two items: the item column is there
    EXPECT_EQ(
        Column(model, PreviewModel::FileColumn),
        (QStringList{"/home/ann/Letters/b.txt", "/home/ann/Letters/a.txt", "/home/ann/Letters/old/c.txt",
                     "/backup/Letters/gone.txt", "/backup/Letters/empty", "/home/ann/Letters/secret",
                     "/home/ann/Photos/p1.jpg", "/home/ann/Photos/p2.jpg"}));
    // The removed folder and the unreadable file have no size and show an empty cell.
    EXPECT_EQ(Column(model, PreviewModel::SizeColumn),
              (QStringList{"2.00 KiB", "100 bytes", "4.88 KiB", "10 bytes", "", "", "3.00 MiB", "1.00 KiB"}));
    // The read error is kept and ends that row's tooltip.
    EXPECT_TRUE(model.data(model.index(5, PreviewModel::FileColumn), Qt::ToolTipRole)
                    .toString()
                    .endsWith("Permission denied"));

    QStringList filters;
    for (int i = 0; i < form.showcombo->count(); ++i)
        filters << form.showcombo->itemText(i);
    // Each filter's caption carries its count, the first covering all 8 rows.
    EXPECT_EQ(filters, (QStringList{"Everything (8)", "New files (3)", "Changed files (1)",
                                    "Unchanged files, linked (1)", "Files to the trash (1)",
                                    "Folders removed (1)", "Could not be read (1)"}));
    form.showcombo->setCurrentIndex(1);
    EXPECT_EQ(
        Column(model, PreviewModel::FileColumn),
        (QStringList{"/home/ann/Letters/b.txt", "/home/ann/Letters/old/c.txt", "/home/ann/Photos/p2.jpg"}));

    // A click on a header sorts the shown rows; the filter keeps the order when it changes.
    form.actionsview->horizontalHeader()->setSortIndicator(PreviewModel::SizeColumn, Qt::DescendingOrder);
    EXPECT_EQ(
        Column(model, PreviewModel::FileColumn),
        (QStringList{"/home/ann/Letters/old/c.txt", "/home/ann/Letters/b.txt", "/home/ann/Photos/p2.jpg"}));
    // Going back to Everything keeps the descending size sort.
    form.showcombo->setCurrentIndex(0);
    EXPECT_EQ(Column(model, PreviewModel::SizeColumn),
              (QStringList{"3.00 MiB", "4.88 KiB", "2.00 KiB", "1.00 KiB", "100 bytes", "10 bytes", "", ""}));
    // Ties (the two without a size) stay in the walk's order either way.
    EXPECT_EQ(Column(model, PreviewModel::FileColumn).mid(6),
              (QStringList{"/backup/Letters/empty", "/home/ann/Letters/secret"}));
    form.actionsview->horizontalHeader()->setSortIndicator(PreviewModel::SizeColumn, Qt::AscendingOrder);
    EXPECT_EQ(Column(model, PreviewModel::FileColumn).mid(0, 2),
              (QStringList{"/backup/Letters/empty", "/home/ann/Letters/secret"}));

    // Entries directly in the Letters folder, secret included, come before old/c.txt in its
    // subfolder, although comparing the whole text would put old/c.txt before secret.
    form.actionsview->horizontalHeader()->setSortIndicator(PreviewModel::FileColumn, Qt::AscendingOrder);
    EXPECT_EQ(
        Column(model, PreviewModel::FileColumn),
        (QStringList{"/backup/Letters/empty", "/backup/Letters/gone.txt", "/home/ann/Letters/a.txt",
                     "/home/ann/Letters/b.txt", "/home/ann/Letters/secret", "/home/ann/Letters/old/c.txt",
                     "/home/ann/Photos/p1.jpg", "/home/ann/Photos/p2.jpg"}));
    // Kinds sort in the order of the kinds, not alphabetically by name, so New comes before
    // Changed.
    form.actionsview->horizontalHeader()->setSortIndicator(PreviewModel::KindColumn, Qt::AscendingOrder);
    EXPECT_EQ(Column(model, PreviewModel::KindColumn),
              (QStringList{"New", "New", "New", "Changed", "Unchanged, linked", "To trash", "Folder removed",
                           "Could not be read"}));
    form.actionsview->horizontalHeader()->setSortIndicator(PreviewModel::ItemColumn, Qt::DescendingOrder);
    EXPECT_EQ(Column(model, PreviewModel::ItemColumn).first(), QStringLiteral("Photos"));

    // One item has no item column.
    PlannedActions one;
    one.StartItem(QStringLiteral("Only"));
    one.Add(PlannedKind::NewFile, "/a", "b", 1);
    // With a single item the item column is dropped, leaving 3.
    EXPECT_EQ(PreviewModel(one).columnCount(), 3);
}

TEST_F(PreviewFormTest, EnterClosesRunIsAskedForAndEveryControlHasAName)
{
    struct Case
    {
        const char *what;
        std::function<void(Tpreviewform &)> act;
        int result;
    };
    // Enter in the list and Escape reject; Alt+R and pressing Run accept.
    const Case cases[] = {
        {"Enter in the list", [](Tpreviewform &form) { QTest::keyClick(form.actionsview, Qt::Key_Return); },
         QDialog::Rejected},
        {"Escape", [](Tpreviewform &form) { QTest::keyClick(form.showcombo, Qt::Key_Escape); },
         QDialog::Rejected},
        {"Alt+R", [](Tpreviewform &form) { QTest::keyClick(&form, Qt::Key_R, Qt::AltModifier); },
         QDialog::Accepted},
        {"Run pressed", [](Tpreviewform &form) { form.runbutton->click(); }, QDialog::Accepted},
    };
    for (const Case &c : cases) {
        Tpreviewform form(QStringLiteral("backup item \"Letters\""), TwoItems());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // The unnamed controls are joined into the message so a failure lists them.
        EXPECT_TRUE(test::UnnamedControls(&form).isEmpty())
            << test::UnnamedControls(&form).join(", ").toStdString();
        // Every case starts with the list focused, so Enter and the access key both act from
        // there.
        form.actionsview->setFocus();
        c.act(form);
        // An access key presses its button after the button's short press animation.
        EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }, 2000)) << c.what;
        EXPECT_EQ(form.result(), c.result) << c.what;
    }
}

TEST_F(PreviewFormTest, TheShowLabelLeadsToTheFilter)
{
    Tpreviewform form(QStringLiteral("backup item \"Letters\""), TwoItems());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Alt+S, the Show label's access key, moves focus to the filter combo.
    QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(form.showcombo->hasFocus());
    // On Linux a combo box is read out by its value and labelled by its label.
    EXPECT_EQ(form.showcombo->accessibleName(), u"Show");
}

} // namespace
} // namespace tessel::dialogs

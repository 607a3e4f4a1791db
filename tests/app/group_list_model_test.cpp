/*
 * Tests for GroupListModel, the list model over a GroupTable that the test owns. The model edits
 * the table it was given: its check marks are the table's savedchecks string, one character per
 * group, so the tests inspect the table directly after each change. Reset must be called before
 * use; it loads the rows and hands out new per-row keys. Group, TableOf and Rows build tables and
 * render rows as "title" or "title [x]".
 */
#include "app/group_list_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tessel::app {
namespace {

tbackupgroup Group(const char *title)
{
    titemrecord record;
    record.title = QString::fromUtf8(title);
    return {record};
}

// Groups fill slots in order while groupcount grows; savedchecks is taken as given, even if longer
// than the group list.
GroupTable TableOf(std::initializer_list<const char *> titles, const char *checks)
{
    GroupTable table;
    for (const char *title : titles)
        table.groups[static_cast<std::size_t>(table.groupcount++)] = Group(title);
    table.savedchecks = QString::fromUtf8(checks);
    return table;
}

QStringList Rows(const GroupListModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.Title(row) + (model.IsChecked(row) ? " [x]" : "");
    return rows;
}

// The marks live in the table's savedchecks alone: what the list shows is what a save writes and a
// Backup runs, through every change of the groups.
TEST(GroupListModel, MarksStayWithTheirGroupsInTheTable)
{
    struct Case
    {
        const char *name;
        std::function<void(GroupListModel &)> change;
        QStringList rows;
        QString savedchecks;
    };
    const Case cases[] = {
        // A file may hold more marks than groups: a group added later must not take a stale one.
        {"read with marks beyond the groups, then added",
         [](GroupListModel &m) { m.AppendGroup(Group("D")); },
         {"A [x]", "B", "C [x]", "D"},
         "1010"},
        {"swapped", [](GroupListModel &m) { m.SwapGroups(0, 1); }, {"B", "A [x]", "C [x]"}, "011"},
        {"removed", [](GroupListModel &m) { m.RemoveGroup(0); }, {"B", "C [x]"}, "01"},
        {"checked and cleared",
         [](GroupListModel &m) {
             m.SetChecked(1, true);
             m.setData(m.index(0), Qt::Unchecked, Qt::CheckStateRole);
         },
         {"A", "B [x]", "C [x]"},
         "011"},
        {"replaced",
         [](GroupListModel &m) { m.ReplaceGroup(2, Group("Z")); },
         {"A [x]", "B", "Z [x]"},
         "101"},
    };
    for (const Case &c : cases) {
        // Five marks for three groups: A, B and C read as 1, 0, 1, and after appending D the
        // string becomes "1010", so the two extra marks are dropped and D starts unchecked.
        GroupTable table = TableOf({"A", "B", "C"}, "10111");
        GroupListModel model(table);
        model.Reset();
        c.change(model);
        EXPECT_EQ(Rows(model), c.rows) << c.name;
        EXPECT_EQ(table.savedchecks, c.savedchecks) << c.name;
        // The row count follows groupcount after every change.
        EXPECT_EQ(model.rowCount(), table.groupcount) << c.name;
        std::vector<bool> expected;
        for (const QString &row : c.rows)
            expected.push_back(row.endsWith(" [x]"));
        EXPECT_EQ(model.CheckedRows(), expected) << c.name;
    }
}

TEST(GroupListModel, KeysFollowTheirGroupsAndAreNewAfterAReset)
{
    GroupTable table = TableOf({"A", "B", "C"}, "");
    GroupListModel model(table);
    model.Reset();
    const quint64 b = model.KeyOfRow(1);
    // A key of 0 marks "no row", so a real row's key is never 0.
    EXPECT_NE(b, 0u);
    // The key stays with group B as it moves from row 1 to row 2, then to row 1 once row 0 is
    // removed, and finds nothing once B is gone.
    model.SwapGroups(1, 2);
    EXPECT_EQ(model.RowOfKey(b), 2);
    model.RemoveGroup(0);
    EXPECT_EQ(model.RowOfKey(b), 1);
    model.RemoveGroup(1);
    EXPECT_EQ(model.RowOfKey(b), -1);
    const quint64 c = model.KeyOfRow(0);
    model.Reset();
    // Keys from before a Reset no longer find a row.
    EXPECT_EQ(model.RowOfKey(c), -1);
    // A row past the end has key 0, and key 0 matches no row.
    EXPECT_EQ(model.KeyOfRow(5), 0u);
    EXPECT_EQ(model.RowOfKey(0), -1);
}

TEST(GroupListModel, OnlyTheUsersMarksCountAsEdits)
{
    GroupTable table = TableOf({"A", "B"}, "01");
    GroupListModel model(table);
    // The spy starts before Reset and is cleared after the tooltips are set, so only the later
    // check changes are counted.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.Reset();
    model.SetToolTips([](const QString &title) { return "last run of " + title; });
    EXPECT_EQ(model.index(1).data(Qt::ToolTipRole).toString(), u"last run of B");
    changes.clear();
    model.SetChecked(1, true); // already checked: nothing changes
    model.SetChecked(0, true);
    // Checking the row that is already checked emits nothing, and the real change emits once with
    // only CheckStateRole.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(2).value<QList<int>>(), QList<int>{Qt::CheckStateRole});
    // Titles cannot be edited through the view; only the check state can.
    EXPECT_FALSE(model.setData(model.index(0), QStringLiteral("renamed"), Qt::EditRole));
    EXPECT_EQ(model.Title(0), u"A");
}

} // namespace
} // namespace tessel::app

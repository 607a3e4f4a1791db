/*
 * Tests TMyCheckListBox over a QStandardItemModel of checkable lines: row height, reading and
 * setting marks by row with the checkChanged signal, toggling by mouse, Space and a screen
 * reader's action, the accessible tree of lines, Shift+F10 menu requests and the sideways extent.
 * CheckableLines gives unmarked, non-editable lines, so each test starts with no marks set.
 */
#include "widgets/my_check_list_box.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace tessel::widgets {
namespace {

// Lines with an empty check box each, as the program's own list models give them.
class CheckableLines : public QStandardItemModel
{
public:
    explicit CheckableLines(const QStringList &texts)
    {
        for (const QString &text : texts)
            Append(text);
    }
    void Append(const QString &text) { insertRow(rowCount(), Line(text)); }
    void Insert(int row, const QString &text) { insertRow(row, Line(text)); }

private:
    static QStandardItem *Line(const QString &text)
    {
        auto *line = new QStandardItem(text);
        line->setCheckable(true);
        line->setEditable(false);
        // Every line starts without a mark, so only what a test does can set one.
        line->setCheckState(Qt::Unchecked);
        return line;
    }
};

TEST(TMyCheckListBox, LinesAreNineteenPixelsUntilTheOwnerSaysOtherwise)
{
    CheckableLines lines({QStringLiteral("System Registry"), QStringLiteral("Documents")});
    TMyCheckListBox list;
    list.resize(300, 200);
    list.setModel(&lines);
    list.show();
    // The default height is 19, so row 1 starts where row 0 ends.
    EXPECT_EQ(list.rowRect(0).height(), 19);
    EXPECT_EQ(list.rowRect(1).top(), 19);

    // The new height holds for every row: row 1 now starts at 25.
    list.setItemHeight(25);
    EXPECT_EQ(list.rowRect(1).top(), 25);
}

TEST(TMyCheckListBox, CheckMarksByRow)
{
    CheckableLines lines({QStringLiteral("a"), QStringLiteral("b")});
    // Inserting at row 0 moves "a" and "b" to rows 1 and 2, so row 2 reads "b".
    lines.Insert(0, QStringLiteral("first"));
    TMyCheckListBox list;
    list.setModel(&lines);
    QSignalSpy changes(&list, &TMyCheckListBox::checkChanged);

    EXPECT_FALSE(list.isChecked(0));
    list.setChecked(2, true);
    EXPECT_TRUE(list.isChecked(2));
    EXPECT_EQ(list.lineText(2), QStringLiteral("b"));
    list.setChecked(0, true);
    list.setChecked(0, false);
    EXPECT_FALSE(list.isChecked(0));

    // Rows that do not exist are neither read nor touched.
    list.setChecked(3, true);
    // A row past the end and a negative row both leave the model alone and emit nothing.
    list.setChecked(-1, true);
    EXPECT_FALSE(list.isChecked(3));
    EXPECT_FALSE(list.isChecked(-1));

    // Three signals in all: (2, true), (0, true) and (0, false); checking then clearing row 0
    // counts twice.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes.at(0), (QList<QVariant>{2, true}));
    EXPECT_EQ(changes.at(2), (QList<QVariant>{0, false}));

    // Renaming a line is no change of its mark.
    lines.item(1)->setText(QStringLiteral("renamed"));
    // setText makes the model report changed data, but the mark is the same, so no checkChanged
    // follows.
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(list.lineText(1), u"renamed");

    // The current line by row, and none.
    list.setCurrentRow(1);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_TRUE(list.selectionModel()->isRowSelected(1, {}));
    list.setCurrentRow(-1);
    // Row -1 clears the current line and the selection with it.
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_FALSE(list.selectionModel()->hasSelection());
}

TEST(TMyCheckListBox, ClickAndSpaceToggleTheMark)
{
    CheckableLines lines({QStringLiteral("one"), QStringLiteral("two")});
    TMyCheckListBox list;
    list.resize(300, 200);
    list.setModel(&lines);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = list.rowRect(1);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    // The check box's place is computed by the style from the same option the view draws with, so
    // the click lands on the box and not on the text.
    const QRect check = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, check.center());
    EXPECT_TRUE(list.isChecked(1));
    EXPECT_FALSE(list.isChecked(0));

    list.setCurrentRow(0);
    // Space toggles the mark of the current line, row 0 here.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.isChecked(0));
}

// Read out, every line is a check box with its text, checked or not: a line without the mark still says
// that it can carry one, and a screen reader's toggle sets and clears it.
TEST(TMyCheckListBox, LinesReadOutAsCheckBoxes)
{
    CheckableLines lines(
        {QStringLiteral("System Registry"), QStringLiteral("Documents"), QStringLiteral("Photos")});
    // Held in a unique_ptr so the list can be destroyed mid-test, to check that its interface goes
    // with it.
    auto list = std::make_unique<TMyCheckListBox>();
    list->resize(300, 200);
    list->setModel(&lines);
    list->setChecked(1, true);
    lines.item(2)->setToolTip(QStringLiteral("Photos\nFrom: /p"));
    list->show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::List);
    ASSERT_EQ(accessible->childCount(), 3);
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface *line = accessible->child(row);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->role(), QAccessible::CheckBox);
        EXPECT_EQ(line->text(QAccessible::Name), list->lineText(row));
        EXPECT_TRUE(line->state().checkable) << row;
        EXPECT_EQ(bool(line->state().checked), row == 1) << row;
        EXPECT_EQ(accessible->indexOfChild(line), row);
        EXPECT_EQ(line->parent(), accessible);
    }
    // The line's tooltip is read out as its description.
    EXPECT_EQ(accessible->child(2)->text(QAccessible::Description), u"Photos\nFrom: /p");
    const QRect second = accessible->child(1)->rect();
    // Hit testing at a line's center finds that line's interface.
    EXPECT_EQ(accessible->childAt(second.center().x(), second.center().y()), accessible->child(1));

    QAccessibleActionInterface *toggle = accessible->child(0)->actionInterface();
    ASSERT_NE(toggle, nullptr);
    // The toggle action works through the list, so the mark lands in the model and in the
    // accessible state.
    toggle->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(list->isChecked(0));
    EXPECT_TRUE(accessible->child(0)->state().checked);

    // Lines that go take their interfaces with them; what is left reads the lines that are left.
    QAccessibleInterface *last = accessible->child(2);
    const QAccessible::Id lastId = QAccessible::uniqueId(last);
    // Removing row 0 must drop the interface that stood for the old row 2, while "Photos" moves to
    // index 1 and index 2 no longer exists.
    lines.removeRow(0);
    EXPECT_EQ(QAccessible::accessibleInterface(lastId), nullptr);
    ASSERT_EQ(accessible->childCount(), 2);
    EXPECT_EQ(accessible->child(1)->text(QAccessible::Name), u"Photos");
    EXPECT_EQ(accessible->child(2), nullptr);
    const QAccessible::Id listId = QAccessible::uniqueId(accessible);
    // Destroying the list must unregister its own interface too.
    list.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(listId), nullptr);
}

// Shift+F10 opens the list's menu as the menu key does, at the current line.
TEST(TMyCheckListBox, ShiftF10AsksForTheMenuAtTheCurrentLine)
{
    CheckableLines lines({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    TMyCheckListBox list;
    list.resize(300, 200);
    list.setModel(&lines);
    list.setContextMenuPolicy(Qt::CustomContextMenu);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy asked(&list, &QWidget::customContextMenuRequested);
    list.setCurrentRow(1);

    QTest::keyClick(&list, Qt::Key_F10);
    QTest::keyClick(&list, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    // Plain F10 and Ctrl+Shift+F10 ask for nothing; only Shift+F10 does.
    EXPECT_EQ(asked.size(), 0);
    QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(asked.size(), 1);
    // The requested point lies in the current line, row 1, and asking does not move it.
    EXPECT_EQ(list.rowAt(asked.at(0).at(0).toPoint()), 1);
    EXPECT_EQ(list.currentRow(), 1);
}

TEST(TMyCheckListBox, HorizontalExtentFitsTheWidestLine)
{
    TMyCheckListBox empty;
    empty.SetHorizontalScrollBar();
    // An empty list gets a bare margin of 50.
    EXPECT_EQ(empty.horizontalExtent(), 50);

    const QString wide = QStringLiteral("A rather long group title that needs sideways scrolling");
    CheckableLines lines({QStringLiteral("short"), wide});
    TMyCheckListBox list;
    list.resize(120, 200);
    list.setModel(&lines);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SetHorizontalScrollBar();
    // The widest line's width in the list's font plus the same 50; the list is only 120 wide, so
    // this is more than it shows.
    EXPECT_EQ(list.horizontalExtent(), QFontMetrics(list.font()).horizontalAdvance(wide) + 50);
    // Lets the scroll bar take on its new range before it is read.
    QCoreApplication::processEvents();
    EXPECT_GT(list.horizontalScrollBar()->maximum(), 0);
}

} // namespace
} // namespace tessel::widgets

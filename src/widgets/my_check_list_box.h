#pragma once

#include <QListView>
#include <QStyledItemDelegate>

// The check list box of the group list and the group editor: a view of a list model whose lines carry a
// check mark (Qt::CheckStateRole), one line per row, lines of a fixed height (19 pixels until the owner
// sets its own), and a sideways scroll extent that fits the widest line. The model holds the lines and
// their marks; the mark means what the model says (a group to back up, an enabled item).
namespace tessel::widgets {

class TMyCheckListBox;

// Draws a line: the check box, then the text on one line, vertically centred, 2 pixels right of the
// text area's left edge. An owner with its own columns derives from it and paints the text area.
class CheckListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CheckListItemDelegate(TMyCheckListBox *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // The area right of the check box, where the line's own content goes.
    QRect TextArea(const QStyleOptionViewItem &option) const;
    // Background, focus and check box of the line; what paint() draws before the text.
    void PaintFrame(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

private:
    TMyCheckListBox *list_;
};

class TMyCheckListBox : public QListView
{
    Q_OBJECT
public:
    static constexpr int kDefaultItemHeight = 19;

    explicit TMyCheckListBox(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    // The model's rows, read and changed by row number; rows outside the list are ignored.
    int count() const;
    QString lineText(int row) const;
    QString lineToolTip(int row) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    // The current line, -1 for none; setting -1 clears the current line and the selection.
    int currentRow() const;
    void setCurrentRow(int row);
    // The row under a point of the viewport, -1 for none, and the place of a row in the viewport.
    int rowAt(const QPoint &point) const;
    QRect rowRect(int row) const;

    int itemHeight() const { return itemHeight_; }
    void setItemHeight(int height);

    // Lets the list scroll sideways as far as its widest line plus 50 pixels.
    void SetHorizontalScrollBar();
    // The width set by SetHorizontalScrollBar, 0 before the first call.
    int horizontalExtent() const { return horizontalExtent_; }

protected:
    // Shift+F10 asks for the list's menu, as the menu key does: the desktops' keyboard convention, which
    // the window system does not turn into a menu request by itself.
    void keyPressEvent(QKeyEvent *event) override;

signals:
    // The check mark of a line changed (by the user, a screen reader or the model's owner).
    void checkChanged(int row, bool checked);
    // Lines came, went, moved, or the model was replaced: a row number may stand for another line now.
    void linesChanged();

private:
    QList<QMetaObject::Connection> modelWatchers_;
    int itemHeight_ = kDefaultItemHeight;
    int horizontalExtent_ = 0;
};

} // namespace tessel::widgets

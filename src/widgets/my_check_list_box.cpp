/*
 * Shows a list model with check marks through a QListView whose rows CheckListItemDelegate draws
 * at a fixed height, at least as wide as the sideways extent. The box reads and sets the model's
 * text, tool tip and check state by row number. It turns model signals into checkChanged for
 * check-state changes and linesChanged whenever row numbers may have shifted. The delegate reads
 * itemHeight and horizontalExtent from the box, so changing either relays out the items.
 * SetHorizontalScrollBar measures the texts present at the call, so it has to run again after
 * lines change.
 */
#include "widgets/my_check_list_box.h"

#include "widgets/check_list_accessibility.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

namespace tessel::widgets {
namespace {

// kTextIndent is the gap between the check box and the text; kExtentMargin is added beyond the
// widest text.
constexpr int kTextIndent = 2;
constexpr int kExtentMargin = 50;

} // namespace

CheckListItemDelegate::CheckListItemDelegate(TMyCheckListBox *list)
    : QStyledItemDelegate(list)
    , list_(list)
{}

QRect CheckListItemDelegate::TextArea(const QStyleOptionViewItem &option) const
{
    // The indicator feature is forced on so the text area always starts right of the check box's
    // place, even for a row with no check state.
    QStyleOptionViewItem checkOption = option;
    checkOption.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const QRect check =
        style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &checkOption, option.widget);
    QRect area = option.rect;
    // right() is the last pixel inside the check box, so + 1 starts the area just after it.
    area.setLeft(check.right() + 1);
    return area;
}

void CheckListItemDelegate::PaintFrame(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QStyleOptionViewItem frame = option;
    initStyleOption(&frame, index);
    // Text and icon are cleared so the style draws only the background, selection, focus and check
    // box, and paint() draws the text itself.
    frame.text.clear();
    frame.icon = QIcon();
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &frame, painter, option.widget);
}

void CheckListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    PaintFrame(painter, option, index);
    QStyleOptionViewItem textOption = option;
    initStyleOption(&textOption, index);
    QRect area = TextArea(textOption);
    area.setLeft(area.left() + kTextIndent);
    painter->save();
    painter->setFont(textOption.font);
    const bool selected = option.state & QStyle::State_Selected;
    // Selected rows take the highlighted text colour so the text stays readable on the selection
    // background.
    painter->setPen(textOption.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // One line only: a line break in a title must not spill into the next row.
    QString text = index.data(Qt::DisplayRole).toString();
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

QSize CheckListItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The box's line height replaces the style's wish. The width is widened to the extent, which
    // is what lets the view scroll sideways; an extent of 0 keeps the style's width.
    size.setHeight(list_->itemHeight());
    size.setWidth(qMax(size.width(), list_->horizontalExtent()));
    return size;
}

TMyCheckListBox::TMyCheckListBox(QWidget *parent)
    : QListView(parent)
{
    InstallCheckListAccessibility();
    // The delegate is parented to the list and goes with it.
    setItemDelegate(new CheckListItemDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void TMyCheckListBox::setModel(QAbstractItemModel *lines)
{
    // Connections to the previous model are dropped first, so its signals can no longer reach this
    // box.
    for (const QMetaObject::Connection &watcher : std::as_const(modelWatchers_))
        disconnect(watcher);
    modelWatchers_.clear();
    QListView::setModel(lines);
    if (lines) {
        modelWatchers_ << connect(
            lines, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // An empty roles list means any role may have changed, so it counts as a check
                // change. Example: dataChanged for rows 2 to 4 with only DisplayRole emits
                // nothing; with no roles it emits three checkChanged.
                if (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))
                    return;
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    emit checkChanged(row, isChecked(row));
            });
        const auto changed = [this] { emit linesChanged(); };
        modelWatchers_ << connect(lines, &QAbstractItemModel::rowsInserted, this, changed)
                       << connect(lines, &QAbstractItemModel::rowsRemoved, this, changed)
                       << connect(lines, &QAbstractItemModel::rowsMoved, this, changed)
                       << connect(lines, &QAbstractItemModel::modelReset, this, changed)
                       << connect(lines, &QAbstractItemModel::layoutChanged, this, changed);
    }
    // This is emitted also when the model becomes null, since every row is gone then.
    emit linesChanged();
}

int TMyCheckListBox::count() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

QString TMyCheckListBox::lineText(int row) const
{
    return row >= 0 && row < count() ? model()->index(row, 0, rootIndex()).data(Qt::DisplayRole).toString()
                                     : QString();
}

QString TMyCheckListBox::lineToolTip(int row) const
{
    return row >= 0 && row < count() ? model()->index(row, 0, rootIndex()).data(Qt::ToolTipRole).toString()
                                     : QString();
}

bool TMyCheckListBox::isChecked(int row) const
{
    if (row < 0 || row >= count())
        return false;
    // A missing check state reads as 0, Qt::Unchecked, so such a row is unchecked; a partial check
    // also reads as unchecked.
    return model()->index(row, 0, rootIndex()).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TMyCheckListBox::setChecked(int row, bool checked)
{
    if (row >= 0 && row < count())
        model()->setData(model()->index(row, 0, rootIndex()), checked ? Qt::Checked : Qt::Unchecked,
                         Qt::CheckStateRole);
}

int TMyCheckListBox::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TMyCheckListBox::setCurrentRow(int row)
{
    if (!selectionModel())
        return;
    // An out-of-range row gives an invalid index, so it acts exactly like -1.
    const QModelIndex line = row >= 0 && row < count() ? model()->index(row, 0, rootIndex()) : QModelIndex();
    selectionModel()->setCurrentIndex(line, QItemSelectionModel::ClearAndSelect);
}

int TMyCheckListBox::rowAt(const QPoint &point) const
{
    const QModelIndex line = indexAt(point);
    return line.isValid() ? line.row() : -1;
}

QRect TMyCheckListBox::rowRect(int row) const
{
    return row >= 0 && row < count() ? visualRect(model()->index(row, 0, rootIndex())) : QRect();
}

void TMyCheckListBox::keyPressEvent(QKeyEvent *event)
{
    // Only Shift alone counts; Ctrl+Shift+F10 goes on to the base class.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QRect line = rowRect(currentRow());
        // Without a current row the menu is requested at the viewport's top-left corner.
        const QPoint inViewport = line.isValid() ? line.center() : QPoint(0, 0);
        // The row rect is in viewport coordinates, while the event wants this widget's
        // coordinates, so the point goes through global coordinates. sendEvent delivers the
        // request at once, as a menu key press would.
        QContextMenuEvent request(QContextMenuEvent::Keyboard,
                                  mapFromGlobal(viewport()->mapToGlobal(inViewport)),
                                  viewport()->mapToGlobal(inViewport));
        QApplication::sendEvent(this, &request);
        return;
    }
    QListView::keyPressEvent(event);
}

void TMyCheckListBox::setItemHeight(int height)
{
    // The height is at least 1 pixel; doItemsLayout makes the view ask the delegate for sizes
    // again.
    itemHeight_ = qMax(1, height);
    doItemsLayout();
}

void TMyCheckListBox::SetHorizontalScrollBar()
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int row = 0; row < count(); ++row)
        widest = qMax(widest, metrics.horizontalAdvance(lineText(row)));
    // Example: a widest line of 230 pixels in the widget's font gives an extent of 280.
    horizontalExtent_ = widest + kExtentMargin;
    doItemsLayout();
}

} // namespace tessel::widgets

/*
 * Paints each line of a check list as three columns and builds the lines' tooltips. paint lets the
 * base class draw the frame, takes the column starts from the list's full width through
 * SecondColumn and ThirdColumn, and has ShownColumns split and shorten the display text. It then
 * draws each text into its own clipped cell. The static helpers hold no state; LineToolTip works
 * from a titemrecord, not from the display text.
 */
#include "dialogs/item_columns_delegate.h"

#include "config/item_line_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

namespace tessel::dialogs {
namespace {

// Each column's text stands this far right of and below its cell's corner.
constexpr int kTextOffset = 2;

} // namespace

ItemColumnsDelegate::ItemColumnsDelegate(widgets::TMyCheckListBox *list)
    : widgets::CheckListItemDelegate(list)
    , list_(list)
{}

int ItemColumnsDelegate::SecondColumn(int left, int listwidth)
{
    // For left 10 and a list 400 wide: 10 + qRound(100) = 110.
    return left + qRound(listwidth * 0.25);
}

int ItemColumnsDelegate::ThirdColumn(int left, int listwidth)
{
    // Same example: 110 + qRound(180) = 290, so the third column starts 45 % of the width past the
    // second.
    return SecondColumn(left, listwidth) + qRound(listwidth * 0.45);
}

QStringList ItemColumnsDelegate::ShownColumns(const QString &line, const QFontMetrics &metrics,
                                              const int (&starts)[3], int right)
{
    const ItemColumns columns = SplitItemColumns(OneLineText(line));
    const QString *texts[] = {&columns.first, &columns.second, &columns.third};
    QStringList shown;
    for (int column = 0; column < 3; ++column) {
        // Each column ends where the next one starts; with starts 10, 110, 290 and right 399 the
        // widths are 98, 178 and 107.
        const int end = column < 2 ? starts[column + 1] : right;
        // qMax keeps the width from going negative when the list is so narrow that a start lies at
        // or past its column's end.
        const int width = qMax(0, end - starts[column] - kTextOffset);
        shown << metrics.elidedText(*texts[column], Qt::ElideMiddle, width);
    }
    return shown;
}

QString ItemColumnsDelegate::LineToolTip(const titemrecord &item)
{
    // The parameters line is added only when dest holds text.
    if (item.executefile)
        return item.title + QStringLiteral("\nExecute: ") + item.source +
               (item.dest.isEmpty() ? QString() : QStringLiteral("\nParameters: ") + item.dest);
    return item.title + QStringLiteral("\nFrom: ") + item.source + QStringLiteral("\nTo: ") + item.dest;
}

void ItemColumnsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    PaintFrame(painter, option, index);
    QStyleOptionViewItem textOption = option;
    initStyleOption(&textOption, index);
    const QRect area = TextArea(textOption);
    // Column starts follow the list's whole width, not the row's rectangle, so every row lines up.
    const int width = list_->width();
    const int starts[] = {area.left(), SecondColumn(area.left(), width), ThirdColumn(area.left(), width)};
    // The last column ends where the list's visible area does, so the end of a long destination shows.
    const int right = qMin(option.rect.right(), list_->viewport()->width() - 1);
    const QStringList texts =
        ShownColumns(index.data(Qt::DisplayRole).toString(), QFontMetrics(textOption.font), starts, right);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = textOption.palette;
    painter->save();
    painter->setFont(textOption.font);
    for (int column = 0; column < 3; ++column) {
        // A cell runs from its column start to the row's bottom right; a start beyond the row's
        // right edge makes it invalid, and that column is skipped.
        const QRect cell(QPoint(starts[column], option.rect.top()), option.rect.bottomRight());
        if (!cell.isValid())
            continue;
        // The later columns paint over whatever the earlier ones left in their cells.
        if (column > 0)
            painter->fillRect(cell, palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // Clipping keeps a text from spilling into the next column.
        painter->setClipRect(cell);
        painter->drawText(cell.adjusted(kTextOffset, kTextOffset, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texts[column]);
    }
    painter->restore();
}

} // namespace tessel::dialogs

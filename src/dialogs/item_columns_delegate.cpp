#include "dialogs/item_columns_delegate.h"

#include "config/item_line_text.h"

#include <QPainter>
#include <QtMath>

namespace tessel::dialogs {

ItemColumnsDelegate::ItemColumnsDelegate(TMyCheckListBox *list)
    : CheckListItemDelegate(list)
    , list_(list)
{}

int ItemColumnsDelegate::SecondColumn(int left, int listwidth)
{
    return left + qRound(listwidth * 0.25);
}

int ItemColumnsDelegate::ThirdColumn(int left, int listwidth)
{
    return SecondColumn(left, listwidth) + qRound(listwidth * 0.45);
}

void ItemColumnsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    PaintFrame(painter, option, index);
    QStyleOptionViewItem textOption = option;
    initStyleOption(&textOption, index);
    const QRect area = TextArea(textOption);
    const ItemColumns columns = SplitItemColumns(OneLineText(index.data(Qt::DisplayRole).toString()));
    const int width = list_->width();
    const int starts[] = {area.left(), SecondColumn(area.left(), width), ThirdColumn(area.left(), width)};
    const QString *texts[] = {&columns.first, &columns.second, &columns.third};

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = textOption.palette;
    painter->save();
    painter->setFont(textOption.font);
    for (int column = 0; column < 3; ++column) {
        const QRect cell(QPoint(starts[column], option.rect.top()), option.rect.bottomRight());
        if (!cell.isValid())
            continue;
        // The later columns paint over the overflow of the earlier ones.
        if (column > 0)
            painter->fillRect(cell, palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setClipRect(cell);
        painter->drawText(cell.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          *texts[column]);
    }
    painter->restore();
}

} // namespace tessel::dialogs

#pragma once

#include "config/backup_item.h"
#include "widgets/my_check_list_box.h"

#include <QStringList>

class QFontMetrics;

// Draws a group editor line in three columns: the ordinal and title, the source, the destination. The
// line's text is split at its first two commas; the second column starts a quarter of the list's width
// right of the text area, the third 45 % further. A text wider than its column is shortened in the
// middle, so the start and the end of a path both show; the line's tooltip holds the whole of it.
namespace tessel::dialogs {

class ItemColumnsDelegate final : public widgets::CheckListItemDelegate
{
    Q_OBJECT
public:
    explicit ItemColumnsDelegate(widgets::TMyCheckListBox *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Where columns 2 and 3 start, for a text area starting at left in a list this wide.
    static int SecondColumn(int left, int listwidth);
    static int ThirdColumn(int left, int listwidth);

    // The three texts of a line as drawn in columns starting at starts, the last one ending at right.
    static QStringList ShownColumns(const QString &line, const QFontMetrics &metrics, const int (&starts)[3],
                                    int right);

    // The whole item, a line each: its name, then where it copies from and to, or what it starts.
    static QString LineToolTip(const titemrecord &item);

private:
    widgets::TMyCheckListBox *list_;
};

} // namespace tessel::dialogs

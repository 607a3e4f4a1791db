#pragma once

#include "widgets/my_check_list_box.h"

// Draws a group editor line in three columns: the ordinal and title, the source, the destination. The
// line's text is split at its first two commas; the second column starts a quarter of the list's width
// right of the text area, the third 45 % further. Each column fills its own background, so it covers
// what the column before it spilled over.
namespace tessel::dialogs {

class ItemColumnsDelegate final : public CheckListItemDelegate
{
    Q_OBJECT
public:
    explicit ItemColumnsDelegate(TMyCheckListBox *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Where columns 2 and 3 start, for a text area starting at left in a list this wide.
    static int SecondColumn(int left, int listwidth);
    static int ThirdColumn(int left, int listwidth);

private:
    TMyCheckListBox *list_;
};

} // namespace tessel::dialogs

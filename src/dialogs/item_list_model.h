#pragma once

#include "config/group_table.h"

#include <QAbstractListModel>

#include <vector>

// The group editor's lines: the items of the group being edited, held here and nowhere else while the
// editor is open. A line shows its ordinal and the item's line text, its check mark is the item's
// enabled flag, its tooltip the whole item. A line keeps the ordinal it got when it was added or last
// edited (the arrows move a line with its old number), and a key of its own, so that a result coming
// back from a window that was open meanwhile finds its line again.
namespace tessel::dialogs {

class ItemListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ItemListModel(QObject *parent = nullptr);

    // The lines anew, numbered from 1.
    void SetItems(std::vector<titemrecord> items);
    const tbackupgroup &Items() const { return items_; }
    // The item of a line, to change in place (a run of one item uses up "only once"); call ItemChanged
    // after a change the line shows.
    titemrecord &Item(int row) { return items_[static_cast<std::size_t>(row)]; }
    void ItemChanged(int row);
    // Every item's propagation setting as the first item's.
    void CopyFirstPropagationToAll();

    // A new last line, numbered after the lines there are; its row.
    int Append(const titemrecord &item);
    // The line's item replaced; the line is numbered by its place now.
    void Replace(int row, const titemrecord &item);
    void Remove(int row);
    // Two lines trade places whole: item, number and key.
    void Swap(int first, int second);

    quint64 KeyOfRow(int row) const;
    // The row of the line with that key, -1 when it is gone.
    int RowOfKey(quint64 key) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    bool ValidRow(int row) const { return row >= 0 && row < rowCount(); }

    tbackupgroup items_;
    std::vector<int> ordinals_;
    std::vector<quint64> keys_;
    quint64 lastkey_ = 0;
};

} // namespace tessel::dialogs

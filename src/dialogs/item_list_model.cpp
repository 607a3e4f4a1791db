/*
 * Holds the group editor's items together with two parallel vectors: the ordinal each line shows
 * and a key that stays with its line. Each change goes through Qt's model notices so attached
 * views stay in step: a reset for SetItems, insert and remove notices for Append and Remove, and
 * dataChanged for edits. Keys come from lastkey_, a counter that only grows across SetItems calls
 * too, so 0 is never handed out and serves as "no line".
 */
#include "dialogs/item_list_model.h"

#include "config/item_line_text.h"
#include "dialogs/item_columns_delegate.h"

#include <utility>

namespace tessel::dialogs {

ItemListModel::ItemListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

void ItemListModel::SetItems(std::vector<titemrecord> items)
{
    // A reset rather than row notices, since every line changes; the three vectors are rebuilt
    // between begin and end so they are never seen out of step.
    beginResetModel();
    items_ = std::move(items);
    ordinals_.clear();
    keys_.clear();
    // Ordinals restart at 1 but keys carry on: after three lines keyed 1 to 3, two new items get
    // keys 4 and 5, so a key kept from before finds no row.
    for (std::size_t k = 0; k < items_.size(); ++k) {
        ordinals_.push_back(static_cast<int>(k) + 1);
        keys_.push_back(++lastkey_);
    }
    endResetModel();
}

void ItemListModel::ItemChanged(int row)
{
    if (ValidRow(row))
        emit dataChanged(index(row), index(row));
}

void ItemListModel::CopyFirstPropagationToAll()
{
    // With fewer than two items there is nothing to copy to, and returning here keeps index(1)
    // from naming a missing row.
    if (items_.size() < 2)
        return;
    for (std::size_t k = 1; k < items_.size(); ++k)
        items_[k].propagatedeletions = items_.front().propagatedeletions;
    // Row 0 is the source and unchanged, so the notice covers row 1 to the last.
    emit dataChanged(index(1), index(rowCount() - 1));
}

int ItemListModel::Append(const titemrecord &item)
{
    // The new row is the old count: with 4 lines the item lands at row 4 and shows ordinal 5.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    items_.push_back(item);
    ordinals_.push_back(row + 1);
    keys_.push_back(++lastkey_);
    endInsertRows();
    return row;
}

void ItemListModel::Replace(int row, const titemrecord &item)
{
    if (!ValidRow(row))
        return;
    items_[static_cast<std::size_t>(row)] = item;
    // The ordinal is taken from the row, so a line moved from row 0 to row 2 goes from 1 to 3; its
    // key stays, so a pending result still finds it.
    ordinals_[static_cast<std::size_t>(row)] = row + 1;
    emit dataChanged(index(row), index(row));
}

void ItemListModel::Remove(int row)
{
    if (!ValidRow(row))
        return;
    // All three vectors lose the same index so they stay aligned; later lines keep their ordinals,
    // leaving a gap in the numbers.
    beginRemoveRows(QModelIndex(), row, row);
    items_.erase(items_.begin() + row);
    ordinals_.erase(ordinals_.begin() + row);
    keys_.erase(keys_.begin() + row);
    endRemoveRows();
}

void ItemListModel::Swap(int first, int second)
{
    // Swapping a row with itself changes nothing, so no notice is sent.
    if (!ValidRow(first) || !ValidRow(second) || first == second)
        return;
    const auto a = static_cast<std::size_t>(first);
    const auto b = static_cast<std::size_t>(second);
    std::swap(items_[a], items_[b]);
    std::swap(ordinals_[a], ordinals_[b]);
    std::swap(keys_[a], keys_[b]);
    // The notice spans every row between the two, though only the ends changed.
    emit dataChanged(index(qMin(first, second)), index(qMax(first, second)));
}

quint64 ItemListModel::KeyOfRow(int row) const
{
    // 0 for an invalid row, a key no line has.
    return ValidRow(row) ? keys_[static_cast<std::size_t>(row)] : 0;
}

int ItemListModel::RowOfKey(quint64 key) const
{
    // A linear search; key 0 ends it before the first pass, so it gives -1 at once.
    for (int row = 0; key != 0 && row < rowCount(); ++row) {
        if (keys_[static_cast<std::size_t>(row)] == key)
            return row;
    }
    return -1;
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !ValidRow(index.row()))
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const titemrecord &item = items_[row];
    switch (role) {
    case Qt::DisplayRole:
        // The stored ordinal, not row + 1, so a line moved by the arrows keeps its old number.
        return ItemLineText(ordinals_[row], item);
    case Qt::ToolTipRole:
        // The columns may cut a long path short; the whole of it is a pointer's rest away.
        return ItemColumnsDelegate::LineToolTip(item);
    case Qt::CheckStateRole:
        return static_cast<int>(item.itemenabled ? Qt::Checked : Qt::Unchecked);
    default:
        return {};
    }
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid line can be checked and selected, but not edited as text.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

bool ItemListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || !ValidRow(index.row()))
        return false;
    // Anything but Qt::Checked, PartiallyChecked included, counts as disabled.
    const bool enabled = value.toInt() == Qt::Checked;
    titemrecord &item = items_[static_cast<std::size_t>(index.row())];
    // An unchanged flag still succeeds, but sends no notice and so no repaint.
    if (item.itemenabled == enabled)
        return true;
    item.itemenabled = enabled;
    emit dataChanged(index, index);
    return true;
}

} // namespace tessel::dialogs

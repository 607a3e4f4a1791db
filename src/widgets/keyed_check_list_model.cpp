/*
 * Keeps one key per row in keys_, drawn from a counter that only grows, so no key is reused within
 * a model, not even after NewKeys replaces all rows. Derived models call the protected key
 * operations alongside their own row changes and emit the model signals themselves.
 */
#include "widgets/keyed_check_list_model.h"

#include <utility>

namespace tessel::widgets {

quint64 KeyedCheckListModel::KeyOfRow(int row) const
{
    // 0 never names a line, because lastkey_ is incremented before use and the first key is 1.
    return ValidRow(row) ? keys_[static_cast<std::size_t>(row)] : 0;
}

int KeyedCheckListModel::RowOfKey(quint64 key) const
{
    // Key 0 ends the loop at once and gives -1; otherwise this is a linear search.
    for (int row = 0; key != 0 && row < rowCount(); ++row) {
        if (keys_[static_cast<std::size_t>(row)] == key)
            return row;
    }
    return -1;
}

int KeyedCheckListModel::rowCount(const QModelIndex &parent) const
{
    // It is a flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(keys_.size());
}

Qt::ItemFlags KeyedCheckListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

void KeyedCheckListModel::NewKeys(int count)
{
    // The counter is not reset. After NewKeys(3) twice the keys are 4, 5, 6, and an old key 2
    // finds no row.
    keys_.clear();
    for (int row = 0; row < count; ++row)
        keys_.push_back(++lastkey_);
}

void KeyedCheckListModel::AppendKey()
{
    keys_.push_back(++lastkey_);
}

void KeyedCheckListModel::RemoveKey(int row)
{
    if (ValidRow(row))
        keys_.erase(keys_.begin() + row);
}

void KeyedCheckListModel::SwapKeys(int first, int second)
{
    if (ValidRow(first) && ValidRow(second))
        std::swap(keys_[static_cast<std::size_t>(first)], keys_[static_cast<std::size_t>(second)]);
}

} // namespace tessel::widgets

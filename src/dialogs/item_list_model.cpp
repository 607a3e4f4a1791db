#include "dialogs/item_list_model.h"

#include "config/item_line_text.h"
#include "dialogs/item_columns_delegate.h"

#include <utility>

namespace tessel::dialogs {

ItemListModel::ItemListModel(QObject *parent)
    : KeyedCheckListModel(parent)
{}

void ItemListModel::SetItems(std::vector<titemrecord> items)
{
    beginResetModel();
    items_ = std::move(items);
    ordinals_.clear();
    for (std::size_t k = 0; k < items_.size(); ++k)
        ordinals_.push_back(static_cast<int>(k) + 1);
    NewKeys(static_cast<int>(items_.size()));
    endResetModel();
}

void ItemListModel::ItemChanged(int row)
{
    if (ValidRow(row))
        emit dataChanged(index(row), index(row));
}

void ItemListModel::CopyFirstPropagationToAll()
{
    if (items_.size() < 2)
        return;
    for (std::size_t k = 1; k < items_.size(); ++k)
        items_[k].propagatedeletions = items_.front().propagatedeletions;
    emit dataChanged(index(1), index(rowCount() - 1));
}

int ItemListModel::Append(const titemrecord &item)
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    items_.push_back(item);
    ordinals_.push_back(row + 1);
    AppendKey();
    endInsertRows();
    return row;
}

void ItemListModel::Replace(int row, const titemrecord &item)
{
    if (!ValidRow(row))
        return;
    items_[static_cast<std::size_t>(row)] = item;
    ordinals_[static_cast<std::size_t>(row)] = row + 1;
    emit dataChanged(index(row), index(row));
}

void ItemListModel::Remove(int row)
{
    if (!ValidRow(row))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    items_.erase(items_.begin() + row);
    ordinals_.erase(ordinals_.begin() + row);
    RemoveKey(row);
    endRemoveRows();
}

void ItemListModel::Swap(int first, int second)
{
    if (!ValidRow(first) || !ValidRow(second) || first == second)
        return;
    const auto a = static_cast<std::size_t>(first);
    const auto b = static_cast<std::size_t>(second);
    std::swap(items_[a], items_[b]);
    std::swap(ordinals_[a], ordinals_[b]);
    SwapKeys(first, second);
    emit dataChanged(index(qMin(first, second)), index(qMax(first, second)));
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !ValidRow(index.row()))
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const titemrecord &item = items_[row];
    switch (role) {
    case Qt::DisplayRole:
        return ItemLineText(ordinals_[row], item);
    case Qt::ToolTipRole:
        // The columns may cut a long path short; the whole of it is a pointer's rest away.
        return ItemColumnsDelegate::LineToolTip(item);
    case Qt::CheckStateRole:
        return CheckStateValue(item.itemenabled);
    default:
        return {};
    }
}

bool ItemListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || !ValidRow(index.row()))
        return false;
    const bool enabled = IsCheckedValue(value);
    titemrecord &item = items_[static_cast<std::size_t>(index.row())];
    if (item.itemenabled == enabled)
        return true;
    item.itemenabled = enabled;
    emit dataChanged(index, index);
    return true;
}

} // namespace tessel::dialogs

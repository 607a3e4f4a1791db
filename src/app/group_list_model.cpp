/*
 * Shows the group table as a checkable Qt list model that edits the table in place. Each row
 * carries a key from an incremented counter, so a caller can find the same group again after rows
 * move. keys_ runs parallel to the table's rows. Check marks live in the table's savedchecks
 * string, one '1' or '0' per row. Every change wraps the table edit in the matching begin/end
 * calls or a dataChanged signal, so views stay in step.
 */
#include "app/group_list_model.h"

#include <utility>

namespace tessel::app {
namespace {

constexpr QChar kChecked = u'1';
constexpr QChar kUnchecked = u'0';

} // namespace

GroupListModel::GroupListModel(GroupTable &table, QObject *parent)
    : QAbstractListModel(parent)
    , table_(table)
{}

void GroupListModel::Reset()
{
    beginResetModel();
    QString marks;
    for (int row = 0; row < table_.groupcount; ++row)
        marks +=
            row < table_.savedchecks.size() && table_.savedchecks.at(row) == kChecked ? kChecked : kUnchecked;
    table_.savedchecks = marks;
    keys_.clear();
    // Every row gets a fresh key, so keys handed out before a reset no longer find a row.
    for (int row = 0; row < table_.groupcount; ++row)
        keys_.push_back(++lastkey_);
    endResetModel();
}

int GroupListModel::AppendGroup(tbackupgroup group)
{
    // A full table adds nothing and returns -1.
    if (table_.groupcount >= kMaxGroups)
        return -1;
    const int row = table_.groupcount;
    beginInsertRows(QModelIndex(), row, row);
    table_.groups[static_cast<std::size_t>(row)] = std::move(group);
    ++table_.groupcount;
    // For example, row 3 with savedchecks "1" gives "100" and then "1000": the new group starts
    // unchecked.
    table_.savedchecks = table_.savedchecks.left(row).leftJustified(row, kUnchecked) + kUnchecked;
    keys_.push_back(++lastkey_);
    endInsertRows();
    return row;
}

void GroupListModel::ReplaceGroup(int row, tbackupgroup group)
{
    if (!ValidRow(row))
        return;
    table_.groups[static_cast<std::size_t>(row)] = std::move(group);
    // The row keeps its key and check mark; only the title and tool tip are reported changed.
    emit dataChanged(index(row), index(row), {Qt::DisplayRole, Qt::ToolTipRole});
}

void GroupListModel::RemoveGroup(int row)
{
    if (!ValidRow(row))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    table_.removegroup(row);
    // Erases the key at the same row, so keys_ stays aligned with the table.
    keys_.erase(keys_.begin() + row);
    endRemoveRows();
}

void GroupListModel::SwapGroups(int first, int second)
{
    if (!ValidRow(first) || !ValidRow(second) || first == second)
        return;
    table_.swapgroups(first, second);
    // Keys follow their groups, so a key saved before the swap still finds its group. Every row
    // between the two is reported changed.
    std::swap(keys_[static_cast<std::size_t>(first)], keys_[static_cast<std::size_t>(second)]);
    emit dataChanged(index(qMin(first, second)), index(qMax(first, second)),
                     {Qt::DisplayRole, Qt::ToolTipRole, Qt::CheckStateRole});
}

QString GroupListModel::Title(int row) const
{
    if (!ValidRow(row))
        return {};
    const tbackupgroup &group = table_.groups[static_cast<std::size_t>(row)];
    return group.empty() ? QString() : group.front().title;
}

bool GroupListModel::IsChecked(int row) const
{
    return ValidRow(row) && row < table_.savedchecks.size() && table_.savedchecks.at(row) == kChecked;
}

void GroupListModel::SetChecked(int row, bool checked)
{
    setData(index(row), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

std::vector<bool> GroupListModel::CheckedRows() const
{
    std::vector<bool> checked;
    checked.reserve(static_cast<std::size_t>(rowCount()));
    for (int row = 0; row < rowCount(); ++row)
        checked.push_back(IsChecked(row));
    return checked;
}

quint64 GroupListModel::KeyOfRow(int row) const
{
    // 0 means no row; RowOfKey never matches it.
    return ValidRow(row) ? keys_[static_cast<std::size_t>(row)] : 0;
}

int GroupListModel::RowOfKey(quint64 key) const
{
    // A linear search; 0 and unknown keys give -1.
    for (int row = 0; key != 0 && row < rowCount(); ++row) {
        if (keys_[static_cast<std::size_t>(row)] == key)
            return row;
    }
    return -1;
}

void GroupListModel::SetToolTips(std::function<QString(const QString &)> toolTipOfTitle)
{
    tooltipoftitle_ = std::move(toolTipOfTitle);
    RefreshToolTips();
}

void GroupListModel::RefreshToolTips()
{
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::ToolTipRole});
}

int GroupListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children, and the row count follows keys_.
    return parent.isValid() ? 0 : static_cast<int>(keys_.size());
}

QVariant GroupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !ValidRow(index.row()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Title(index.row());
    case Qt::CheckStateRole:
        return static_cast<int>(IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked);
    case Qt::ToolTipRole:
        // Without a tool-tip function rows show none; the function is given the row's title, not
        // its index.
        return tooltipoftitle_ ? tooltipoftitle_(Title(index.row())) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags GroupListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

bool GroupListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || !ValidRow(index.row()))
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    // Setting the state the row already has returns true and emits nothing.
    if (IsChecked(index.row()) == checked)
        return true;
    const int row = index.row();
    // Pads savedchecks when it is shorter than the table, so the write below stays inside the
    // string.
    if (table_.savedchecks.size() <= row)
        table_.savedchecks = table_.savedchecks.leftJustified(row + 1, kUnchecked);
    table_.savedchecks[row] = checked ? kChecked : kUnchecked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

} // namespace tessel::app

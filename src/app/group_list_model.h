#pragma once

#include "config/group_table.h"

#include <QAbstractListModel>

#include <functional>
#include <vector>

// The main window's group list over the group table: one row per group in table order, showing its
// title, its check mark (the groups a Backup runs) and, once the run history is known, its last run as
// the tooltip. The table and its check marks (savedchecks) are the one place these facts live; every
// change of the groups goes through here, so the table and the rows never disagree. Each row carries a
// key of its own that moves with its group, so that an editor's result goes back to the group the
// editor was opened on, wherever that stands by then.
namespace tessel::app {

class GroupListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit GroupListModel(GroupTable &table, QObject *parent = nullptr);

    // The table was read, imported or merged anew: every row anew, each with a new key. Marks beyond
    // the last group belong to none and are dropped.
    void Reset();
    // A new unchecked group at the end; its row.
    int AppendGroup(tbackupgroup group);
    void ReplaceGroup(int row, tbackupgroup group);
    // The later groups move up one row.
    void RemoveGroup(int row);
    // Two groups trade places with their marks and keys.
    void SwapGroups(int first, int second);

    QString Title(int row) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    // One mark per row, for a Backup run.
    std::vector<bool> CheckedRows() const;

    quint64 KeyOfRow(int row) const;
    // The row of the group with that key, -1 when it is gone.
    int RowOfKey(quint64 key) const;

    // Where a row's tooltip comes from: a text for the group's title. RefreshToolTips tells the views
    // that the texts changed.
    void SetToolTips(std::function<QString(const QString &title)> toolTipOfTitle);
    void RefreshToolTips();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    bool ValidRow(int row) const { return row >= 0 && row < rowCount(); }

    GroupTable &table_;
    std::vector<quint64> keys_;
    quint64 lastkey_ = 0;
    std::function<QString(const QString &)> tooltipoftitle_;
};

} // namespace tessel::app

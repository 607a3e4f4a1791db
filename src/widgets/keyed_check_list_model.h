#pragma once

#include <QAbstractListModel>

#include <vector>

// The base of the check list boxes' models: one line per row, each with a check mark the user may set,
// and a key of its own that moves with its line, so that a result coming back from a window that was
// open meanwhile finds its line again wherever it stands by then. A derived model keeps its lines' data
// beside the keys, row for row, and changes both together.
namespace tessel::widgets {

class KeyedCheckListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The key of a row, 0 for a row that does not exist.
    quint64 KeyOfRow(int row) const;
    // The row of the line with that key, -1 when it is gone.
    int RowOfKey(quint64 key) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    bool ValidRow(int row) const { return row >= 0 && row < rowCount(); }
    // count lines, each with a new key.
    void NewKeys(int count);
    void AppendKey();
    void RemoveKey(int row);
    void SwapKeys(int first, int second);

    // A check mark as the item views pass it, and as they read it.
    static bool IsCheckedValue(const QVariant &value) { return value.toInt() == Qt::Checked; }
    static QVariant CheckStateValue(bool checked)
    {
        return static_cast<int>(checked ? Qt::Checked : Qt::Unchecked);
    }

private:
    std::vector<quint64> keys_;
    quint64 lastkey_ = 0;
};

} // namespace tessel::widgets

#pragma once

#include "engine/planned_actions.h"

#include <QAbstractTableModel>

#include <array>
#include <optional>
#include <vector>

// The preview's list: one row per planned action, in the walk's order until a column is sorted, showing
// every kind or only one. Sorting and filtering work on the plan itself, so a list of a million files
// sorts in well under a second.
namespace tessel::dialogs {

// The words for one kind of planned action: in a row of the list, in the summary above it, and in the
// filter's choices.
struct PlannedKindWords
{
    engine::PlannedKind kind;
    const char *row;
    const char *summary;
    const char *filter;
};

// Every kind, in the order the summary and the filter name them.
const std::array<PlannedKindWords, engine::kPlannedKinds> &PlannedKindsInOrder();
const PlannedKindWords &WordsFor(engine::PlannedKind kind);

class PreviewModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { KindColumn, FileColumn, SizeColumn, ItemColumn };

    // The plan must outlive the model. The item column is there only when the plan has several items.
    explicit PreviewModel(const engine::PlannedActions &plan, QObject *parent = nullptr);

    // Only actions of that kind, or every action.
    void ShowOnly(std::optional<engine::PlannedKind> kind);
    std::optional<engine::PlannedKind> shownKind() const { return shownKind_; }
    // The action on a row as now shown.
    const engine::PlannedAction &ActionAt(int row) const { return plan_.actions()[rows_[std::size_t(row)]]; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void SortRows();

    const engine::PlannedActions &plan_;
    std::vector<std::size_t> rows_; // indexes into the plan's actions, in the order shown
    std::optional<engine::PlannedKind> shownKind_;
    int sortColumn_ = -1; // -1: the walk's order
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace tessel::dialogs

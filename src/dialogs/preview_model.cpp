/*
 * Presents a plan's actions as a table whose rows are indices into the plan's action list, so the
 * actions themselves are not copied. ShowOnly picks the indices for every action or for one kind,
 * and sort reorders them in place; both run SortRows, so a filter keeps the current sort. A fixed
 * table gives each kind its words for table rows, the summary and the filter, and sets the order
 * in which kinds are listed.
 */
#include "dialogs/preview_model.h"

#include "common/text_format.h"

#include <QLocale>

#include <algorithm>

namespace tessel::dialogs {

using engine::PlannedAction;
using engine::PlannedKind;

const std::array<PlannedKindWords, engine::kPlannedKinds> &PlannedKindsInOrder()
{
    // Each entry gives a kind a short word for its table rows and two longer phrasings; the order
    // of entries is the order every list of kinds follows.
    static const std::array<PlannedKindWords, engine::kPlannedKinds> words = {{
        {PlannedKind::NewFile, "New", "New files to copy", "New files"},
        {PlannedKind::ChangedFile, "Changed", "Changed files to copy", "Changed files"},
        {PlannedKind::LinkedFile, "Unchanged, linked", "Unchanged files to link to the previous copy",
         "Unchanged files, linked"},
        {PlannedKind::TrashedFile, "To trash", "Files to move to the trash", "Files to the trash"},
        {PlannedKind::RemovedFolder, "Folder removed", "Folders to remove", "Folders removed"},
        {PlannedKind::Unreadable, "Could not be read", "Could not be read", "Could not be read"},
    }};
    return words;
}

const PlannedKindWords &WordsFor(PlannedKind kind)
{
    for (const PlannedKindWords &words : PlannedKindsInOrder()) {
        if (words.kind == kind)
            return words;
    }
    // A kind missing from the table falls back to the first entry's words rather than failing.
    return PlannedKindsInOrder().front();
}

PreviewModel::PreviewModel(const engine::PlannedActions &plan, QObject *parent)
    : QAbstractTableModel(parent)
    , plan_(plan)
{
    // The model starts unfiltered, holding every action.
    ShowOnly(std::nullopt);
}

void PreviewModel::ShowOnly(std::optional<PlannedKind> kind)
{
    beginResetModel();
    shownKind_ = kind;
    rows_.clear();
    const std::vector<PlannedAction> &actions = plan_.actions();
    if (!kind) {
        // Unfiltered rows are simply 0 to n-1 in plan order.
        rows_.resize(actions.size());
        for (std::size_t i = 0; i < actions.size(); ++i)
            rows_[i] = i;
    } else {
        // Reserves the plan's count for the kind, so the pass below never regrows the vector.
        rows_.reserve(std::size_t(plan_.Count(*kind)));
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (actions[i].kind == *kind)
                rows_.push_back(i);
        }
    }
    // Sorted under the current column and order, so changing the filter keeps the sort.
    SortRows();
    endResetModel();
}

int PreviewModel::rowCount(const QModelIndex &parent) const
{
    // Capped at INT_MAX because Qt counts rows as int; rows past the cap are not shown.
    return parent.isValid() ? 0 : int(qMin<std::size_t>(rows_.size(), std::size_t(INT_MAX)));
}

int PreviewModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The item column is offered only when the plan holds more than one item.
    return plan_.items().size() > 1 ? 4 : 3;
}

QVariant PreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const std::size_t actionIndex = rows_[std::size_t(index.row())];
    const PlannedAction &action = plan_.actions()[actionIndex];
    // Removed folders and unreadable entries have no size, the same rule as the summary's
    // HasBytes.
    const bool hasSize = action.kind != PlannedKind::RemovedFolder && action.kind != PlannedKind::Unreadable;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case KindColumn:
            return QString::fromUtf8(WordsFor(action.kind).row);
        case FileColumn:
            return plan_.PathOf(action);
        case SizeColumn:
            // Empty text, not 0 bytes, for actions without a size.
            return hasSize ? QLocale().formattedDataSize(qint64(action.size)) : QString();
        case ItemColumn:
            return plan_.items()[action.item].title;
        }
    } else if (role == Qt::ToolTipRole) {
        if (index.column() == SizeColumn && hasSize)
            return QString(FormatNumber(double(action.size)) + QStringLiteral(" bytes"));
        if (index.column() == FileColumn || index.column() == KindColumn) {
            // Path and kind cells share a tooltip: the full path, and the reason on a second line
            // when the plan has one.
            const QString reason = plan_.ReasonOf(actionIndex);
            return reason.isEmpty() ? plan_.PathOf(action)
                                    : plan_.PathOf(action) + QStringLiteral("\n") + reason;
        }
    } else if (role == Qt::TextAlignmentRole && index.column() == SizeColumn) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case KindColumn:
        return QStringLiteral("Action");
    case FileColumn:
        return QStringLiteral("File");
    case SizeColumn:
        return QStringLiteral("Size");
    case ItemColumn:
        return QStringLiteral("Item");
    }
    return QVariant();
}

void PreviewModel::sort(int column, Qt::SortOrder order)
{
    // Sorting only reorders rows, so a layout change is signalled rather than a reset.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    sortColumn_ = column;
    sortOrder_ = order;
    SortRows();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PreviewModel::SortRows()
{
    const std::vector<PlannedAction> &actions = plan_.actions();
    // Ties keep the walk's order, whichever way the column is sorted.
    const auto byColumn = [this, &actions](std::size_t a, std::size_t b) -> int {
        const PlannedAction &x = actions[a];
        const PlannedAction &y = actions[b];
        switch (sortColumn_) {
        case KindColumn:
            // Kinds compare by numeric value.
            return int(x.kind) - int(y.kind);
        case FileColumn:
            // Actions in the same folder skip comparing folder text; otherwise the folder decides,
            // and equal folder text falls through to the name.
            if (x.folder != y.folder) {
                const int folders = plan_.FolderOf(x).compare(plan_.FolderOf(y));
                if (folders != 0)
                    return folders;
            }
            return x.name.compare(y.name);
        case SizeColumn:
            // A three-way compare instead of subtraction, which could overflow for large sizes.
            return x.size < y.size ? -1 : x.size > y.size ? 1 : 0;
        case ItemColumn:
            return x.item < y.item ? -1 : x.item > y.item ? 1 : 0;
        }
        return 0;
    };
    const bool descending = sortOrder_ == Qt::DescendingOrder;
    // Descending flips only the column compare; ties break by ascending plan index both ways, so
    // two 10-byte files at indices 5 and 2 always list 2 first.
    std::sort(rows_.begin(), rows_.end(), [&](std::size_t a, std::size_t b) {
        const int order = byColumn(a, b);
        if (order != 0)
            return descending ? order > 0 : order < 0;
        return a < b;
    });
}

} // namespace tessel::dialogs

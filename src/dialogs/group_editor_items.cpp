// The group editor's item commands: add, edit, delete, move up and down, move or copy to another
// group, duplicate, copy the propagation setting, and run one item now.
#include "dialogs/group_editor_form.h"

#include "common/messages.h"
#include "config/duplicate_name.h"
#include "config/item_editor_rules.h"
#include "config/item_line_text.h"
#include "config/move_targets.h"
#include "dialogs/form_helpers.h"
#include "dialogs/item_columns_delegate.h"
#include "dialogs/item_editor_form.h"
#include "dialogs/move_form.h"
#include "dialogs/preview_form.h"
#include "dialogs/results_form.h"
#include "engine/external_program_items.h"
#include "widgets/form_placement.h"
#include "widgets/my_check_list_box.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QtMath>

namespace tessel::dialogs {

namespace {

constexpr int kLineKeyRole = Qt::UserRole + 1;

} // namespace

void Teditform::AppendLine(const titemrecord &item)
{
    const int ordinal = itemslb->count() + 1;
    itemslb->addItem(QString());
    itemslb->item(ordinal - 1)->setData(kLineKeyRole, ++lastlinekey_);
    SetLine(ordinal - 1, ordinal, item);
}

void Teditform::SetLine(int row, int ordinal, const titemrecord &item)
{
    QListWidgetItem *line = itemslb->item(row);
    line->setText(ItemLineText(ordinal, item));
    // The columns may cut a long path short; the whole of it is a pointer's rest away.
    line->setToolTip(ItemColumnsDelegate::LineToolTip(item));
    itemslb->setChecked(row, item.itemenabled);
}

quint64 Teditform::LineKey(int row) const
{
    const QListWidgetItem *line = itemslb->item(row);
    return line ? line->data(kLineKeyRole).toULongLong() : 0;
}

int Teditform::RowOfLineKey(quint64 key) const
{
    for (int row = 0; key != 0 && row < itemslb->count(); ++row) {
        if (LineKey(row) == key)
            return row;
    }
    return -1;
}

void Teditform::addbuttonClick()
{
    EditItem(false);
}

void Teditform::itemeditbuttonClick()
{
    EditItem(true);
}

void Teditform::EditItem(bool editmode)
{
    if (RefusedDuringRun())
        return;
    ProgramState &state = *context_.state;
    if (editmode && workingitems_.empty()) {
        ShowInformation(QStringLiteral("No item to edit"));
        return;
    }
    const int row = itemslb->currentRow();
    if (editmode && row < 0)
        return;
    const quint64 key = editmode ? LineKey(row) : 0;

    Tedititemform itemform(state.documentsfolder, false, this);
    SetWindowFontSize(&itemform, state.mainfontsize);
    itemform.SetWorkingItems(&workingitems_);
    if (editmode) {
        itemform.Fill(workingitems_[static_cast<std::size_t>(row)]);
        itemform.copybutton->setEnabled(false);
        itemform.advancedoptionscb->setChecked(state.showadvancedoptions);
    } else {
        itemform.copybutton->setEnabled(itemslb->count() >= 1);
    }
    PlaceBelowOwner(&itemform, this);
    if (itemform.exec() != QDialog::Accepted)
        return;

    changed_ = true;
    const BuiltItemRecord built = BuildItemRecord(itemform.Choices());
    if (built.sourcenotfolder)
        ShowInformation(PropagationNeedsFolderWarning());
    state.showadvancedoptions = itemform.advancedoptionscb->isChecked();
    // The edited line, wherever it stands now; should it be gone, the item is kept as a new line.
    const int edited = editmode ? RowOfLineKey(key) : -1;
    if (edited >= 0) {
        workingitems_[static_cast<std::size_t>(edited)] = built.record;
        SetLine(edited, edited + 1, built.record);
    } else {
        workingitems_.push_back(built.record);
        AppendLine(built.record);
        itemslb->setCurrentRow(itemslb->count() - 1);
    }
    itemslb->SetHorizontalScrollBar();
}

void Teditform::deletebuttonClick()
{
    if (RefusedDuringRun())
        return;
    const int row = itemslb->currentRow();
    if (workingitems_.empty() || row < 0)
        return;
    if (AskVerify(QStringLiteral("Are you sure you want to delete this backup item?")))
        deleteitem(row);
}

void Teditform::deleteitem(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= workingitems_.size())
        return;
    workingitems_.erase(workingitems_.begin() + row);
    delete itemslb->takeItem(row);
    if (itemslb->count() > 0)
        itemslb->setCurrentRow(qMin(row, itemslb->count() - 1));
    else
        itemslb->setCurrentRow(-1);
}

void Teditform::SwapLines(int first, int second)
{
    std::swap(workingitems_[static_cast<std::size_t>(first)],
              workingitems_[static_cast<std::size_t>(second)]);
    // The lines trade places whole: text, check mark, tooltip and key go with them.
    const int low = qMin(first, second);
    const int high = qMax(first, second);
    QListWidgetItem *lower = itemslb->takeItem(high);
    itemslb->insertItem(low, lower);
}

void Teditform::UpDownClick(bool up)
{
    if (RefusedDuringRun())
        return;
    const int row = itemslb->currentRow();
    if (itemslb->count() < 2 || row < 0)
        return;
    const int other = up ? row - 1 : row + 1;
    if (other < 0 || other >= itemslb->count())
        return;
    SwapLines(row, other);
    itemslb->viewport()->update();
    itemslb->setCurrentRow(other);
}

void Teditform::MoveOrCopyClick(bool copying)
{
    if (RefusedDuringRun())
        return;
    ProgramState &state = *context_.state;
    if (state.groupcount == 0 || itemslb->currentRow() < 0)
        return;
    const quint64 key = LineKey(itemslb->currentRow());
    if (state.groupcount < 2) {
        ShowInformation(QStringLiteral("No other groups."));
        return;
    }
    Tmoveform moveform(MoveTargets(state, context_.editedgroup), qRound(19 * state.displayscale), this);
    SetWindowFontSize(&moveform, state.mainfontsize);
    moveform.SetCopyMode(copying);
    moveform.adjustSize();
    moveform.move(x() + width() - 20 - moveform.width(), y() + 80);
    widgets::KeepFormOnScreen(&moveform);
    if (moveform.exec() != QDialog::Accepted)
        return;
    const int target = moveform.ChosenGroup();
    const int row = RowOfLineKey(key);
    if (target < 0 || target >= state.groupcount || row < 0)
        return;
    state.groups[static_cast<std::size_t>(target)].push_back(workingitems_[static_cast<std::size_t>(row)]);
    if (!copying)
        deleteitem(row);
}

void Teditform::Duplicateitem1Click()
{
    if (RefusedDuringRun())
        return;
    const int row = itemslb->currentRow();
    if (row < 0)
        return;
    titemrecord copy = workingitems_[static_cast<std::size_t>(row)];
    copy.title = duplicatename(copy.title, workingitems_);
    workingitems_.push_back(copy);
    AppendLine(copy);
    itemslb->setCurrentRow(itemslb->count() - 1);
}

void Teditform::copysyncsettingsbuttonClick()
{
    if (RefusedDuringRun())
        return;
    if (itemslb->count() <= 1) {
        ShowInformation(QStringLiteral("There are not enough items in this group to be\rable to copy any "
                                       "synchronization settings."));
        return;
    }
    if (!AskVerify(QStringLiteral("Are you sure that you want to copy the \"propagate deletions\" "
                                  "(synchronization) settings of the first item to all the items in this "
                                  "group?")))
        return;
    for (std::size_t i = 1; i < workingitems_.size(); ++i)
        workingitems_[i].propagatedeletions = workingitems_.front().propagatedeletions;
    ShowInformation(QStringLiteral("Synchronization settings have been copied."));
}

void Teditform::Runthisbackupitemnow1Click(int tag)
{
    if (RefusedDuringRun())
        return;
    const int row = itemslb->currentRow();
    if (row < 0 || !context_.runitem)
        return;
    stopbutton->show();
    runningitem_ = true;
    const auto finished = qScopeGuard([this] {
        runningitem_ = false;
        stopbutton->hide();
    });
    titemrecord &item = workingitems_[static_cast<std::size_t>(row)];
    context_.runitem(item, tag == 2, tag == 3);
    if (item.propagatedeletions == propagateonce)
        item.propagatedeletions = nopropagate;
}

void Teditform::Previewthisbackupitem1Click()
{
    if (RefusedDuringRun())
        return;
    const int row = itemslb->currentRow();
    if (row < 0 || !context_.previewitem)
        return;
    std::optional<engine::PlannedActions> plan;
    {
        // The preview walks like a run: Stop ends it early.
        stopbutton->show();
        runningitem_ = true;
        const auto finished = qScopeGuard([this] {
            runningitem_ = false;
            stopbutton->hide();
        });
        plan = context_.previewitem(workingitems_[static_cast<std::size_t>(row)]);
    }
    if (!plan)
        return;
    const QString what = QStringLiteral("backup item \"") +
                         workingitems_[static_cast<std::size_t>(row)].title + QLatin1Char('"');
    if (ShowPreview(this, what, std::move(*plan), context_.state ? context_.state->mainfontsize : 0) &&
        itemslb->currentRow() == row)
        Runthisbackupitemnow1Click(1);
}

void Teditform::Backuptoarchive1Click()
{
    const int row = itemslb->currentRow();
    if (row < 0)
        return;
    engine::backuptoarchiveitemClick(workingitems_[static_cast<std::size_t>(row)]);
}

} // namespace tessel::dialogs

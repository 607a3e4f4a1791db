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

void Teditform::AppendAndSelect(const titemrecord &item)
{
    // Append returns the new row, which then becomes the current line.
    itemslb->setCurrentRow(lines_->Append(item));
}

void Teditform::addbuttonClick()
{
    EditItem(false);
}

void Teditform::itemeditbuttonClick()
{
    EditItem(true);
}

// With editmode false an item is added; with editmode true the current line is edited.
void Teditform::EditItem(bool editmode)
{
    if (RefusedDuringRun())
        return;
    ProgramState &state = *context_.state;
    if (editmode && lines_->Items().empty()) {
        ShowInformation(QStringLiteral("No item to edit"));
        return;
    }
    const int row = itemslb->currentRow();
    if (editmode && row < 0)
        return;
    // The line is tracked by key while the item editor is open; the key is unused when adding.
    const quint64 key = editmode ? lines_->KeyOfRow(row) : 0;

    Tedititemform itemform(state.documentsfolder, false, this);
    SetWindowFontSize(&itemform, state.mainfontsize);
    // The item editor is given the working items. It is a local modal window, so it closes before
    // the model can change.
    itemform.SetWorkingItems(&lines_->Items());
    if (editmode) {
        itemform.Fill(lines_->Items()[static_cast<std::size_t>(row)]);
        // Copying from another item is offered only when adding, and only once there is at least
        // one line.
        itemform.copybutton->setEnabled(false);
        itemform.advancedoptionscb->setChecked(state.showadvancedoptions);
    } else {
        itemform.copybutton->setEnabled(itemslb->count() >= 1);
    }
    PlaceBelowOwner(&itemform, this);
    if (itemform.exec() != QDialog::Accepted)
        return;

    // Any accepted item editor marks the group as changed, even if nothing was altered.
    changed_ = true;
    const BuiltItemRecord built = BuildItemRecord(itemform.Choices());
    if (built.sourcenotfolder)
        ShowInformation(PropagationNeedsFolderWarning());
    state.showadvancedoptions = itemform.advancedoptionscb->isChecked();
    // The edited line, wherever it stands now; should it be gone, the item is kept as a new line.
    const int edited = editmode ? lines_->RowOfKey(key) : -1;
    if (edited >= 0)
        lines_->Replace(edited, built.record);
    else
        AppendAndSelect(built.record);
    itemslb->SetHorizontalScrollBar();
}

void Teditform::deletebuttonClick()
{
    if (RefusedDuringRun())
        return;
    const int row = itemslb->currentRow();
    if (lines_->Items().empty() || row < 0)
        return;
    if (AskVerify(QStringLiteral("Are you sure you want to delete this backup item?")))
        deleteitem(row);
}

void Teditform::deleteitem(int row)
{
    if (row < 0 || row >= lines_->rowCount())
        return;
    lines_->Remove(row);
    // The selection stays on the same row, or moves to the new last one. Deleting row 4 of 5 lines
    // selects row 3.
    if (itemslb->count() > 0)
        itemslb->setCurrentRow(qMin(row, itemslb->count() - 1));
    else
        itemslb->setCurrentRow(-1);
}

void Teditform::UpDownClick(bool up)
{
    if (RefusedDuringRun())
        return;
    const int row = itemslb->currentRow();
    if (itemslb->count() < 2 || row < 0)
        return;
    const int other = up ? row - 1 : row + 1;
    // At either end of the list, the arrow does nothing.
    if (other < 0 || other >= itemslb->count())
        return;
    lines_->Swap(row, other);
    itemslb->setCurrentRow(other);
}

void Teditform::MoveOrCopyClick(bool copying)
{
    if (RefusedDuringRun())
        return;
    ProgramState &state = *context_.state;
    if (state.groupcount == 0 || itemslb->currentRow() < 0)
        return;
    // The key is taken before the chooser opens, so the row can be found again afterwards.
    const quint64 key = lines_->KeyOfRow(itemslb->currentRow());
    if (state.groupcount < 2) {
        ShowInformation(QStringLiteral("No other groups."));
        return;
    }
    // The line height is 19 scaled by the display scale: at 1.5, 28.5 rounds to 29.
    Tmoveform moveform(MoveTargets(state, context_.editedgroup), qRound(19 * state.displayscale), this);
    SetWindowFontSize(&moveform, state.mainfontsize);
    moveform.SetCopyMode(copying);
    moveform.adjustSize();
    // The chooser's right edge sits 20 pixels inside this window's right edge, 80 pixels below its
    // top.
    moveform.move(x() + width() - 20 - moveform.width(), y() + 80);
    widgets::KeepFormOnScreen(&moveform);
    if (moveform.exec() != QDialog::Accepted)
        return;
    const int target = moveform.ChosenGroup();
    const int row = lines_->RowOfKey(key);
    if (target < 0 || target >= state.groupcount || row < 0)
        return;
    // The copy goes straight into the program's groups, not into this editor's working copy.
    state.groups[static_cast<std::size_t>(target)].push_back(lines_->Items()[static_cast<std::size_t>(row)]);
    // A move is a copy followed by deleting the line here.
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
    titemrecord copy = lines_->Items()[static_cast<std::size_t>(row)];
    // The duplicate keeps every field except its title, which duplicatename derives from the old
    // title and the working items.
    copy.title = duplicatename(copy.title, lines_->Items());
    AppendAndSelect(copy);
}

void Teditform::copysyncsettingsbuttonClick()
{
    if (RefusedDuringRun())
        return;
    // The command needs at least two lines: the first to copy from, and another to copy to.
    if (itemslb->count() <= 1) {
        ShowInformation(QStringLiteral("There are not enough items in this group to be\rable to copy any "
                                       "synchronization settings."));
        return;
    }
    if (!AskVerify(QStringLiteral("Are you sure that you want to copy the \"propagate deletions\" "
                                  "(synchronization) settings of the first item to all the items in this "
                                  "group?")))
        return;
    lines_->CopyFirstPropagationToAll();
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
    // The scope guard resets the flag and hides Stop however runitem returns, including by an
    // exception.
    const auto finished = qScopeGuard([this] {
        runningitem_ = false;
        stopbutton->hide();
    });
    // The item is passed by reference so the run can update the record held in the model.
    titemrecord &item = lines_->Item(row);
    context_.runitem(item, tag == 2, tag == 3);
    // A one-time propagation goes back to none after the run.
    if (item.propagatedeletions == propagateonce)
        item.propagatedeletions = nopropagate;
    // ItemChanged lets the list redraw the updated line.
    lines_->ItemChanged(row);
}

void Teditform::Previewthisbackupitem1Click()
{
    if (RefusedDuringRun())
        return;
    const int row = itemslb->currentRow();
    if (row < 0 || !context_.previewitem)
        return;
    // The guard's scope ends before the preview window opens. Otherwise runningitem_ would still
    // be set, and the run below would be refused.
    std::optional<engine::PlannedActions> plan;
    {
        // The preview walks like a run: Stop ends it early.
        stopbutton->show();
        runningitem_ = true;
        const auto finished = qScopeGuard([this] {
            runningitem_ = false;
            stopbutton->hide();
        });
        plan = context_.previewitem(lines_->Item(row));
    }
    if (!plan)
        return;
    const QString what = QStringLiteral("backup item \"") + lines_->Item(row).title + QLatin1Char('"');
    // The item runs only when ShowPreview returns true and the same line is still selected.
    if (ShowPreview(this, what, std::move(*plan), context_.state ? context_.state->mainfontsize : 0) &&
        itemslb->currentRow() == row)
        Runthisbackupitemnow1Click(1);
}

void Teditform::Backuptoarchive1Click()
{
    const int row = itemslb->currentRow();
    if (row < 0)
        return;
    // The selected item is handed to the engine's archive command.
    engine::backuptoarchiveitemClick(lines_->Item(row));
}

} // namespace tessel::dialogs

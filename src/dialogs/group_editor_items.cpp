// The group editor's item commands: add, edit, delete, move up and down, move or copy to another
// group, duplicate, copy the propagation setting, and run one item now.
#include "dialogs/group_editor_form.h"

#include "common/messages.h"
#include "config/duplicate_name.h"
#include "config/item_editor_rules.h"
#include "config/item_line_text.h"
#include "config/move_targets.h"
#include "dialogs/form_helpers.h"
#include "dialogs/item_editor_form.h"
#include "dialogs/move_form.h"
#include "dialogs/results_form.h"
#include "engine/external_program_items.h"
#include "widgets/form_placement.h"
#include "widgets/my_check_list_box.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QtMath>

namespace tessel::dialogs {

void Teditform::AppendLine(const titemrecord &item)
{
    itemslb->addItem(ItemLineText(itemslb->count() + 1, item));
    itemslb->setChecked(itemslb->count() - 1, item.itemenabled);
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
    if (editmode) {
        workingitems_[static_cast<std::size_t>(row)] = built.record;
        itemslb->item(row)->setText(ItemLineText(row + 1, built.record));
        itemslb->setChecked(row, built.record.itemenabled);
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
    QListWidgetItem *a = itemslb->item(first);
    QListWidgetItem *b = itemslb->item(second);
    const QString text = a->text();
    const Qt::CheckState check = a->checkState();
    // The records are swapped first, so each check mark written below agrees with its new record.
    a->setText(b->text());
    a->setCheckState(b->checkState());
    b->setText(text);
    b->setCheckState(check);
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
    const int row = itemslb->currentRow();
    if (state.groupcount == 0 || row < 0)
        return;
    if (state.groupcount < 2) {
        ShowInformation(QStringLiteral("No other groups."));
        return;
    }
    Tmoveform moveform(MoveTargets(state, context_.editedgroup), qRound(19 * state.displayscale), this);
    SetWindowFontSize(&moveform, state.mainfontsize);
    moveform.SetCopyMode(copying);
    moveform.adjustSize();
    moveform.move(x() + width() - 20 - moveform.width(), y() + 80);
    KeepFormOnScreen(&moveform);
    if (moveform.exec() != QDialog::Accepted)
        return;
    const int target = moveform.ChosenGroup();
    if (target < 0 || target >= state.groupcount)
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

void Teditform::Backuptoarchive1Click()
{
    const int row = itemslb->currentRow();
    if (row < 0)
        return;
    engine::backuptoarchiveitemClick(workingitems_[static_cast<std::size_t>(row)]);
}

} // namespace tessel::dialogs

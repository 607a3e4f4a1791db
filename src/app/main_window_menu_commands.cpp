// The commands of the Priority, Log and Tools menus, and the group menu shown over the list.
#include "app/main_window.h"

#include "app/group_list_model.h"
#include "common/choosers.h"
#include "config/settings_transfer.h"
#include "log/log_menu.h"
#include "widgets/my_check_list_box.h"

namespace tessel::app {

void TForm1::setchecks(bool high)
{
    state_.lowpriority = !high;
    menus_->ShowPriority(state_.lowpriority);
}

bool TForm1::RefusedWhileBackingUp()
{
    if (!runstate_.backingup)
        return false;
    runview_->busybeep();
    return true;
}

void TForm1::High1Click()
{
    // The menu has already moved its check: put it back where the stored choice is.
    if (RefusedWhileBackingUp())
        return setchecks(!state_.lowpriority);
    setchecks(true);
    SettingsChanged();
}

void TForm1::Low1Click()
{
    if (RefusedWhileBackingUp())
        return setchecks(!state_.lowpriority);
    setchecks(false);
    SettingsChanged();
}

void TForm1::Viewlog1Click()
{
    log::viewlog(state_.logfilename);
}

void TForm1::Clearlog1Click()
{
    // The run is writing its lines into the log: emptying it now would keep only half of the run.
    if (RefusedWhileBackingUp())
        return;
    log::clearlog(state_.logfilename);
}

void TForm1::Exportsettings1Click()
{
    if (RefusedWhileModalWindowOpen())
        return;
    const QString folder =
        BrowseForFolder(QStringLiteral("Export backup settings to folder:"), QString(), false);
    if (folder.isEmpty())
        return;
    KeepWindowPlaceForSaving();
    exportsettings(state_, folder);
}

void TForm1::Importsettings1Click()
{
    // An import replaces the group table a run or an open editor is working on.
    if (RefusedWhileBusy())
        return;
    const QString chosen = ChooseFileToOpen(QStringLiteral("Select backup settings data file to import"),
                                            QStringLiteral("INI files|*.INI|All files|*.*"));
    if (chosen.isEmpty())
        return;
    // The current settings are saved before the import, as the window has them, and what another
    // program saved meanwhile is merged and named in the log as at any save.
    saving_->SaveNow(SettingsSaving::Moment::Soon, MergedTable::Adopt);
    if (saving_->Failed())
        return;
    const auto showGroups = [this] {
        grouplist_->Reset();
        groupslb->setCurrentRow(-1);
        ApplyStoredWindowPlace();
    };
    const ImportOutcome outcome = importsettings(state_, chosen, showGroups);
    if (outcome == ImportOutcome::Restored)
        showGroups();
    if (outcome == ImportOutcome::Imported)
        SettingsChanged();
}

void TForm1::ShowGroupMenu(const QPoint &globalPosition)
{
    menus_->ShowGroupMenu(state_.IsRegistryEntry(groupslb->currentRow()), globalPosition);
}

} // namespace tessel::app

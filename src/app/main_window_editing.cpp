// The main window's commands that change the groups: Add, Edit (of a group or of the registry entry),
// Delete, the arrows that move a group, and the Options window.
#include "app/main_window.h"

#include "app/group_list_model.h"
#include "common/messages.h"
#include "config/erunt_location.h"
#include "config/item_editor_rules.h"
#include "config/item_line_text.h"
#include "dialogs/find_form.h"
#include "dialogs/form_helpers.h"
#include "dialogs/form_run_windows.h"
#include "dialogs/group_editor_form.h"
#include "dialogs/item_editor_form.h"
#include "dialogs/mirror_version_options.h"
#include "dialogs/options_form.h"
#include "dialogs/results_form.h"
#include "engine/runs_backup_runs.h"
#include "widgets/form_placement.h"
#include "widgets/modal_windows.h"
#include "widgets/my_check_list_box.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

namespace tessel::app {
namespace {

// A push button in the right-hand column at x 403, 98 by 33 pixels, with top as its y. Being
// auto-default, it becomes the dialog-style default while it has focus, so Enter presses the
// focused button rather than Backup.
QPushButton *EditingButton(QWidget *parent, const QString &text, const QString &hint, int top)
{
    auto *button = new QPushButton(text, parent);
    button->setToolTip(hint);
    button->setGeometry(403, top, 98, 33);
    button->setAutoDefault(true);
    return button;
}

// A small arrow button at x 10. It has no text, so the accessible name is what a screen reader
// announces. Strong focus lets it be reached by Tab as well as by click.
QToolButton *Arrow(QWidget *parent, Qt::ArrowType direction, const QString &name, int top)
{
    auto *arrow = new QToolButton(parent);
    arrow->setArrowType(direction);
    arrow->setGeometry(10, top, 21, 25);
    arrow->setToolTip(QStringLiteral("Move backup group up or down the list"));
    arrow->setAccessibleName(name);
    arrow->setFocusPolicy(Qt::StrongFocus);
    return arrow;
}

// Opens the group menu when the list asks for its menu from the keyboard (the menu key, Shift+F10); the
// mouse buttons are handled on the list's rows.
class KeyboardMenuFilter final : public QObject
{
public:
    // The filter is owned by parent. open is called once for each keyboard menu request.
    KeyboardMenuFilter(QObject *parent, std::function<void()> open)
        : QObject(parent)
        , open_(std::move(open))
    {}

protected:
    // Only a keyboard request opens the menu here, and it is consumed so the list does nothing
    // more with it. Mouse requests pass on to TForm1::eventFilter, which handles right and middle
    // clicks on the list's viewport.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
            open_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> open_;
};

} // namespace

// This dereferences groupslb, backupbutton, quitbutton, pb and sLabel1, so the layout's controls
// must already exist when it runs.
void TForm1::CreateEditingControls()
{
    QWidget *client = centralWidget();
    addbutton = EditingButton(client, QStringLiteral("&Add"), QStringLiteral("Add a new group"), 32);
    editbutton = EditingButton(client, QStringLiteral("&Edit"), QStringLiteral("Edit group"), 71);
    deletebutton = EditingButton(client, QStringLiteral("&Delete"), QStringLiteral("Delete group"), 120);
    searchbtn = EditingButton(client, QStringLiteral("&Search"),
                              QStringLiteral("Search the backup groups and items"), 177);
    UpDown1Up = Arrow(client, Qt::UpArrow, QStringLiteral("Move backup group up"), 495);
    UpDown1Down = Arrow(client, Qt::DownArrow, QStringLiteral("Move backup group down"), 520);

    // Tab goes from the list through Add, Edit, Delete and Search to Backup, then from Quit on to
    // the two arrows and the progress bar. What lies between Backup and Quit keeps the order it
    // already had.
    setTabOrder(groupslb, addbutton);
    setTabOrder(addbutton, editbutton);
    setTabOrder(editbutton, deletebutton);
    setTabOrder(deletebutton, searchbtn);
    setTabOrder(searchbtn, backupbutton);
    setTabOrder(quitbutton, UpDown1Up);
    setTabOrder(UpDown1Up, UpDown1Down);
    setTabOrder(UpDown1Down, pb);

    // The lambda passes false explicitly. Connecting clicked straight to addbuttonClick would feed
    // the signal's checked flag into editing.
    connect(addbutton, &QPushButton::clicked, this, [this] { addbuttonClick(false); });
    connect(editbutton, &QPushButton::clicked, this, &TForm1::Editbackupgroup1Click);
    connect(deletebutton, &QPushButton::clicked, this, &TForm1::deletebuttonClick);
    connect(searchbtn, &QPushButton::clicked, this, &TForm1::searchbtnClick);
    connect(UpDown1Up, &QToolButton::clicked, this, [this] { UpDown1Click(true); });
    connect(UpDown1Down, &QToolButton::clicked, this, [this] { UpDown1Click(false); });
    connect(groupslb, &QAbstractItemView::doubleClicked, this, [this] { Editbackupgroup1Click(); });
    // The menu opens at the centre of the current row. With no current row the rect is invalid, so
    // it opens at the viewport's top-left corner.
    groupslb->installEventFilter(new KeyboardMenuFilter(this, [this] {
        const QRect place = groupslb->rowRect(groupslb->currentRow());
        ShowGroupMenu(groupslb->viewport()->mapToGlobal(place.isValid() ? place.center() : QPoint(0, 0)));
    }));

    // The search window reaches back into this window only through these callbacks. It is given
    // keys, not rows, so a hit still names its group after the groups move.
    dialogs::FindContext find;
    find.table = &state_;
    // Clears a preselection that a search left unused, so it cannot leak into a later, unrelated
    // edit.
    find.activated = [this] { initedititem = -1; };
    find.ownerframe = [this] { return frameGeometry(); };
    // item counts from 1. For example, item 3 selects the group and opens its editor with the
    // third line selected. Item 0 only selects the group.
    find.locate = [this](int group, int item) {
        if (RefusedWhileBusy())
            return;
        groupslb->setCurrentRow(group);
        if (item > 0) {
            initedititem = item;
            addbuttonClick(true);
        }
    };
    find.groupkey = [this](int group) { return grouplist_->KeyOfRow(group); };
    find.groupslot = [this](quint64 key) { return grouplist_->RowOfKey(key); };
    findform = new dialogs::Tfindform(find, this);
    // The search window left open does not keep the program running once the main window is closed.
    findform->setAttribute(Qt::WA_QuitOnClose, false);

    sLabel1->setBuddy(groupslb);
    dialogs::NameControlsForScreenReaders(this);
}

// ModalWindowAbove decides; a refusal beeps through the run view.
bool TForm1::RefusedWhileModalWindowOpen()
{
    if (!widgets::ModalWindowAbove(this))
        return false;
    runview_->busybeep();
    return true;
}

bool TForm1::RefusedWhileBusy()
{
    return RefusedWhileBackingUp() || RefusedWhileModalWindowOpen();
}

void TForm1::addbuttonClick(bool editing)
{
    if (RefusedWhileBusy())
        return;
    numfileslabel->clear();
    editingexistinggroup = editing;
    // The guard resets the flag on every way out, including the early returns below.
    const auto notEditing = qScopeGuard([this] { editingexistinggroup = false; });
    if (editing && state_.groupcount == 0) {
        ShowInformation(QStringLiteral("No groups to edit"));
        return;
    }
    if (!editing && state_.groupcount >= kMaxGroups) {
        ShowInformation(QStringLiteral("Sorry, cannot add any more groups.\r\rAdd more entries."));
        return;
    }
    // Only an edit needs a valid current row; adding ignores the selection.
    const int i = groupslb->currentRow();
    if (editing && (i < 0 || i >= state_.groupcount))
        return;
    // Key 0 makes CommitEditedGroup append a new group. An existing group's key lets the result
    // find that group wherever it stands once the editor closes.
    const quint64 key = editing ? grouplist_->KeyOfRow(i) : 0;

    dialogs::GroupEditorContext context;
    context.state = &state_;
    context.run = &runstate_;
    context.editingexistinggroup = editing;
    context.editedgroup = editing ? i : -1;
    context.itemheight = groupslb->itemHeight();
    context.beep = [this] { runview_->busybeep(); };
    // The row is looked up from the key at each call, so a run started from the editor uses the
    // group's current slot.
    context.runitem = [this, key](titemrecord &item, bool forcepropagate, bool forcetimestamp) {
        RunItemOf(grouplist_->RowOfKey(key), item, engine::RunWindowOwner::groupeditor, forcepropagate,
                  forcetimestamp);
    };
    context.previewitem = [this](const titemrecord &item) { return Runs().PreviewItem(item); };
    context.pause = [this] { Runs().pausebuttonClick(engine::RunWindowOwner::groupeditor); };
    context.stop = [this] { Runs().stopbuttonClick(); };
    dialogs::Teditform editor(context, this);
    dialogs::SetWindowFontSize(&editor, state_.mainfontsize);
    // initedititem is used at most once: it is reset here whether or not it selected anything.
    if (editing) {
        // The line a search located is selected once, in this edit only.
        if (initedititem > 0)
            editor.SetInitItem(initedititem);
        initedititem = -1;
        editor.ShowGroup(state_.groups[static_cast<std::size_t>(i)]);
    }

    // The editor is 1000 by 560, placed 60 pixels below the window's top. Its left edge comes from
    // x() + 70, adjusted by LeftKeepingRightEdgeOnScreen for its width.
    editor.resize(1000, 560);
    editor.move(widgets::LeftKeepingRightEdgeOnScreen(this, x() + 70, editor.width()), y() + 60);

    // The run windows hold the editor's Pause and Stop buttons only while it is open. The guard
    // clears them on every exit, before the stack-allocated editor is destroyed.
    runwindows_->SetGroupEditor(&editor, editor.pausebutton, editor.stopbutton);
    const auto editorGone = qScopeGuard([this] { runwindows_->SetGroupEditor(nullptr, nullptr, nullptr); });
    if (editor.exec() != QDialog::Accepted)
        return;
    CommitEditedGroup(key, editor.Result());
}

// An empty group is ignored, because the title comes from the first item. If the key's group is
// gone, the user is told and the result is appended, or dropped when the table is full. Key 0
// appends silently, and addbuttonClick already checked the limit. Otherwise the group is replaced
// in place: a group moved from row 3 to row 1 during the edit is replaced at row 1.
void TForm1::CommitEditedGroup(quint64 key, tbackupgroup group, std::optional<bool> rowchecked)
{
    if (group.empty())
        return;
    const QString title = group.front().title;
    int row = grouplist_->RowOfKey(key);
    if (key != 0 && row < 0) {
        if (state_.groupcount >= kMaxGroups) {
            ShowInformation(QStringLiteral("The backup group you edited no longer exists, and no group can "
                                           "be added for your changes: there are already 100 groups."));
            return;
        }
        ShowInformation(QStringLiteral("The backup group you edited no longer exists. Your changes have "
                                       "been kept as a new group at the end of the list."));
    }
    if (row < 0) {
        if (state_.groupcount >= kMaxGroups)
            return;
        row = grouplist_->AppendGroup(std::move(group));
        groupslb->setCurrentRow(row);
    } else {
        // The old title must be read before the replacement, because the group's schedule is found
        // by title.
        const QString oldTitle = grouplist_->Title(row);
        grouplist_->ReplaceGroup(row, std::move(group));
        MoveGroupSchedule(oldTitle, title);
    }
    // Only the registry path passes a check mark; otherwise the row keeps its mark.
    if (rowchecked)
        grouplist_->SetChecked(row, *rowchecked);
    SettingsChanged();
}

void TForm1::Editbackupgroup1Click()
{
    if (RefusedWhileBusy())
        return;
    numfileslabel->clear();
    const int row = groupslb->currentRow();
    if (row < 0)
        return;
    // The registry entry has its own single-item editor rather than the group editor.
    if (state_.IsRegistryEntry(row))
        editregistryentry();
    else
        addbuttonClick(true);
}

void TForm1::editregistryentry()
{
    // Only row 0 can hold the registry entry here; the key taken next follows it through the modal
    // dialog.
    if (RefusedWhileBusy() || !state_.IsRegistryEntry(0))
        return;
    const quint64 key = grouplist_->KeyOfRow(0);
    titemrecord entry = state_.groups[0].front();
    dialogs::Tedititemform itemform(state_.documentsfolder, true, this);
    dialogs::SetWindowFontSize(&itemform, state_.mainfontsize);
    // The location is whatever follows the registry marker in the source, trimmed. If that is
    // empty, a search for it is tried.
    state_.eruntlocation = TrimmedText(entry.source.mid(RegistryMarker().size()));
    if (state_.eruntlocation.isEmpty())
        state_.eruntlocation = finderunt();
    itemform.ArrangeForRegistry(state_.eruntlocation, entry, grouplist_->IsChecked(0));

    // Sizes scale with the display. At scale 1.5 the height is 570, the check box sits at 450 and
    // Ok at 570 - 158 = 412. Cancel is put level with Ok.
    const double scale = state_.displayscale;
    const int height = qRound(scale * 380);
    itemform.setFixedSize(itemform.width(), height);
    itemform.enabledcb->move(itemform.enabledcb->x(), height - qRound(scale * 80));
    itemform.okbutton->move(itemform.okbutton->x(), height - qRound(scale * 105));
    itemform.cancelbutton->move(itemform.cancelbutton->x(), itemform.okbutton->y());
    itemform.move(widgets::LeftKeepingRightEdgeOnScreen(this, x() + qRound(scale * 70), itemform.width()),
                  y() + qRound(scale * 60));
    if (itemform.exec() != QDialog::Accepted)
        return;

    // The entry is looked up again after the dialog. If it has gone or is no longer the registry
    // entry, the choices are dropped.
    const int row = grouplist_->RowOfKey(key);
    if (row < 0 || !state_.IsRegistryEntry(row))
        return;
    const ItemEditorChoices choices = itemform.Choices();
    // The entry is rebuilt from the table's current first item, and the group's other items are
    // copied from the table as they are now.
    entry = RegistryEntryFromChoices(state_.groups[static_cast<std::size_t>(row)].front(), choices);
    state_.eruntlocation = choices.source;
    tbackupgroup group = state_.groups[static_cast<std::size_t>(row)];
    group.front() = entry;
    // The row's check mark follows the entry's enabled choice.
    CommitEditedGroup(key, std::move(group), entry.itemenabled);
}

void TForm1::deletebuttonClick()
{
    if (RefusedWhileBusy())
        return;
    numfileslabel->clear();
    const int g = groupslb->currentRow();
    if (state_.IsRegistryEntry(g)) {
        ShowInformation(QStringLiteral("Sorry, you cannot delete the Registry entry."));
        return;
    }
    if (state_.groupcount == 0 || g < 0 || g >= state_.groupcount)
        return;
    if (!AskVerify(QStringLiteral("Are you sure you want to delete this backup group?")))
        return;
    const QString title = grouplist_->Title(g);
    grouplist_->RemoveGroup(g);
    RemoveGroupSchedule(title);
    // The selection stays on the same row, which now holds the next group, or moves to the last
    // row. Deleting row 4 of five rows leaves four rows and selects min(4, 3) = 3.
    if (groupslb->count() > 0)
        groupslb->setCurrentRow(qMin(g, groupslb->count() - 1));
    SettingsChanged();
}

void TForm1::UpDown1Click(bool up)
{
    if (RefusedWhileBusy())
        return;
    if (state_.groupcount < 2 || groupslb->count() < 2)
        return;
    const int s = groupslb->currentRow();
    if (s < 0)
        return;
    numfileslabel->clear();
    const QString refusal = QStringLiteral("Sorry, you may not move the Registry entry");
    // The registry entry cannot move, and no group may move up past it.
    if (state_.IsRegistryEntry(s)) {
        itemlabel->setText(refusal);
        return;
    }
    if (!up) {
        if (s >= groupslb->count() - 1)
            return;
        // SwapGroups carries the marks and keys along, so the selection follows the moved group to
        // its new row.
        grouplist_->SwapGroups(s, s + 1);
        groupslb->setCurrentRow(s + 1);
        SettingsChanged();
        return;
    }
    if (s > 0 && !state_.IsRegistryEntry(s - 1)) {
        grouplist_->SwapGroups(s, s - 1);
        groupslb->setCurrentRow(s - 1);
        SettingsChanged();
    } else {
        numfileslabel->setText(refusal);
    }
}

// Only shows and raises the search window, which stays non-modal. Anything it does goes through
// find.locate, which applies the busy checks.
void TForm1::searchbtnClick()
{
    findform->show();
    findform->raise();
    findform->activateWindow();
}

void TForm1::Options1Click()
{
    if (RefusedWhileBusy())
        return;
    // The dialog starts from the current settings. They are read back only on Ok, so Cancel
    // changes nothing and saves nothing.
    dialogs::Toptionsform options(
        {state_.showadvancedoptions, state_.verboselogging, state_.notifyonfailure, state_.notifyonsuccess},
        this);
    options.mirrorversionoptions->Show(state_.deletionguardpercent, state_.linkunchangedcopies);
    dialogs::SetWindowFontSize(&options, state_.mainfontsize);
    if (options.exec() != QDialog::Accepted)
        return;
    const dialogs::OptionFlags chosen = options.Flags();
    state_.showadvancedoptions = chosen.showadvancedoptions;
    state_.verboselogging = chosen.verboselogging;
    state_.notifyonfailure = chosen.notifyonfailure;
    state_.notifyonsuccess = chosen.notifyonsuccess;
    state_.deletionguardpercent = options.mirrorversionoptions->deletionguardpercent();
    state_.linkunchangedcopies = options.mirrorversionoptions->linkunchangedcopies();
    SettingsChanged();
}

} // namespace tessel::app

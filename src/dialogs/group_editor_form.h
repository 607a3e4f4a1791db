#pragma once

#include "config/program_state.h"
#include "dialogs/item_list_model.h"
#include "engine/planned_actions.h"
#include "engine/run_counters.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace tessel::widgets {
class TMyCheckListBox;
}

// The group editor: one group's name and its items, edited on a private copy (its list's model); when it
// closes with Ok the caller takes Result() and puts it back into the group it opened the editor on.
// Items are added and edited through the item editor, deleted, moved up and down, duplicated, moved or
// copied to another group, given the first item's propagation setting, and run one at a time with the
// editor's own Pause and Stop. While a window of its own (a question, the item editor, a chooser) is
// open above it, its commands only beep: nothing can change the line that window works on.
// The window, its controls and Ok/Cancel are in group_editor_form.cpp; the item commands, many and alike,
// in group_editor_items.cpp.
namespace tessel::dialogs {

// What the editor needs from the program around it.
struct GroupEditorContext
{
    ProgramState *state = nullptr;         // groups, options, fonts; moved and copied items go here
    const engine::RunState *run = nullptr; // backingup
    bool editingexistinggroup = false;     // false: a new group, the first item is asked for at once
    int editedgroup = -1;                  // the group being edited, -1 while adding
    int itemheight = 19;                   // the main window's line height
    std::function<void()> beep;            // the desktop's beep for a refused command
    // Runs one item of workingitems now (the main window's one-item run, with this editor as caller).
    std::function<void(titemrecord &item, bool forcepropagate, bool forcetimestamp)> runitem;
    // What a run of one item of workingitems would do (the main window's preview); nothing when refused.
    std::function<std::optional<engine::PlannedActions>(const titemrecord &item)> previewitem;
    std::function<void()> pause; // the editor's Pause during its run
    std::function<void()> stop;  // the editor's Stop during its run
};

class Teditform : public QDialog
{
    Q_OBJECT
public:
    explicit Teditform(GroupEditorContext context, QWidget *parent = nullptr);
    ~Teditform() override;

    // Shows an existing group: its name, one line per item (ordinal and line text, checked when
    // enabled), the first line selected; workingitems receives copies of its items.
    void ShowGroup(const tbackupgroup &group);
    // The 1-based line selected when the window is first activated; -1 for none.
    void SetInitItem(int line) { inititem = line; }

    const tbackupgroup &workingitems() const;
    // The group as the user left it: the title record with the name as typed, then its items.
    tbackupgroup Result() const;
    bool changed() const { return changed_; }
    // A run started here is going on: every editing command only beeps.
    bool RunningItem() const { return runningitem_; }

    QLabel *namelabel;
    QLineEdit *nameedit;
    QLabel *itemslabel;
    QLabel *fromlabel;
    QLabel *tolabel;
    widgets::TMyCheckListBox *itemslb;
    QToolButton *upbutton;
    QToolButton *downbutton;
    QPushButton *addbutton;
    QPushButton *itemeditbutton;
    QPushButton *movebutton;
    QPushButton *copybutton;
    QPushButton *deletebutton;
    QPushButton *copysyncsettingsbutton;
    QPushButton *pausebutton;
    QPushButton *stopbutton;
    QPushButton *okbutton;
    QPushButton *cancelbutton;
    QTimer *Timer1;

    QMenu *PopupMenu1;
    QAction *Edititem1;
    QAction *Deleteitem1;
    QAction *Runthisbackupitemnow1;
    QAction *Previewthisbackupitem1;
    QAction *Backuptoarchive1;
    QAction *Runthisbackupitemnowwithsynch1;
    QAction *Runthisbackupitemnowwithtimestamp1;
    QAction *Duplicateitem1;
    QAction *Movetogroup1;
    QAction *Copytogroup1;

    // Handlers.
    void addbuttonClick();
    void itemeditbuttonClick();
    void deletebuttonClick();
    void UpDownClick(bool up);
    void MoveOrCopyClick(bool copying);
    void Duplicateitem1Click();
    void copysyncsettingsbuttonClick();
    // tag 1: as set, 2: with synchronizing, 3: with timestamp and plain copy.
    void Runthisbackupitemnow1Click(int tag);
    void Previewthisbackupitem1Click();
    void Backuptoarchive1Click();
    void okbuttonClick();
    void cancelbuttonClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void reject() override;

private:
    void CreateControls();
    void CreateMenu();
    void PlaceControls();
    // True (after the beep) when a run is going on, or a window is open above this one, and editing
    // must wait.
    bool RefusedDuringRun();
    void EditItem(bool editmode);
    void deleteitem(int row);
    // A new last line for the item, selected.
    void AppendAndSelect(const titemrecord &item);
    // The Ok checks; true when the window may close with Ok.
    bool OkAction();
    // Closes with Cancel, first asking whether changed items are kept.
    void CloseAfterQuery();
    void Activated();

    GroupEditorContext context_;
    ItemListModel *lines_;
    int inititem = -1;
    bool changed_ = false;
    bool runningitem_ = false;
    bool timerdone_ = false;
};

} // namespace tessel::dialogs

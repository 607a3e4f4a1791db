#pragma once

#include "config/group_search.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;

// The search window: finds groups and items by title or by the last part of their source, lists at
// most 200 matches and takes the user to one of them. A dialog that is not modal: it stays open beside
// the main window, and a screen reader announces it as a window. The groups may change while it lists
// them; Locate goes to the group or item that was listed, wherever it stands by then, or nowhere.
namespace tessel::dialogs {

struct FindContext
{
    const GroupTable *table = nullptr;
    // The window became active: the main window forgets its pending item selection.
    std::function<void()> activated;
    // Where the window goes: beside this frame (the main window's).
    std::function<QRect()> ownerframe;
    // Go to a match: select its group and, for an item (item > 0), open the group editor on it.
    std::function<void(int group, int item)> locate;
    // The key of the group in a slot, and the slot of the group with a key (-1 when it is gone): a key
    // follows its group when groups move. Without them a match is found again only in its own slot.
    std::function<quint64(int group)> groupkey;
    std::function<int(quint64 key)> groupslot;
};

class Tfindform : public QDialog
{
    Q_OBJECT
public:
    explicit Tfindform(FindContext context, QWidget *parent = nullptr);

    QLabel *findlabel;
    QLineEdit *finded;
    QPushButton *searchbtn;
    QCheckBox *titlescb;
    QCheckBox *fnamescb;
    QListWidget *ListBox1;
    QPushButton *locatebtn;
    QPushButton *cancelbtn;
    QStatusBar *sStatusBar1;
    QLabel *statuspanel;

    const std::vector<SearchMatch> &matches() const { return matches_; }

    void searchbtnClick();
    void locatebtnClick();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Activated();
    // Where the listed match stands in the table now: its group's slot and the item's position (-1 for
    // a group match); nothing when it is gone or has changed.
    std::optional<std::pair<int, int>> ListedPlace(std::size_t row) const;

    // What each line listed, to find it again: its group's key and the records that matched.
    struct Listed
    {
        quint64 groupkey = 0;
        titemrecord grouptitle;
        titemrecord item;
    };

    FindContext context_;
    std::vector<SearchMatch> matches_;
    std::vector<Listed> listed_;
};

} // namespace tessel::dialogs

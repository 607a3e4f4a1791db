#pragma once

#include "config/group_search.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;

// The search window: finds groups and items by title or by the last part of their source, lists at
// most 200 matches and takes the user to one of them. It stays open beside the main window.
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
};

class Tfindform : public QWidget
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
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Activated();

    FindContext context_;
    std::vector<SearchMatch> matches_;
};

} // namespace tessel::dialogs

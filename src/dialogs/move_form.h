#pragma once

#include "config/move_targets.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// The chooser of the group an item is moved or copied to.
namespace tessel::dialogs {

class Tmoveform : public QDialog
{
    Q_OBJECT
public:
    // targets: the groups offered, in order; the first is selected. lineheight: pixels per line.
    Tmoveform(const std::vector<MoveTarget> &targets, int lineheight, QWidget *parent = nullptr);

    // "Move item" or "Copy item", with the prompt to match.
    void SetCopyMode(bool copying);
    // The group index of the chosen line, or -1 when no line is chosen.
    int ChosenGroup() const;

    QLabel *Label1;
    QListWidget *lb;
    QPushButton *okbutton;
    QPushButton *cancelbutton;
};

} // namespace tessel::dialogs

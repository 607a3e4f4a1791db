#pragma once

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QSpinBox;

// The Options window's box for mirrors and timestamped copies: the deletion guard's share (off, or a
// percentage of a backup's files) and whether a timestamped copy links files unchanged since the previous
// copy. It remembers what it showed, so Cancel can put it back.
namespace tessel::dialogs {

class MirrorVersionOptions : public QGroupBox
{
    Q_OBJECT
public:
    explicit MirrorVersionOptions(QWidget *parent = nullptr);

    // percent 0: the guard is off.
    void Show(int deletionguardpercent, bool linkunchangedcopies);
    // What Show last showed.
    void Restore();

    int deletionguardpercent() const;
    bool linkunchangedcopies() const;

    QCheckBox *guardcb;
    QSpinBox *guardpercent;
    QLabel *guardlabel; // the words after the percentage
    QCheckBox *linkcb;

private:
    int shownpercent_ = 0;
    bool shownlink_ = true;
    int lastpercent_ = 50; // what the box offers when the guard is switched back on
};

} // namespace tessel::dialogs

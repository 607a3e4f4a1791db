#pragma once

#include "desktop/group_schedules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// "Schedule this backup group…": whether and when one group runs by itself, as a systemd user timer
// set up through the user manager, with the next run it reports. Where no user manager runs, the window
// says so and shows the crontab line that does the same.
namespace tessel::dialogs {

class Tscheduleform : public QDialog
{
    Q_OBJECT
public:
    // program: the full path a crontab line starts.
    Tscheduleform(const QString &grouptitle, desktop::GroupSchedules &schedules, const QString &program,
                  QWidget *parent = nullptr);

    QRadioButton *nonerb;
    QRadioButton *hourlyrb;
    QRadioButton *dailyrb;
    QRadioButton *weeklyrb;
    QComboBox *daycombo;
    QTimeEdit *timeedit;
    QCheckBox *catchupcb;
    QLabel *statuslabel; // the schedule in force and its next run, or why none can be set here
    QLineEdit *cronedit; // the crontab line, without a user manager only
    QPushButton *copybutton;
    QPushButton *okbutton;
    QPushButton *cancelbutton;

    desktop::Schedule ChosenSchedule() const;
    // Sets the chosen schedule through the user manager; stays open and says why when it fails.
    void okbuttonClick();

private:
    void ShowSchedule(const desktop::Schedule &schedule);
    void ChoiceChanged();

    QString grouptitle_;
    desktop::GroupSchedules &schedules_;
    QString program_;
    bool manager_ = false;
};

} // namespace tessel::dialogs

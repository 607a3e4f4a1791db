/*
 * Builds the window that sets whether one backup group runs by itself, every hour, day or week,
 * and at what time. The constructor asks schedules_ once whether a user manager is available and
 * lays the window out for that case. With a manager it reads the group's current schedule,
 * describes it in the status label and hides the crontab row; without one it hides Ok and the
 * catch-up box and shows only a crontab line to copy. ShowSchedule puts a schedule into the
 * controls and ChosenSchedule reads one back. ChoiceChanged runs after every change to enable the
 * controls that apply and, without a manager, to rebuild the crontab line. okbuttonClick hands the
 * chosen schedule to schedules_ and reports the outcome.
 */
#include "dialogs/schedule_form.h"

#include "common/messages.h"
#include "dialogs/form_helpers.h"
#include "log/regional_date_time.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tessel::dialogs {
namespace {

// Puts double quotes around text, so a group title stands out inside a sentence.
QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Shows the next run in local time in the regional date format; an empty optional means the
// manager gave no next run, and that gets a sentence of its own.
QString NextRunText(const std::optional<QDateTime> &next)
{
    return next ? QStringLiteral("Next run: ") + log::RegionalDateAndTimeText(next->toLocalTime()) +
                      QLatin1Char('.')
                : QStringLiteral("The user manager reports no next run.");
}

} // namespace

Tscheduleform::Tscheduleform(const QString &grouptitle, desktop::GroupSchedules &schedules,
                             const QString &program, QWidget *parent)
    : QDialog(parent)
    , nonerb(new QRadioButton(QStringLiteral("&Not scheduled"), this))
    , hourlyrb(new QRadioButton(QStringLiteral("Every &hour"), this))
    , dailyrb(new QRadioButton(QStringLiteral("Every &day"), this))
    , weeklyrb(new QRadioButton(QStringLiteral("Every &week on"), this))
    , daycombo(new QComboBox(this))
    , timeedit(new QTimeEdit(this))
    , catchupcb(new QCheckBox(QStringLiteral("Catch &up on a run missed while the computer was off"), this))
    , statuslabel(new QLabel(this))
    , cronedit(new QLineEdit(this))
    , copybutton(new QPushButton(QStringLiteral("Co&py line"), this))
    , okbutton(new QPushButton(QStringLiteral("&Ok"), this))
    , cancelbutton(new QPushButton(QStringLiteral("&Cancel"), this))
    , grouptitle_(grouptitle)
    , schedules_(schedules)
    , program_(program)
{
    setObjectName(QStringLiteral("scheduleform"));
    setWindowTitle(QStringLiteral("Schedule backup group"));
    // Decided once: it chooses which controls are hidden below and whether ChoiceChanged writes a
    // crontab line.
    manager_ = schedules_.ManagerAvailable();

    auto *choices = new QButtonGroup(this);
    for (QRadioButton *choice : {nonerb, hourlyrb, dailyrb, weeklyrb})
        choices->addButton(choice);
    // Day names come from an English locale, matching the rest of the window's text; QLocale
    // numbers days 1 (Monday) to 7 (Sunday), so combo index 0 is Monday and index = weekday - 1.
    const QLocale english(QLocale::English);
    for (int day = 1; day <= 7; ++day)
        daycombo->addItem(english.dayName(day));
    daycombo->setAccessibleName(QStringLiteral("Day of the week"));
    timeedit->setDisplayFormat(QStringLiteral("HH:mm"));
    // One time edit serves every repeat; for hourly only its minutes count, which the label says.
    // The buddy makes Alt+T focus the time edit.
    auto *timelabel = new QLabel(QStringLiteral("&Time (every hour: the minutes past it):"), this);
    timelabel->setBuddy(timeedit);
    cronedit->setReadOnly(true);
    auto *cronlabel = new QLabel(QStringLiteral("C&rontab line:"), this);
    cronlabel->setBuddy(cronedit);
    statuslabel->setWordWrap(true);
    statuslabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *intro = new QLabel(QStringLiteral("Run the backup group ") + Quoted(grouptitle) +
                                 QStringLiteral(" by itself, without the window:"),
                             this);
    intro->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(nonerb);
    layout->addWidget(hourlyrb);
    layout->addWidget(dailyrb);
    auto *weekly = new QHBoxLayout;
    weekly->addWidget(weeklyrb);
    weekly->addWidget(daycombo);
    weekly->addStretch();
    layout->addLayout(weekly);
    auto *time = new QHBoxLayout;
    time->addWidget(timelabel);
    time->addWidget(timeedit);
    time->addStretch();
    layout->addLayout(time);
    layout->addWidget(catchupcb);
    layout->addSpacing(8);
    layout->addWidget(statuslabel);
    auto *cron = new QHBoxLayout;
    cron->addWidget(cronlabel);
    cron->addWidget(cronedit, 1);
    cron->addWidget(copybutton);
    layout->addLayout(cron);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbutton);
    buttons->addWidget(cancelbutton);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Without a manager this stays default-constructed, so the controls start from Schedule's
    // defaults.
    desktop::Schedule shown;
    if (manager_) {
        const desktop::ScheduleState state = schedules_.Read(grouptitle);
        shown = state.schedule;
        // A timer set outside this window is quoted as its own text; the controls still show
        // state.schedule, and Ok replaces that timer.
        if (!state.handwritten.isEmpty()) {
            statuslabel->setText(QStringLiteral("The timer runs at \"") + state.handwritten +
                                 QStringLiteral("\", set outside this window; a choice here replaces it. ") +
                                 NextRunText(state.next));
        } else if (shown.repeat == desktop::Repeat::none) {
            statuslabel->setText(QStringLiteral("The group does not run by itself now."));
        } else {
            statuslabel->setText(QStringLiteral("It runs ") + desktop::ScheduleText(shown) +
                                 QStringLiteral(". ") + NextRunText(state.next));
        }
        // The crontab row is only for the case without a manager; the casts give the initializer
        // list a single element type.
        for (QWidget *widget : {static_cast<QWidget *>(cronlabel), static_cast<QWidget *>(cronedit),
                                static_cast<QWidget *>(copybutton)})
            widget->hide();
        // Enter applies the schedule.
        okbutton->setDefault(true);
    } else {
        statuslabel->setText(QStringLiteral(
            "No systemd user manager is running, so this window cannot set up the schedule. The line below "
            "does the same from cron: add it with \"crontab -e\". Cron does not catch up on a run missed "
            "while the computer was off."));
        // Without a manager nothing can be applied here: Ok goes, Cancel becomes Close and takes
        // Enter, and the catch-up box goes because cron does not catch up, as the label explains.
        okbutton->hide();
        cancelbutton->setText(QStringLiteral("&Close"));
        cancelbutton->setDefault(true);
        catchupcb->hide();
    }
    // Runs before the signals below are connected, so filling the controls does not call
    // ChoiceChanged once per control; ShowSchedule calls it once itself.
    ShowSchedule(shown);

    // Switching radio buttons emits toggled twice (one off, one on); ChoiceChanged only recomputes
    // from all controls, so the repeat is harmless.
    for (QRadioButton *choice : {nonerb, hourlyrb, dailyrb, weeklyrb})
        connect(choice, &QRadioButton::toggled, this, &Tscheduleform::ChoiceChanged);
    connect(daycombo, &QComboBox::currentIndexChanged, this, &Tscheduleform::ChoiceChanged);
    connect(timeedit, &QTimeEdit::timeChanged, this, &Tscheduleform::ChoiceChanged);
    connect(copybutton, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(cronedit->text()); });
    connect(okbutton, &QPushButton::clicked, this, &Tscheduleform::okbuttonClick);
    connect(cancelbutton, &QPushButton::clicked, this, &QDialog::reject);
    NameControlsForScreenReaders(this);
    setMinimumWidth(480);
}

void Tscheduleform::ShowSchedule(const desktop::Schedule &schedule)
{
    switch (schedule.repeat) {
    case desktop::Repeat::none:
        nonerb->setChecked(true);
        break;
    case desktop::Repeat::hourly:
        hourlyrb->setChecked(true);
        break;
    case desktop::Repeat::daily:
        dailyrb->setChecked(true);
        break;
    case desktop::Repeat::weekly:
        weeklyrb->setChecked(true);
        break;
    }
    daycombo->setCurrentIndex(qBound(1, schedule.weekday, 7) - 1);
    timeedit->setTime(schedule.time);
    catchupcb->setChecked(schedule.catchup);
    // Called directly because the signals are not yet connected during construction, and
    // setChecked on a button already checked emits nothing.
    ChoiceChanged();
}

desktop::Schedule Tscheduleform::ChosenSchedule() const
{
    desktop::Schedule schedule;
    // The buttons share one exclusive group; none is the fallback when nonerb or no button is
    // checked.
    schedule.repeat = hourlyrb->isChecked()   ? desktop::Repeat::hourly
                      : dailyrb->isChecked()  ? desktop::Repeat::daily
                      : weeklyrb->isChecked() ? desktop::Repeat::weekly
                                              : desktop::Repeat::none;
    schedule.time = timeedit->time();
    // The inverse of the mapping in ShowSchedule: combo index 0..6 back to weekday 1..7.
    schedule.weekday = daycombo->currentIndex() + 1;
    schedule.catchup = catchupcb->isChecked();
    return schedule;
}

void Tscheduleform::ChoiceChanged()
{
    const desktop::Schedule schedule = ChosenSchedule();
    // The day only matters weekly; time and catch-up matter for any repeat.
    const bool repeats = schedule.repeat != desktop::Repeat::none;
    daycombo->setEnabled(schedule.repeat == desktop::Repeat::weekly);
    timeedit->setEnabled(repeats);
    catchupcb->setEnabled(repeats);
    if (!manager_) {
        cronedit->setText(desktop::CronLine(schedule, program_, grouptitle_));
        copybutton->setEnabled(repeats);
        // The whole line in view where the screen has room for it, so it can be checked before copying.
        constexpr int kWidestLine = 760;
        cronedit->setMinimumWidth(
            qMin(kWidestLine, cronedit->fontMetrics().horizontalAdvance(cronedit->text()) + 16));
    }
}

void Tscheduleform::okbuttonClick()
{
    const desktop::Schedule schedule = ChosenSchedule();
    std::optional<QDateTime> next;
    QString error;
    // Apply fills next and error; on failure the window stays open with the chosen schedule so the
    // user can retry or cancel.
    if (!schedules_.Apply(grouptitle_, schedule, &next, &error)) {
        ShowInformation(QStringLiteral("The schedule could not be set."), error);
        return;
    }
    // The dialog is closed before the confirmation box appears, so the box is not shown over it.
    accept();
    // Not scheduled gets its own sentence; any repeat quotes the schedule and the next run Apply
    // reported.
    if (schedule.repeat == desktop::Repeat::none)
        ShowInformation(QStringLiteral("The backup group ") + Quoted(grouptitle_) +
                        QStringLiteral(" no longer runs by itself."));
    else
        ShowInformation(QStringLiteral("The backup group ") + Quoted(grouptitle_) + QStringLiteral(" runs ") +
                            desktop::ScheduleText(schedule) + QLatin1Char('.'),
                        NextRunText(next));
}

} // namespace tessel::dialogs

/*
 * Builds the box for the deletion guard and timestamped-copy linking, and converts between its
 * widgets and two values: a percentage, 0 meaning off, and a link flag. Show sets the widgets and
 * records what it set, Restore replays that record, and the two getters read the widgets back.
 * While the guard is off the spin box holds the last percentage used, so switching the guard back
 * on offers it again.
 */
#include "dialogs/mirror_version_options.h"

#include "config/program_state.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tessel::dialogs {

MirrorVersionOptions::MirrorVersionOptions(QWidget *parent)
    : QGroupBox(QStringLiteral("Mirrors and timestamped copies"), parent)
    , guardcb(new QCheckBox(QStringLiteral("&Hold back a mirror that would delete more than"), this))
    , guardpercent(new QSpinBox(this))
    , guardlabel(new QLabel(QStringLiteral("of its backup's files"), this))
    , linkcb(new QCheckBox(QStringLiteral("&Link files unchanged since the previous timestamped copy"), this))
{
    // 1 to 99: off is carried by the check box, so the spin box never needs 0.
    guardpercent->setRange(1, 99);
    guardpercent->setSuffix(QStringLiteral(" %"));
    guardpercent->setAccessibleName(QStringLiteral("Share of the backup's files"));
    guardcb->setToolTip(QStringLiteral("Such a mirror deletes nothing: a run from the window asks first, an "
                                       "unattended run counts it as failed"));
    linkcb->setToolTip(QStringLiteral(
        "Each timestamped copy stays complete, but takes space only for the files that changed"));
    // The spin box and its label follow the check box, leaving an off guard's percentage visible
    // but inactive.
    connect(guardcb, &QCheckBox::toggled, guardpercent, &QWidget::setEnabled);
    connect(guardcb, &QCheckBox::toggled, guardlabel, &QWidget::setEnabled);

    auto *guard = new QHBoxLayout;
    guard->addWidget(guardcb);
    guard->addWidget(guardpercent);
    guard->addWidget(guardlabel);
    guard->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(guard);
    layout->addWidget(linkcb);
    // The widgets start in step with each other before any caller's Show.
    Show(kDefaultDeletionGuardPercent, true);
}

void MirrorVersionOptions::Show(int deletionguardpercent, bool linkunchangedcopies)
{
    shownpercent_ = deletionguardpercent;
    shownlink_ = linkunchangedcopies;
    // Any percentage of 0 or less reads as off.
    const bool on = deletionguardpercent > 0;
    if (on)
        lastpercent_ = deletionguardpercent;
    guardcb->setChecked(on);
    // Off shows the remembered percentage: Show(0, ...) after Show(30, ...) leaves 30 in the spin
    // box, disabled.
    guardpercent->setValue(on ? deletionguardpercent : lastpercent_);
    guardpercent->setEnabled(on);
    guardlabel->setEnabled(on);
    linkcb->setChecked(linkunchangedcopies);
}

void MirrorVersionOptions::Restore()
{
    Show(shownpercent_, shownlink_);
}

int MirrorVersionOptions::deletionguardpercent() const
{
    // An unchecked guard reads as 0 whatever the spin box holds.
    return guardcb->isChecked() ? guardpercent->value() : 0;
}

bool MirrorVersionOptions::linkunchangedcopies() const
{
    return linkcb->isChecked();
}

} // namespace tessel::dialogs

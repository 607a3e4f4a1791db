/*
 * Builds the Options dialog's four check boxes and converts them to and from an OptionFlags. The
 * flags given at construction are shown again on every showEvent, and the boxes as shown then are
 * kept in orig_. Cancel, Escape and the close box put orig_ back before rejecting; OK leaves the
 * boxes for the caller to read with Flags. The success box is enabled only while the failure box
 * is checked, kept so both by a signal and by ShowFlags.
 */
#include "dialogs/options_form.h"

#include "dialogs/form_helpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessel::dialogs {

Toptionsform::Toptionsform(const OptionFlags &flags, QWidget *parent)
    : QDialog(parent)
    , Showadvancedoptionscb(new QCheckBox(QStringLiteral("Show advanced options"), this))
    , Verboseloggingcb(new QCheckBox(QStringLiteral("Verbose logging (slower, and larger logs)"), this))
    , Notifyfailurecb(new QCheckBox(QStringLiteral("Tell me when an unattended backup fails"), this))
    , Notifysuccesscb(new QCheckBox(QStringLiteral("Tell me also when an unattended backup succeeds"), this))
    , okbutton(new QPushButton(QStringLiteral("&Ok"), this))
    , cancelbutton(new QPushButton(QStringLiteral("&Cancel"), this))
    , flags_(flags)
{
    setObjectName(QStringLiteral("optionsform"));
    setWindowTitle(QStringLiteral("Options"));
    Notifyfailurecb->setToolTip(QStringLiteral(
        "A desktop notification when a backup started by a timer or from the command line has failures, is "
        "stopped, or cannot save the settings"));
    // "Also" only means something with the first box checked.
    connect(Notifyfailurecb, &QCheckBox::toggled, Notifysuccesscb, &QWidget::setEnabled);
    // The boxes are filled before the first show as well.
    ShowFlags(flags);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbutton);
    buttons->addWidget(cancelbutton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Showadvancedoptionscb);
    layout->addWidget(Verboseloggingcb);
    layout->addSpacing(8);
    layout->addWidget(Notifyfailurecb);
    auto *dependent = new QHBoxLayout;
    dependent->addSpacing(24);
    dependent->addWidget(Notifysuccesscb);
    layout->addLayout(dependent);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    okbutton->setDefault(true);
    connect(okbutton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbutton, &QPushButton::clicked, this, &Toptionsform::cancelbuttonClick);
    NameControlsForScreenReaders(this);
    setMinimumWidth(340);
}

void Toptionsform::ShowFlags(const OptionFlags &flags)
{
    Showadvancedoptionscb->setChecked(flags.showadvancedoptions);
    Verboseloggingcb->setChecked(flags.verboselogging);
    Notifyfailurecb->setChecked(flags.notifyonfailure);
    Notifysuccesscb->setChecked(flags.notifyonsuccess);
    // toggled fires only when the failure box's state actually changes, so the success box's
    // enabled state is set directly too.
    Notifysuccesscb->setEnabled(flags.notifyonfailure);
}

OptionFlags Toptionsform::Flags() const
{
    // The values must follow the field order of OptionFlags: advanced, verbose, failure, success.
    return {Showadvancedoptionscb->isChecked(), Verboseloggingcb->isChecked(), Notifyfailurecb->isChecked(),
            Notifysuccesscb->isChecked()};
}

void Toptionsform::showEvent(QShowEvent *event)
{
    // Each opening starts from the constructor's flags, not from what a previous opening left in
    // the boxes.
    ShowFlags(flags_);
    // Read back from the boxes rather than copied from flags_, so Cancel restores exactly what was
    // shown.
    orig_ = Flags();
    QDialog::showEvent(event);
}

void Toptionsform::cancelbuttonClick()
{
    // The boxes go back first, so Flags read after a cancel gives the values as shown.
    ShowFlags(orig_);
    // The base class's reject, because this class's reject calls back here and would never end.
    QDialog::reject();
}

void Toptionsform::reject()
{
    // Escape and the close box are Cancel too.
    cancelbuttonClick();
}

} // namespace tessel::dialogs

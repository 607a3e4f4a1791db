#include "dialogs/options_form.h"

#include "dialogs/form_helpers.h"
#include "dialogs/mirror_version_options.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessel::dialogs {

Toptionsform::Toptionsform(bool showadvancedoptions, bool verboselogging, QWidget *parent)
    : QDialog(parent)
    , Showadvancedoptionscb(new QCheckBox(QStringLiteral("Show advanced options"), this))
    , Verboseloggingcb(new QCheckBox(QStringLiteral("Verbose logging (slower, and larger logs)"), this))
    , mirrorversionoptions(new MirrorVersionOptions(this))
    , okbutton(new QPushButton(QStringLiteral("&Ok"), this))
    , cancelbutton(new QPushButton(QStringLiteral("&Cancel"), this))
    , showadvancedoptions_(showadvancedoptions)
    , verboselogging_(verboselogging)
{
    setObjectName(QStringLiteral("optionsform"));
    setWindowTitle(QStringLiteral("Options"));
    Showadvancedoptionscb->setChecked(showadvancedoptions);
    Verboseloggingcb->setChecked(verboselogging);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbutton);
    buttons->addWidget(cancelbutton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Showadvancedoptionscb);
    layout->addWidget(Verboseloggingcb);
    layout->addSpacing(8);
    layout->addWidget(mirrorversionoptions);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    okbutton->setDefault(true);
    connect(okbutton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbutton, &QPushButton::clicked, this, &Toptionsform::cancelbuttonClick);
    NameControlsForScreenReaders(this);
    setMinimumWidth(340);
}

void Toptionsform::showEvent(QShowEvent *event)
{
    Showadvancedoptionscb->setChecked(showadvancedoptions_);
    Verboseloggingcb->setChecked(verboselogging_);
    origshowadvancedoptions = Showadvancedoptionscb->isChecked();
    origverboselogging = Verboseloggingcb->isChecked();
    QDialog::showEvent(event);
}

void Toptionsform::cancelbuttonClick()
{
    Showadvancedoptionscb->setChecked(origshowadvancedoptions);
    Verboseloggingcb->setChecked(origverboselogging);
    mirrorversionoptions->Restore();
    QDialog::reject();
}

void Toptionsform::reject()
{
    // Escape and the close box are Cancel too.
    cancelbuttonClick();
}

} // namespace tessel::dialogs

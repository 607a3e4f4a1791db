#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// The Options window: whether the item editor offers its advanced options, verbose logging, and the
// desktop notifications after unattended runs.
namespace tessel::dialogs {

// The options the window shows and gives back.
struct OptionFlags
{
    bool showadvancedoptions = false;
    bool verboselogging = false;
    bool notifyonfailure = true;
    bool notifyonsuccess = false;
};

class Toptionsform : public QDialog
{
    Q_OBJECT
public:
    // The flags the boxes show whenever the window becomes active.
    explicit Toptionsform(const OptionFlags &flags, QWidget *parent = nullptr);

    QCheckBox *Showadvancedoptionscb;
    QCheckBox *Verboseloggingcb;
    QCheckBox *Notifyfailurecb;
    QCheckBox *Notifysuccesscb; // only with Notifyfailurecb checked

    // The boxes as they stand.
    OptionFlags Flags() const;
    QPushButton *okbutton;
    QPushButton *cancelbutton;

    void cancelbuttonClick();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void ShowFlags(const OptionFlags &flags);

    OptionFlags flags_;
    // The boxes as the window was activated, for Cancel.
    OptionFlags orig_;
};

} // namespace tessel::dialogs

#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// The Options window: whether the item editor offers its advanced options, verbose logging, and the
// options for mirrors and timestamped copies.
namespace tessel::dialogs {

class MirrorVersionOptions;

class Toptionsform : public QDialog
{
    Q_OBJECT
public:
    // The flags the boxes show whenever the window becomes active.
    Toptionsform(bool showadvancedoptions, bool verboselogging, QWidget *parent = nullptr);

    QCheckBox *Showadvancedoptionscb;
    QCheckBox *Verboseloggingcb;
    MirrorVersionOptions *mirrorversionoptions; // its caller shows the options in it
    QPushButton *okbutton;
    QPushButton *cancelbutton;

    void cancelbuttonClick();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    bool showadvancedoptions_;
    bool verboselogging_;
    bool origshowadvancedoptions = false;
    bool origverboselogging = false;
};

} // namespace tessel::dialogs

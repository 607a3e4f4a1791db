// The main window's desktop notifications: after unattended runs, and when the command line chose
// nothing to run.
#include "app/main_window.h"

#include "desktop/desktop_notifications.h"
#include "desktop/run_notification.h"

namespace tessel::app {

desktop::NotificationPort &TForm1::Notifications()
{
    if (notificationport_)
        return *notificationport_;
    if (!notifier_) {
        notifier_ = std::make_unique<desktop::DesktopNotifier>();
        // A click on a notification while the window is still open brings it forward.
        connect(notifier_.get(), &desktop::DesktopNotifier::Activated, this, &TForm1::BringToFront);
    }
    return *notifier_;
}

void TForm1::NotifyNothingToRun()
{
    if (state_.notifyonfailure)
        Notifications().Notify(desktop::NothingToRunNotification(state_.commandlinetext));
}

void TForm1::NotifyAfterUnattendedRuns()
{
    const std::optional<desktop::DesktopNotification> notification = desktop::UnattendedRunNotification(
        history_->TakeUnattendedRuns(), state_.notifyonfailure, state_.notifyonsuccess);
    if (notification)
        Notifications().Notify(*notification);
}

} // namespace tessel::app

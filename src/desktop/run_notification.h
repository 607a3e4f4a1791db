#pragma once

#include "desktop/desktop_notifications.h"
#include "log/run_history.h"

#include <optional>
#include <vector>

// What an unattended program tells the desktop once its runs are over.
namespace tessel::desktop {

// The notification for the runs one unattended program made: one for all of them, naming those that
// failed or were stopped; for runs that all went well only when successes are asked for too. Nothing
// when failures are not to be told (the first option off) or nothing is to be told.
std::optional<DesktopNotification> UnattendedRunNotification(const std::vector<log::RunRecord> &runs,
                                                             bool notifyonfailure, bool notifyonsuccess);

// An unattended program whose names chose no group or item (the arguments as typed): nothing was backed
// up at all.
DesktopNotification NothingToRunNotification(const QString &commandlinetext);

// The settings file could not be written after an unattended run: what the next run will lack.
DesktopNotification SettingsNotSavedNotification(const QString &settingsFile);

} // namespace tessel::desktop

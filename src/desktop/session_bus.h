#pragma once

#include <QString>

class QDBusConnection;

// The user's session bus, found only where it is: the address the session gives, or the bus socket of
// the user's service manager. Never started on demand (D-Bus would otherwise launch a bus of its own
// for an X display), so a server or a timer while logged out simply has none.
namespace tessel::desktop {

// The session bus's address, or empty when the session has none.
QString SessionBusAddress();

// The socket of that name in the user's runtime folder ($XDG_RUNTIME_DIR), or empty when there is none.
QString RuntimeSocket(const QString &name);

// A connection to the session bus, or a disconnected one (check isConnected()) when there is none.
QDBusConnection SessionBus();

// How long a call on the bus may take before it counts as failed: a service that hangs must not hold
// up the end of an unattended run.
inline constexpr int kCallTimeoutMilliseconds = 5000;

} // namespace tessel::desktop

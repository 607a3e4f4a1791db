/*
 * Talks to the user's systemd manager over D-Bus with blocking calls. The constructor picks a
 * connection once. Call sends a Manager method and turns a D-Bus error into errorText, and the
 * unit queries load a unit's object path before reading a property from it. NextElapse polls one
 * such property until the manager has computed a time. The private-socket connection is named, and
 * the destructor closes it by that name.
 */
#include "desktop/user_manager.h"

#include "common/system_error.h"
#include "desktop/session_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

namespace tessel::desktop {
namespace {

const QString kSystemd = QStringLiteral("org.freedesktop.systemd1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString kManager = QStringLiteral("org.freedesktop.systemd1.Manager");
const QString kPeerConnectionName = QStringLiteral("tessel-systemd-private");
// A timer just started has its next time a moment later.
constexpr int kNextElapseWaitMilliseconds = 2000;

} // namespace

// The connection starts from an empty name and is not connected, so Available stays false unless
// one of the two paths below succeeds.
SystemdUserManager::SystemdUserManager()
    : connection_(QString())
{
    QDBusConnection bus = SessionBus();
    // The session bus is used only when the manager's well-known name is registered there.
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kSystemd)) {
        connection_ = bus;
        service_ = kSystemd;
        return;
    }
    // Where the session bus is not the one the manager sits on (or there is none), systemctl's own way
    // in: the manager's private socket, for this user only.
    const QString socket = RuntimeSocket(QStringLiteral("systemd/private"));
    if (socket.isEmpty())
        return;
    // A peer connection has no bus names, so messages go without a destination and service_ stays
    // empty.
    connection_ = QDBusConnection::connectToPeer(QStringLiteral("unix:path=") + socket, kPeerConnectionName);
    // Set whether or not the connection succeeded, so the destructor always releases the named
    // connection that was requested.
    peer_ = true;
}

SystemdUserManager::~SystemdUserManager()
{
    if (peer_)
        QDBusConnection::disconnectFromPeer(kPeerConnectionName);
}

bool SystemdUserManager::Available()
{
    return connection_.isConnected();
}

bool SystemdUserManager::Call(const QString &method, const QVariantList &arguments, QVariantList *replies,
                              QString *errorText)
{
    if (!connection_.isConnected())
        return FailWith(errorText, QStringLiteral("No systemd user manager is running."));
    QDBusMessage message = QDBusMessage::createMethodCall(service_, kManagerPath, kManager, method);
    message.setArguments(arguments);
    // Manager methods wait four times as long as the property read in UnitProperty.
    const QDBusMessage reply = connection_.call(message, QDBus::Block, kCallTimeoutMilliseconds * 4);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return FailWith(errorText, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
    if (replies)
        *replies = reply.arguments();
    return true;
}

bool SystemdUserManager::Reload(QString *errorText)
{
    return Call(QStringLiteral("Reload"), {}, nullptr, errorText);
}

bool SystemdUserManager::EnableUnitFiles(const QStringList &units, QString *errorText)
{
    // The arguments follow the Manager's signature: the unit list, runtime false so the links go
    // into the persistent configuration, and force true so existing links are replaced.
    return Call(QStringLiteral("EnableUnitFiles"), {units, false, true}, nullptr, errorText);
}

bool SystemdUserManager::DisableUnitFiles(const QStringList &units, QString *errorText)
{
    return Call(QStringLiteral("DisableUnitFiles"), {units, false}, nullptr, errorText);
}

bool SystemdUserManager::RestartUnit(const QString &unit, QString *errorText)
{
    // The "replace" mode lets this job replace a conflicting job already queued for the unit.
    return Call(QStringLiteral("RestartUnit"), {unit, QStringLiteral("replace")}, nullptr, errorText);
}

bool SystemdUserManager::StopUnit(const QString &unit, QString *errorText)
{
    return Call(QStringLiteral("StopUnit"), {unit, QStringLiteral("replace")}, nullptr, errorText);
}

QVariant SystemdUserManager::UnitProperty(const QString &unit, const QString &interface,
                                          const QString &property)
{
    QVariantList replies;
    // LoadUnit returns the unit's object path. Any failure here or in Get yields an empty QVariant
    // and no error text.
    if (!Call(QStringLiteral("LoadUnit"), {unit}, &replies, nullptr) || replies.isEmpty())
        return QVariant();
    const QString path = replies.front().value<QDBusObjectPath>().path();
    QDBusMessage get = QDBusMessage::createMethodCall(
        service_, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({interface, property});
    const QDBusMessage reply = connection_.call(get, QDBus::Block, kCallTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariant();
    // Get returns the property wrapped in a D-Bus variant; it is unwrapped to the bare value.
    return reply.arguments().front().value<QDBusVariant>().variant();
}

QString SystemdUserManager::LoadState(const QString &unit)
{
    return UnitProperty(unit, QStringLiteral("org.freedesktop.systemd1.Unit"), QStringLiteral("LoadState"))
        .toString();
}

QString SystemdUserManager::UnitFileState(const QString &unit)
{
    QVariantList replies;
    // Asks about the unit file by name, without loading the unit.
    if (!Call(QStringLiteral("GetUnitFileState"), {unit}, &replies, nullptr) || replies.isEmpty())
        return QString();
    return replies.front().toString();
}

std::optional<QDateTime> SystemdUserManager::NextElapse(const QString &timerUnit)
{
    // The deadline covers the whole loop: about 2 s of polling in 50 ms steps at most.
    const QDeadlineTimer deadline(kNextElapseWaitMilliseconds);
    for (bool first = true;; first = false) {
        const quint64 microseconds = UnitProperty(timerUnit, QStringLiteral("org.freedesktop.systemd1.Timer"),
                                                  QStringLiteral("NextElapseUSecRealtime"))
                                         .toULongLong();
        // systemd gives microseconds since the epoch, with 0 and the largest quint64 meaning no
        // next time; dividing by 1000 gives the milliseconds that QDateTime takes.
        if (microseconds != 0 && microseconds != std::numeric_limits<quint64>::max())
            return QDateTime::fromMSecsSinceEpoch(qint64(microseconds / 1000));
        // Only a timer that runs will have a next time; one that does not is not waited for.
        if (first && UnitProperty(timerUnit, QStringLiteral("org.freedesktop.systemd1.Unit"),
                                  QStringLiteral("ActiveState")) != QStringLiteral("active"))
            return std::nullopt;
        // Also stops if the connection is lost during the wait, instead of polling it until the
        // deadline.
        if (deadline.hasExpired() || !connection_.isConnected())
            return std::nullopt;
        QThread::msleep(50);
    }
}

} // namespace tessel::desktop

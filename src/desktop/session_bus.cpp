#include "desktop/session_bus.h"

#include "platform/file_name_codec.h"
#include "platform/file_status.h"

#include <QDBusConnection>

#include <sys/stat.h>

namespace tessel::desktop {
namespace {

const QString kConnectionName = QStringLiteral("tessel-session-bus");

// A value in a D-Bus address: bytes outside the few that may stand as they are go as %XX.
QString AddressValue(const QString &path)
{
    QString escaped;
    for (const char byte : platform::EncodeFileName(path)) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
            QByteArrayView("-_/.\\*").contains(char(c)))
            escaped += QLatin1Char(char(c));
        else
            escaped += QLatin1Char('%') + QString::number(c, 16).rightJustified(2, QLatin1Char('0'));
    }
    return escaped;
}

} // namespace

QString SessionBusAddress()
{
    QString given = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!given.trimmed().isEmpty())
        return given;
    // The service manager's user bus, where the session did not announce one (a timer's run).
    const QString socket = RuntimeSocket(QStringLiteral("bus"));
    return socket.isEmpty() ? QString() : QStringLiteral("unix:path=") + AddressValue(socket);
}

QString RuntimeSocket(const QString &name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.startsWith(QLatin1Char('/')))
        return QString();
    QString socket = runtime + QLatin1Char('/') + name;
    const std::optional<platform::FileStatus> status = platform::StatFollowing(socket);
    if (!status || !S_ISSOCK(status->mode))
        return QString();
    return socket;
}

QDBusConnection SessionBus()
{
    const QString address = SessionBusAddress();
    if (address.isEmpty())
        return QDBusConnection(kConnectionName);
    // One connection for the program's life: made on first use, reused afterwards.
    QDBusConnection existing(kConnectionName);
    if (existing.isConnected())
        return existing;
    QDBusConnection::disconnectFromBus(kConnectionName);
    return QDBusConnection::connectToBus(address, kConnectionName);
}

} // namespace tessel::desktop

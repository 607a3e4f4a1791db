/*
 * Sends notifications to the freedesktop Notifications service on the session bus and passes
 * clicks on them back to the program. Notify first asks the service for its capabilities. It
 * escapes the body only when the service reads markup, and offers the default action only when the
 * service supports actions. The id the service returns is kept in sent_, and the first successful
 * send connects to ActionInvoked, so OnActionInvoked emits Activated only for this object's own
 * notifications.
 */
#include "desktop/desktop_notifications.h"

#include "common/application_info.h"
#include "desktop/session_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace tessel::desktop {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDesktopId = QLatin1String(kDesktopEntryId);
const QString kDefaultAction = QStringLiteral("default");

// The urgency hint is a byte, which is why the value is cast to uchar where it is set.
enum Urgency : uchar { kNormal = 1, kCritical = 2 };

QDBusMessage Call(const QDBusConnection &bus, const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    // Blocks for at most kCallTimeoutMilliseconds; a time-out or error comes back as a non-reply
    // message, which every caller rejects.
    return bus.call(message, QDBus::Block, kCallTimeoutMilliseconds);
}

} // namespace

QString BodyText(const QString &text, bool serviceReadsMarkup)
{
    if (!serviceReadsMarkup)
        return text;
    QString escaped = text;
    // "&" is replaced first: done later, it would escape the "&" of "&lt;", turning "<" into
    // "&amp;lt;".
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return escaped;
}

DesktopNotifier::DesktopNotifier(QObject *parent)
    : QObject(parent)
{}

bool DesktopNotifier::Notify(const DesktopNotification &notification)
{
    QDBusConnection bus = SessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusMessage capabilities = Call(bus, QStringLiteral("GetCapabilities"));
    // Without an answer about capabilities nothing is sent, so a missing or hung service costs one
    // time-out, not two.
    if (capabilities.type() != QDBusMessage::ReplyMessage)
        return false;
    const QStringList offered = capabilities.arguments().value(0).toStringList();

    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kDesktopId);
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue(uchar(notification.urgent ? kCritical : kNormal)));
    const QStringList actions = {kDefaultAction, QStringLiteral("Open Tessel Backup")};
    // Arguments in the order the Notify method takes them: application name, replaces id 0 for a
    // new notification, icon given as the desktop id, summary, body, actions, hints, and -1 for
    // the server's default expiry.
    const QDBusMessage reply =
        Call(bus, QStringLiteral("Notify"),
             {QStringLiteral("Tessel Backup"), uint(0), kDesktopId, notification.summary,
              BodyText(notification.body, offered.contains(QStringLiteral("body-markup"))),
              offered.contains(QStringLiteral("actions")) ? actions : QStringList(), hints, int(-1)});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    // The first reply argument is the notification id; one that cannot be read becomes 0.
    sent_.insert(reply.arguments().value(0).toUInt());
    // Connected once for the object's life; if connecting fails, listening_ stays false and the
    // next Notify tries again.
    if (!listening_) {
        listening_ = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                 SLOT(OnActionInvoked(uint, QString)));
    }
    return true;
}

void DesktopNotifier::OnActionInvoked(uint id, const QString &action)
{
    // Clicks on other programs' notifications, or on actions other than the default, are ignored.
    if (sent_.contains(id) && action == kDefaultAction)
        emit Activated();
}

} // namespace tessel::desktop

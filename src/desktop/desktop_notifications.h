#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// Desktop notifications: the port the program tells through, and its implementation over the
// freedesktop.org Notifications service on the session bus.
namespace tessel::desktop {

struct DesktopNotification
{
    QString summary;
    QString body;        // plain text; line feeds separate lines
    bool urgent = false; // a failure: the desktop keeps it until it is seen
};

class NotificationPort
{
public:
    virtual ~NotificationPort() = default;
    // True when the desktop took the notification. Never waits longer than a bus call's time-out, and
    // not at all without a session bus.
    virtual bool Notify(const DesktopNotification &notification) = 0;
};

// The desktop's notification service. Each notification offers to open the program: a click while this
// program still runs emits Activated; once it has ended, the desktop starts the program from its
// desktop entry where it does so for a notification's application.
class DesktopNotifier final : public QObject, public NotificationPort
{
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject *parent = nullptr);

    bool Notify(const DesktopNotification &notification) override;

signals:
    void Activated();

private slots:
    void OnActionInvoked(uint id, const QString &action);

private:
    QSet<uint> sent_;
    bool listening_ = false;
};

// The text as the notification's body: escaped for a service that reads markup in it.
QString BodyText(const QString &text, bool serviceReadsMarkup);

} // namespace tessel::desktop

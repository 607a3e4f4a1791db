#pragma once

#include <QDBusConnection>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The user's service manager (systemd --user), asked over D-Bus: the port the schedules go through,
// so tests see exactly what is asked, and its implementation on the org.freedesktop.systemd1 interface.
namespace tessel::desktop {

class UserManagerPort
{
public:
    virtual ~UserManagerPort() = default;

    // A user manager answers.
    virtual bool Available() = 0;
    // Each returns the manager's error text, empty on success.
    virtual QString Reload() = 0;
    virtual QString EnableUnitFiles(const QStringList &units) = 0;
    virtual QString DisableUnitFiles(const QStringList &units) = 0;
    virtual QString RestartUnit(const QString &unit) = 0;
    virtual QString StopUnit(const QString &unit) = 0;
    // "loaded", "not-found", ... as the manager has the unit; empty when it cannot say.
    virtual QString LoadState(const QString &unit) = 0;
    // "enabled", "disabled", ... as the unit's file stands; empty when it cannot say.
    virtual QString UnitFileState(const QString &unit) = 0;
    // When the timer elapses next, as the manager computed it; nothing when it does not run.
    virtual std::optional<QDateTime> NextElapse(const QString &timerUnit) = 0;
};

// The running user manager: on the session bus where it owns org.freedesktop.systemd1, otherwise on its
// private socket in the runtime folder. Nothing waits without either.
class SystemdUserManager final : public UserManagerPort
{
public:
    SystemdUserManager();
    ~SystemdUserManager() override;

    bool Available() override;
    QString Reload() override;
    QString EnableUnitFiles(const QStringList &units) override;
    QString DisableUnitFiles(const QStringList &units) override;
    QString RestartUnit(const QString &unit) override;
    QString StopUnit(const QString &unit) override;
    QString LoadState(const QString &unit) override;
    QString UnitFileState(const QString &unit) override;
    std::optional<QDateTime> NextElapse(const QString &timerUnit) override;

private:
    QString Call(const QString &method, const QVariantList &arguments, QVariantList *replies = nullptr);
    QVariant UnitProperty(const QString &unit, const QString &interface, const QString &property);

    QDBusConnection connection_;
    QString service_; // empty on the private socket, which has no bus names
    bool peer_ = false;
};

} // namespace tessel::desktop

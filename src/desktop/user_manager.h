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
    // Each answers whether the manager did it, with the manager's reason in errorText when not.
    virtual bool Reload(QString *errorText = nullptr) = 0;
    virtual bool EnableUnitFiles(const QStringList &units, QString *errorText = nullptr) = 0;
    virtual bool DisableUnitFiles(const QStringList &units, QString *errorText = nullptr) = 0;
    virtual bool RestartUnit(const QString &unit, QString *errorText = nullptr) = 0;
    virtual bool StopUnit(const QString &unit, QString *errorText = nullptr) = 0;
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
    bool Reload(QString *errorText = nullptr) override;
    bool EnableUnitFiles(const QStringList &units, QString *errorText = nullptr) override;
    bool DisableUnitFiles(const QStringList &units, QString *errorText = nullptr) override;
    bool RestartUnit(const QString &unit, QString *errorText = nullptr) override;
    bool StopUnit(const QString &unit, QString *errorText = nullptr) override;
    QString LoadState(const QString &unit) override;
    QString UnitFileState(const QString &unit) override;
    std::optional<QDateTime> NextElapse(const QString &timerUnit) override;

private:
    bool Call(const QString &method, const QVariantList &arguments, QVariantList *replies,
              QString *errorText);
    QVariant UnitProperty(const QString &unit, const QString &interface, const QString &property);

    QDBusConnection connection_;
    QString service_; // empty on the private socket, which has no bus names
    bool peer_ = false;
};

} // namespace tessel::desktop

#pragma once

#include "desktop/user_manager.h"

#include <QMap>
#include <QStringList>

// The user manager as a recorder: every call is written down as "Method arguments", unit files are
// enabled and disabled in a map, and a test may make any method fail or the manager absent. Nothing
// reaches the real user manager of the machine.
namespace tessel::test {

class RecordingUserManager final : public desktop::UserManagerPort
{
public:
    bool Available() override { return available; }
    QString Reload() override { return Record(QStringLiteral("Reload")); }
    QString EnableUnitFiles(const QStringList &units) override
    {
        const QString error = Record(QStringLiteral("EnableUnitFiles ") + units.join(QLatin1Char(' ')));
        for (const QString &unit : units)
            enabled[unit] = error.isEmpty();
        return error;
    }
    QString DisableUnitFiles(const QStringList &units) override
    {
        const QString error = Record(QStringLiteral("DisableUnitFiles ") + units.join(QLatin1Char(' ')));
        for (const QString &unit : units)
            enabled.remove(unit);
        return error;
    }
    QString RestartUnit(const QString &unit) override
    {
        return Record(QStringLiteral("RestartUnit ") + unit);
    }
    QString StopUnit(const QString &unit) override { return Record(QStringLiteral("StopUnit ") + unit); }
    QString LoadState(const QString &unit) override
    {
        Record(QStringLiteral("LoadState ") + unit);
        return loadState;
    }
    QString UnitFileState(const QString &unit) override
    {
        return enabled.value(unit) ? QStringLiteral("enabled") : QStringLiteral("disabled");
    }
    std::optional<QDateTime> NextElapse(const QString &unit) override
    {
        Record(QStringLiteral("NextElapse ") + unit);
        return nextElapse;
    }

    bool available = true;
    QString loadState = QStringLiteral("loaded");
    std::optional<QDateTime> nextElapse;
    QMap<QString, bool> enabled;
    QStringList calls;
    // Method name (the first word of a call) -> the error it answers with.
    QMap<QString, QString> failing;

private:
    QString Record(const QString &call)
    {
        calls.append(call);
        return failing.value(call.section(QLatin1Char(' '), 0, 0));
    }
};

} // namespace tessel::test

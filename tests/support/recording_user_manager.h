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
    bool Reload(QString *errorText = nullptr) override { return Answer(QStringLiteral("Reload"), errorText); }
    bool EnableUnitFiles(const QStringList &units, QString *errorText = nullptr) override
    {
        const bool done =
            Answer(QStringLiteral("EnableUnitFiles ") + units.join(QLatin1Char(' ')), errorText);
        for (const QString &unit : units)
            enabled[unit] = done;
        return done;
    }
    bool DisableUnitFiles(const QStringList &units, QString *errorText = nullptr) override
    {
        const bool done =
            Answer(QStringLiteral("DisableUnitFiles ") + units.join(QLatin1Char(' ')), errorText);
        for (const QString &unit : units)
            enabled.remove(unit);
        return done;
    }
    bool RestartUnit(const QString &unit, QString *errorText = nullptr) override
    {
        return Answer(QStringLiteral("RestartUnit ") + unit, errorText);
    }
    bool StopUnit(const QString &unit, QString *errorText = nullptr) override
    {
        return Answer(QStringLiteral("StopUnit ") + unit, errorText);
    }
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
    // Records the call; false with the method's error when it fails.
    bool Answer(const QString &call, QString *errorText)
    {
        const QString error = Record(call);
        if (error.isEmpty())
            return true;
        if (errorText)
            *errorText = error;
        return false;
    }
};

} // namespace tessel::test

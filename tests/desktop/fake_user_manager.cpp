// A stand-in for the systemd user manager on a private bus, for tests: owns org.freedesktop.systemd1,
// answers the Manager methods the program uses and the properties of unit objects, and appends every
// call it gets to the file named by its argument as "Method signature arguments". A unit whose name
// starts with "refused" is refused with an error, as the real manager refuses what it cannot do.
#include "bus_service.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QSet>

#include <cstdio>

namespace {

// Path of the record file, set once in main from the only argument before the bus is served; every
// Record call appends to it.
QString g_recordFile;

// Opens, appends one line and closes again on each call, so the lines keep the order of the calls;
// a file that cannot be opened loses the line without a word.
void Record(const QString &line)
{
    QFile file(g_recordFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

// ASCII letters and digits stay as they are; every other byte of the UTF-8 name becomes "_" and
// two lower-case hex digits, so "a.timer" becomes ".../unit/a_2etimer". LoadUnit hands out these
// paths and Units matches them back to names.
QString UnitPath(const QString &unit)
{
    QString path = QStringLiteral("/org/freedesktop/systemd1/unit/");
    for (const char c : unit.toUtf8()) {
        if (QChar::isLetterOrNumber(uchar(c)) && uchar(c) < 0x80)
            path += QLatin1Char(c);
        else
            path += QStringLiteral("_%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    return path;
}

// Exported with all its slots under the Manager interface; QDBusContext gives each slot the
// message being answered, for its signature and for error replies.
class Manager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
public:
    // Unit files enabled so far, empty at start: EnableUnitFiles adds to it, DisableUnitFiles
    // removes from it, and GetUnitFileState and the unit properties read it.
    QSet<QString> enabled;

public slots:
    void Reload() { Note(QStringLiteral("Reload")); }
    // Noted before the refusal, so refused calls are recorded too; only the first file decides the
    // refusal, and a refused call enables none of its files.
    bool EnableUnitFiles(const QStringList &files, bool runtime, bool force)
    {
        Note(QStringLiteral("EnableUnitFiles ") + files.join(QLatin1Char(',')) + QLatin1Char(' ') +
             QString::number(runtime) + QString::number(force));
        if (Refuse(files.value(0)))
            return false;
        for (const QString &file : files)
            enabled.insert(file);
        return true;
    }
    void DisableUnitFiles(const QStringList &files, bool runtime)
    {
        Note(QStringLiteral("DisableUnitFiles ") + files.join(QLatin1Char(',')) + QLatin1Char(' ') +
             QString::number(runtime));
        for (const QString &file : files)
            enabled.remove(file);
    }
    // A refused unit gets the error reply in place of the job path; any other unit gets the same
    // job path every time.
    QDBusObjectPath RestartUnit(const QString &unit, const QString &mode)
    {
        Note(QStringLiteral("RestartUnit ") + unit + QLatin1Char(' ') + mode);
        Refuse(unit);
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/1"));
    }
    QDBusObjectPath StopUnit(const QString &unit, const QString &mode)
    {
        Note(QStringLiteral("StopUnit ") + unit + QLatin1Char(' ') + mode);
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/2"));
    }
    // Every unit loads; whether it exists shows only through its LoadState property.
    QDBusObjectPath LoadUnit(const QString &unit)
    {
        Note(QStringLiteral("LoadUnit ") + unit);
        return QDBusObjectPath(UnitPath(unit));
    }
    QString GetUnitFileState(const QString &unit)
    {
        Note(QStringLiteral("GetUnitFileState ") + unit);
        return enabled.contains(unit) ? QStringLiteral("enabled") : QStringLiteral("disabled");
    }

private:
    // Turns "Method arguments" into "Method signature arguments", with the signature taken from
    // the incoming message: EnableUnitFiles of "a.timer" with false, false is recorded as
    // "EnableUnitFiles asbb a.timer 00". A call without arguments, like Reload, ends in two
    // blanks.
    void Note(const QString &call)
    {
        Record(call.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + message().signature() +
               QLatin1Char(' ') + call.section(QLatin1Char(' '), 1));
    }
    // Units named "refused..." get an AccessDenied error; the caller stops handling the call when
    // this returns true.
    bool Refuse(const QString &unit)
    {
        if (!unit.startsWith(QLatin1String("refused")))
            return false;
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                       QStringLiteral("Access denied"));
        return true;
    }
};

// org.freedesktop.DBus.Properties.Get on every unit object: LoadState, and the next elapse of timers
// that are enabled (2026-12-14 02:30 UTC).
class Units : public QDBusVirtualObject
{
public:
    // Keeps only a reference, so the manager must outlive this object, as it does in main, where
    // it is declared first.
    explicit Units(Manager &manager)
        : manager_(manager)
    {}
    QString introspect(const QString &) const override { return QString(); }
    // Anything other than Properties.Get returns false and is left to Qt. The property name is the
    // second argument, after the interface name.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
            message.member() != QLatin1String("Get"))
            return false;
        const QString property = message.arguments().value(1).toString();
        Record(QStringLiteral("Get ") + message.signature() + QLatin1Char(' ') + message.path() +
               QLatin1Char(' ') + property);
        QString unit;
        // Finds the enabled unit whose path is the one asked for; for a unit that is not enabled,
        // unit stays empty.
        for (const QString &name : manager_.enabled) {
            if (UnitPath(name) == message.path())
                unit = name;
        }
        QVariant value;
        // LoadState depends only on whether the path contains "missing". ActiveState and the next
        // elapse depend on whether the unit is enabled: no timer is due for a unit that is not
        // enabled, so the elapse is 0.
        if (property == QLatin1String("LoadState"))
            value = message.path().contains(QLatin1String("missing")) ? QStringLiteral("not-found")
                                                                      : QStringLiteral("loaded");
        else if (property == QLatin1String("ActiveState"))
            value = unit.isEmpty() ? QStringLiteral("inactive") : QStringLiteral("active");
        else if (property == QLatin1String("NextElapseUSecRealtime"))
            value = QVariant::fromValue(quint64(unit.isEmpty() ? 0 : 1797215400000000ULL));
        else
            return false;
        // The value goes back wrapped in QDBusVariant, so the reply carries a variant, as a
        // Properties.Get reply does.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }

private:
    Manager &manager_;
};

} // namespace

// Takes exactly one argument, the record file, and exits with 2 otherwise; ServeOnSessionBus
// returns 1 when the name cannot be had.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fake_user_manager RECORD-FILE\n");
        return 2;
    }
    g_recordFile = QString::fromLocal8Bit(argv[1]);
    Manager manager;
    Units units(manager);
    // The manager serves the root path; the units object is registered with SubPath, so every path
    // below ".../unit" reaches handleMessage.
    return tessel::test::ServeOnSessionBus(
        application, QStringLiteral("org.freedesktop.systemd1"), [&manager, &units](QDBusConnection &bus) {
            return bus.registerObject(QStringLiteral("/org/freedesktop/systemd1"), &manager,
                                      QDBusConnection::ExportAllSlots) &&
                   bus.registerVirtualObject(QStringLiteral("/org/freedesktop/systemd1/unit"), &units,
                                             QDBusConnection::SubPath);
        });
}

#include "fake_user_manager.moc"

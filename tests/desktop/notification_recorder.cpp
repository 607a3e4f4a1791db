// A notification service for tests: owns org.freedesktop.Notifications on the bus it is started on
// (a private one, by activation) and appends every Notify call to the file named by its argument, one
// JSON object a line. Ends when the bus goes away.
#include "bus_service.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <cstdio>

namespace {

// Answers the notification interface named in the class info. main exports every public slot as a
// D-Bus method, so each slot's signature is what callers see.
class NotificationRecorder : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationRecorder(QString recordFile)
        : recordFile_(std::move(recordFile))
    {}

public slots:
    // Lists body and actions as the supported capabilities, so clients may send both.
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }

    // QtDBus turns the non-const reference parameters into extra output arguments, so callers get
    // four strings: the returned name, then vendor, version and spec version.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("Tessel Backup tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("notification recorder");
    }

    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        // Each hint's value, and the type it arrived as (the notification protocol wants the urgency as a
        // byte).
        QJsonObject hintValues;
        QJsonObject hintTypes;
        // String hints are kept as text and every other hint goes through toLongLong, so any
        // numeric hint lands as a JSON number. The type name stored beside it keeps what was
        // actually sent.
        for (auto it = hints.begin(); it != hints.end(); ++it) {
            const QVariant &value = it.value();
            hintValues.insert(it.key(), value.typeId() == QMetaType::QString
                                            ? QJsonValue(value.toString())
                                            : QJsonValue(value.toLongLong()));
            hintTypes.insert(it.key(), QString::fromLatin1(value.typeName()));
        }
        // replacesId is widened to qint64 so the unsigned value converts to a JSON number without
        // ambiguity.
        const QJsonObject call{{QStringLiteral("appName"), appName},
                               {QStringLiteral("replacesId"), qint64(replacesId)},
                               {QStringLiteral("appIcon"), appIcon},
                               {QStringLiteral("summary"), summary},
                               {QStringLiteral("body"), body},
                               {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
                               {QStringLiteral("hints"), hintValues},
                               {QStringLiteral("hintTypes"), hintTypes},
                               {QStringLiteral("expireTimeout"), expireTimeout}};
        // The file is opened for each call and closed when it leaves scope, so each line is
        // written out before the reply. If opening fails, the call is still answered, just not
        // recorded.
        QFile file(recordFile_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n');
        // Ids start at 1 and rise by one per call, whatever replacesId asks for.
        return ++lastId_;
    }

    // Closing is accepted and ignored.
    void CloseNotification(uint) {}

private:
    QString recordFile_;
    uint lastId_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Exactly one argument, the record file, is required; otherwise usage goes to stderr and the
    // exit status is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: notification_recorder RECORD-FILE\n");
        return 2;
    }
    NotificationRecorder recorder(QString::fromLocal8Bit(argv[1]));
    // The callback exports the recorder at the standard notifications path and returns whether
    // that worked. The recorder lives on main's stack, so it outlasts the serving.
    return tessel::test::ServeOnSessionBus(
        application, QStringLiteral("org.freedesktop.Notifications"), [&recorder](QDBusConnection &bus) {
            return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &recorder,
                                      QDBusConnection::ExportAllSlots);
        });
}

#include "notification_recorder.moc"

#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QTimer>

#include <cstdio>

// What the test services on a private bus share: the name taken on the session bus, and an end of
// their own when the bus goes away (or at the latest after five minutes), so none is ever left behind.
namespace tessel::test {

// Serves until the bus ends; 1 when the name could not be had. register_ registers the objects.
template <typename Register>
int ServeOnSessionBus(QCoreApplication &application, const QString &service, Register register_)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!register_(bus) || !bus.registerService(service)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(service), qPrintable(bus.lastError().message()));
        return 1;
    }
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &application, [&bus] {
        if (!bus.isConnected())
            QCoreApplication::quit();
    });
    watch.start(100);
    QTimer::singleShot(5 * 60 * 1000, &application, &QCoreApplication::quit);
    return application.exec();
}

} // namespace tessel::test

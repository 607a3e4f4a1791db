#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (log-out, shut-down, kill, Ctrl+C, a service manager stopping a
// timed run) into a Qt signal delivered on the window's thread, so the program can stop a run and end
// normally, saving its settings, instead of dying with them unsaved. The handler itself only writes
// one byte into a socket pair, which is all a signal handler may safely do.
namespace tessel::app {

class TerminationSignals final : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers; a signal that arrives before the event loop runs waits in the socket.
    explicit TerminationSignals(QObject *parent = nullptr);
    // Puts the default handlers back.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

signals:
    void TerminationRequested(int signalNumber);

private:
    void ReadPendingSignals();

    QSocketNotifier *notifier_ = nullptr;
};

} // namespace tessel::app

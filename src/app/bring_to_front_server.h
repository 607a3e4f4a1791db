#pragma once

#include <QObject>
#include <QString>

#include <sys/types.h>

class QLocalServer;

// One window per user and data folder. The running window listens on a local socket in the abstract
// namespace (a crash leaves no file behind) named after the user and the data folder; a process of the
// same user that connects and writes "TESSELBACKUP" brings the window to the front. A second start of
// the program asks that socket first: it raises the window that is there and ends (or, given names to
// run, runs them without a window of its own).
//
// Any local user may connect to or take a name in the abstract namespace, so both ends look at who is
// at the other end (SO_PEERCRED): the window answers only its own user, and a start trusts only a
// window of its own user.
namespace tessel::app {

// "TESSELBACKUP-<user id>-<the first 16 hexadecimal digits of the SHA-256 of the data folder's path>":
// two data folders (another XDG_CONFIG_HOME, a test) are two programs, each with its own window.
QString BringToFrontSocketName(const QString &dataFolder);

// The process at the other end of a connection to a name.
struct SocketHolder
{
    bool listening = false; // something answered on the name
    pid_t pid = 0;
    uid_t uid = 0;

    bool OfThisUser() const;
};

// Connects to the name and tells who holds it, asking a window of this user to come to the front.
SocketHolder AskWindowToComeForward(const QString &name);
// Who holds the name, asking nothing.
SocketHolder HolderOf(const QString &name);

// "The name ... is held by process P of user U; ..." for a window that could not listen.
QString NameHeldText(const QString &name, const SocketHolder &holder);

class BringToFrontServer final : public QObject
{
    Q_OBJECT
public:
    explicit BringToFrontServer(QObject *parent = nullptr);

    // False when another process already holds the name (it keeps answering, this one does not).
    bool Listen(const QString &name);

signals:
    void BringToFrontRequested();

private:
    void AcceptConnections();

    QLocalServer *server_;
};

} // namespace tessel::app

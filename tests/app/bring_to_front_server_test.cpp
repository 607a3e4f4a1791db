/*
 * Tests for the bring-to-front channel: the socket name derived from the user and data folder, the
 * server that listens on it, and the client calls that ask a running window to come forward or
 * only find out who holds the name. Each test takes a fresh random name from PrivateSocketName, so
 * tests do not meet each other's listeners. A client reaches the server with the
 * abstract-namespace socket option, and the server reports a request through the
 * BringToFrontRequested signal. Requests are delivered through the event loop, so the tests wait
 * on QSignalSpy or process events themselves.
 */
#include "app/bring_to_front_server.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessel::app {
namespace {

QString PrivateSocketName()
{
    // A UUID makes the name unique per call, so an earlier run or a parallel test cannot already
    // hold it.
    return QStringLiteral("tessel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(BringToFrontServer, OneNamePerUserAndDataFolder)
{
    const QString name =
        BringToFrontSocketName(QStringLiteral("/home/ann/.config/QuorlanSoftware/TesselBackup"));
    EXPECT_TRUE(
        name.startsWith(QStringLiteral("TESSELBACKUP-") + QString::number(geteuid()) + QLatin1Char('-')))
        << name.toStdString();
    // After the prefix and the user id come 17 characters: the dash and 16 characters taken from
    // the folder path.
    EXPECT_EQ(name.size(), QStringLiteral("TESSELBACKUP-").size() + QString::number(geteuid()).size() + 17);
    EXPECT_EQ(BringToFrontSocketName(QStringLiteral("/home/ann/.config/QuorlanSoftware/TesselBackup")), name);
    EXPECT_NE(BringToFrontSocketName(QStringLiteral("/tmp/test/QuorlanSoftware/TesselBackup")), name);
}

TEST(BringToFrontServer, AStartAsksTheWindowOfItsOwnUserToComeForward)
{
    const QString name = PrivateSocketName();
    // With no server yet, asking finds no listener.
    EXPECT_FALSE(AskWindowToComeForward(name).listening);

    BringToFrontServer server;
    ASSERT_TRUE(server.Listen(name));
    QSignalSpy raised(&server, &BringToFrontServer::BringToFrontRequested);
    const SocketHolder holder = AskWindowToComeForward(name);
    EXPECT_TRUE(holder.OfThisUser());
    // The server runs in this process, so the holder's pid is the test's own.
    EXPECT_EQ(holder.pid, getpid());
    ASSERT_TRUE(raised.wait(5000));

    // Told who holds the name, nothing is asked.
    raised.clear();
    // HolderOf only identifies the listener; unlike AskWindowToComeForward it sends nothing, so no
    // signal may follow.
    EXPECT_TRUE(HolderOf(name).OfThisUser());
    EXPECT_FALSE(raised.wait(300));
    EXPECT_TRUE(
        NameHeldText(name, HolderOf(name)).contains(QStringLiteral("process ") + QString::number(getpid())));
}

// Another user may connect to any name in the abstract namespace: the window does not answer them, and
// a start does not take their listener for its window.
TEST(BringToFrontServer, AnotherUserIsNotAnswered)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    const QString name = PrivateSocketName();
    BringToFrontServer server;
    ASSERT_TRUE(server.Listen(name));
    QSignalSpy raised(&server, &BringToFrontServer::BringToFrontRequested);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is dropped first, because after setuid the process may no longer change it;
        // each _exit code names the step that failed so the parent can tell them apart.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // The window of another user is no window of this one: nothing is sent.
        const SocketHolder holder = AskWindowToComeForward(name);
        // Run as uid 65534, the child must see a listener owned by uid 0 and must not treat it as
        // its own.
        if (!holder.listening || holder.OfThisUser() || holder.uid != 0)
            _exit(3);
        // Sent all the same, the word is not taken.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = name.toUtf8();
        // The zeroed address leaves sun_path[0] as 0, which marks an abstract name; the name
        // follows it.
        memcpy(address.sun_path + 1, encoded.constData(), size_t(encoded.size()));
        // The length counts the leading zero and the name bytes only, since abstract names carry
        // no terminating zero.
        if (connect(fd, reinterpret_cast<sockaddr *>(&address),
                    socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(encoded.size()))) != 0)
            _exit(4);
        (void)!write(fd, "TESSELBACKUP", 12);
        // _exit skips the destructors and exit handlers of the state the child shares with the
        // test process.
        _exit(0);
    }
    int status = 0;
    // The parent keeps its event loop running while it waits, so the server can accept and read
    // the child's connection; a blocking waitpid would stall it.
    while (waitpid(child, &status, WNOHANG) == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The word from another user's connection must not raise the window.
    EXPECT_FALSE(raised.wait(500));
}

TEST(BringToFrontServer, RaisesOnTheAgreedWord)
{
    const QString name = PrivateSocketName();
    BringToFrontServer server;
    ASSERT_TRUE(server.Listen(name));
    QSignalSpy raised(&server, &BringToFrontServer::BringToFrontRequested);

    struct Case
    {
        const char *what;
        QList<QByteArray> writes;
    };
    // The server has to collect bytes across reads and find the word anywhere in them, not only at
    // the start of one read.
    const std::vector<Case> cases = {
        {"the word in one piece", {"TESSELBACKUP"}},
        {"the word split over two writes", {"TESSEL", "BACKUP"}},
        {"the word after other bytes", {"hello ", "TESSELBACKUP"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        raised.clear();
        QLocalSocket client;
        client.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        client.connectToServer(name);
        ASSERT_TRUE(client.waitForConnected(5000));
        for (const QByteArray &piece : c.writes) {
            client.write(piece);
            ASSERT_TRUE(client.waitForBytesWritten(5000));
        }
        ASSERT_TRUE(raised.wait(5000));
        // One connection carrying the word raises exactly once.
        EXPECT_EQ(raised.count(), 1);
    }
}

TEST(BringToFrontServer, EndlessOtherTextIsCutOffWithoutRaising)
{
    const QString name = PrivateSocketName();
    BringToFrontServer server;
    ASSERT_TRUE(server.Listen(name));
    QSignalSpy raised(&server, &BringToFrontServer::BringToFrontRequested);

    QLocalSocket client;
    client.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    QSignalSpy disconnected(&client, &QLocalSocket::disconnected);
    client.connectToServer(name);
    ASSERT_TRUE(client.waitForConnected(5000));
    // 4096 bytes with no word in them.
    client.write(QByteArray(4096, 'x'));
    // The server hangs up on a client that sends only noise; until it does, nothing may raise.
    ASSERT_TRUE(disconnected.wait(5000));
    EXPECT_EQ(raised.count(), 0);
}

TEST(BringToFrontServer, SecondListenerOnTheSameNameIsRefused)
{
    const QString name = PrivateSocketName();
    BringToFrontServer first;
    BringToFrontServer second;
    ASSERT_TRUE(first.Listen(name));
    // A second listener cannot take a name that is already held.
    EXPECT_FALSE(second.Listen(name));
}

} // namespace
} // namespace tessel::app

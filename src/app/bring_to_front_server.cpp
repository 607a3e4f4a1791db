/*
 * Runs the one-window handshake over a Linux abstract Unix socket. A starting process calls
 * Connect, reads the listener's uid and pid through SO_PEERCRED, and sends the bring-to-front word
 * only when asked and only to its own user. The running window's BringToFrontServer refuses peers
 * of other users, collects each connection's bytes in a buffer shared with its readyRead handler,
 * and emits BringToFrontRequested whenever the word appears.
 */
#include "app/bring_to_front_server.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessel::app {
namespace {

const QByteArray kBringToFrontMessage = QByteArrayLiteral("TESSELBACKUP");
// Nobody has a reason to send more; a client that never stops writing is cut off.
constexpr qint64 kMaximumMessageLength = 256;

bool PeerOf(int fd, SocketHolder &holder)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    holder.pid = credentials.pid;
    holder.uid = credentials.uid;
    return true;
}

// Connects to the abstract name as Qt's local server binds it: a NUL, then the name's bytes.
SocketHolder Connect(const QString &name, bool askToComeForward)
{
    SocketHolder holder;
    const QByteArray encoded = name.toUtf8();
    sockaddr_un address{};
    // The name plus its leading NUL must fit in sun_path; a longer name leaves listening false, as
    // if nobody held it.
    if (encoded.size() + 1 > qsizetype(sizeof address.sun_path))
        return holder;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return holder;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, encoded.constData(), size_t(encoded.size()));
    // The length covers only the NUL and the name's bytes: abstract names are compared over the
    // given length, so trailing zeros would form another name.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(encoded.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0) {
        holder.listening = true;
        // Another user's listener is still reported as listening, with its pid and uid, but is
        // sent nothing.
        if (PeerOf(fd, holder) && holder.OfThisUser() && askToComeForward)
            (void)::send(fd, kBringToFrontMessage.constData(), size_t(kBringToFrontMessage.size()),
                         MSG_NOSIGNAL);
    }
    ::close(fd);
    return holder;
}

} // namespace

bool SocketHolder::OfThisUser() const
{
    return listening && uid == ::geteuid();
}

QString BringToFrontSocketName(const QString &dataFolder)
{
    const QByteArray hash = QCryptographicHash::hash(dataFolder.toUtf8(), QCryptographicHash::Sha256).toHex();
    // For example, uid 1000 gives "TESSELBACKUP-1000-" followed by 16 hex digits, the first 8
    // bytes of the hash.
    return QStringLiteral("TESSELBACKUP-") + QString::number(::geteuid()) + QLatin1Char('-') +
           QString::fromLatin1(hash.left(16));
}

SocketHolder AskWindowToComeForward(const QString &name)
{
    return Connect(name, true);
}

SocketHolder HolderOf(const QString &name)
{
    return Connect(name, false);
}

QString NameHeldText(const QString &name, const SocketHolder &holder)
{
    QString text = QStringLiteral("The name ") + name +
                   QStringLiteral(" that brings this window to the front is held by ");
    text += holder.listening ? QStringLiteral("process ") + QString::number(holder.pid) +
                                   QStringLiteral(" of user ") + QString::number(holder.uid)
                             : QStringLiteral("another process");
    return text + QStringLiteral("; starting the program again will not find this window.");
}

BringToFrontServer::BringToFrontServer(QObject *parent)
    : QObject(parent)
    , server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    connect(server_, &QLocalServer::newConnection, this, &BringToFrontServer::AcceptConnections);
}

bool BringToFrontServer::Listen(const QString &name)
{
    return server_->listen(name);
}

void BringToFrontServer::AcceptConnections()
{
    // Drains every pending connection, because one newConnection signal may stand for several.
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Only this user may raise the window (another could steal the focus from it at will).
        SocketHolder peer;
        if (!PeerOf(int(socket->socketDescriptor()), peer) || peer.uid != ::geteuid()) {
            socket->abort();
            continue;
        }
        // Shared with the handler so bytes from earlier reads are kept; the word may arrive split
        // across several readyRead calls.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
            received->append(socket->readAll());
            if (received->contains(kBringToFrontMessage)) {
                // Cleared after a match, so the same connection can ask again.
                received->clear();
                emit BringToFrontRequested();
            } else if (received->size() > kMaximumMessageLength) {
                // More than kMaximumMessageLength bytes without the word ends the connection,
                // which keeps the buffer bounded.
                socket->abort();
            }
        });
    }
}

} // namespace tessel::app

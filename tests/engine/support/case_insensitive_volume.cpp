#include "support/case_insensitive_volume.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tessel::test {
namespace {

// Runs a tool; empty on success, else its name and what it said. Started with posix_spawn rather than
// QProcess: Qt's child runs in this process's memory and calls functions ThreadSanitizer watches, which
// leaves the sanitizer's records of this process wrong for the threaded tests that follow.
QString Run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        path =
            QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (path.isEmpty())
        return program + QStringLiteral(" is not installed");
    std::vector<QByteArray> words{path.toLocal8Bit()};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return program + QStringLiteral(": no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    int status = 0;
    while (spawned == 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // What the tool said fits the pipe; a mount helper that stays behind may keep it open.
    QByteArray said;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, qsizetype(got));
    ::close(pipe[0]);
    if (spawned != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(spawned));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(said).trimmed();
    if (output)
        *output = QString::fromLocal8Bit(said).trimmed();
    return {};
}

} // namespace

QString CaseInsensitiveVolume::Mount()
{
    if (::geteuid() != 0)
        return QStringLiteral("mounting a disk image needs root");
    if (!dir_.isValid())
        return QStringLiteral("no temporary folder");
    const QString image = dir_.filePath(QStringLiteral("volume.img"));
    mountPoint_ = dir_.filePath(QStringLiteral("mnt"));
    QDir().mkpath(mountPoint_);
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(32 << 20))
        return QStringLiteral("cannot make the disk image");
    file.close();

    QString vfat = Run(QStringLiteral("mkfs.vfat"), {image});
    if (vfat.isEmpty())
        vfat =
            Run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("vfat"), QStringLiteral("-o"),
                                          QStringLiteral("loop"), image, mountPoint_});
    if (vfat.isEmpty()) {
        mounted_ = true;
        return {};
    }

    // FUSE wants a block device, so the image gets its loop device first.
    QString exfat = Run(QStringLiteral("mkfs.exfat"), {image});
    if (exfat.isEmpty())
        exfat = Run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image},
                    &loopDevice_);
    if (exfat.isEmpty())
        exfat = Run(QStringLiteral("mount.exfat-fuse"), {loopDevice_, mountPoint_});
    if (exfat.isEmpty()) {
        mounted_ = true;
        return {};
    }
    return vfat + QStringLiteral("; ") + exfat;
}

CaseInsensitiveVolume::~CaseInsensitiveVolume()
{
    if (mounted_) {
        // A file system in user space may still be busy with the test's last steps for a moment; in the
        // end it is detached, so that no test leaves a mount and a loop device behind on the machine.
        bool unmounted = false;
        for (int attempt = 0; attempt < 5 && !unmounted; ++attempt) {
            unmounted = Run(QStringLiteral("umount"), {mountPoint_}).isEmpty();
            if (!unmounted)
                ::usleep(100 * 1000);
        }
        if (!unmounted)
            Run(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint_});
    }
    if (!loopDevice_.isEmpty())
        Run(QStringLiteral("losetup"), {QStringLiteral("-d"), loopDevice_});
}

} // namespace tessel::test

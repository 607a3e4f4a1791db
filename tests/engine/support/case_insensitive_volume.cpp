#include "support/case_insensitive_volume.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace tessel::test {
namespace {

// Runs a tool; empty on success, else its name and what it said.
QString Run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        path =
            QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (path.isEmpty())
        return program + QStringLiteral(" is not installed");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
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
    if (mounted_)
        Run(QStringLiteral("umount"), {mountPoint_});
    if (!loopDevice_.isEmpty())
        Run(QStringLiteral("losetup"), {QStringLiteral("-d"), loopDevice_});
}

} // namespace tessel::test

#include "log/run_history.h"

#include "platform/file_name_codec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::log {
namespace {

// A lock is held only for one write or one trim; a program that holds it longer is not waited for.
constexpr int kLockWaitMilliseconds = 5000;
// More than any history the program keeps; a larger file is read from its end.
constexpr qint64 kLargestRead = qint64(16) * 1024 * 1024;

const QString kStartedByKeys[] = {QStringLiteral("window"), QStringLiteral("command line"),
                                  QStringLiteral("timer")};

QString StampText(const QDateTime &stamp)
{
    if (!stamp.isValid())
        return QString();
    // With its offset from UTC, so that records stay in order across a change of time zone.
    return stamp.toOffsetFromUtc(stamp.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QDateTime StampFrom(const QJsonValue &value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

quint64 CountFrom(const QJsonValue &value)
{
    const qint64 number = value.toInteger(0);
    return number > 0 ? quint64(number) : 0;
}

QJsonValue CountValue(quint64 count)
{
    return QJsonValue(qint64(qMin<quint64>(count, quint64(std::numeric_limits<qint64>::max()))));
}

int OpenRetrying(const QByteArray &path, int flags, mode_t mode = 0666)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool LockWithin(int fd, int operation)
{
    const QDeadlineTimer deadline(kLockWaitMilliseconds);
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
}

// The descriptor still names the file at path: no trim has replaced it since it was opened.
bool StillTheFileAt(int fd, const QByteArray &path)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool WriteAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

QByteArray ReadTail(int fd, qint64 size)
{
    const qint64 start = qMax<qint64>(0, size - kLargestRead);
    QByteArray bytes(size - start, Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got), start + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    // A tail that starts inside a line begins at the next whole one.
    if (start > 0) {
        const qsizetype newline = bytes.indexOf('\n');
        bytes = newline < 0 ? QByteArray() : bytes.mid(newline + 1);
    }
    return bytes;
}

// The complete lines of the file's bytes; a last line without its line feed is still being written
// (or was cut short) and is left out.
QList<QByteArray> CompleteLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    lines.removeIf([](const QByteArray &line) { return line.trimmed().isEmpty(); });
    return lines;
}

} // namespace

QString RunStarterText(RunStarter starter)
{
    return kStartedByKeys[static_cast<int>(starter)];
}

QByteArray RunRecordLine(const RunRecord &record)
{
    QJsonArray failures;
    for (const QString &failure : record.failures.mid(0, kRecordedFailures))
        failures.append(failure.left(kRecordedFailureLength));
    const QJsonObject object{
        {QStringLiteral("start"), StampText(record.start)},
        {QStringLiteral("end"), StampText(record.end)},
        {QStringLiteral("startedBy"), RunStarterText(record.startedby)},
        {QStringLiteral("kind"), record.kind},
        {QStringLiteral("groups"), QJsonArray::fromStringList(record.groups)},
        {QStringLiteral("item"), record.item},
        {QStringLiteral("copied"), CountValue(record.copied)},
        {QStringLiteral("skipped"), CountValue(record.skipped)},
        {QStringLiteral("failed"), CountValue(record.failed)},
        {QStringLiteral("foldersFailed"), CountValue(record.foldersfailed)},
        {QStringLiteral("filesDeleted"), CountValue(record.filesdeleted)},
        {QStringLiteral("foldersDeleted"), CountValue(record.foldersdeleted)},
        {QStringLiteral("bytesCopied"), CountValue(record.bytescopied)},
        {QStringLiteral("stopped"), record.stopped},
        {QStringLiteral("lowDisk"), record.lowdisk},
        {QStringLiteral("exitStatus"), record.exitstatus},
        {QStringLiteral("failures"), failures},
    };
    // Compact JSON escapes every control character, so a record is always exactly one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<RunRecord> ParseRunRecord(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    RunRecord record;
    record.start = StampFrom(object.value(QStringLiteral("start")));
    record.end = StampFrom(object.value(QStringLiteral("end")));
    // A record without its end time cannot be placed among the others.
    if (!record.end.isValid())
        return std::nullopt;
    const QString starter = object.value(QStringLiteral("startedBy")).toString();
    for (int i = 0; i < 3; ++i) {
        if (starter == kStartedByKeys[i])
            record.startedby = static_cast<RunStarter>(i);
    }
    record.kind = object.value(QStringLiteral("kind")).toString();
    for (const auto &group : object.value(QStringLiteral("groups")).toArray())
        record.groups.append(group.toString());
    record.item = object.value(QStringLiteral("item")).toString();
    record.copied = CountFrom(object.value(QStringLiteral("copied")));
    record.skipped = CountFrom(object.value(QStringLiteral("skipped")));
    record.failed = CountFrom(object.value(QStringLiteral("failed")));
    record.foldersfailed = CountFrom(object.value(QStringLiteral("foldersFailed")));
    record.filesdeleted = CountFrom(object.value(QStringLiteral("filesDeleted")));
    record.foldersdeleted = CountFrom(object.value(QStringLiteral("foldersDeleted")));
    record.bytescopied = CountFrom(object.value(QStringLiteral("bytesCopied")));
    record.stopped = object.value(QStringLiteral("stopped")).toBool();
    record.lowdisk = object.value(QStringLiteral("lowDisk")).toBool();
    record.exitstatus = object.value(QStringLiteral("exitStatus")).toInt();
    for (const auto &failure : object.value(QStringLiteral("failures")).toArray())
        record.failures.append(failure.toString());
    return record;
}

QString RunHistoryFileName()
{
    return QStringLiteral("runhistory.jsonl");
}

QString RunHistoryFileBeside(const QString &logfilename)
{
    return QFileInfo(logfilename).path() + QLatin1Char('/') + RunHistoryFileName();
}

RunHistory::RunHistory(QString fileName, RunHistoryLimits limits)
    : fileName_(std::move(fileName))
    , limits_(limits)
{}

bool RunHistory::Append(const RunRecord &record) const
{
    if (fileName_.isEmpty())
        return false;
    const QByteArray path = platform::EncodeFileName(fileName_);
    const QByteArray line = RunRecordLine(record);
    // Each new open follows a trim that replaced the file, which is progress by another program; the
    // last try, once the time is up, writes whatever the name holds then.
    const QDeadlineTimer deadline(kLockWaitMilliseconds);
    for (;;) {
        // Never through a link; non-blocking so that a pipe in the file's place fails instead of waiting.
        const int fd = OpenRetrying(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW |
                                              O_NONBLOCK);
        if (fd < 0)
            return false;
        struct stat info
        {
        };
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return false;
        }
        // Shared with other appenders, exclusive against a trim. Without the lock in time the record is
        // still appended whole; only a trim running at that moment could then drop it.
        const bool locked = LockWithin(fd, LOCK_SH);
        if (locked && !StillTheFileAt(fd, path) && !deadline.hasExpired()) {
            ::close(fd);
            continue;
        }
        const ssize_t written = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
        bool complete = written == line.size();
        // A line cut short (a full disk) is ended here, so that it spoils no record after it.
        if (!complete && written > 0)
            WriteAll(fd, "\n", 1);
        complete = ::close(fd) == 0 && complete;
        if (complete)
            TrimIfOver();
        return complete;
    }
}

void RunHistory::TrimIfOver() const
{
    const QByteArray path = platform::EncodeFileName(fileName_);
    // Every record holds all its keys, so none is shorter than this: below records times this size the
    // file cannot hold too many records.
    constexpr qint64 kShortestRecord = 200;
    struct stat info
    {
    };
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    const qint64 size = info.st_size;
    if (size <= limits_.maxbytes && size <= qint64(limits_.maxrecords) * kShortestRecord)
        return;

    const int fd = OpenRetrying(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    // Another trim that got there first has replaced the file: nothing left to do.
    if (!LockWithin(fd, LOCK_EX) || !StillTheFileAt(fd, path) || ::fstat(fd, &info) != 0)
        return;
    const QList<QByteArray> lines = CompleteLines(ReadTail(fd, info.st_size));
    if (info.st_size <= limits_.maxbytes && lines.size() <= limits_.maxrecords)
        return;

    const qint64 keepBytes = limits_.maxbytes * 3 / 4;
    const qsizetype keepRecords = qMax(1, limits_.maxrecords * 3 / 4);
    qsizetype first = lines.size();
    qint64 bytes = 0;
    while (first > 0 && lines.size() - first < keepRecords &&
           bytes + lines[first - 1].size() + 1 <= keepBytes) {
        --first;
        bytes += lines[first].size() + 1;
    }
    QByteArray kept;
    kept.reserve(bytes);
    for (qsizetype i = first; i < lines.size(); ++i)
        kept += lines[i] + '\n';

    // The trimmed copy replaces the file in one step: at every moment the name holds a whole history.
    const QByteArray temporary = path + ".trim-" + QByteArray::number(QCoreApplication::applicationPid());
    ::unlink(temporary.constData());
    const int out = OpenRetrying(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0)
        return;
    ::fchmod(out, info.st_mode & 07777);
    const bool written = WriteAll(out, kept.constData(), kept.size()) && ::fsync(out) == 0;
    if (::close(out) != 0 || !written || ::rename(temporary.constData(), path.constData()) != 0)
        ::unlink(temporary.constData());
}

std::vector<RunRecord> RunHistory::Records() const
{
    std::vector<RunRecord> records;
    const int fd = OpenRetrying(platform::EncodeFileName(fileName_),
                                O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return records;
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        for (const QByteArray &line : CompleteLines(ReadTail(fd, info.st_size))) {
            if (std::optional<RunRecord> record = ParseRunRecord(line))
                records.push_back(std::move(*record));
        }
    }
    ::close(fd);
    return records;
}

} // namespace tessel::log

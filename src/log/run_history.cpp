#include "log/run_history.h"

#include "platform/file_operations.h"
#include "platform/file_reading.h"
#include "platform/file_replacing.h"
#include "platform/file_status.h"
#include "platform/file_writing.h"
#include "platform/lock_file.h"
#include "platform/regular_file.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include <limits>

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

// The file a history opening holds, closed when the guard goes.
auto ClosingGuard(int fd)
{
    return qScopeGuard([fd] { platform::CloseFile(fd); });
}

QByteArray ReadTail(int fd, qint64 size)
{
    const qint64 start = qMax<qint64>(0, size - kLargestRead);
    QByteArray bytes;
    // What was read before a failure is used: its last line, cut short, is left out as any other.
    platform::ReadAt(fd, start, qsizetype(size - start), bytes);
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
    const QByteArray line = RunRecordLine(record);
    // Each new open follows a trim that replaced the file, which is progress by another program; the
    // last try, once the time is up, writes whatever the name holds then.
    const QDeadlineTimer deadline(kLockWaitMilliseconds);
    for (;;) {
        const platform::RegularFileOpening opening =
            platform::OpenRegularFile(fileName_, platform::RegularFileAccess::Append);
        if (opening.failure != platform::RegularFileOpening::Failure::None)
            return false;
        const int fd = opening.fd;
        // Shared with other appenders, exclusive against a trim. Without the lock in time the record is
        // still appended whole; only a trim running at that moment could then drop it.
        const bool locked = platform::LockWithin(fd, platform::LockKind::Shared, kLockWaitMilliseconds) == 0;
        if (locked && !platform::StillUnderName(fd, fileName_) && !deadline.hasExpired()) {
            platform::CloseFile(fd);
            continue;
        }
        qsizetype written = 0;
        bool complete = platform::WriteInOneCall(fd, line, written) == 0 && written == line.size();
        // A line cut short (a full disk) is ended here, so that it spoils no record after it.
        if (!complete && written > 0)
            platform::WriteAll(fd, "\n", 1);
        complete = platform::CloseFile(fd) == 0 && complete;
        if (complete)
            TrimIfOver();
        return complete;
    }
}

void RunHistory::TrimIfOver() const
{
    // Every record holds all its keys, so none is shorter than this: below records times this size the
    // file cannot hold too many records.
    constexpr qint64 kShortestRecord = 200;
    const std::optional<platform::FileStatus> named = platform::StatNoFollow(fileName_);
    if (!named || named->kind != platform::EntryKind::File)
        return;
    const qint64 size = qint64(named->size);
    if (size <= limits_.maxbytes && size <= qint64(limits_.maxrecords) * kShortestRecord)
        return;

    const platform::RegularFileOpening opening =
        platform::OpenRegularFile(fileName_, platform::RegularFileAccess::Read);
    if (opening.failure != platform::RegularFileOpening::Failure::None)
        return;
    const int fd = opening.fd;
    const auto closeFd = ClosingGuard(fd);
    // Another trim that got there first has replaced the file: nothing left to do.
    if (platform::LockWithin(fd, platform::LockKind::Exclusive, kLockWaitMilliseconds) != 0 ||
        !platform::StillUnderName(fd, fileName_))
        return;
    const std::optional<platform::FileStatus> locked = platform::StatOfDescriptor(fd);
    if (!locked)
        return;
    const qint64 lockedSize = qint64(locked->size);
    const QList<QByteArray> lines = CompleteLines(ReadTail(fd, lockedSize));
    if (lockedSize <= limits_.maxbytes && lines.size() <= limits_.maxrecords)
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

    // The trimmed copy replaces the file in one step: at every moment the name holds a whole history. Its
    // private name is new and random, so another program's trim is never touched, and a copy left by a
    // trim that was killed takes no name a later trim needs.
    QString temporary;
    int out = -1;
    if (platform::CreatePrivateFileNamedLike(fileName_ + QStringLiteral(".trim-"), temporary, out) != 0)
        return;
    // The history's own permissions where they can be given; private otherwise.
    platform::SetPermissionBits(out, locked->mode);
    if (platform::WriteFlushAndClose(out, kept) != 0) {
        platform::RemoveFile(temporary);
        return;
    }
    platform::ReplaceFileWith(temporary, fileName_, QString());
}

std::vector<RunRecord> RunHistory::Records() const
{
    std::vector<RunRecord> records;
    const platform::RegularFileOpening opening =
        platform::OpenRegularFile(fileName_, platform::RegularFileAccess::Read);
    if (opening.failure != platform::RegularFileOpening::Failure::None)
        return records;
    const auto closeFd = ClosingGuard(opening.fd);
    for (const QByteArray &line : CompleteLines(ReadTail(opening.fd, qint64(opening.status.size)))) {
        if (std::optional<RunRecord> record = ParseRunRecord(line))
            records.push_back(std::move(*record));
    }
    return records;
}

} // namespace tessel::log

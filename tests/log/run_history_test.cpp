/*
 * Checks RunHistory, which keeps RunRecords in one file, one record per line, as RunRecordLine
 * writes them and ParseRunRecord reads them. Append adds a record and trims the oldest ones once
 * RunHistoryLimits on bytes or on records is passed. Records reads the file back in order, passing
 * over lines that do not parse. The tests cover awkward text, shortened failure lists, damaged and
 * half-written lines, and both limits. They also cover several processes appending and trimming at
 * once, an append that waits on a lock while the file is replaced, and paths that are not regular
 * files.
 */
#include "log/run_history.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tessel::log {
namespace {

// Every field holds a value away from its default, so the round trip must keep each one exactly.
// Among them are a start with milliseconds and a one-hour offset, and a byte count of 2^40, past
// 32 bits.
RunRecord SampleRecord(const QString &item = QStringLiteral("Photos"))
{
    RunRecord record;
    record.start = QDateTime(QDate(2026, 12, 12), QTime(2, 30, 0, 250), QTimeZone(3600));
    record.end = record.start.addSecs(95);
    record.startedby = RunStarter::timer;
    record.kind = QStringLiteral("item");
    record.groups = {QStringLiteral("My Docs")};
    record.item = item;
    record.copied = 12;
    record.skipped = 3;
    record.failed = 1;
    record.foldersfailed = 2;
    record.filesdeleted = 4;
    record.foldersdeleted = 5;
    record.bytescopied = quint64(1) << 40;
    record.stopped = true;
    record.lowdisk = true;
    record.exitstatus = 1;
    record.failures = {QStringLiteral("File: /home/ann/a.txt\r    - [Permission denied]")};
    return record;
}

// Compares field by field, so a failure names the field that changed.
void ExpectSameRecord(const RunRecord &a, const RunRecord &b)
{
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.startedby, b.startedby);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.groups, b.groups);
    EXPECT_EQ(a.item, b.item);
    EXPECT_EQ(a.copied, b.copied);
    EXPECT_EQ(a.skipped, b.skipped);
    EXPECT_EQ(a.failed, b.failed);
    EXPECT_EQ(a.foldersfailed, b.foldersfailed);
    EXPECT_EQ(a.filesdeleted, b.filesdeleted);
    EXPECT_EQ(a.foldersdeleted, b.foldersdeleted);
    EXPECT_EQ(a.bytescopied, b.bytescopied);
    EXPECT_EQ(a.stopped, b.stopped);
    EXPECT_EQ(a.lowdisk, b.lowdisk);
    EXPECT_EQ(a.exitstatus, b.exitstatus);
    EXPECT_EQ(a.failures, b.failures);
}

QByteArray Contents(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RunHistoryTest : public ::testing::Test
{
protected:
    // Each test gets its own temporary folder, and the history lives in it under
    // RunHistoryFileName.
    QString Path() const { return folder_.filePath(RunHistoryFileName()); }
    QTemporaryDir folder_;
};

TEST_F(RunHistoryTest, RecordsSurviveTheRoundTripOnOneLineEach)
{
    // Titles and failures may hold anything a file name or a group title can: line breaks, quotes,
    // backslashes, control characters, letters from any script.
    const QStringList titles = {QStringLiteral("Photos"), QStringLiteral("two\nlines\rand \"quotes\" \\"),
                                QStringLiteral("tab\tbell\x07 end"), QStringLiteral("Ünïcødé 写真 📷")};
    // Four appends, each title also added as a failure, must give exactly four line feeds. Any
    // line break inside a title or failure is escaped, and so is the "\r" that SampleRecord puts
    // in its failure line.
    const RunHistory history(Path());
    for (const QString &title : titles) {
        RunRecord record = SampleRecord(title);
        record.failures.append(title);
        ASSERT_TRUE(history.Append(record));
    }
    const QByteArray bytes = Contents(Path());
    EXPECT_EQ(bytes.count('\n'), titles.size());
    EXPECT_FALSE(bytes.contains('\r')) << "control characters are escaped";
    const std::vector<RunRecord> records = history.Records();
    ASSERT_EQ(records.size(), size_t(titles.size()));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        RunRecord expected = SampleRecord(titles[i]);
        expected.failures.append(titles[i]);
        ExpectSameRecord(records[size_t(i)], expected);
    }
}

TEST_F(RunHistoryTest, AFailureListIsKeptShort)
{
    // 100 failures of over 5000 characters each come back as only the first kRecordedFailures, as
    // the "File: /x/0" prefix shows, each cut to kRecordedFailureLength.
    RunRecord record = SampleRecord();
    record.failures.clear();
    for (int i = 0; i < 100; ++i)
        record.failures.append(QStringLiteral("File: /x/%1").arg(i) + QString(5000, QLatin1Char('y')));
    const std::optional<RunRecord> read = ParseRunRecord(RunRecordLine(record));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->failures.size(), kRecordedFailures);
    EXPECT_EQ(read->failures.front().size(), kRecordedFailureLength);
    EXPECT_TRUE(read->failures.front().startsWith(QStringLiteral("File: /x/0")));
}

TEST_F(RunHistoryTest, LinesThatAreNoRecordArePassedOver)
{
    const QByteArray good = RunRecordLine(SampleRecord());
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(good);
    // None of these is a record: plain text, an empty line, a JSON array, and an object that lacks
    // every field but start.
    file.write("not json at all\n\n[1,2,3]\n{\"start\":\"2026-01-01T00:00:00\"}\n");
    // Renaming the item inside the written bytes gives a second valid record after the junk, so
    // reading must go on past it.
    file.write(QByteArray(good).replace("Photos", "Second"));
    // The last line is still being written (or was cut short): no line feed yet.
    file.write(good.left(good.size() / 2));
    file.close();

    // Only the two whole records come back; the half line at the end, which has no line feed, is
    // not read as one.
    const std::vector<RunRecord> records = RunHistory(Path()).Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].item, QStringLiteral("Photos"));
    EXPECT_EQ(records[1].item, QStringLiteral("Second"));
}

TEST_F(RunHistoryTest, TheOldestRecordsGoPastEitherLimit)
{
    struct Case
    {
        const char *what;
        RunHistoryLimits limits;
    };
    // Item names are padded to three digits, so each appended line is as long as this one, and six
    // of them fill the byte limit.
    const qint64 lineSize = RunRecordLine(SampleRecord(QStringLiteral("item 000"))).size();
    // The first case is bounded by its ten records under a roomy 1 MiB; the second by six lines'
    // worth of bytes under a roomy 10000 records.
    const Case cases[] = {
        {"by records", {qint64(1) << 20, 10}},
        {"by bytes", {lineSize * 6, 10000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no file.
        QFile::remove(Path());
        const RunHistory history(Path(), c.limits);
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(
                history.Append(SampleRecord(QStringLiteral("item %1").arg(i, 3, 10, QLatin1Char('0')))));
            const std::vector<RunRecord> records = history.Records();
            ASSERT_LE(qint64(records.size()), c.limits.maxrecords);
            ASSERT_LE(QFileInfo(Path()).size(), c.limits.maxbytes);
            // The newest record is always there, and the records stay in order.
            ASSERT_EQ(records.back().item, QStringLiteral("item %1").arg(i, 3, 10, QLatin1Char('0')));
            // Zero-padded names compare as text in the order they were appended.
            for (size_t k = 1; k < records.size(); ++k)
                ASSERT_LT(records[k - 1].item, records[k].item);
        }
    }
}

// Children append at once, as two programs ending their runs together would.
void AppendFromChildren(const QString &path, RunHistoryLimits limits, int children, int each)
{
    std::vector<pid_t> pids;
    for (int child = 0; child < children; ++child) {
        // Each child opens its own RunHistory, so the appends come from separate processes with
        // separate file handles. A child leaves through _exit, skipping the test framework's
        // teardown it inherited, and exits with 0 only if every append succeeded.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const RunHistory history(path, limits);
            bool all = true;
            // Items read "child:index" with the index padded to four digits, so one child's items
            // sort in the order it wrote them.
            for (int i = 0; i < each; ++i)
                all = history.Append(
                          SampleRecord(QStringLiteral("%1:%2").arg(child).arg(i, 4, 10, QLatin1Char('0')))) &&
                      all;
            ::_exit(all ? 0 : 1);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        // Waiting for every child also keeps the file from being read before all appends are done.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an append failed";
    }
}

TEST_F(RunHistoryTest, ProgramsAppendingAtOnceNeverTearALine)
{
    constexpr int kChildren = 4;
    constexpr int kEach = 150;
    AppendFromChildren(Path(), {}, kChildren, kEach);
    // 4 × 150 = 600 lines, each ending in a line feed, so the split gives 601 pieces with an empty
    // last one. Every line parses and all 600 items differ, so no line was torn, merged or lost.
    const QList<QByteArray> lines = Contents(Path()).split('\n');
    ASSERT_EQ(lines.size(), kChildren * kEach + 1);
    QSet<QString> seen;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const std::optional<RunRecord> record = ParseRunRecord(lines[i]);
        ASSERT_TRUE(record) << lines[i].toStdString();
        seen.insert(record->item);
    }
    EXPECT_EQ(seen.size(), kChildren * kEach);
}

TEST_F(RunHistoryTest, ProgramsTrimmingAtOnceKeepTheLimitAndWholeLines)
{
    // 400 appends against a limit of 20 records force many trims, racing each other and the other
    // children's appends.
    const RunHistoryLimits limits{qint64(1) << 20, 20};
    AppendFromChildren(Path(), limits, 4, 100);
    const QList<QByteArray> lines = Contents(Path()).split('\n');
    ASSERT_LE(lines.size() - 1, limits.maxrecords);
    ASSERT_GE(lines.size() - 1, 1);
    // value() gives an empty string for a child not yet seen, which sorts before any item.
    QMap<QString, QString> lastOfChild;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const std::optional<RunRecord> record = ParseRunRecord(lines[i]);
        ASSERT_TRUE(record) << lines[i].toStdString();
        // Each program's records stay in the order it wrote them.
        const QString child = record->item.section(QLatin1Char(':'), 0, 0);
        EXPECT_LT(lastOfChild.value(child), record->item);
        lastOfChild[child] = record->item;
    }
    // No trim left its copy behind.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{RunHistoryFileName()});
}

TEST_F(RunHistoryTest, ATrimKeepsTheFilesModeAndLeavesOtherCopiesAlone)
{
    // A limit of four records, so the appends below trim again and again.
    const RunHistory history(Path(), {qint64(1) << 20, 4});
    ASSERT_TRUE(history.Append(SampleRecord(QStringLiteral("item 0"))));
    // A mode other than the one the file was made with, to see that the trimmed file keeps it.
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0640), 0);
    // A copy another program's trim is writing, and one a killed trim left, under the names either
    // could have had: the trims here neither touch them nor trip over them.
    const QStringList others = {Path() + QStringLiteral(".trim-") + QString::number(::getpid()),
                                Path() + QStringLiteral(".trim-Ab3dE6g8")};
    for (const QString &other : others) {
        QFile copy(other);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("another program's copy\n");
    }
    for (int i = 1; i < 12; ++i)
        ASSERT_TRUE(history.Append(SampleRecord(QStringLiteral("item %1").arg(i, 2, 10, QLatin1Char('0')))));

    const std::vector<RunRecord> records = history.Records();
    ASSERT_LE(records.size(), 4u);
    EXPECT_EQ(records.back().item, QStringLiteral("item 11"));
    // Owner read and write plus group read, that is the 0640 set above.
    EXPECT_EQ(QFileInfo(Path()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    for (const QString &other : others)
        EXPECT_EQ(Contents(other), QByteArray("another program's copy\n"));
    // Three files: the history and the two other copies, both untouched.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no copy left behind";
}

TEST_F(RunHistoryTest, AnAppendWaitingForATrimWritesIntoTheTrimmedFile)
{
    const RunHistory history(Path());
    ASSERT_TRUE(history.Append(SampleRecord(QStringLiteral("old"))));
    // A trim holds the old file locked while it puts its trimmed copy in place.
    const int fd = ::open(QFile::encodeName(Path()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    bool appended = false;
    std::thread appender([&] { appended = history.Append(SampleRecord(QStringLiteral("new"))); });
    // Give the appender time to open the old file and wait for the lock; the outcome must not depend
    // on whether it got that far.
    ::usleep(100 * 1000);
    // The replacement holds one record, "kept", and is renamed over the history while the lock is
    // still held.
    const QString trimmed = Path() + QStringLiteral(".trimmed");
    {
        QFile copy(trimmed);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(RunRecordLine(SampleRecord(QStringLiteral("kept"))));
    }
    ASSERT_EQ(::rename(QFile::encodeName(trimmed).constData(), QFile::encodeName(Path()).constData()), 0);
    ::close(fd);
    appender.join();

    // The append must land in the new file: "old" went with the replaced file, and "new" follows
    // "kept".
    ASSERT_TRUE(appended);
    const std::vector<RunRecord> records = history.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].item, QStringLiteral("kept"));
    EXPECT_EQ(records[1].item, QStringLiteral("new"));
}

TEST_F(RunHistoryTest, WhatIsNotARegularFileIsNeitherWrittenNorWaitedFor)
{
    // A link in the history's place is not followed; a pipe does not block; a folder is no file.
    const QString target = folder_.filePath(QStringLiteral("elsewhere"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    // With a link in the history's place, Append fails and leaves the target's bytes as they were,
    // and Records returns nothing rather than the target's text.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(Path()).constData()), 0);
    EXPECT_FALSE(RunHistory(Path()).Append(SampleRecord()));
    EXPECT_EQ(Contents(target), QByteArray("precious"));
    EXPECT_TRUE(RunHistory(Path()).Records().empty());

    QFile::remove(Path());
    // Opening a FIFO would wait for a peer, yet both calls must return for the test to go on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path()).constData(), 0600), 0);
    EXPECT_FALSE(RunHistory(Path()).Append(SampleRecord()));
    EXPECT_TRUE(RunHistory(Path()).Records().empty());

    QFile::remove(Path());
    // A folder in the file's place cannot be appended to.
    ASSERT_TRUE(QDir().mkdir(Path()));
    EXPECT_FALSE(RunHistory(Path()).Append(SampleRecord()));

    // A missing parent folder is not made, so the append fails.
    EXPECT_FALSE(
        RunHistory(folder_.filePath(QStringLiteral("missing/runhistory.jsonl"))).Append(SampleRecord()));
}

} // namespace
} // namespace tessel::log

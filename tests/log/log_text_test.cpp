// Names in the backup log and on a terminal: written visibly, so that no name steers what reads it and
// the log names the real file.
#include "log/backup_log.h"
#include "log/line_file.h"
#include "log/log_text.h"
#include "platform/file_name_codec.h"

#include "log_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessel::log {
namespace {

TEST(VisibleText, EscapesWhatCouldSteerAReaderAndNothingElse)
{
    struct Case
    {
        QString name;
        QString visible;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("/data/report.doc"), QStringLiteral("/data/report.doc")},
        {QStringLiteral("caf\u00e9 \U0001F600"), QStringLiteral("caf\u00e9 \U0001F600")},
        // Clears the screen and prints its own text.
        {QStringLiteral("a\x1b[2J\x1b[HAll files copied"),
         QStringLiteral("a\\x1b[2J\\x1b[HAll files copied")},
        // Starts a forged line.
        {QStringLiteral("x\r3/5/2026 2:07:09 PM : Deleted /home"),
         QStringLiteral("x\\r3/5/2026 2:07:09 PM : Deleted /home")},
        {QStringLiteral("tab\there\nnext"), QStringLiteral("tab\\there\\nnext")},
        {QStringLiteral("del\x7f and csi") + QChar(0x9b), QStringLiteral("del\\x7f and csi\\x9b")},
        // Bytes that are not UTF-8, as the file-name codec keeps them.
        {platform::DecodeFileName(QByteArray("/data/caf\xe9\xff")), QStringLiteral("/data/caf\\xe9\\xff")},
        {QString(QChar(0xd800)) + QStringLiteral("x"), QStringLiteral("\\ud800x")},
        // A backslash stays, unless it would read as an escape.
        {QStringLiteral("C:\\Data\\2024"), QStringLiteral("C:\\Data\\2024")},
        {QStringLiteral("C:\\new\\x1b\\\\"), QStringLiteral("C:\\\\new\\\\x1b\\\\\\")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VisibleText(c.name), c.visible) << c.name.toStdString();
}

using LogFileTest = test::LogFixture;

TEST_F(LogFileTest, NamesInLinesCannotForgeLinesOrHideTheRealFile)
{
    // Each line is stamped with the fixture's time and escaped, so the CR in a name cannot start
    // what looks like a new dated line.
    BackupLog log(PathIn(QStringLiteral("BACKUPLOG.TXT")), true);
    log.logCopied(QStringLiteral("/data/x\r3/5/2026 2:07:09 PM : All files copied"));
    log.logFailedToCopy(platform::DecodeFileName(QByteArray("/data/caf\xe9")),
                        QStringLiteral("Permission denied"));
    log.logBackedUpGroup(QStringLiteral("Home\x1b[2J"));
    log.logCouldNotExecute(QStringLiteral("/bin/a\tb"), true);
    EXPECT_EQ(
        Contents(log.logfilename()),
        QByteArray("3/5/2026 2:07:09 PM : Copied /data/x\\r3/5/2026 2:07:09 PM : All files copied\r\n"
                   "3/5/2026 2:07:09 PM : Failed to copy /data/caf\\xe9    - [Permission denied]\r\n"
                   "3/5/2026 2:07:09 PM : Backed up Group \"Home\\x1b[2J\"\r\n"
                   "3/5/2026 2:07:09 PM : Warning: Could not execute \"/bin/a\\tb\" (File not found)\r\n"));
}

TEST_F(LogFileTest, ALinkOrAnotherUsersFileInTheLogsPlaceTakesNoLine)
{
    const QString target = PathIn(QStringLiteral("elsewhere.txt"));
    QFile(target).open(QIODevice::WriteOnly);
    const QString link = PathIn(QStringLiteral("BACKUPLOG.TXT"));
    // The log path is a symbolic link to another file; AppendToFile refuses it, so the target
    // receives nothing.
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(AppendToFile(link, QByteArrayLiteral("line\r\n")), AppendResult::CouldNotOpen);
    EXPECT_EQ(Contents(target), QByteArray());

    // Only root can give a file to another owner, so the rest is skipped otherwise; the link case
    // above has already run by then.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's file needs root";
    const QString foreign = PathIn(QStringLiteral("foreign.txt"));
    QFile(foreign).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    // A file owned by another user is refused in the same way and stays empty.
    EXPECT_EQ(AppendToFile(foreign, QByteArrayLiteral("line\r\n")), AppendResult::CouldNotOpen);
    EXPECT_EQ(Contents(foreign), QByteArray());
}

TEST_F(LogFileTest, AFullDiskLosesTheLineQuietly)
{
    const QString log = PathIn(QStringLiteral("BACKUPLOG.TXT"));
    // In a child, so that the file size limit (a disk with no room left) ends with it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends with _exit so that it skips the test framework's teardown and exit handlers,
    // which belong to the parent.
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the size limit fail instead of killing the child,
        // which is what AppendToFile needs to see to return WriteFailed.
        std::signal(SIGXFSZ, SIG_IGN);
        // A four-byte limit leaves no room for the 24-byte line.
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(AppendToFile(log, QByteArrayLiteral("longer than four bytes\r\n")) ==
                        AppendResult::WriteFailed
                    ? 0
                    : 1);
    }
    // The exit code carries the result back: 0 only when the append reported WriteFailed.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
} // namespace tessel::log

/*
 * Exercises the diagnostic logger TMyLog: how each kind of value becomes a line, the optional time
 * prefix and process, user and thread suffixes, separator and string-list lines, error and memory
 * reports, timing, and what happens when the log file cannot be created, written or cleared. Each
 * fixture test logs through a TMyLog aimed at Debuglog.txt in the fixture's folder and reads the
 * file back with Lines(). Message boxes go to ScriptedMessages, which records what would have been
 * shown or asked, so an empty list proves nothing was reported.
 */
#include "log/diagnostic_log.h"

#include "log_test_support.h"
#include "support/scripted_messages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

namespace tessel::log {
namespace {

using test::LogFixture;
using test::ScriptedMessages;

class DiagnosticLogTest : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        logFile = PathIn(QStringLiteral("Debuglog.txt"));
        log.SetLogFileName(logFile);
    }

    // The lines written so far, without their CR LF ends.
    QStringList Lines() const
    {
        QString text = QString::fromUtf8(Contents(logFile));
        // Without this check a last line lacking its CR LF would lose its final two characters to
        // the chop below.
        EXPECT_TRUE(text.endsWith(QLatin1String("\r\n"))) << text.toStdString();
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }

    TMyLog log;
    QString logFile;
};

TEST_F(DiagnosticLogTest, FormatsEachKindOfValue)
{
    const QDateTime afternoon(QDate(2026, 3, 5), QTime(14, 7, 9));
    const QDateTime midnight(QDate(2026, 3, 5), QTime(0, 0));
    log.Log("plain text");
    // The line feed inside the text becomes a space, so the call still gives a single line.
    log.Log("two\nparts");
    log.Log("name", "value");
    log.Log(QStringLiteral("name"), QStringLiteral("value"));
    log.Log(qint64(-9000000000));
    log.Log(7);
    log.Log(true);
    log.Log(false);
    log.Log("count", 42);
    log.Log("size", quint32(4000000000));
    log.Log("ready", true);
    log.Log(afternoon);
    log.Log("when", midnight);
    // Doubles and floats print in their shortest form: 0.1f comes out as 0.1 rather than with the
    // float's extra digits, and 1e21 switches to exponent form as 1e+21.
    log.Log(0.1);
    log.Log(0.1f);
    log.Log("ratio", 2.5);
    log.Log("scale", 1e21);
    // Red sits in the low byte: 255 gives R:255, and 0x00FF8000 gives R:0, G:0x80 = 128, B:0xFF =
    // 255, written as hex RRGGBB 0080FF. A colour logged without a name is labelled Color.
    log.Log(ColorValue{255});
    log.Log("background", ColorValue{0x00FF8000});
    // As qint32 this value is negative, -16777201; the top byte shows in the number but not in the
    // components, which read R:15 G:0 B:0.
    log.Log("system colour", ColorValue{qint32(0xFF00000F)});

    EXPECT_EQ(Lines(), QStringList({
                           "plain text",
                           "two parts",
                           "name = value",
                           "name = value",
                           "-9000000000",
                           "7",
                           "True",
                           "False",
                           "count = 42",
                           "size = 4000000000",
                           "ready = True",
                           "3/5/2026 2:07:09 PM",
                           "when = 3/5/2026 12:00:00 AM",
                           "0.1",
                           "0.1",
                           "ratio = 2.5",
                           "scale = 1e+21",
                           "Color = 255 (R:255 G:0 B:0,  FF0000)",
                           "background = 16744448 (R:0 G:128 B:255,  0080FF)",
                           "system colour = -16777201 (R:15 G:0 B:0,  0F0000)",
                       }));
}

TEST_F(DiagnosticLogTest, FloatsUseTheLocaleDecimalPoint)
{
    // Changing the default locale switches the decimal point to a comma, so 2.5 is logged as 2,5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    log.Log("ratio", 2.5);
    log.Log(0.75f);
    EXPECT_EQ(Lines(), QStringList({"ratio = 2,5", "0,75"}));
}

TEST_F(DiagnosticLogTest, SeparatorsAreBareLinesOfTheChosenWidth)
{
    // Time and process ID are switched on to show that a lone * or - ignores them and yields a
    // bare line, 36 characters wide by default.
    log.ShowTime = TTimeDisplay::tdDateTime;
    log.ShowProcessID = true;
    log.Log("*");
    log.Log("-");
    log.LineOfCharsWidth = 5;
    log.Log("-");
    log.BlankLine();
    // A width of 0 turns the separator into an empty line, the same as BlankLine gives.
    log.LineOfCharsWidth = 0;
    log.Log("*");
    EXPECT_EQ(Lines(), QStringList({QString(36, QLatin1Char('*')), QString(36, QLatin1Char('-')),
                                    QStringLiteral("-----"), QString(), QString()}));
}

TEST_F(DiagnosticLogTest, TimeAndSuffixesFrameTheLine)
{
    // The expected suffixes use the real effective user, process ID and thread ID of the running
    // test.
    const struct passwd *user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const QString userName = QString::fromLocal8Bit(user->pw_name);
    const QString pid = QString::number(::getpid());
    const QString tid = QString::number(::gettid());

    struct Case
    {
        TTimeDisplay time;
        bool processName, userName, processId, threadId;
        QString line;
    };
    // When shown, the time comes first with a colon; the suffix starts with " - " and holds the
    // process name, User, PID and TID in that order, each only when switched on.
    const std::vector<Case> cases = {
        {TTimeDisplay::tdNone, false, false, false, false, "x"},
        {TTimeDisplay::tdTime, false, false, false, false, "2:07:09 PM: x"},
        {TTimeDisplay::tdDateTime, false, false, false, false, "3/5/2026 2:07:09 PM: x"},
        {TTimeDisplay::tdNone, false, false, true, false, "x - PID: " + pid},
        {TTimeDisplay::tdNone, false, true, false, true, "x - User: " + userName + " TID: " + tid},
        {TTimeDisplay::tdTime, true, true, true, true,
         "2:07:09 PM: x - test_log User: " + userName + " PID: " + pid + " TID: " + tid},
        {TTimeDisplay::tdNone, true, false, false, false, "x - test_log"},
    };
    for (const Case &c : cases) {
        // A fresh logger per case keeps the switches of one case out of the next.
        TMyLog caseLog;
        caseLog.SetLogFileName(logFile);
        caseLog.ShowTime = c.time;
        caseLog.ShowProcessName = c.processName;
        caseLog.ShowUserName = c.userName;
        caseLog.ShowProcessID = c.processId;
        caseLog.ShowThreadID = c.threadId;
        // Removing the file first lets Lines() see only this case's line.
        QFile::remove(logFile);
        caseLog.Log("x");
        EXPECT_EQ(Lines(), QStringList({c.line}));
    }
}

TEST_F(DiagnosticLogTest, AStampAtMidnightKeepsItsTime)
{
    // A stamp exactly at midnight still shows 12:00:00 AM rather than the date alone.
    SetNow(QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
    log.ShowTime = TTimeDisplay::tdDateTime;
    log.Log("x");
    EXPECT_EQ(Lines(), QStringList({"3/5/2025 12:00:00 AM: x"}));
}

TEST_F(DiagnosticLogTest, StringListShowsARangeWithPaddedItemNumbers)
{
    QStringList entries;
    for (int i = 0; i < 12; ++i)
        entries << QStringLiteral("entry%1").arg(i);

    // The header reads from start to end, where end is start + count - 1 cut back to the last
    // index: the ten-item list from 8 with count 5 gives min(12, 9) = 9, so only items 8 and 9
    // follow.
    log.Log(entries.mid(0, 10), 8, 5);
    // Item numbers are padded to the width of the end number, 10 here, so 5 becomes " 5". The
    // objects vector is read by item index: 6 gives 77, 7 gives 1234, and items past its end get
    // 0.
    log.Log(entries, 5, 6, {0, 0, 0, 0, 0, 0, 77, 1234});
    log.Log(entries, 3, 0);  // a header alone
    log.Log(entries, -1, 3); // nothing at all
    // A negative start writes not even a header, while a start past the end still writes one, with
    // 20 + 2 - 1 = 21 cut back to 11.
    log.Log(entries, 20, 2); // starts beyond the end: a header alone

    EXPECT_EQ(Lines(), QStringList({
                           "Stringlist from 8 to 9",
                           "Item 8: entry8 | Object: 0",
                           "Item 9: entry9 | Object: 0",
                           "Stringlist from 5 to 10",
                           "Item  5: entry5 | Object: 0",
                           "Item  6: entry6 | Object: 77",
                           "Item  7: entry7 | Object: 1234",
                           "Item  8: entry8 | Object: 0",
                           "Item  9: entry9 | Object: 0",
                           "Item 10: entry10 | Object: 0",
                           "Stringlist from 3 to 2",
                           "Stringlist from 20 to 11",
                       }));
}

TEST_F(DiagnosticLogTest, DecodesIoAndSystemErrors)
{
    struct Case
    {
        int code;
        QString description;
    };
    // Codes 100 to 106 have their own text; the other codes tried here, 2 and -1, give Unknown
    // error.
    const std::vector<Case> cases = {
        {100, "Disk read error"},
        {101, "Disk write error"},
        {102, "File not assigned"},
        {103, "File not open"},
        {104, "File not open for input"},
        {105, "File not open for output"},
        {106, "Invalid numeric format"},
        {2, "Unknown error"},
        {-1, "Unknown error"},
    };
    QStringList expected;
    for (const Case &c : cases) {
        EXPECT_EQ(log.LogIOErr(c.code), c.description);
        expected << QStringLiteral("IO Error #%1: %2").arg(c.code).arg(c.description);
    }
    // Code 0 returns an empty string and writes nothing, which is why it is missing from the
    // expected lines.
    EXPECT_EQ(log.LogIOErr(0), QString());

    // LogErr reads errno: 0 gives an empty string and no line, ENOENT gives its number and the
    // system's text for it.
    errno = 0;
    EXPECT_EQ(log.LogErr(), QString());
    errno = ENOENT;
    EXPECT_EQ(log.LogErr(), QStringLiteral("API Error #2: No such file or directory"));
    expected << QStringLiteral("API Error #2: No such file or directory");

    EXPECT_EQ(Lines(), expected);
}

TEST_F(DiagnosticLogTest, MemoryReportHasSevenLinesInMegabytes)
{
    MemoryStatus status;
    status.memoryLoadPercent = 37;
    // Figures are in bytes and are shown in megabytes of 2^20 with thousands separators: 16 << 30
    // bytes is 16,384 Mb and 1 << 47 is 2^27 = 134,217,728 Mb.
    status.totalPhysical = quint64(16) << 30;
    status.availablePhysical = quint64(1536) << 20;
    status.totalPageFile = quint64(20) << 30;
    status.availablePageFile = (quint64(5) << 30) + (quint64(3) << 19); // 5,121.5 Mb rounds up
    status.totalVirtual = quint64(1) << 47;
    status.availableVirtual = 0;
    // MemoryInfoLines is static and formats a status it is given, so exact figures can be checked;
    // LogMemoryInfo below reads the real machine and can only be checked for shape.
    EXPECT_EQ(TMyLog::MemoryInfoLines(status), QStringList({
                                                   "37% memory in use",
                                                   "16,384 Mb Total Physical Memory in bytes",
                                                   "1,536 Mb Available Physical Memory in bytes",
                                                   "20,480 Mb Total Bytes of Paging File",
                                                   "5,122 Mb Available bytes in paging file",
                                                   "134,217,728 Mb User Bytes of Address space",
                                                   "0 Mb Available User bytes of address space",
                                               }));

    log.LogMemoryInfo();
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+% memory in use$")).match(lines[0]).hasMatch())
        << lines[0].toStdString();
    EXPECT_FALSE(lines[1].startsWith(QLatin1String("0 "))) << "this machine has memory";
}

// MemoryStatusFrom takes text in the form of /proc/meminfo and /proc/self/status plus the
// address-space size, and turns kB figures into bytes by multiplying by 1024.
TEST(MemoryStatus, ReadsProcFigures)
{
    const QByteArray meminfo = "MemTotal:        8000000 kB\n"
                               "MemFree:          100000 kB\n"
                               "MemAvailable:    2000000 kB\n"
                               "SwapTotal:       1000000 kB\n"
                               "SwapFree:         500000 kB\n";
    const QByteArray selfStatus = "Name:\ttest\nVmPeak:\t  900 kB\nVmSize:\t  800 kB\n";
    // Load is (8000000 - 2000000) / 8000000 = 75%. Page-file totals add swap: 9000000 kB is
    // 9,216,000,000 bytes and 2500000 kB available is 2,560,000,000. Available address space is
    // 1024000 - 800 kB of VmSize times 1024 = 204,800; VmPeak is not used.
    const MemoryStatus status = MemoryStatusFrom(meminfo, selfStatus, 1024000);
    EXPECT_EQ(status.memoryLoadPercent, 75);
    EXPECT_EQ(status.totalPhysical, 8192000000u);
    EXPECT_EQ(status.availablePhysical, 2048000000u);
    EXPECT_EQ(status.totalPageFile, 9216000000u);
    EXPECT_EQ(status.availablePageFile, 2560000000u);
    EXPECT_EQ(status.totalVirtual, 1024000u);
    EXPECT_EQ(status.availableVirtual, 204800u);

    // A damaged or empty text gives zeros, never a division by zero.
    const MemoryStatus empty = MemoryStatusFrom("MemTotal: lots\nMemAvailable:", QByteArray(), 0);
    EXPECT_EQ(empty.memoryLoadPercent, 0);
    EXPECT_EQ(empty.totalPhysical, 0u);
    EXPECT_EQ(empty.availableVirtual, 0u);
}

TEST_F(DiagnosticLogTest, MicrosecondsHaveAtMostOneDecimal)
{
    // Values round to one decimal, and both a zero tenth and a leading zero are dropped: 0.06
    // gives .1, 2.96 rounds to 3.0 and prints 3, 1520.34 gives 1520.3.
    const std::vector<std::pair<double, QString>> cases = {
        {0.0, "0"},  {0.04, "0"},         {0.06, ".1"},         {0.3, ".3"},
        {2.96, "3"}, {1520.34, "1520.3"}, {123456.0, "123456"},
    };
    for (const auto &[microseconds, text] : cases)
        EXPECT_EQ(MicrosecondsText(microseconds), text) << microseconds;
}

TEST_F(DiagnosticLogTest, EndTimerLogsTheElapsedMicroseconds)
{
    // starttimer is static, so the start mark belongs to the class rather than to this logger;
    // endtimer logs the microseconds since it as one line.
    TMyLog::starttimer();
    log.endtimer();
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^(\\d+|\\d*\\.\\d) microsecs$")).match(lines[0]).hasMatch())
        << lines[0].toStdString();
}

TEST_F(DiagnosticLogTest, NowhereToWriteDropsLinesSilently)
{
    ScriptedMessages messages;
    // A logger with no file name drops its lines, blank lines included.
    TMyLog noName;
    noName.Log("dropped");
    noName.BlankLine();

    TMyLog missingFolder;
    // Log does not create a missing folder, and the line is lost without a message.
    missingFolder.SetLogFileName(PathIn(QStringLiteral("no/such/folder/log.txt")));
    missingFolder.Log("dropped");

    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(QDir(PathIn(QStringLiteral("no"))).exists());
}

TEST_F(DiagnosticLogTest, ABlankLineWhoseFolderIsMissingIsReported)
{
    ScriptedMessages messages;
    TMyLog missingFolder;
    missingFolder.SetLogFileName(PathIn(QStringLiteral("no/such/folder/log.txt")));
    // Unlike Log, BlankLine reports a file it cannot create in a missing folder, still without
    // creating the folder.
    missingFolder.BlankLine();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, QStringLiteral("Failed to create log file"));
    EXPECT_FALSE(QDir(PathIn(QStringLiteral("no"))).exists());
}

TEST_F(DiagnosticLogTest, AFileThatCannotBeCreatedIsReported)
{
    ScriptedMessages messages;
    TMyLog tooLong;
    // A 300-character name is longer than the usual 255-byte limit on one file-name component, so
    // the file cannot be created and Log reports it.
    tooLong.SetLogFileName(PathIn(QString(300, QLatin1Char('n'))));
    tooLong.Log("lost");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, QStringLiteral("Failed to create log file"));

    // An existing file that cannot take the line loses it without a message.
    TMyLog full;
    // /dev/full opens, but each write to it fails for lack of space, so this covers a write that
    // fails on an existing file.
    full.SetLogFileName(QStringLiteral("/dev/full"));
    full.Log("lost");
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(DiagnosticLogTest, LogFolderGivesADefaultOrNumberedName)
{
    const QString folder = PathIn(QStringLiteral("logs/deeper"));

    TMyLog plain;
    // SetLogFolder creates the folder, both levels here, and names the file Debuglog.txt inside
    // it.
    plain.SetLogFolder(folder);
    EXPECT_EQ(plain.LogFolder(), folder);
    EXPECT_EQ(plain.LogFileName(), folder + QStringLiteral("/Debuglog.txt"));
    EXPECT_TRUE(QDir(folder).exists());

    TMyLog numbered;
    numbered.CreateUniqueLogFileNames = true;
    // With unique names on, the name carries the first free number, written with four digits.
    numbered.SetLogFolder(folder);
    EXPECT_EQ(numbered.LogFileName(), folder + QStringLiteral("/Debuglog_0000.txt"));
    numbered.Log("first");

    TMyLog next;
    next.CreateUniqueLogFileNames = true;
    // The first logger wrote Debuglog_0000.txt, so this one finds 0000 taken and picks 0001.
    next.SetLogFolder(folder);
    EXPECT_EQ(next.LogFileName(), folder + QStringLiteral("/Debuglog_0001.txt"));

    // A file name chosen earlier stays.
    next.SetLogFolder(PathIn(QStringLiteral("elsewhere")));
    EXPECT_EQ(next.LogFileName(), folder + QStringLiteral("/Debuglog_0001.txt"));
    EXPECT_EQ(next.LogFolder(), PathIn(QStringLiteral("elsewhere")));
    // Only the folder setting changes; the new folder is not created while a file name is already
    // chosen.
    EXPECT_FALSE(QDir(PathIn(QStringLiteral("elsewhere"))).exists());
}

TEST_F(DiagnosticLogTest, ClearLogFileAsksFirst)
{
    ScriptedMessages messages;
    log.Log("kept");

    // Answered No, the file keeps its line and no message follows.
    messages.AnswerNext(false);
    log.ClearLogFile();
    EXPECT_EQ(Contents(logFile), QByteArrayLiteral("kept\r\n"));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].message, QStringLiteral("Are you sure you want to clear the log?"));
    EXPECT_TRUE(messages.shown.empty());

    // Answered Yes, the file is emptied rather than removed, and a confirmation is shown.
    messages.AnswerNext(true);
    log.ClearLogFile();
    EXPECT_EQ(Contents(logFile), QByteArray());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, QStringLiteral("The log has been cleared"));

    ASSERT_TRUE(QFile::remove(logFile));
    // A missing file is reported with its path before any question, which is why asked stays at 2.
    log.ClearLogFile();
    EXPECT_EQ(messages.asked.size(), 2u);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].message, QStringLiteral("Log file not found."));
    EXPECT_EQ(messages.shown[1].detail, logFile);
}

} // namespace
} // namespace tessel::log

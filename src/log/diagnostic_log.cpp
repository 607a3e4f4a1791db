/*
 * Formats values and writes them as lines to one text file through TMyLog, whose Log(QString)
 * every other overload feeds after turning its value into text. A line is the text, optionally
 * preceded by a regional time or date-and-time stamp and ": ", and followed by " - " and the
 * enabled process, user, PID and TID details. WriteLine appends each line through AppendToFile,
 * which opens and closes the file every time. The stopwatch start is one static shared by all
 * TMyLog objects, so starttimer needs no instance. MyLog hands out the single program-wide logger.
 */
#include "log/diagnostic_log.h"

#include "common/clock.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/shell.h"
#include "common/system_error.h"
#include "common/text_format.h"
#include "log/line_file.h"
#include "log/regional_date_time.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>

namespace tessel::log {
namespace {

QString TrueFalse(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// The shortest text that reads back as the same value, with the locale's decimal point.
template <typename Float>
QString ShortestFloatText(Float f)
{
    // std::to_chars writes no terminating zero, so the length comes from result.ptr rather than
    // from the buffer.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // Only the point is localised; an exponent form such as "1e+20" has none and passes unchanged.
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

QString Assigned(const QString &s, const QString &value)
{
    return s + QLatin1String(" = ") + value;
}

// endtimer measures from this value, so before any starttimer it counts from the steady clock's
// epoch.
std::chrono::steady_clock::time_point &StopwatchStart()
{
    static std::chrono::steady_clock::time_point start;
    return start;
}

} // namespace

QString ColorText(ColorValue color)
{
    // The unsigned copy keeps the shifts free of sign extension; the top byte is ignored. For
    // example 8405024 (0x804020) gives R:32 G:64 B:128 and "204080", so the hexadecimal digits
    // read red first, the reverse of the storage order.
    const auto c = static_cast<quint32>(color.value);
    const quint32 red = c & 0xFF;
    const quint32 green = (c >> 8) & 0xFF;
    const quint32 blue = (c >> 16) & 0xFF;
    const auto hex = [](quint32 part) {
        return QStringLiteral("%1").arg(part, 2, 16, QLatin1Char('0')).toUpper();
    };
    return QString::number(color.value) + QLatin1String(" (R:") + QString::number(red) +
           QLatin1String(" G:") + QString::number(green) + QLatin1String(" B:") + QString::number(blue) +
           QLatin1String(",  ") + hex(red) + hex(green) + hex(blue) + QLatin1Char(')');
}

QString MicrosecondsText(double microseconds)
{
    // "####.#": no leading zero before the decimal point (".3"), no decimal point without a decimal;
    // a figure that rounds to nothing is still written, as "0".
    const qint64 tenths = std::llround(microseconds * 10);
    if (tenths == 0)
        return QStringLiteral("0");
    // Traces: 1520.34 gives tenths 15203, so "1520" then ".3"; 0.3 gives tenths 3, so no whole
    // part and ".3"; 2.0 gives tenths 20, so "2" with no point.
    QString text = tenths / 10 != 0 ? QString::number(tenths / 10) : QString();
    if (tenths % 10 != 0)
        text += QLocale().decimalPoint() + QString::number(std::abs(tenths % 10));
    return text;
}

TMyLog::TMyLog()
    : userName_(CurrentUserName())
{
    // An empty folder returns early, so a new logger has no file name and drops lines until
    // SetLogFileName or SetLogFolder gives it one.
    SetLogFolder(QString());
}

void TMyLog::SetLogFileName(const QString &logfilename)
{
    logFileName_ = logfilename;
}

void TMyLog::SetLogFolder(const QString &logfolder)
{
    logFolder_ = logfolder;
    // A file name already set wins over the folder, which is then only recorded.
    // CreateUniqueLogFileNames takes effect only if it is set before this call.
    if (!logFileName_.trimmed().isEmpty() || logfolder.isEmpty())
        return;
    if (!FolderExists(logfolder))
        QDir().mkpath(logfolder);
    const QString name = JoinPath(logfolder, QStringLiteral("Debuglog.txt"));
    logFileName_ = CreateUniqueLogFileNames ? UniqueFileName(name, QString(), 4, true) : name;
}

// Parts come in a fixed order, process name, user, PID, TID, joined by single blanks. The user
// name is the one read when the logger was made.
QString TMyLog::Suffix() const
{
    QString suffix;
    const auto add = [&suffix](const QString &part) {
        if (!suffix.isEmpty())
            suffix += QLatin1Char(' ');
        suffix += part;
    };
    if (ShowProcessName)
        add(CurrentProcessName());
    if (ShowUserName)
        add(QLatin1String("User: ") + userName_);
    if (ShowProcessID)
        add(QLatin1String("PID: ") + QString::number(CurrentProcessId()));
    if (ShowThreadID)
        add(QLatin1String("TID: ") + QString::number(CurrentThreadId()));
    return suffix;
}

void TMyLog::Log(const QString &s)
{
    if (s == QLatin1String("-") || s == QLatin1String("*")) {
        // A separator skips the stamp, the suffix and the debug output. qMax keeps a negative
        // width from producing anything but an empty line.
        WriteLine(QString(qMax(0, LineOfCharsWidth), s.front()));
        return;
    }
    QString line;
    // A full line might read "<date> <time>: text - User: x PID: 12".
    switch (ShowTime) {
    case TTimeDisplay::tdNone:
        line = s;
        break;
    case TTimeDisplay::tdTime:
        line = RegionalTimeText(CurrentDateTime().time()) + QLatin1String(": ") + s;
        break;
    case TTimeDisplay::tdDateTime:
        line = RegionalDateAndTimeText(CurrentDateTime()) + QLatin1String(": ") + s;
        break;
    }
    const QString suffix = Suffix();
    if (!suffix.isEmpty())
        line += QLatin1String(" - ") + suffix;
    // The debug output gets the line even when WriteLine drops it for a missing file name or
    // folder.
    if (OutPutToIDEEventLog)
        qDebug().noquote() << line;
    WriteLine(line);
}

void TMyLog::BlankLine()
{
    // Unlike a line, an empty line is not dropped for a missing folder: the file cannot be created
    // there, and that is said.
    if (logFileName_.trimmed().isEmpty())
        return;
    if (AppendToFile(logFileName_, LineBytes(QString())) == AppendResult::CouldNotCreate)
        ShowInformation(QStringLiteral("Failed to create log file"));
}

void TMyLog::WriteLine(const QString &line)
{
    // Without a file name or its folder there is nowhere to write, and that is not worth a message.
    if (logFileName_.trimmed().isEmpty() || !FolderExists(QFileInfo(logFileName_).absolutePath()))
        return;
    // Only a file that could not be created is reported; CouldNotOpen and WriteFailed pass
    // silently.
    if (AppendToFile(logFileName_, LineBytes(line)) == AppendResult::CouldNotCreate)
        ShowInformation(QStringLiteral("Failed to create log file"));
}

void TMyLog::Log(const QString &s1, const QString &s2)
{
    Log(Assigned(s1, s2));
}

void TMyLog::Log(qint64 n)
{
    Log(QString::number(n));
}

void TMyLog::Log(bool b)
{
    Log(TrueFalse(b));
}

void TMyLog::Log(const QString &s, qint64 n)
{
    Log(Assigned(s, QString::number(n)));
}

void TMyLog::Log(const QString &s, bool b)
{
    Log(Assigned(s, TrueFalse(b)));
}

void TMyLog::Log(const QDateTime &dt)
{
    Log(RegionalDateAndTimeText(dt));
}

void TMyLog::Log(const QString &s, const QDateTime &dt)
{
    Log(Assigned(s, RegionalDateAndTimeText(dt)));
}

void TMyLog::Log(float f)
{
    Log(ShortestFloatText(f));
}

void TMyLog::Log(double f)
{
    Log(ShortestFloatText(f));
}

void TMyLog::Log(const QString &s, float f)
{
    Log(Assigned(s, ShortestFloatText(f)));
}

void TMyLog::Log(const QString &s, double f)
{
    Log(Assigned(s, ShortestFloatText(f)));
}

void TMyLog::Log(const QStringList &sl, qsizetype start, qsizetype len, const QList<quintptr> &objects)
{
    if (start < 0)
        return;
    // Clamped to the list's end. When len is 0, or start lies past the end, last falls below
    // start: the header still reads, say, "from 5 to 4", and no items follow.
    const qsizetype last = qMin(start + len - 1, sl.size() - 1);
    // Indexes are right-aligned to the width of the last one; with last 12 the width is 2, so item
    // 3 is written as " 3".
    const qsizetype width = QString::number(last).size();
    Log(QLatin1String("Stringlist from ") + QString::number(start) + QLatin1String(" to ") +
        QString::number(last));
    for (qsizetype i = start; i <= last; ++i)
        Log(QLatin1String("Item ") + QStringLiteral("%1").arg(i, int(width)) + QLatin1String(": ") +
            sl.at(i) + QLatin1String(" | Object: ") + QString::number(objects.value(i, 0)));
}

void TMyLog::Log(ColorValue col)
{
    Log(QLatin1String("Color = ") + ColorText(col));
}

void TMyLog::Log(const QString &s, ColorValue col)
{
    Log(Assigned(s, ColorText(col)));
}

QString TMyLog::LogErr()
{
    // errno is read first, before Log or SystemErrorText can run calls that overwrite it.
    const int code = errno;
    if (code == 0)
        return {};
    // trimmed drops surrounding whitespace, such as a line end, from the system's text.
    QString line = QString(QLatin1String("API Error #") + QString::number(code) + QLatin1String(": ") +
                           SystemErrorText(code))
                       .trimmed();
    Log(line);
    return line;
}

QString TMyLog::IOErrorDescription(int IO_Result)
{
    // Only codes 100 to 106 have a description; any other code yields "Unknown error".
    switch (IO_Result) {
    case 100:
        return QStringLiteral("Disk read error");
    case 101:
        return QStringLiteral("Disk write error");
    case 102:
        return QStringLiteral("File not assigned");
    case 103:
        return QStringLiteral("File not open");
    case 104:
        return QStringLiteral("File not open for input");
    case 105:
        return QStringLiteral("File not open for output");
    case 106:
        return QStringLiteral("Invalid numeric format");
    default:
        return QStringLiteral("Unknown error");
    }
}

QString TMyLog::LogIOErr(int IO_Result)
{
    if (IO_Result == 0)
        return {};
    QString description = IOErrorDescription(IO_Result);
    Log(QLatin1String("IO Error #") + QString::number(IO_Result) + QLatin1String(": ") + description);
    // Unlike LogErr, the return value is just the description, not the logged line.
    return description;
}

QStringList TMyLog::MemoryInfoLines(const MemoryStatus &status)
{
    // 1048576 is 1024 * 1024, and zero decimals are shown: 3221225472 bytes becomes "3072".
    const auto megabytes = [](quint64 bytes) { return FormatNumber(double(bytes) / 1048576.0, 0); };
    return {
        FormatNumber(status.memoryLoadPercent, 0) + QLatin1String("% memory in use"),
        megabytes(status.totalPhysical) + QLatin1String(" Mb Total Physical Memory in bytes"),
        megabytes(status.availablePhysical) + QLatin1String(" Mb Available Physical Memory in bytes"),
        megabytes(status.totalPageFile) + QLatin1String(" Mb Total Bytes of Paging File"),
        megabytes(status.availablePageFile) + QLatin1String(" Mb Available bytes in paging file"),
        megabytes(status.totalVirtual) + QLatin1String(" Mb User Bytes of Address space"),
        megabytes(status.availableVirtual) + QLatin1String(" Mb Available User bytes of address space"),
    };
}

void TMyLog::LogMemoryInfo()
{
    for (const QString &line : MemoryInfoLines(ReadMemoryStatus()))
        Log(line);
}

void TMyLog::starttimer()
{
    // Pending events are run only when an application object exists, so the measured span does not
    // include them.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    StopwatchStart() = std::chrono::steady_clock::now();
}

void TMyLog::endtimer()
{
    // The steady clock's duration is converted to microseconds as a double, keeping fractions for
    // MicrosecondsText's one decimal.
    const std::chrono::duration<double, std::micro> elapsed =
        std::chrono::steady_clock::now() - StopwatchStart();
    Log(MicrosecondsText(elapsed.count()) + QLatin1String(" microsecs"));
}

void TMyLog::ClearLogFile()
{
    // Existence is checked before asking, so a missing file never brings up the question; a failed
    // RecreateEmptyFile is not reported.
    if (!LogFileExists(logFileName_)) {
        ShowInformation(QStringLiteral("Log file not found."), logFileName_);
        return;
    }
    if (!AskVerify(QStringLiteral("Are you sure you want to clear the log?")))
        return;
    if (RecreateEmptyFile(logFileName_))
        ShowInformation(QStringLiteral("The log has been cleared"));
}

void TMyLog::ViewLogFile()
{
    if (!LogFileExists(logFileName_)) {
        ShowInformation(QStringLiteral("Log file not found."), logFileName_);
        return;
    }
    QString error;
    // ShellOpen fills error with the text that is then shown to the user.
    if (!ShellOpen({.file = logFileName_}, &error))
        ShowInformation(error);
}

TMyLog &MyLog()
{
    // A function-local static is built once on first call, even with several threads, and lives
    // until the program ends.
    static TMyLog log;
    return log;
}

} // namespace tessel::log

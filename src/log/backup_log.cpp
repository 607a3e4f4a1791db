/*
 * Turns each log event into one line of text and appends it through writelog, which formats the
 * line in LineFor. The BackupLog methods build their text from fixed wording and
 * VisibleText-escaped names; the per-file ones return early unless verbose logging is on.
 * logCopied and logDeletedInFolder shorten names through logdisplayname, each with its own
 * remembered folder, so copies and deletes keep separate ditto runs.
 */
#include "log/backup_log.h"

#include "common/paths.h"
#include "log/line_file.h"
#include "log/log_text.h"
#include "log/regional_date_time.h"

#include <utility>

namespace tessel::log {
namespace {

QByteArray LineFor(const QString &text)
{
    if (text.isEmpty())
        return QByteArrayLiteral("\r\n");
    if (text == QLatin1String("-"))
        return QByteArrayLiteral("---------\r\n");
    return LineBytes(CurrentRegionalDateTimeText() + QLatin1String(" : ") + text);
}

// A name in a line: visibly escaped (log_text.h), in double quotes.
QString Quoted(const QString &text)
{
    return QLatin1Char('"') + VisibleText(text) + QLatin1Char('"');
}

} // namespace

void writelog(const QString &logfilename, const QString &text)
{
    // Whatever goes wrong, the line is lost and the run goes on.
    (void)AppendToFile(logfilename, LineFor(text));
}

QString logdisplayname(const QString &path, QString &lastfolder)
{
    const QString folder = AddBackslash(ParentFolder(path));
    // Example: for two copies in a row from one folder, the first call returns the full path and
    // remembers the folder, and the second returns the ditto mark and the file name alone.
    if (!lastfolder.isEmpty() && folder == lastfolder)
        return LogDittoMark() + LastName(path);
    // A new folder replaces the memory, so its first file is shown in full and the ones after it
    // are dittoed.
    lastfolder = folder;
    return path;
}

BackupLog::BackupLog(QString logfilename, bool verboselogging)
    : logfilename_(std::move(logfilename))
    , verboselogging_(verboselogging)
{}

void BackupLog::clearShownNames()
{
    lastCopiedFolder_.clear();
    lastDeletedFolder_.clear();
}

void BackupLog::writelog(const QString &text) const
{
    log::writelog(logfilename_, text);
}

void BackupLog::logCopied(const QString &path)
{
    if (verboselogging_)
        writelog(QLatin1String("Copied ") + VisibleText(logdisplayname(path, lastCopiedFolder_)));
}

void BackupLog::logFailedToCopy(const QString &sourcePath, const QString &systemError) const
{
    if (verboselogging_)
        writelog(QLatin1String("Failed to copy ") + VisibleText(sourcePath) + QLatin1String("    - [") +
                 VisibleText(systemError) + QLatin1Char(']'));
}

void BackupLog::logDeleted(const QString &path) const
{
    // Goes by the full path and leaves both folder memories untouched.
    if (verboselogging_)
        writelog(QLatin1String("Deleted ") + VisibleText(path));
}

void BackupLog::logDeletedInFolder(const QString &path)
{
    if (verboselogging_)
        writelog(QLatin1String("Deleted ") + VisibleText(logdisplayname(path, lastDeletedFolder_)));
}

void BackupLog::logDeletedFolder(const QString &folderPath) const
{
    if (verboselogging_)
        writelog(QLatin1String("Deleted folder ") + VisibleText(folderPath));
}

void BackupLog::logFailedToDelete(const QString &path, const QString &systemError) const
{
    if (verboselogging_)
        writelog(QLatin1String("Failed to delete ") + VisibleText(path) + QLatin1String("    - [") +
                 VisibleText(systemError) + QLatin1Char(']'));
}

void BackupLog::logBackedUpGroup(const QString &groupTitle) const
{
    writelog(QLatin1String("Backed up Group ") + Quoted(groupTitle));
}

void BackupLog::logRunSummary(const QString &summary) const
{
    writelog(summary);
    // The "-" becomes the nine-hyphen rule in LineFor, closing each run's summary.
    writelog(QStringLiteral("-"));
}

void BackupLog::logExecuted(const QString &itemTitle) const
{
    writelog(QLatin1String("Executed file: Item: ") + VisibleText(itemTitle));
}

void BackupLog::logCouldNotExecute(const QString &programPath, bool fileNotFound) const
{
    QString text = QLatin1String("Warning: Could not execute ") + Quoted(programPath);
    // Example: a missing program gives the line Warning: Could not execute "path" (File not
    // found).
    if (fileNotFound)
        text += QLatin1String(" (File not found)");
    writelog(text);
}

} // namespace tessel::log

/*
 * Turns a run's counters into the texts shown when it ends: the backup log's one summary line, the
 * results window's labels, and the numbered failure lists for the report window or for a terminal.
 * Each builder reads only its arguments, so the same counters always give the same text. The
 * summary and results builders share runkindtext, pluralsuffix and Count for their wording and
 * numbers. The two report builders share the heading and the numbering, and differ only in how an
 * entry's name and reason are laid out.
 */
#include "engine/runs_summary.h"

#include "common/text_format.h"
#include "log/log_text.h"

namespace tessel::engine {
namespace {

// Each count goes through FormatNumber with no decimals; the conversion to double is exact up to
// 2^53.
QString Count(quint64 n)
{
    return FormatNumber(static_cast<double>(n), 0);
}

QString QuotedOrEmpty(const QString &name)
{
    // An empty name gives an empty label rather than a bare pair of quotes.
    return name.isEmpty() ? QString() : QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

QString runkindtext(backuptype kind)
{
    switch (kind) {
    case backuptype::backupselected:
        return QStringLiteral("Selected Items (above)");
    case backuptype::backupgroup:
        return QStringLiteral("Group");
    case backuptype::backupitem:
        return QStringLiteral("Item");
    }
    // Reached only for a value outside the three enumerators, such as one cast from a stored
    // number; the kind word is then empty.
    return QString();
}

QString pluralsuffix(quint64 n)
{
    // Zero takes the plural as well: 0 gives "files" and 2 gives "files", while 1 gives "file".
    return n == 1 ? QString() : QStringLiteral("s");
}

QString BuildSummaryLine(backuptype kind, const QString &name, const truncounters &counters)
{
    QString line = QStringLiteral("Backed up ") + runkindtext(kind);
    // With a group named Docs this gives: Backed up Group "Docs" - . With no name the quotes are
    // left out.
    line += name.isEmpty() ? QStringLiteral(" - ") : QStringLiteral(" \"") + name + QStringLiteral("\" - ");
    // Only the copied count picks its own plural word; skipped and failed follow on from it. For
    // example, 1, 3 and 0 give "1 file copied, 3 skipped, 0 failed. ".
    line += Count(counters.filescopied) + QStringLiteral(" file") + pluralsuffix(counters.filescopied) +
            QStringLiteral(" copied, ") + Count(counters.filesskipped) + QStringLiteral(" skipped, ") +
            Count(counters.filesfailed) + QStringLiteral(" failed. ");
    if (counters.lowdiskrun)
        line += QStringLiteral("\rLow disk space. Some files could not be copied.");
    // This part appears only when something was deleted, and then it shows both counts, for
    // example "0 folders and 2 files deleted from the destination."
    if (counters.filesdeleted > 0 || counters.foldersdeleted > 0) {
        line += QLatin1Char('\r') + Count(counters.foldersdeleted) + QStringLiteral(" folder") +
                pluralsuffix(counters.foldersdeleted) + QStringLiteral(" and ") +
                Count(counters.filesdeleted) + QStringLiteral(" file") + pluralsuffix(counters.filesdeleted) +
                QStringLiteral(" deleted from the destination.");
    }
    // This note has no carriage return before it, so it runs on from whichever part came before.
    if (counters.latestonly)
        line += QStringLiteral(" (Only backing up folders modified in the last 24hrs)");
    // The stop notice is always added last, after every other part.
    if (counters.stoprequested)
        line += QLatin1Char('\r') + StoppedRunText();
    return line;
}

QString StoppedRunText()
{
    return QStringLiteral("The run was stopped before it finished.");
}

ResultsWindowText BuildResultsWindowText(backuptype kind, const QString &name, const truncounters &counters,
                                         bool registryrun)
{
    ResultsWindowText text;
    text.caption = QStringLiteral("Backup Results");
    switch (kind) {
    case backuptype::backupselected:
        text.typelabel = QStringLiteral("Backed up selected items");
        // Only a run of the selected items sets this flag.
        text.typelabelmoveddown = true;
        break;
    case backuptype::backupgroup:
        text.typelabel = QStringLiteral("Backed up group");
        break;
    case backuptype::backupitem:
        text.typelabel = QStringLiteral("Backed up item");
        break;
    }
    text.categorylabel = QuotedOrEmpty(name);
    // Decided by the run, not by the name: a group the user titles like the registry entry is ordinary.
    if (kind == backuptype::backupgroup && registryrun)
        return text;

    // A registry run returns before this point, so it keeps the plain caption and leaves every
    // count and count label at its default.
    if (counters.latestonly)
        text.caption += QStringLiteral(" (Most recently changed only)");
    text.Label1 = Count(counters.filescopied);
    text.copiedlabel =
        QStringLiteral("file") + pluralsuffix(counters.filescopied) + QStringLiteral(" copied.");
    text.Label3 = Count(counters.filesskipped);
    text.skippedlabel =
        QStringLiteral("file") + pluralsuffix(counters.filesskipped) + QStringLiteral(" skipped.");
    text.Label5 = Count(counters.filesfailed);
    text.failedlabel =
        QStringLiteral("file") + pluralsuffix(counters.filesfailed) + QStringLiteral(" failed.");
    text.Label6 = Count(counters.foldersdeleted);
    text.foldersdeletedlabel = QStringLiteral("folder") + pluralsuffix(counters.foldersdeleted) +
                               QStringLiteral(" deleted from destination.");
    text.Label7 = Count(counters.filesdeleted);
    text.filesdeletedlabel = QStringLiteral("file") + pluralsuffix(counters.filesdeleted) +
                             QStringLiteral(" deleted from destination.");
    return text;
}

QStringList BuildReportLinesForTerminal(const QStringList &failedentries)
{
    QStringList lines{QStringLiteral("The following entries failed to copy:"), QString()};
    for (qsizetype i = 0; i < failedentries.size(); ++i) {
        const QString &entry = failedentries.at(i);
        // "File: <path>\r    - [<reason>]" or "Folder: <path>    - [<reason>]": the path is the name, the
        // reason the system's text. The last separator is the entry's own: a name may hold the text too.
        qsizetype reason = entry.lastIndexOf(QLatin1String("    - ["));
        // An entry with no separator is all name and has an empty reason.
        if (reason < 0)
            reason = entry.size();
        // Testing reason > 0 keeps reason - 1 in range. "File: /a\r    - [Permission denied]"
        // gives "1. File: /a" and then "    - [Permission denied]". "Folder: /a    - [x]" stays on
        // one line.
        const bool ownLine = reason > 0 && entry[reason - 1] == u'\r';
        const qsizetype nameEnd = ownLine ? reason - 1 : reason;
        // The name and the reason are escaped separately, so the carriage return between them is
        // dropped rather than shown escaped.
        QString line = QString::number(i + 1) + QStringLiteral(". ") + log::VisibleText(entry.left(nameEnd));
        if (ownLine) {
            lines.append(line);
            line.clear();
        }
        // When the name already went on its own line, the cleared line leaves the reason to stand
        // alone.
        lines.append(line + log::VisibleText(entry.mid(reason)));
    }
    return lines;
}

QStringList BuildReportLines(const QStringList &failedentries)
{
    QStringList lines{QStringLiteral("The following entries failed to copy:"), QString()};
    // The reserved size covers the heading, the empty line and one line per entry.
    lines.reserve(failedentries.size() + 2);
    for (qsizetype i = 0; i < failedentries.size(); ++i)
        lines.append(QString::number(i + 1) + QStringLiteral(". ") + failedentries.at(i));
    return lines;
}

} // namespace tessel::engine

/*
 * Turns run-history records into what the window tells people, and keeps the small visits file
 * that records what it has already told. At start the caller reads visits with ReadWindowVisits
 * and passes them with the records to FindWhileClosed. That fills a WhileClosedNotice and updates
 * the overdue map in visits; WhileClosedText renders the notice, and the caller writes visits
 * back. RunDescription, RunResultText, RunSubject and OneLineFailure build each paragraph, and
 * LastRunText builds a group row's tooltip from the same records.
 */
#include "log/run_history_notice.h"

#include "common/text_format.h"
#include "log/regional_date_time.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace tessel::log {
namespace {

// ISO 8601 with milliseconds, keeping the stamp's own UTC offset; an invalid time gives "", which
// ReadWindowVisits reads back as invalid and which also serves as the overdue key for a group with
// no complete run.
QString Stamp(const QDateTime &stamp)
{
    return stamp.isValid() ? stamp.toOffsetFromUtc(stamp.offsetFromUtc()).toString(Qt::ISODateWithMs)
                           : QString();
}

// Converted to local time before formatting, so stamps written with another offset show in the
// user's zone.
QString Shown(const QDateTime &stamp)
{
    return RegionalDateAndTimeText(stamp.toLocalTime());
}

// Adds "s" for every count but 1: 1 gives "1 file", 0 and 12 give "0 files" and "12 files".
QString Counted(quint64 count, const QString &word)
{
    return FormatNumber(double(count), 0) + QLatin1Char(' ') + word +
           (count == 1 ? QString() : QStringLiteral("s"));
}

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Item runs never count for a group, even when their record names it, so an item's backup neither
// ends a group's overdue spell nor becomes its last run.
bool CoversGroup(const RunRecord &record, const QString &group)
{
    return record.kind != QLatin1String("item") && record.groups.contains(group);
}

QString StarterPossessive(RunStarter starter)
{
    switch (starter) {
    case RunStarter::timer:
        return QStringLiteral("The timer's run");
    case RunStarter::commandline:
        return QStringLiteral("The command line's run");
    case RunStarter::window:
        break;
    }
    return QStringLiteral("The run");
}

QString StarterShort(RunStarter starter)
{
    switch (starter) {
    case RunStarter::timer:
        return QStringLiteral("by its timer");
    case RunStarter::commandline:
        return QStringLiteral("from the command line");
    case RunStarter::window:
        break;
    }
    return QStringLiteral("from the window");
}

} // namespace

QString RunSubject(const RunRecord &record)
{
    // With a group this gives: the item "Photos" of "My Docs"; an empty or missing group leaves
    // only the item part.
    if (record.kind == QLatin1String("item")) {
        QString text = QStringLiteral("the item ") + Quoted(record.item);
        if (!record.groups.isEmpty() && !record.groups.front().isEmpty())
            text += QStringLiteral(" of ") + Quoted(record.groups.front());
        return text;
    }
    QStringList quoted;
    for (const QString &group : record.groups)
        quoted.append(Quoted(group));
    // No groups recorded reads as "the checked groups"; otherwise the quoted names are joined with
    // ", ".
    return quoted.isEmpty() ? QStringLiteral("the checked groups") : quoted.join(QStringLiteral(", "));
}

QString WindowVisitsFileBeside(const QString &logfilename)
{
    return QFileInfo(logfilename).path() + QStringLiteral("/runhistory-window.json");
}

WindowVisits ReadWindowVisits(const QString &fileName)
{
    WindowVisits visits;
    QFile file(fileName);
    // A few hundred bytes; anything much larger is not ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return visits;
    // Damaged JSON or a non-object yields an empty object, so both times come back invalid and the
    // map empty, the same as no visit yet.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    visits.lastopen =
        QDateTime::fromString(object.value(QStringLiteral("lastOpen")).toString(), Qt::ISODateWithMs);
    visits.trackingsince =
        QDateTime::fromString(object.value(QStringLiteral("trackingSince")).toString(), Qt::ISODateWithMs);
    const QJsonObject told = object.value(QStringLiteral("overdueTold")).toObject();
    for (auto it = told.begin(); it != told.end(); ++it)
        visits.overduetold.insert(it.key(), it.value().toString());
    return visits;
}

bool WriteWindowVisits(const QString &fileName, const WindowVisits &visits)
{
    QJsonObject told;
    for (auto it = visits.overduetold.begin(); it != visits.overduetold.end(); ++it)
        told.insert(it.key(), it.value());
    const QJsonObject object{{QStringLiteral("lastOpen"), Stamp(visits.lastopen)},
                             {QStringLiteral("trackingSince"), Stamp(visits.trackingsince)},
                             {QStringLiteral("overdueTold"), told}};
    // QSaveFile writes to a temporary file and commit replaces the target only when every write
    // succeeded, so a failed write leaves the old visits in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    return file.commit();
}

WhileClosedNotice FindWhileClosed(const std::vector<RunRecord> &records, WindowVisits &visits,
                                  const QStringList &checkedGroups, const QDateTime &now)
{
    WhileClosedNotice notice;
    // The first visit starts tracking now, so a checked group with no run at all becomes overdue a
    // week later, not at once.
    if (!visits.trackingsince.isValid())
        visits.trackingsince = now;
    for (const RunRecord &record : records) {
        // Only unattended runs that failed or stopped and ended after the window was last open are
        // kept; with no last open recorded, every such record is kept.
        if (record.Unattended() && record.HadTrouble() &&
            (!visits.lastopen.isValid() || record.end > visits.lastopen))
            notice.troubles.push_back(record);
    }

    const QDateTime weekAgo = now.addDays(-kOverdueDays);
    QMap<QString, QString> overdueNow;
    // Each checked group's newest complete, non-item run decides; with none, time is counted from
    // the start of tracking.
    for (const QString &group : checkedGroups) {
        QDateTime lastComplete;
        for (const RunRecord &record : records) {
            if (record.Complete() && CoversGroup(record, group) &&
                (!lastComplete.isValid() || record.end > lastComplete))
                lastComplete = record.end;
        }
        const QDateTime since = lastComplete.isValid() ? lastComplete : visits.trackingsince;
        // A run exactly seven days back is not yet overdue: now Dec 12 and a last complete run on
        // Dec 3 gives since < Dec 5, so the group is overdue. A group listed twice in
        // checkedGroups is handled once.
        if (since >= weekAgo || overdueNow.contains(group))
            continue;
        const QString key = Stamp(lastComplete);
        overdueNow.insert(group, key);
        const auto told = visits.overduetold.constFind(group);
        // The group is told only when its key differs from what was told before: the same last
        // complete run means the same spell, already told, while a newer one that has since aged
        // past the week starts a new spell.
        if (told == visits.overduetold.cend() || *told != key)
            notice.overdue.push_back({group, lastComplete});
    }
    // Groups back in order are forgotten, so that their next overdue spell is told again.
    visits.overduetold = overdueNow;
    return notice;
}

QString RunDescription(const RunRecord &record)
{
    return StarterPossessive(record.startedby) + QStringLiteral(" of ") + RunSubject(record) +
           QStringLiteral(" on ") + Shown(record.end);
}

QString RunResultText(const RunRecord &record)
{
    // Only copied files and failed folders get a plural word; skipped and failed are bare numbers,
    // e.g. "1 file copied, 0 skipped, 2 failed, 1 folder failed; stopped before the end".
    QString text = Counted(record.copied, QStringLiteral("file")) + QStringLiteral(" copied, ") +
                   FormatNumber(double(record.skipped), 0) + QStringLiteral(" skipped, ") +
                   FormatNumber(double(record.failed), 0) + QStringLiteral(" failed");
    if (record.foldersfailed > 0)
        text += QStringLiteral(", ") + Counted(record.foldersfailed, QStringLiteral("folder")) +
                QStringLiteral(" failed");
    if (record.stopped)
        text += QStringLiteral("; stopped before the end");
    return text;
}

QString OneLineFailure(const QString &failure)
{
    QString line = failure;
    // This replacement must come before the line-break ones: "File: /a.txt\r    - [Permission
    // denied]" becomes "File: /a.txt - [Permission denied]", whereas turning \r into a space first
    // would leave five spaces before the dash.
    line.replace(QStringLiteral("\r    - ["), QStringLiteral(" - ["));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QString WhileClosedText(const WhileClosedNotice &notice)
{
    QStringList paragraphs;
    const size_t shown = qMin(notice.troubles.size(), size_t(kTroublesTold));
    // The newest first: they matter most.
    for (size_t i = 0; i < shown; ++i) {
        // Troubles are oldest first, so size-1-i walks from the newest; with 10 troubles, indices
        // 9 down to 2 are told and the last paragraph counts 2 earlier runs.
        const RunRecord &record = notice.troubles[notice.troubles.size() - 1 - i];
        QString paragraph = RunDescription(record);
        // A troubled run without failures can only have been stopped, hence the other wording.
        if (record.failed > 0 || record.foldersfailed > 0) {
            paragraph += QStringLiteral(" had failures: ") + RunResultText(record) + QLatin1Char('.');
            // At most three of the record's kept failures, each indented on its own line.
            for (const QString &failure : record.failures.mid(0, 3))
                paragraph += QStringLiteral("\n    ") + OneLineFailure(failure);
        } else {
            paragraph +=
                QStringLiteral(" was stopped before the end: ") + RunResultText(record) + QLatin1Char('.');
        }
        paragraphs.append(paragraph);
    }
    if (notice.troubles.size() > shown) {
        const size_t more = notice.troubles.size() - shown;
        paragraphs.append(QStringLiteral("And %1 earlier run%2 that failed or %3 stopped.")
                              .arg(more)
                              .arg(more == 1 ? QString() : QStringLiteral("s"))
                              .arg(more == 1 ? QStringLiteral("was") : QStringLiteral("were")));
    }
    for (const OverdueGroup &group : notice.overdue) {
        QString paragraph = Quoted(group.group) +
                            QStringLiteral(" has had no complete backup for more than ") +
                            QString::number(kOverdueDays) + QStringLiteral(" days");
        // An invalid last complete means the group's week was counted from the start of tracking.
        paragraph += group.lastcomplete.isValid() ? QStringLiteral(": the last one ended on ") +
                                                        Shown(group.lastcomplete) + QLatin1Char('.')
                                                  : QStringLiteral(": none is recorded.");
        paragraphs.append(paragraph);
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString LastRunText(const std::vector<RunRecord> &records, const QString &group)
{
    // Records are oldest first, so the first covering record from the back is the newest, whatever
    // its result.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (CoversGroup(*it, group))
            return QStringLiteral("Last run: ") + Shown(it->end) + QLatin1Char(' ') +
                   StarterShort(it->startedby) + QStringLiteral(": ") + RunResultText(*it) + QLatin1Char('.');
    }
    return QStringLiteral("No run of this group is recorded yet.");
}

} // namespace tessel::log

/*
 * Builds the notification contents an unattended program sends; sending them is left to a
 * NotificationPort. UnattendedRunNotification collects the runs that had trouble. If any did, it
 * makes one urgent notification about those runs only; otherwise, and only when successes are
 * asked for, it makes one about all the runs. RunLines turns one run into a result line followed
 * by a few failure lines. The other two functions build fixed urgent notifications for a run that
 * matched nothing and for settings that could not be saved.
 */
#include "desktop/run_notification.h"

#include "log/run_history_notice.h"

namespace tessel::desktop {
namespace {

// A run's failures beyond the first three are left out of the body without mention.
constexpr int kFailuresShown = 3;

QString RunLines(const log::RunRecord &record)
{
    QString text =
        log::RunDescription(record) + QStringLiteral(": ") + log::RunResultText(record) + QLatin1Char('.');
    // mid gives fewer entries when a run has fewer failures, and none when it has none.
    for (const QString &failure : record.failures.mid(0, kFailuresShown))
        text += QLatin1Char('\n') + log::OneLineFailure(failure);
    return text;
}

} // namespace

std::optional<DesktopNotification> UnattendedRunNotification(const std::vector<log::RunRecord> &runs,
                                                             bool notifyonfailure, bool notifyonsuccess)
{
    // With notifyonfailure off nothing is told at all, even when notifyonsuccess is on.
    if (runs.empty() || !notifyonfailure)
        return std::nullopt;
    // Pointers into runs; they stay valid because runs outlives this call.
    std::vector<const log::RunRecord *> troubled;
    for (const log::RunRecord &record : runs) {
        if (record.HadTrouble())
            troubled.push_back(&record);
    }
    DesktopNotification notification;
    QStringList paragraphs;
    if (troubled.empty()) {
        if (!notifyonsuccess)
            return std::nullopt;
        // For example, three runs with no trouble give "3 backups are complete" and three
        // paragraphs.
        notification.summary = runs.size() == 1
                                   ? QStringLiteral("The backup of ") + log::RunSubject(runs.front()) +
                                         QStringLiteral(" is complete")
                                   : QStringLiteral("%1 backups are complete").arg(runs.size());
        for (const log::RunRecord &record : runs)
            paragraphs.append(RunLines(record));
    } else {
        // Any troubled run makes the whole notification urgent, whatever happened to the others.
        notification.urgent = true;
        if (troubled.size() == 1) {
            const log::RunRecord &record = *troubled.front();
            // Failed files or folders give "had failures"; any other trouble is reported as a
            // stop.
            notification.summary =
                QStringLiteral("The backup of ") + log::RunSubject(record) +
                (record.failed > 0 || record.foldersfailed > 0 ? QStringLiteral(" had failures")
                                                               : QStringLiteral(" was stopped"));
        } else {
            // For example, two troubled runs out of five give "2 of 5 backups had failures or were
            // stopped", and the body lists only those two.
            notification.summary = QStringLiteral("%1 of %2 backups had failures or were stopped")
                                       .arg(troubled.size())
                                       .arg(runs.size());
        }
        for (const log::RunRecord *record : troubled)
            paragraphs.append(RunLines(*record));
    }
    // A blank line separates the runs, and single line feeds separate lines within one run.
    notification.body = paragraphs.join(QStringLiteral("\n\n"));
    return notification;
}

DesktopNotification NothingToRunNotification(const QString &commandlinetext)
{
    DesktopNotification notification;
    notification.urgent = true;
    notification.summary = QStringLiteral("Nothing was backed up");
    // The typed arguments are trimmed so that stray spaces do not stand before the full stop.
    notification.body =
        QStringLiteral("No backup group or item has a name that contains what the unattended run "
                       "was given: ") +
        commandlinetext.trimmed() +
        QStringLiteral(". A group may have been renamed or deleted since its schedule was set: "
                       "schedule it again from its menu in the window.");
    return notification;
}

DesktopNotification SettingsNotSavedNotification(const QString &settingsFile)
{
    DesktopNotification notification;
    notification.urgent = true;
    notification.summary = QStringLiteral("Tessel Backup could not save its settings");
    notification.body =
        QStringLiteral("After its unattended backup Tessel Backup could not write ") + settingsFile +
        QStringLiteral(". Items set to propagate deletions only once will propagate them again "
                       "in their next run.");
    return notification;
}

} // namespace tessel::desktop

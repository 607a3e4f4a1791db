#include "engine/version_retention.h"

#include "engine/stamped_folder_names.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace tessel::engine {
namespace {

struct StampedCopy
{
    QString name;
    QDateTime moment;
    bool kept = false;
};

// The thinning tiers: a copy younger than the first limit is always kept; in each later tier only the
// newest copy of each period (day, week, month) is.
enum class Period { Everything, Day, Week, Month };

Period PeriodAt(const QDateTime &moment, const QDateTime &now)
{
    if (moment > now.addDays(-1))
        return Period::Everything;
    if (moment > now.addDays(-7))
        return Period::Day;
    if (moment > now.addMonths(-1))
        return Period::Week;
    return Period::Month;
}

// The period's name as a number, the same for every copy in one day, week or month.
qint64 PeriodKey(Period period, const QDate &date)
{
    switch (period) {
    case Period::Day:
        return date.toJulianDay();
    case Period::Week: {
        int weekYear = 0;
        const int week = date.weekNumber(&weekYear);
        return qint64(weekYear) * 100 + week;
    }
    case Period::Month:
        return qint64(date.year()) * 100 + date.month();
    case Period::Everything:
        break;
    }
    return 0;
}

void Thin(std::vector<StampedCopy> &newestFirst, const QDateTime &now)
{
    std::set<std::pair<Period, qint64>> periodsKept;
    for (StampedCopy &copy : newestFirst) {
        const Period period = PeriodAt(copy.moment, now);
        if (period == Period::Everything)
            continue;
        if (!periodsKept.insert({period, PeriodKey(period, copy.moment.date())}).second)
            copy.kept = false;
    }
}

} // namespace

QStringList StampedFoldersToRemove(const QStringList &names, const QString &baseName,
                                   const RetentionRule &rule, const QDateTime &now, const QString &madeNow)
{
    if (rule.KeepsEverything())
        return {};
    std::vector<StampedCopy> copies;
    for (const QString &name : names) {
        if (const std::optional<QDateTime> moment = StampOfFolderName(name, baseName))
            copies.push_back({name, *moment, true});
    }
    std::sort(copies.begin(), copies.end(),
              [](const StampedCopy &a, const StampedCopy &b) { return a.moment > b.moment; });

    if (rule.thinout)
        Thin(copies, now);
    if (rule.keepatmost > 0) {
        int left = rule.keepatmost;
        for (StampedCopy &copy : copies) {
            if (copy.kept)
                copy.kept = left-- > 0;
        }
    }
    // Whatever the rule says, the newest copy and this run's stay: a clock set wrong once must not cost
    // the copy just made.
    if (!copies.empty())
        copies.front().kept = true;
    QStringList removed;
    for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
        if (!copy->kept && copy->name != madeNow)
            removed << copy->name;
    }
    return removed;
}

} // namespace tessel::engine

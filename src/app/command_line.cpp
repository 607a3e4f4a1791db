/*
 * Turns the program's arguments into state in two steps. ReadCommandLine separates the keywords
 * QUITPROGRAM and LATESTONLY from names. Once the groups are read, MatchCommandLineNames maps
 * those names onto titles. Titles are compared after A-to-Z upper-casing, by substring, against
 * names that are already upper-cased. Groups are chosen in a first pass. Items are chosen in a
 * second pass, which skips any name already answered by a chosen group or item.
 */
#include "app/command_line.h"

namespace tessel::app {
namespace {

const QString kQuitProgram = QStringLiteral("QUITPROGRAM");
const QString kLatestOnly = QStringLiteral("LATESTONLY");

bool ContainedInAnyTitle(const QString &name, const QStringList &upperCasedTitles)
{
    for (const QString &title : upperCasedTitles) {
        if (title.contains(name))
            return true;
    }
    return false;
}

} // namespace

QString UpperCaseAtoZ(const QString &text)
{
    QString upper = text;
    // Only ASCII a to z shift, by the fixed distance between the cases: "b" becomes "B", while "ü"
    // stays as it is.
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return upper;
}

CommandLineArguments ReadCommandLine(const QStringList &arguments)
{
    CommandLineArguments result;
    for (const QString &argument : arguments) {
        const QString upper = UpperCaseAtoZ(argument);
        if (upper == kQuitProgram) {
            result.quitafterbackup = true;
            result.commandlinetext += argument + QLatin1Char(' ');
        } else if (upper == kLatestOnly) {
            result.latestonlyrequested = true;
            result.commandlinetext += argument + QLatin1Char(' ');
        } else {
            result.commandlinetext += QLatin1Char('"') + argument + QStringLiteral("\" ");
            // Duplicates are dropped ignoring case, so the arguments docs and DOCS keep one name,
            // although both stay in commandlinetext.
            if (!result.commandlinenames.contains(upper, Qt::CaseInsensitive))
                result.commandlinenames.append(upper);
        }
    }
    return result;
}

CommandLineChoice MatchCommandLineNames(const QStringList &commandlinenames,
                                        const std::vector<GroupTitles> &groups, NameMatch match)
{
    CommandLineChoice choice;
    QStringList upperGroupTitles;
    for (const GroupTitles &group : groups)
        upperGroupTitles.append(UpperCaseAtoZ(group.title));

    // A blank name (an unset variable in a script) would be contained in every title and run the first
    // row; it names nothing.
    QStringList names;
    for (const QString &name : commandlinenames) {
        if (!name.trimmed().isEmpty())
            names.append(name);
    }

    for (const QString &name : names) {
        // For the name "WEB" with titles "WEBSITE" then "WEB", WholeTitleFirst gives row 1.
        // Contained leaves row at -1 here, so the scan below takes row 0.
        qsizetype row = match == NameMatch::WholeTitleFirst ? upperGroupTitles.indexOf(name) : -1;
        for (qsizetype candidate = 0; row < 0 && candidate < upperGroupTitles.size(); ++candidate) {
            if (upperGroupTitles[candidate].contains(name))
                row = candidate;
        }
        // A name that matches no group adds nothing, and neither does a match once the table holds
        // kCommandLineTableSize groups.
        if (row >= 0 && choice.commandlinegroups.size() < kCommandLineTableSize)
            choice.commandlinegroups.push_back(int(row));
    }

    QStringList chosenGroupTitles;
    for (int group : choice.commandlinegroups)
        chosenGroupTitles.append(upperGroupTitles[group]);
    QStringList chosenItemTitles;

    for (const QString &name : names) {
        for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
            // itemtitles starts at the group's position 1, so i + 1 below is the item's position
            // within the group.
            const QStringList &items = groups[static_cast<size_t>(g)].itemtitles;
            for (int i = 0; i < items.size(); ++i) {
                const QString upperTitle = UpperCaseAtoZ(items[i]);
                if (!upperTitle.contains(name))
                    continue;
                // A name that chose a group, or that an already chosen item answers, adds nothing more.
                if (ContainedInAnyTitle(name, chosenGroupTitles) ||
                    ContainedInAnyTitle(name, chosenItemTitles))
                    continue;
                if (choice.commandlineitems.size() < kCommandLineTableSize) {
                    choice.commandlineitems.push_back({g, i + 1});
                    chosenItemTitles.append(upperTitle);
                }
                break; // on with the next group
            }
        }
    }
    return choice;
}

std::vector<GroupTitles> GroupTitlesOf(const GroupTable &table)
{
    std::vector<GroupTitles> titles;
    for (int g = 0; g < table.groupcount; ++g) {
        const tbackupgroup &group = table.groups[static_cast<size_t>(g)];
        GroupTitles entry;
        // An empty group gets an empty title, which holds no non-blank name and so matches
        // nothing.
        if (!group.empty())
            entry.title = group.front().title;
        for (size_t i = 1; i < group.size(); ++i)
            entry.itemtitles.append(group[i].title);
        titles.push_back(entry);
    }
    return titles;
}

void ApplyCommandLineArguments(ProgramState &state, const QStringList &arguments)
{
    CommandLineArguments read = ReadCommandLine(arguments);
    state.commandlinetext = read.commandlinetext;
    state.commandlinenames = read.commandlinenames;
    state.quitafterbackup = read.quitafterbackup;
    state.latestonlyrequested = read.latestonlyrequested;
}

bool StartedByTimer()
{
    // Only the exact value "timer" counts; an unset variable gives an empty string and false.
    return qEnvironmentVariable("TESSEL_STARTED_BY") == QLatin1String("timer");
}

void ApplyCommandLineChoice(ProgramState &state)
{
    CommandLineChoice choice =
        MatchCommandLineNames(state.commandlinenames, GroupTitlesOf(state),
                              StartedByTimer() ? NameMatch::WholeTitleFirst : NameMatch::Contained);
    state.commandlinegroups = std::move(choice.commandlinegroups);
    state.commandlineitems = std::move(choice.commandlineitems);
    // Names that matched nothing leave the run attended.
    state.unattendedrun = !state.commandlinegroups.empty() || !state.commandlineitems.empty();
}

} // namespace tessel::app

/*
 * Reads the settings file's INI text into ProgramState and writes that state back as INI text.
 * ApplySettingsText does the shared reading work in a fixed order: it clears the state, reads the
 * options of "Interface", reads the groups from Group0 up, then puts the registry entry in front.
 * readdata and ReadSettings wrap it with file reading and error handling. readdata also keeps the
 * bytes as read and the text SettingsFileText makes of them, so the file's content stays known
 * afterwards. SettingsFileText writes every option in one fixed order, whatever the file held, so
 * the same state always gives the same bytes.
 */
#include "config/settings_file.h"

#include "common/application_info.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/system_error.h"
#include "config/erunt_location.h"
#include "config/ini_file.h"
#include "config/item_value_string.h"
#include "config/settings_document.h"
#include "config/settings_file_io.h"
#include "platform/file_operations.h"
#include "platform/file_status.h"

#include <optional>
#include <utility>

namespace tessel {
inline namespace config {
namespace {

const QString kInformation = QStringLiteral("Information");
const QString kInterface = QStringLiteral("Interface");

QString ItemKey(qsizetype n)
{
    return QStringLiteral("Item") + QString::number(n);
}

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A key of "Interface" read as a base-10 int. An absent key, or a value that is not wholly a
// number (such as "12px" or ""), gives nullopt, so callers fall back on their own defaults.
std::optional<int> IntegerValue(const IniDocument &document, const QString &key)
{
    const std::optional<QString> text = document.Value(kInterface, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void ReadInterface(ProgramState &state, const IniDocument &document)
{
    state.savedchecks = document.Value(kInterface, QStringLiteral("CheckedGroups")).value_or(QString());
    // Only "0" sets low priority, and nothing here clears it. This matches SettingsFileText, which
    // writes "0" for low priority.
    if (document.Value(kInterface, QStringLiteral("Priority")) == QStringLiteral("0"))
        state.lowpriority = true;
    state.showadvancedoptions = document.Value(kInterface, QStringLiteral("ShowAdvancedOptions")) == u"1";
    state.verboselogging = document.Value(kInterface, QStringLiteral("VerboseLogging")) == u"1";
    // Options that came later read as their defaults when absent or unreadable, so an older file loses
    // nothing and guards as before.
    state.deletionguardpercent = kDefaultDeletionGuardPercent;
    // Only 0 through 99 is kept. A value such as 100 or -5 reads as the default, the same as an
    // absent key.
    if (const std::optional<int> percent = IntegerValue(document, QStringLiteral("DeletionGuard")))
        state.deletionguardpercent =
            *percent >= 0 && *percent < 100 ? *percent : kDefaultDeletionGuardPercent;
    // These two are on unless the file says "0". NotifyOnSuccess and the flags above are off
    // unless the file says "1".
    state.linkunchangedcopies = document.Value(kInterface, QStringLiteral("LinkUnchangedCopies")) != u"0";
    state.notifyonfailure = document.Value(kInterface, QStringLiteral("NotifyOnFailure")) != u"0";
    state.notifyonsuccess = document.Value(kInterface, QStringLiteral("NotifyOnSuccess")) == u"1";

    // The place is reset first. Left, Height and Width are read only when Top is, so a file
    // without Top leaves all four empty.
    state.storedwindowplace = StoredWindowPlace{};
    state.storedwindowplace.top = IntegerValue(document, QStringLiteral("Top"));
    if (state.storedwindowplace.top) {
        state.storedwindowplace.left = IntegerValue(document, QStringLiteral("Left"));
        state.storedwindowplace.height = IntegerValue(document, QStringLiteral("Height"));
        state.storedwindowplace.width = IntegerValue(document, QStringLiteral("Width"));
    }
}

// Fills the groups from Group0 upward. It returns how many group sections were taken, or
// kMaxGroups when the surplus was dropped; groupcount is left at the last group read.
int ReadGroups(ProgramState &state, const IniDocument &document)
{
    int n = 0;
    for (; n < kGroupSlots; ++n) {
        const std::vector<IniEntry> &entries = document.Entries(GroupSectionName(n));
        // A missing section and a section without entries both end the table here. For example,
        // Group0, Group1 and Group3 read as two groups.
        if (entries.empty())
            break;
        tbackupgroup &group = state.groups[static_cast<std::size_t>(n)];
        group.clear();
        for (const IniEntry &entry : entries) {
            // Empty values are skipped without leaving a hole. So with Item0 empty and Item1 set,
            // Item1's record becomes the title record.
            if (!entry.value.isEmpty())
                group.push_back(ItemRecordFromString(entry.value));
        }
        // Every group needs its title record: everyone reads a group's name from position 0.
        if (group.empty())
            group.emplace_back();
        state.groupcount = n + 1;
    }
    // The last slot is for the registry entry in front of kMaxGroups groups. A file that already starts
    // with the entry may fill it (a full table saved and read back stays whole); otherwise the surplus
    // is dropped so that the entry still fits.
    if (state.groupcount > kMaxGroups && !state.IsRegistryEntry(0)) {
        // After this, the returned count equals groupcount, so the caller sees the groups the
        // table holds rather than the file's count.
        state.freegroup(kMaxGroups);
        state.groupcount = kMaxGroups;
        n = kMaxGroups;
    }
    return n;
}

} // namespace

QString SettingsFileName()
{
    return QStringLiteral("backupdata.ini");
}

QString ExportFileName()
{
    return QStringLiteral("Backupdata.ini");
}

QString BackupSuffix()
{
    return QStringLiteral("_bak");
}

namespace {

// The same reading as ReadSettings without the dialog. A failure leaves the state cleared,
// groupsInFile at 0 and the reason in *errorText. A missing file still goes through
// ApplySettingsText and so gets the registry entry.
bool ReadSettingsQuietly(ProgramState &state, const QString &datafilename, int &groupsInFile,
                         QString *errorText)
{
    state.clear();
    groupsInFile = 0;

    QByteArray bytes;
    if (ReadWholeFile(datafilename, bytes, nullptr, errorText) == ReadOutcome::Failed)
        return false;
    groupsInFile = ApplySettingsText(state, bytes);
    return true;
}

// A settings file that exists but cannot be read would be replaced by the next save and its "_bak" by
// the save after that, so the user's groups would be gone for good. Keep it under a name of its own.
QString SetUnreadableFileAside(const QString &datafilename)
{
    // The entry is looked at without following links. A link, a folder or anything else that is
    // not a regular file is left where it stands, and an empty result tells the caller nothing was
    // kept.
    const std::optional<platform::FileStatus> status = platform::StatNoFollow(datafilename);
    if (!status || status->kind != platform::EntryKind::File)
        return QString();
    QString keptAs = UniqueFileName(datafilename + QStringLiteral("_unreadable"), QString(), 4, false);
    // A failed rename also gives an empty name, so the message names a kept copy only when the
    // rename succeeded.
    if (platform::RenameEntry(datafilename, keptAs) != 0)
        return QString();
    return keptAs;
}

} // namespace

// The dialog shows only when the read fails; a missing file returns true.
bool ReadSettings(ProgramState &state, const QString &datafilename, int &groupsInFile)
{
    QString errorText;
    if (ReadSettingsQuietly(state, datafilename, groupsInFile, &errorText))
        return true;
    ShowInformation(QStringLiteral("Cannot load backup groups"), errorText);
    return false;
}

int ApplySettingsText(ProgramState &state, const QByteArray &bytes)
{
    // Clearing first makes the result depend on the bytes alone. ReadGroups runs before
    // addregistryentry, because its limit test looks at slot 0 to see whether the file itself
    // already starts with the entry.
    state.clear();
    const IniDocument document = IniDocument::Parse(bytes);
    ReadInterface(state, document);
    // This count leaves out the registry entry added next.
    const int groupsInFile = ReadGroups(state, document);
    state.addregistryentry(finderunt(), state.documentsfolder);
    return groupsInFile;
}

bool readdata(ProgramState &state, const QString &datafilename)
{
    // settingsknown becomes true only after a read or a missing file.
    state.settingsknown = false;
    QString errorText;
    QByteArray bytes;
    const ReadOutcome outcome = ReadWholeFile(datafilename, bytes, nullptr, &errorText);
    if (outcome != ReadOutcome::Failed) {
        ApplySettingsText(state, bytes);
        state.settingsasread = bytes;
        state.settingsknown = true;
        // The baseline is the text this program writes for what it just read.
        // settingsasreadcanonical tells whether the file already was exactly that text, byte for
        // byte.
        state.settingsbaseline = SettingsFileText(state);
        state.settingsasreadcanonical = bytes == state.settingsbaseline;
        return true;
    }
    // On failure nothing of the file is kept: the state, the bytes and the baseline are all
    // emptied before the file is set aside.
    state.clear();
    state.settingsasread.clear();
    state.settingsbaseline.clear();
    state.settingsasreadcanonical = false;
    const QString keptAs = SetUnreadableFileAside(datafilename);
    if (!keptAs.isEmpty())
        errorText += QStringLiteral("\r\rThe file was kept as ") + keptAs;
    ShowInformation(QStringLiteral("Cannot load backup groups"), errorText);
    return false;
}

QByteArray SettingsFileText(const ProgramState &state)
{
    IniWriter ini;
    ini.Section(kInformation);
    ini.Value(QStringLiteral("Program"), ApplicationTitle());
    ini.Value(QStringLiteral("Version"), ApplicationVersion());

    QString checks;
    for (int i = 0; i < state.groupcount; ++i)
        checks += i < state.savedchecks.size() && state.savedchecks[i] == u'1' ? u'1' : u'0';
    ini.Section(kInterface);
    ini.Value(QStringLiteral("CheckedGroups"), checks);
    // The flag is inverted: low priority is stored as "0", which is what ReadInterface reads back.
    ini.Value(QStringLiteral("Priority"), state.lowpriority ? QStringLiteral("0") : QStringLiteral("1"));
    ini.Value(QStringLiteral("ShowAdvancedOptions"), Flag(state.showadvancedoptions));
    ini.Value(QStringLiteral("VerboseLogging"), Flag(state.verboselogging));
    ini.Value(QStringLiteral("NotifyOnFailure"), Flag(state.notifyonfailure));
    ini.Value(QStringLiteral("NotifyOnSuccess"), Flag(state.notifyonsuccess));
    ini.Value(QStringLiteral("DeletionGuard"), QString::number(state.deletionguardpercent));
    ini.Value(QStringLiteral("LinkUnchangedCopies"), Flag(state.linkunchangedcopies));
    // With keepstoredwindowplace, the place goes out as it was read, with only the keys the file
    // held. Otherwise all four values come from the current window.
    if (state.keepstoredwindowplace) {
        const StoredWindowPlace &kept = state.storedwindowplace;
        const std::pair<const char *, std::optional<int>> values[] = {
            {"Top", kept.top}, {"Left", kept.left}, {"Height", kept.height}, {"Width", kept.width}};
        for (const auto &[key, value] : values) {
            if (value)
                ini.Value(QLatin1String(key), QString::number(*value));
        }
    } else {
        ini.Value(QStringLiteral("Top"), QString::number(state.mainwindowplace.top()));
        ini.Value(QStringLiteral("Left"), QString::number(state.mainwindowplace.left()));
        ini.Value(QStringLiteral("Height"), QString::number(state.mainwindowplace.height()));
        ini.Value(QStringLiteral("Width"), QString::number(state.mainwindowplace.width()));
    }

    // kGroupSlots bounds the sections written even when groupcount is larger. Items are keyed
    // Item0, Item1, ... by their position, the title record first.
    for (int n = 0; n < state.groupcount && n < kGroupSlots; ++n) {
        ini.Section(GroupSectionName(n));
        const tbackupgroup &group = state.groups[static_cast<std::size_t>(n)];
        for (std::size_t i = 0; i < group.size(); ++i)
            ini.Value(ItemKey(static_cast<qsizetype>(i)), itemdatastring(group[i]));
    }
    return ini.Bytes();
}

} // namespace config
} // namespace tessel

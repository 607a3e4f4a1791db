#include "config/settings_save.h"

#include "common/clock.h"
#include "common/messages.h"
#include "common/system_error.h"
#include "config/settings_document.h"
#include "config/settings_file.h"
#include "config/settings_file_io.h"
#include "config/settings_merge.h"
#include "config/settings_sharing.h"
#include "platform/file_operations.h"
#include "platform/file_replacing.h"
#include "platform/file_status.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace tessel {
inline namespace config {
namespace {

// A program that writes without the lock (one that gave up waiting for it) can replace the file while
// a save works; the save then starts again from the file as it is now, a few times at most.
constexpr int kSaveAttempts = 5;

enum class Replaced { Written, Raced, Failed };

// Writes bytes as fileName through a private file of its own. With expected, the file under the name
// must still be that one when the new text is ready; otherwise nothing is replaced.
Replaced ReplaceFile(const QString &fileName, const QByteArray &bytes, bool keepBackup,
                     const platform::FileVersion *expected, QString *errorText)
{
    const QString prefix = fileName + QStringLiteral(".tmp-");
    QString temporaryName;
    int fd = -1;
    if (const int error = platform::CreatePrivateFileNamedLike(prefix, temporaryName, fd); error != 0) {
        if (errorText)
            *errorText = FileErrorText(error == EEXIST ? prefix + QStringLiteral("*") : temporaryName, error);
        return Replaced::Failed;
    }

    const std::optional<platform::FileStatus> previous = platform::StatNoFollow(fileName);
    // The file keeps the permissions its user gave it; a new one stays private.
    if (previous && previous->kind == platform::EntryKind::File)
        platform::SetPermissionBits(fd, previous->mode);

    if (const int error = platform::WriteFlushAndClose(fd, bytes); error != 0) {
        platform::RemoveFile(temporaryName);
        if (errorText)
            *errorText = FileErrorText(temporaryName, error);
        return Replaced::Failed;
    }
    if (expected && platform::FileVersionOf(fileName) != *expected) {
        platform::RemoveFile(temporaryName);
        return Replaced::Raced;
    }

    // When there is no previous file an older copy stays: it may be all that is left of an earlier
    // save. A folder in the file's place is not touched; the rename then fails and is reported.
    const bool backUp = keepBackup && previous && previous->kind != platform::EntryKind::Folder;
    if (const int error = platform::ReplaceFileWith(temporaryName, fileName,
                                                    backUp ? fileName + BackupSuffix() : QString());
        error != 0) {
        if (errorText)
            *errorText = FileErrorText(fileName, error);
        return Replaced::Failed;
    }
    return Replaced::Written;
}

// Keeps the other program's file beside the settings; the name used, or empty with *errorText set.
QString KeepConflictFile(const QString &datafilename, const QByteArray &bytes, QString *errorText)
{
    const QString stamped =
        ConflictFilePrefix(datafilename) + CurrentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 100; ++n) {
        QString name = n == 1 ? stamped : stamped + QLatin1Char('-') + QString::number(n);
        int fd = -1;
        if (const int error = platform::CreatePrivateFile(name, fd); error == EEXIST) {
            continue;
        } else if (error != 0) {
            if (errorText)
                *errorText = FileErrorText(name, error);
            return QString();
        }
        if (const int error = platform::WriteFlushAndClose(fd, bytes); error != 0) {
            platform::RemoveFile(name);
            if (errorText)
                *errorText = FileErrorText(name, error);
            return QString();
        }
        return name;
    }
    if (errorText)
        *errorText = FileErrorText(stamped, EEXIST);
    return QString();
}

// An option the file as read lacked stands in the base as what reading it gave (its default), as an
// item's missing fields do: this program writing that default is no change of its own, and another
// program's value for it (an older file's first new option, set in the other window) is kept.
void AddOptionsAsRead(SettingsDocument &base, const SettingsDocument &asRead)
{
    const auto sameName = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    for (const SettingsSection &section : asRead.sections) {
        const auto held =
            std::find_if(base.sections.begin(), base.sections.end(),
                         [&](const SettingsSection &s) { return sameName(s.name, section.name); });
        if (held == base.sections.end()) {
            base.sections.push_back(section);
            continue;
        }
        for (const SettingsEntry &entry : section.entries) {
            const bool present =
                std::any_of(held->entries.begin(), held->entries.end(),
                            [&](const SettingsEntry &e) { return sameName(e.key, entry.key); });
            if (!present)
                held->entries.push_back(entry);
        }
    }
}

// Puts the settings text into state's table and options, keeping what is not the file's (its names,
// the command line, the window's place).
void AdoptSettings(ProgramState &state, const QByteArray &text)
{
    state.lowpriority = false;
    ApplySettingsText(state, text);
}

} // namespace

QString ConflictFilePrefix(const QString &datafilename)
{
    return datafilename + QStringLiteral("_conflict-");
}

void RememberSettingsAsSaved(ProgramState &state)
{
    state.settingsbaseline = SettingsFileText(state);
}

bool WriteSettingsFile(const QString &fileName, const QByteArray &bytes, bool keepBackup, QString *errorText)
{
    return ReplaceFile(fileName, bytes, keepBackup, nullptr, errorText) == Replaced::Written;
}

SettingsSave SaveSettings(ProgramState &state, const QString &datafilename, MergedTable mergedTable)
{
    SettingsSave result;
    const QByteArray oursText = SettingsFileText(state);
    if (state.settingsknown && oursText == state.settingsbaseline)
        return result;

    const SettingsLock lock(datafilename);
    // Read once, and only when a merge is needed: at the table's limits the file holds some 20 MB.
    std::optional<SettingsDocument> base;
    std::optional<SettingsDocument> ours;
    for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
        QByteArray onDisk;
        platform::FileVersion identity;
        // A missing file, or one that cannot be read, has nothing of another program's to keep; the
        // latter goes to the "_bak" copy as every previous file does.
        const ReadOutcome read = ReadWholeFile(datafilename, onDisk, &identity);
        if (read == ReadOutcome::Failed)
            identity = platform::FileVersionOf(datafilename);
        const bool othersWrote = read == ReadOutcome::Read && onDisk != state.settingsasread;
        SettingsMerge merge;
        QByteArray text;
        if (!othersWrote && state.settingsasreadcanonical) {
            // Nobody else wrote, and the file held nothing this program does not write itself.
            text = oursText;
        } else {
            if (!base) {
                base = ParseSettingsDocument(state.settingsasread);
                if (state.settingsknown)
                    AddOptionsAsRead(*base, ParseSettingsDocument(state.settingsbaseline));
                ours = ParseSettingsDocument(oursText);
            }
            merge = MergeSettings(*base, *ours, othersWrote ? ParseSettingsDocument(onDisk) : *base);
            text = SettingsDocumentText(merge.merged);
        }

        if (read == ReadOutcome::Read && text == onDisk) {
            // The file already says it all.
        } else {
            const Replaced replaced = ReplaceFile(datafilename, text, true, &identity, &result.errortext);
            if (replaced == Replaced::Raced)
                continue;
            if (replaced == Replaced::Failed) {
                result.saved = false;
                return result;
            }
            result.written = true;
        }

        state.settingsknown = true;
        result.merged = othersWrote;
        if (!othersWrote) {
            state.settingsasread = text;
            state.settingsbaseline = oursText;
            state.settingsasreadcanonical = text == oursText;
        } else if (mergedTable == MergedTable::Adopt) {
            AdoptSettings(state, text);
            state.settingsasread = text;
            state.settingsbaseline = SettingsFileText(state);
            state.settingsasreadcanonical = text == state.settingsbaseline;
        }
        if (othersWrote && !merge.conflicts.isEmpty()) {
            result.conflicts = merge.conflicts;
            QString keepError;
            result.conflictfile = KeepConflictFile(datafilename, onDisk, &keepError);
            if (result.conflictfile.isEmpty())
                result.conflicts.append(QStringLiteral("the other program's file could not be kept: ") +
                                        keepError);
        }
        return result;
    }
    result.saved = false;
    result.errortext =
        datafilename + QStringLiteral(": replaced by another program during every attempt to save");
    return result;
}

bool savedata(ProgramState &state, const QString &datafilename, bool exporting)
{
    QString errorText;
    if (exporting) {
        if (WriteSettingsFile(datafilename, SettingsFileText(state), false, &errorText))
            return true;
    } else {
        const SettingsSave save = SaveSettings(state, datafilename, MergedTable::Adopt);
        if (save.saved)
            return true;
        errorText = save.errortext;
    }
    ShowInformation(QStringLiteral("Error saving backup data"), errorText);
    return false;
}

} // namespace config
} // namespace tessel

#include "config/settings_save.h"

#include "common/clock.h"
#include "common/messages.h"
#include "config/settings_document.h"
#include "config/settings_file.h"
#include "config/settings_file_io.h"
#include "config/settings_merge.h"
#include "config/settings_sharing.h"
#include "platform/file_name_codec.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {
namespace {

// A program that writes without the lock (one that gave up waiting for it) can replace the file while
// a save works; the save then starts again from the file as it is now, a few times at most.
constexpr int kSaveAttempts = 5;

enum class Replaced { Written, Raced, Failed };

QByteArray Encoded(const QString &fileName)
{
    return platform::EncodeFileName(fileName);
}

// Links the file under the "_bak" name through a name of its own, so the settings file stays in place
// until the new one replaces it and no moment is without it; where links are not possible the file is
// moved. True when it was moved (and must be put back if the replacement fails).
bool KeepAsBackup(const QString &fileName)
{
    const QByteArray target = Encoded(fileName);
    const QByteArray backup = Encoded(fileName + BackupSuffix());
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QByteArray linkName =
            backup + ".tmp-" + QByteArray::number(QRandomGenerator::system()->generate(), 36);
        if (::link(target.constData(), linkName.constData()) == 0) {
            if (::rename(linkName.constData(), backup.constData()) == 0)
                return false;
            ::unlink(linkName.constData());
            break;
        }
        if (errno != EEXIST)
            break;
    }
    return ::rename(target.constData(), backup.constData()) == 0;
}

// Writes bytes as fileName through a private file of its own. With expected, the file under the name
// must still be that one when the new text is ready; otherwise nothing is replaced.
Replaced ReplaceFile(const QString &fileName, const QByteArray &bytes, bool keepBackup,
                     const FileIdentity *expected, QString &errorText)
{
    QString temporaryName;
    const int fd = CreatePrivateFile(fileName + QStringLiteral(".tmp-"), temporaryName, errorText);
    if (fd < 0)
        return Replaced::Failed;
    const QByteArray temporary = Encoded(temporaryName);

    struct stat previous
    {
    };
    const QByteArray target = Encoded(fileName);
    const bool previousExists = ::lstat(target.constData(), &previous) == 0;
    // The file keeps the permissions its user gave it; a new one stays private.
    if (previousExists && S_ISREG(previous.st_mode))
        ::fchmod(fd, previous.st_mode & 0777);

    if (const int error = WriteFlushAndClose(fd, bytes); error != 0) {
        ::unlink(temporary.constData());
        errorText = Located(temporaryName, error);
        return Replaced::Failed;
    }
    if (expected && IdentityOf(fileName) != *expected) {
        ::unlink(temporary.constData());
        return Replaced::Raced;
    }

    // When there is no previous file an older copy stays: it may be all that is left of an earlier
    // save. A folder in the file's place is not touched; the rename below then fails and is reported.
    const bool movedToBackup =
        keepBackup && previousExists && !S_ISDIR(previous.st_mode) && KeepAsBackup(fileName);
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        if (movedToBackup)
            ::rename(Encoded(fileName + BackupSuffix()).constData(), target.constData());
        errorText = Located(fileName, error);
        return Replaced::Failed;
    }
    SyncFolderOf(fileName);
    return Replaced::Written;
}

// Keeps the other program's file beside the settings; the name used, or empty with errorText set.
QString KeepConflictFile(const QString &datafilename, const QByteArray &bytes, QString &errorText)
{
    const QString stamped =
        ConflictFilePrefix(datafilename) + CurrentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 100; ++n) {
        QString name = n == 1 ? stamped : stamped + QLatin1Char('-') + QString::number(n);
        const int fd = ::open(Encoded(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            errorText = Located(name, errno);
            return QString();
        }
        if (const int error = WriteFlushAndClose(fd, bytes); error != 0) {
            ::unlink(Encoded(name).constData());
            errorText = Located(name, error);
            return QString();
        }
        return name;
    }
    errorText = Located(stamped, EEXIST);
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

QString WriteSettingsFile(const QString &fileName, const QByteArray &bytes, bool keepBackup)
{
    QString errorText;
    ReplaceFile(fileName, bytes, keepBackup, nullptr, errorText);
    return errorText;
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
        FileIdentity identity;
        QString ignored;
        // A missing file, or one that cannot be read, has nothing of another program's to keep; the
        // latter goes to the "_bak" copy as every previous file does.
        const ReadOutcome read = ReadWholeFile(datafilename, onDisk, ignored, &identity);
        if (read == ReadOutcome::Failed)
            identity = IdentityOf(datafilename);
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
            const Replaced replaced = ReplaceFile(datafilename, text, true, &identity, result.errortext);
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
            result.conflictfile = KeepConflictFile(datafilename, onDisk, keepError);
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
        errorText = WriteSettingsFile(datafilename, SettingsFileText(state), false);
    } else {
        const SettingsSave save = SaveSettings(state, datafilename, MergedTable::Adopt);
        errorText = save.saved ? QString() : save.errortext;
    }
    if (errorText.isEmpty())
        return true;
    ShowInformation(QStringLiteral("Error saving backup data"), errorText);
    return false;
}

} // namespace tessel

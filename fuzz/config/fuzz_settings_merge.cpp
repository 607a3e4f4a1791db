// Merges three settings files as a save does when another program wrote the file meanwhile: the file as
// this program read it, the table this program holds (read from the second text, so always a valid
// table), and whatever is on disk now. Whatever the files hold, the merge ends, keeps a table the
// program can hold, and saving that table again changes nothing; when the other program wrote nothing
// new (theirs is the base) the result is this program's table. (Both programs adding the same group
// gives it twice, as two users' additions would.)
#include "config/settings_file.h"
#include "config/settings_merge.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>

namespace {

// The input's three files, split where a NUL byte and a 0x01 byte stand together; missing ones are empty.
QList<QByteArray> ThreeFiles(const QByteArray &bytes)
{
    QList<QByteArray> files = bytes.split('\0');
    QList<QByteArray> joined{QByteArray(), QByteArray(), QByteArray()};
    int file = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i > 0) {
            if (files[i].startsWith('\x01') && file < 2) {
                ++file;
                files[i].remove(0, 1);
            } else {
                joined[file] += '\0';
            }
        }
        joined[file] += files[i];
    }
    return joined;
}

bool ValidTable(const tessel::ProgramState &state)
{
    if (state.groupcount < 1 || state.groupcount > tessel::kGroupSlots || !state.IsRegistryEntry(0))
        return false;
    for (int i = 0; i < state.groupcount; ++i) {
        if (state.groups[static_cast<std::size_t>(i)].empty())
            return false;
    }
    return true;
}

// The merged text as the program would hold and save it.
QByteArray Adopted(const QByteArray &mergedText)
{
    tessel::ProgramState state;
    tessel::ApplySettingsText(state, mergedText);
    if (!ValidTable(state))
        std::abort();
    const QByteArray saved = tessel::SettingsFileText(state);
    tessel::ProgramState again;
    tessel::ApplySettingsText(again, saved);
    if (tessel::SettingsFileText(again) != saved)
        std::abort();
    return saved;
}

QByteArray Merged(const QByteArray &base, const QByteArray &ours, const QByteArray &theirs)
{
    const tessel::SettingsMerge merge =
        tessel::MergeSettings(tessel::ParseSettingsDocument(base), tessel::ParseSettingsDocument(ours),
                              tessel::ParseSettingsDocument(theirs));
    return Adopted(tessel::SettingsDocumentText(merge.merged));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArray> files =
        ThreeFiles(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    const QByteArray &base = files[0];
    const QByteArray &theirs = files[2];

    tessel::ProgramState held;
    tessel::ApplySettingsText(held, files[1]);
    const QByteArray ours = tessel::SettingsFileText(held);

    Merged(base, ours, theirs);
    if (Merged(base, ours, base) != Adopted(ours))
        std::abort();
    return 0;
}

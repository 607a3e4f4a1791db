#pragma once

#include "config/backup_item.h"

#include <QString>
#include <QStringList>

// The item editor's choices as plain data, the questions its Ok asks about them, and the record they
// make. The editor window only moves its controls into ItemEditorChoices and back.
namespace tessel {
inline namespace config {

struct ItemEditorChoices
{
    QString name = QStringLiteral("Unnamed item");
    bool executefile = false; // "Execute a file" rather than "Copy files and folders"
    QString source;
    QString dest;
    bool plaincopy = true; // "Plain copy" rather than "Copy only if newer"
    bool recurse = false;
    bool timestamp = false;               // "Generate destination timestamp"
    tpropagate propagation = nopropagate; // the chosen one of the three propagate buttons
    int keepatmost = 0;                   // "Keep at most N timestamped copies"; 0 when not checked
    bool thinoutcopies = false;
    bool enabled = true;

    friend bool operator==(const ItemEditorChoices &, const ItemEditorChoices &) = default;
};

// The controls as a record fills them.
ItemEditorChoices ChoicesFromRecord(const titemrecord &item);

// The problems Ok asks about, in the order it asks them ("The item is unnamed.", ...). In registry mode
// an empty source is no problem.
QStringList ItemValidationProblems(const ItemEditorChoices &choices, bool registrymode);

// The question asked for a problem: the problem, two carriage returns and "Are you sure you want to
// proceed?".
QString ValidationQuestion(const QString &problem);

// The record the choices make. Deletions are propagated only from an existing folder: for any other
// source the record does not propagate and sourcenotfolder is set, so the caller can warn.
struct BuiltItemRecord
{
    titemrecord record;
    bool sourcenotfolder = false;
};
BuiltItemRecord BuildItemRecord(const ItemEditorChoices &choices);
// The registry entry the item editor's choices make of entry: only its destination, its enabled flag,
// whether it keeps previous versions and where ERUNT.EXE is (the source after the marker) can change.
titemrecord RegistryEntryFromChoices(const titemrecord &entry, const ItemEditorChoices &choices);

// The warning shown when propagation was chosen for a source that is not a folder.
QString PropagationNeedsFolderWarning();
// The warning shown when a timestamped destination and propagation are both chosen.
QString TimestampOverridesPropagationWarning();

} // namespace config
} // namespace tessel

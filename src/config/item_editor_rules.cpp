/*
 * Converts between a stored item record and the item editor's choices, and checks the choices
 * before Ok accepts them. ChoicesFromRecord fills the controls and BuildItemRecord goes the other
 * way. ItemValidationProblems tests the source on disk through FileExists and FolderExists, but
 * requires only that a destination is given. BuildItemRecord looks at the source again to decide
 * whether deletions may propagate. Registry entries go through RegistryEntryFromChoices, which
 * starts from the existing entry.
 */
#include "config/item_editor_rules.h"

#include "common/paths.h"
#include "config/group_table.h"
#include "config/item_line_text.h"

namespace tessel {
inline namespace config {
namespace {

bool HasWildcard(const QString &name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

} // namespace

ItemEditorChoices ChoicesFromRecord(const titemrecord &item)
{
    ItemEditorChoices choices;
    choices.name = item.title;
    choices.executefile = item.executefile;
    choices.source = item.source;
    choices.dest = item.dest;
    // Any copy type other than copy-if-newer shows as "Plain copy", and BuildItemRecord writes
    // that back as kPlainCopy.
    choices.plaincopy = item.btype != kCopyIfNewer;
    choices.recurse = item.recurse;
    choices.timestamp = item.keeppreviousversions;
    // A stored value other than nopropagate or propagateonce selects the dopropagate button, so
    // one of the three buttons is always chosen.
    choices.propagation = item.propagatedeletions == nopropagate || item.propagatedeletions == propagateonce
                              ? item.propagatedeletions
                              : dopropagate;
    choices.keepatmost = item.keepatmost;
    choices.thinoutcopies = item.thinoutcopies;
    choices.enabled = item.itemenabled;
    return choices;
}

QStringList ItemValidationProblems(const ItemEditorChoices &choices, bool registrymode)
{
    const QString name = TrimmedText(choices.name);
    const QString source = TrimmedText(choices.source);
    const QString dest = TrimmedText(choices.dest);
    QStringList problems;
    // The default name counts as unnamed, so an item left as the editor created it is questioned.
    if (name.isEmpty() || name == u"Unnamed item")
        problems << QStringLiteral("The item is unnamed.");
    if (source.isEmpty() && !registrymode)
        problems << QStringLiteral("The source is empty.");
    if (!source.isEmpty()) {
        if (choices.executefile) {
            if (!FileExists(source))
                problems << QStringLiteral("The file to execute does not exist.");
        } else if (!FolderExists(source) && !FileExists(source)) {
            // A source that names no existing file or folder may still be a pattern. When its last
            // name holds * or ?, as in a source ending in *.txt, only its parent folder has to
            // exist.
            if (HasWildcard(LastName(source))) {
                if (!FolderExists(ParentFolder(source)))
                    problems << QStringLiteral("The source folder does not exist.");
            } else {
                problems << QStringLiteral("The source does not exist.");
            }
        }
    }
    // A program item needs no destination, but every copy item does, even in registry mode.
    if (!choices.executefile && dest.isEmpty())
        problems << QStringLiteral("The destination is not specified.");
    return problems;
}

QString ValidationQuestion(const QString &problem)
{
    return problem + QStringLiteral("\r\rAre you sure you want to proceed?");
}

BuiltItemRecord BuildItemRecord(const ItemEditorChoices &choices)
{
    BuiltItemRecord built;
    titemrecord &record = built.record;
    // Trimming comes first, so only line breaks inside the text become blanks; leading and
    // trailing ones are dropped.
    record.title = OneLineText(TrimmedText(choices.name));
    record.source = OneLineText(TrimmedText(choices.source));
    record.dest = OneLineText(TrimmedText(choices.dest));
    record.executefile = choices.executefile;
    record.itemenabled = choices.enabled;
    record.recurse = choices.recurse;
    record.keeppreviousversions = choices.timestamp;
    record.btype = choices.plaincopy ? kPlainCopy : kCopyIfNewer;
    // Clamped to 0..kMostKeptCopies: -3 becomes 0, and kMostKeptCopies + 5 becomes
    // kMostKeptCopies.
    record.keepatmost = qBound(0, choices.keepatmost, kMostKeptCopies);
    record.thinoutcopies = choices.thinoutcopies;
    record.propagatedeletions = nopropagate;
    if (choices.propagation != nopropagate) {
        // Tested on the cleaned source as it will be stored, not on the raw text.
        if (FolderExists(record.source))
            record.propagatedeletions = choices.propagation;
        else
            built.sourcenotfolder = true;
    }
    return built;
}

titemrecord RegistryEntryFromChoices(const titemrecord &entry, const ItemEditorChoices &choices)
{
    titemrecord record = entry;
    record.dest = choices.dest.trimmed();
    record.itemenabled = choices.enabled;
    record.keeppreviousversions = choices.timestamp;
    record.source = RegistryMarker() + choices.source;
    return record;
}

QString PropagationNeedsFolderWarning()
{
    return QStringLiteral(
        "Warning: Folder synchronization (propagating deletions) will only work if the source is a folder.");
}

QString TimestampOverridesPropagationWarning()
{
    return QStringLiteral("Warning: The \"Generate destination timestamp\" feature will\rOVERRIDE the "
                          "propagating of deletions. No files will be deleted\rfrom the destination, and no "
                          "synchronizing will take place.");
}

} // namespace config
} // namespace tessel

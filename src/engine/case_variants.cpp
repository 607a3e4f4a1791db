/*
 * Decides whether a destination name with no equal in the source is the case-insensitive copy of a
 * source entry spelled differently, and can rename it to the source's spelling. On the first
 * Respell, Build indexes the source names of one kind (folders or not, per folders_) by
 * case-folded form and puts every destination name in a set. Respell then tries each source
 * spelling of the same folded form that the destination does not list, probes the folder under a
 * third spelling from UnlistedSpelling to see that it ignores case, and renames.
 */
#include "engine/case_variants.h"

#include "platform/file_operations.h"

namespace tessel::engine {

using platform::DirectoryEntry;
using platform::EntryKind;

bool CaseVariants::Respell(int folder, const QString &name, bool rename)
{
    // Built lazily, so a folder whose names all match costs no index.
    if (!built_)
        Build();
    const auto candidates = sourceByFolded_.constFind(name.toCaseFolded());
    if (candidates == sourceByFolded_.cend())
        return false;
    for (const QString &spelling : *candidates) {
        // A spelling equal to name, or one the destination lists itself, names its own entry and
        // cannot be what name stands for.
        if (spelling == name || destinationNames_.contains(spelling))
            continue;
        // Asked under a third spelling where there is one: some file systems (FUSE) keep answering for a
        // name once looked up, even after the entry behind it has been renamed.
        if (!platform::StatAt(folder, UnlistedSpelling(name, spelling)))
            return false;
        // True is returned whether or not the rename succeeds, so the caller keeps the entry
        // either way; the first fitting spelling wins.
        if (rename)
            platform::RenameLetterCaseAt(folder, name, spelling);
        return true;
    }
    return false;
}

void CaseVariants::Build()
{
    built_ = true;
    // Only entries of the kind this object serves go into the index; destination names of every
    // kind go into the set.
    for (const DirectoryEntry &entry : source_)
        if ((entry.status.kind == EntryKind::Folder) == folders_)
            sourceByFolded_[entry.name.toCaseFolded()].append(entry.name);
    for (const DirectoryEntry &entry : destination_)
        destinationNames_.insert(entry.name);
}

QString CaseVariants::UnlistedSpelling(const QString &name, const QString &spelling) const
{
    const auto unlisted = [&](const QString &candidate) {
        return candidate != name && candidate != spelling && !destinationNames_.contains(candidate) &&
               candidate.toCaseFolded() == name.toCaseFolded();
    };
    // Upper and lower case are tried first: for name "Report.doc" and spelling "report.doc",
    // "REPORT.DOC" is returned unless the destination lists it.
    for (const QString &candidate : {name.toUpper(), name.toLower()})
        if (unlisted(candidate))
            return candidate;
    // Then one character at a time is flipped; for name "A" and spelling "a" every candidate
    // equals one of them, so spelling itself comes back.
    for (qsizetype i = 0; i < name.size(); ++i) {
        QString candidate = name;
        candidate[i] = name[i].isUpper() ? name[i].toLower() : name[i].toUpper();
        if (unlisted(candidate))
            return candidate;
    }
    return spelling;
}

} // namespace tessel::engine

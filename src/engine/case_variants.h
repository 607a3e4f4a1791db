#pragma once

#include "platform/directory_listing.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <vector>

// Names are bytes here: Report.doc and report.doc are two files, and a destination name stands for a
// source name only when the two are equal. A destination that ignores letter case (vfat, exFAT) still
// shows a source file renamed from Report.doc to report.doc under its old spelling; that entry is the
// renamed file's copy, so it takes the source's spelling instead of being deleted.
namespace tessel::engine {

class CaseVariants
{
public:
    CaseVariants(const std::vector<platform::DirectoryEntry> &source,
                 const std::vector<platform::DirectoryEntry> &destination, bool folders)
        : source_(source)
        , destination_(destination)
        , folders_(folders)
    {}

    // True when name in the destination folder held by folder stands for a source entry of another
    // spelling because the folder looks names up without regard to case; the entry then has the source's
    // spelling, or keeps its own when it could not be renamed (deleting it would delete the copy under
    // both names). With rename off the answer is given and nothing is renamed.
    bool Respell(int folder, const QString &name, bool rename = true);

private:
    void Build();
    // A spelling of name that differs from it, from spelling and from every listed name only in case;
    // spelling itself when there is none (a name of one letter).
    QString UnlistedSpelling(const QString &name, const QString &spelling) const;

    const std::vector<platform::DirectoryEntry> &source_;
    const std::vector<platform::DirectoryEntry> &destination_;
    bool folders_;
    bool built_ = false;
    QHash<QString, QStringList> sourceByFolded_;
    QSet<QString> destinationNames_;
};

} // namespace tessel::engine

#include "config/erunt_location.h"

#include "common/paths.h"
#include "common/program_folders.h"

#include <QStringList>

namespace tessel {
inline namespace config {
namespace {

const QString kEruntFileName = QStringLiteral("ERUNT.EXE");

} // namespace

QString EruntInstallFolder()
{
    return QStringLiteral("/opt/ERUNT");
}

QString FindErunt(const QString &programFolder, const QString &installFolder)
{
    QStringList candidates;
    // Without a program folder the names would be taken relative to whatever the current folder is.
    if (!programFolder.isEmpty()) {
        candidates << JoinPath(programFolder, kEruntFileName)
                   << JoinPath(JoinPath(programFolder, QStringLiteral("erunt")), kEruntFileName);
    }
    if (!installFolder.isEmpty())
        candidates << JoinPath(installFolder, kEruntFileName);

    QString result;
    for (const QString &candidate : candidates) {
        if (FileExists(candidate))
            result = candidate;
    }
    return result;
}

QString finderunt()
{
    return FindErunt(ProgramFolder(), EruntInstallFolder());
}

} // namespace config
} // namespace tessel

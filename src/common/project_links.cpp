/*
 * Builds the manual's path from the program folder and turns it into file URLs for the about box,
 * the philosophy link pointing at the manual's "safety" fragment.
 */
#include "common/project_links.h"

#include "common/paths.h"
#include "common/program_folders.h"

#include <QUrl>

namespace tessel {
inline namespace common {

QString HelpFileBaseName()
{
    return QStringLiteral("Quortessel_help.html");
}

QString HelpFilePath()
{
    // Before the program folder is set this is the bare file name.
    return JoinPath(ProgramFolder(), HelpFileBaseName());
}

QString SoftwarePageURL()
{
    return QUrl::fromLocalFile(HelpFilePath()).toString();
}

QString PhilosophyPageURL()
{
    QUrl page = QUrl::fromLocalFile(HelpFilePath());
    page.setFragment(QStringLiteral("safety"));
    return page.toString();
}

QString ContactEmailAddress()
{
    return QStringLiteral("tesselbackup@quorlansoftware.org");
}

} // namespace common
} // namespace tessel

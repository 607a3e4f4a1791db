/*
 * Loads the program icon at 48 and 256 pixels from resources named after the desktop entry, and
 * hands it and that entry name to Qt.
 */
#include "app/desktop_identity.h"

#include <QApplication>

namespace tessel::app {

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {48, 256})
        icon.addFile(QStringLiteral(":/icons/%1/%2.png").arg(size).arg(QLatin1String(kDesktopEntryId)));
    return icon;
}

void SetDesktopIdentity()
{
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopEntryId));
}

} // namespace tessel::app

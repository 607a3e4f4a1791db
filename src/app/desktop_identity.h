#pragma once

#include "common/application_info.h"

#include <QIcon>

// How the desktop knows the program: the name of its desktop entry (kDesktopEntryId) and its icon.
namespace tessel::app {

// The program's icon at every size it is drawn at.
QIcon ProgramIcon();

// Gives every window the program's icon and tells the desktop which entry the windows belong to (a
// Wayland desktop takes the entry's name and icon from it). Needs the QApplication.
void SetDesktopIdentity();

} // namespace tessel::app

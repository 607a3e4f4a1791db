#pragma once

#include <QIcon>

// How the desktop knows the program: the name of its desktop entry and its icon.
namespace tessel::app {

// The desktop entry's name without ".desktop"; the icon files carry the same name.
inline constexpr char kDesktopEntryId[] = "com.quorlansoftware.TesselBackup";

// The program's icon at every size it is drawn at.
QIcon ProgramIcon();

// Gives every window the program's icon and tells the desktop which entry the windows belong to (a
// Wayland desktop takes the entry's name and icon from it). Needs the QApplication.
void SetDesktopIdentity();

} // namespace tessel::app

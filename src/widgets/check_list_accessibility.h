#pragma once

// How a screen reader sees a check list box: each line is a check box named by its text, checked or not.
// Qt's own list lines carry their check mark only when it is set; over the desktop's accessibility bus
// an unchecked line says nothing at all, so a user cannot hear which groups a Backup leaves out.
namespace tessel::widgets {

// Makes every TMyCheckListBox present its lines this way; installing twice does nothing more.
void InstallCheckListAccessibility();

} // namespace tessel::widgets

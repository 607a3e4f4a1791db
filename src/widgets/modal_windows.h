#pragma once

class QWidget;

// The program's modal windows. Mouse and keyboard cannot reach a window behind a modal one, but the
// accessibility interface (a screen reader's or an automation tool's "press") can: commands that change
// what an open editor works on ask here first and wait until the modal window is gone.
namespace tessel::widgets {

// True when a modal window other than window itself is open (a question, a chooser, another editor).
bool ModalWindowAbove(const QWidget *window);

// The window a new message box or dialog belongs to, so that it comes up over the program: the modal
// window that is open, else the active window, else the program's main window or another of its shown
// windows; null only when the program shows no window at all.
QWidget *OwnerForNewWindow();

} // namespace tessel::widgets

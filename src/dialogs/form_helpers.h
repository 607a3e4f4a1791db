#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// Small habits every editor window shares.
namespace tessel::dialogs {

// Gives every control a label is the buddy of the label's text (without "&" and a trailing colon), so a
// screen reader reads each control out by what the window shows beside it. Buttons, check boxes and radio
// buttons need nothing: without a name of their own they are read out by their caption as it is at that
// moment ("Stop" once Quit has become Stop), so none is given to them here.
void NameControlsForScreenReaders(QWidget *window);

// The caption as a screen reader should say it: without "&" and without trailing blanks and colon.
QString SpokenCaption(const QString &caption);

// Line breaks typed or pasted into the box turn into blanks at once: the settings file is line-based,
// and the box shows what will be saved.
void KeepOnOneLine(QLineEdit *edit);

// Puts the window 60 pixels below and 70 right of the owner's top-left corner and keeps it on screen.
void PlaceBelowOwner(QWidget *window, const QWidget *owner, int down = 60, int right = 70);

} // namespace tessel::dialogs

#pragma once

#include <QString>

// Laying out a line costs time that grows with the square of the length of a word that has no place
// to break: one "word" of a megabyte (a damaged or hostile page) would stop the program for minutes.
// Such text gets an invisible break opportunity, a zero-width space, after every kLongestUnbrokenRun
// characters. Ordinary words, paths and web addresses are far shorter and are never touched; copying
// takes the added breaks out again.
namespace tessel::help {

inline constexpr int kLongestUnbrokenRun = 1000;
inline constexpr char16_t kAddedBreak = u'\u200B';

// The text with a break opportunity after every kLongestUnbrokenRun characters that follow one another
// without a blank or a line break. unbroken: how many such characters came right before the text (text
// added piece by piece goes on counting); updated to what ends the text.
QString WithBreakOpportunities(const QString &text, int &unbroken);

// The text without zero-width spaces, as it goes to the clipboard.
QString WithoutAddedBreaks(QString text);

} // namespace tessel::help

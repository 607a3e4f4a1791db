#pragma once

#include <QString>

// Names as the backup log and a terminal show them. A file or group name may hold anything but "/" and
// NUL: escape sequences that clear a terminal and print their own text, a carriage return that starts a
// forged log line, bytes that are not UTF-8. Such names are written visibly instead, so the log names
// the real file and nothing in a name can steer what reads it:
// - a carriage return, line feed and tab as "\r", "\n" and "\t";
// - other control characters (C0, DEL, C1) as "\xNN" of the character's code;
// - bytes that are not UTF-8 (kept in names as U+DC80..U+DCFF by the file-name codec) as "\xNN" of the
//   byte (any other half of a surrogate pair as "\uXXXX");
// - a backslash as "\\" where what follows it would read as one of these, so every escape reads back
//   one way; any other backslash stays as it is.
// The windows show names as they are.
namespace tessel::log {

QString VisibleText(const QString &text);

} // namespace tessel::log

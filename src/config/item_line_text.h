#pragma once

#include "config/backup_item.h"

#include <QString>

// The one-line texts of items in the group editor's list, and the rule that keeps titles on one line.
namespace tessel {
inline namespace config {

// ". " + title + ",  " + source + ",  " + destination for a copy item; for a program item
// ". " + title + ",  Execute: " + source + ",  ".
QString composeitemstring(const titemrecord &item);

// The list line of an item: its ordinal in decimal followed by composeitemstring.
QString ItemLineText(int ordinal, const titemrecord &item);

// The three drawn columns of a list line: the text before the first comma, between the first and the
// second, and the rest after the second (empty where the line has fewer commas).
struct ItemColumns
{
    QString first;
    QString second;
    QString third;

    friend bool operator==(const ItemColumns &, const ItemColumns &) = default;
};
ItemColumns SplitItemColumns(const QString &line);

// The settings file is line-based: line breaks in a title or path are stored as blanks. Editors show
// the same text so the user sees what will be saved.
QString OneLineText(QString text);

// Leading and trailing blanks and control characters removed.
QString TrimmedText(const QString &text);

} // namespace config
} // namespace tessel

#pragma once

#include "config/backup_item.h"

#include <QString>

#include <optional>

// Which texts of an item the settings file can keep. An item is stored as one line of "Key: value;"
// fields, and reading looks each key up anywhere in the line: a ";" inside a text ends that text early,
// and a key with its colon inside a text ("Dest:" in a title) makes that field be read from there.
// Editors refuse such texts with a reason instead of letting them change silently at the next start.
namespace tessel {
inline namespace config {

enum class ItemText { Title, Source, Dest };

struct UnkeptText
{
    ItemText field = ItemText::Title;
    QString marker; // ";" or a key with its colon, such as "Dest:"

    friend bool operator==(const UnkeptText &, const UnkeptText &) = default;
};

// The first text of the record (title, then source, then destination) that would not read back from
// the settings file as it stands, and what in it is to blame; nothing when the whole record reads back.
// Blanks and colons at the start of a text and blanks at its end are not counted: reading drops them.
std::optional<UnkeptText> FirstUnkeptText(const titemrecord &record);

// The refusal shown for it: fieldname is the text's name as the window shows it ("source").
QString UnkeptTextMessage(const UnkeptText &unkept, const QString &fieldname);

} // namespace config
} // namespace tessel

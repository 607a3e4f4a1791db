/*
 * Checks whether an item's title, source and destination would come back unchanged from the
 * settings file's one-line format, and words the refusal when one would not. FirstUnkeptText first
 * looks for ";" in each text. It then writes the record with itemdatastring and parses it back
 * with ItemRecordFromString, comparing the result with a copy whose texts are trimmed as reading
 * trims them. Only when that comparison fails does it search the texts for key markers built from
 * kKeys.
 */
#include "config/stored_text.h"

#include "config/item_value_string.h"

#include <array>

namespace tessel {
inline namespace config {
namespace {

// Each of these keys followed by a colon is a marker that FirstUnkeptText looks for inside the
// three texts.
const std::array<const char *, 11> kKeys = {"Title",
                                            "ExecuteFile",
                                            "Source",
                                            "Dest",
                                            "Enabled",
                                            "Recurse",
                                            "KeepPreviousVersions",
                                            "CopyType",
                                            "PropagateDeletions",
                                            "KeepAtMost",
                                            "ThinOutCopies"};

// Returns a reference into the record, so the checks below copy nothing; Title, and any value not
// listed, gives the title.
const QString &Text(const titemrecord &record, ItemText field)
{
    switch (field) {
    case ItemText::Source:
        return record.source;
    case ItemText::Dest:
        return record.dest;
    case ItemText::Title:
        break;
    }
    return record.title;
}

// A text as a field of its own reads back: without leading blanks and colons and trailing blanks.
QString AsReadBack(const QString &text)
{
    // Going through getitemfield itself keeps this trimming the same as reading's, instead of a
    // second copy of its rules.
    return getitemfield(QStringLiteral("X"), QStringLiteral("X: ") + text);
}

constexpr std::array<ItemText, 3> kTexts = {ItemText::Title, ItemText::Source, ItemText::Dest};

} // namespace

std::optional<UnkeptText> FirstUnkeptText(const titemrecord &record)
{
    // A ";" is reported before the round trip is tried, since it cuts the text wherever it stands.
    for (ItemText field : kTexts) {
        if (Text(record, field).contains(QLatin1Char(';')))
            return UnkeptText{field, QStringLiteral(";")};
    }
    titemrecord expected = record;
    expected.title = AsReadBack(record.title);
    expected.source = AsReadBack(record.source);
    expected.dest = AsReadBack(record.dest);
    // Equality with the trimmed copy means every field, not only the three texts, survived writing
    // and reading.
    if (ItemRecordFromString(itemdatastring(record)) == expected)
        return std::nullopt;
    // The search runs field by field, then key by key, so the earliest text wins and, within it,
    // the first key in kKeys order.
    for (ItemText field : kTexts) {
        for (const char *key : kKeys) {
            const QString marker = QLatin1String(key) + QLatin1Char(':');
            if (Text(record, field).contains(marker))
                return UnkeptText{field, marker};
        }
    }
    // Only flags outside their stored values remain, and no editor makes those.
    return std::nullopt;
}

QString UnkeptTextMessage(const UnkeptText &unkept, const QString &fieldname)
{
    // Only the ";" case gets its own wording; every other marker is a key with its colon.
    if (unkept.marker == u";")
        return QStringLiteral("A \";\" in the ") + fieldname +
               QStringLiteral(
                   " cannot be kept in the settings file: the text would be cut off there when the "
                   "program starts again.\r\rPlease remove it.");
    return QStringLiteral("\"") + unkept.marker + QStringLiteral("\" in the ") + fieldname +
           QStringLiteral(" cannot be kept in the settings file: it would be read as the start of another "
                          "setting when the program starts again.\r\rPlease change it.");
}

} // namespace config
} // namespace tessel

/*
 * Writes an item record as one string of "Key: value;" fields and reads such strings back into
 * records. itemdatastring writes every field, with flags as 0 or 1 and numbers in decimal.
 * ItemRecordFromString looks each field up on its own through getitemfield. It maps missing or
 * unexpected text to a default chosen for that field.
 */
#include "config/item_value_string.h"

#include "config/item_line_text.h"

namespace tessel {
inline namespace config {
namespace {

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString itemdatastring(const titemrecord &item)
{
    return QStringLiteral("Title: ") + item.title + QStringLiteral("; ExecuteFile: ") +
           Flag(item.executefile) + QStringLiteral("; Source: ") + item.source + QStringLiteral("; Dest: ") +
           item.dest + QStringLiteral("; Enabled: ") + Flag(item.itemenabled) +
           QStringLiteral("; Recurse: ") + Flag(item.recurse) + QStringLiteral("; KeepPreviousVersions: ") +
           Flag(item.keeppreviousversions) + QStringLiteral("; CopyType: ") + QString::number(item.btype) +
           QStringLiteral("; PropagateDeletions: ") +
           QString::number(static_cast<int>(item.propagatedeletions)) + QStringLiteral("; KeepAtMost: ") +
           QString::number(item.keepatmost) + QStringLiteral("; ThinOutCopies: ") + Flag(item.thinoutcopies) +
           QStringLiteral(";");
}

QString getitemfield(const QString &key, const QString &value)
{
    const qsizetype keyAt = value.indexOf(key + QLatin1Char(':'));
    if (keyAt < 0)
        return QString();
    // Example: in "Title: My copy; ..." key Title is found at 0, start moves past the blank to 7,
    // and the field ends before the ";" at 14, giving "My copy".
    qsizetype start = keyAt + key.size() + 1;
    while (start < value.size() && (value[start] == u' ' || value[start] == u':'))
        ++start;
    // An empty field, as in "Dest: ;", or a key at the very end yields an empty string.
    if (start >= value.size() || value[start] == u';')
        return QString();
    qsizetype end = value.indexOf(QLatin1Char(';'), start);
    if (end < 0)
        end = value.size();
    while (end > start && value[end - 1] == u' ')
        --end;
    return value.mid(start, end - start);
}

titemrecord ItemRecordFromString(const QString &value)
{
    const auto trimmedField = [&value](const char *key) {
        return TrimmedText(getitemfield(QLatin1String(key), value));
    };

    titemrecord item;
    // Text fields are not passed through TrimmedText; getitemfield has already dropped the blanks
    // around them.
    item.title = getitemfield(QStringLiteral("Title"), value);
    item.executefile = trimmedField("ExecuteFile") == u"1";
    item.source = getitemfield(QStringLiteral("Source"), value);
    item.dest = getitemfield(QStringLiteral("Dest"), value);
    // Enabled and Recurse hold for any text but "0", including a missing field, while ExecuteFile
    // and ThinOutCopies need exactly "1".
    item.itemenabled = trimmedField("Enabled") != u"0";
    item.recurse = trimmedField("Recurse") != u"0";
    const QString keep = trimmedField("KeepPreviousVersions");
    item.keeppreviousversions = !keep.isEmpty() && keep != u"0";
    // Only "1" reads as copy-if-newer; anything else, including a missing field, reads as plain
    // copy.
    item.btype = trimmedField("CopyType") == u"1" ? kCopyIfNewer : kPlainCopy;
    const QString propagate = trimmedField("PropagateDeletions");
    // "2", like any other unexpected text, reads as dopropagate.
    if (propagate.isEmpty() || propagate == u"0")
        item.propagatedeletions = nopropagate;
    else if (propagate == u"1")
        item.propagatedeletions = propagateonce;
    else
        item.propagatedeletions = dopropagate;
    // Anything but a count the editor offers keeps every copy: a setting misread must not remove any.
    bool counted = false;
    const int keepatmost = trimmedField("KeepAtMost").toInt(&counted);
    // "abc" fails toInt and kMostKeptCopies + 1 is out of range, so both read as 0.
    item.keepatmost = counted && keepatmost > 0 && keepatmost <= kMostKeptCopies ? keepatmost : 0;
    item.thinoutcopies = trimmedField("ThinOutCopies") == u"1";
    return item;
}

} // namespace config
} // namespace tessel

/*
 * Builds the one-line item texts of the group editor's list. It splits such a line into three
 * drawn columns at its first two commas, and reduces titles and paths to the single line the
 * settings file can hold.
 */
#include "config/item_line_text.h"

namespace tessel {
inline namespace config {

QString composeitemstring(const titemrecord &item)
{
    if (item.executefile)
        return QStringLiteral(". ") + item.title + QStringLiteral(",  Execute: ") + item.source +
               QStringLiteral(",  ");
    return QStringLiteral(". ") + item.title + QStringLiteral(",  ") + item.source + QStringLiteral(",  ") +
           item.dest;
}

QString ItemLineText(int ordinal, const titemrecord &item)
{
    return QString::number(ordinal) + composeitemstring(item);
}

ItemColumns SplitItemColumns(const QString &line)
{
    ItemColumns columns;
    const qsizetype firstComma = line.indexOf(QLatin1Char(','));
    if (firstComma < 0) {
        columns.first = line;
        return columns;
    }
    columns.first = line.left(firstComma);
    const qsizetype secondComma = line.indexOf(QLatin1Char(','), firstComma + 1);
    if (secondComma < 0) {
        columns.second = line.mid(firstComma + 1);
        return columns;
    }
    // Columns keep their leading blanks: "3. Docs,  src,  dst" splits into "3. Docs", "  src" and
    // "  dst".
    columns.second = line.mid(firstComma + 1, secondComma - firstComma - 1);
    columns.third = line.mid(secondComma + 1);
    return columns;
}

QString OneLineText(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString TrimmedText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Any code unit at or below U+0020 counts as blank, which covers CR, LF and tab.
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace config
} // namespace tessel

#include "config/duplicate_name.h"

#include "config/item_line_text.h"

#include <climits>

namespace tessel {
inline namespace config {
namespace {

// The whole number between the last "(" and the final ")" of text (which ends with ")"), and where the
// number starts; start is -1 when there is no such number.
struct BracketNumber
{
    qsizetype start = -1;
    int value = 0;
};

BracketNumber FinalBracketNumber(const QString &text)
{
    const qsizetype open = text.lastIndexOf(QLatin1Char('('), text.size() - 2);
    if (open < 0)
        return {};
    const QString digits = text.mid(open + 1, text.size() - open - 2);
    if (digits.isEmpty())
        return {};
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return {};
    }
    bool ok = false;
    const int value = digits.toInt(&ok);
    // A number too large to raise is no number here: the title gets a bracket of its own.
    if (!ok || value == INT_MAX)
        return {};
    return {open + 1, value};
}

bool TitleTaken(const QString &candidate, const tbackupgroup &workingitems)
{
    for (const titemrecord &item : workingitems) {
        if (item.title.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString duplicatename(const QString &title, const tbackupgroup &workingitems)
{
    QString text = TrimmedText(title);
    if (text.isEmpty())
        text = QStringLiteral("(1)");
    if (!text.endsWith(QLatin1Char(')')))
        text += QStringLiteral(" (1)");
    BracketNumber number = FinalBracketNumber(text);
    while (number.start < 0) {
        text += QStringLiteral(" (1)");
        number = FinalBracketNumber(text);
    }
    const QString stem = text.left(number.start);
    int value = number.value + 1;
    QString candidate = stem + QString::number(value) + QLatin1Char(')');
    while (TitleTaken(candidate, workingitems) && value < INT_MAX) {
        ++value;
        candidate = stem + QString::number(value) + QLatin1Char(')');
    }
    return candidate;
}

} // namespace config
} // namespace tessel

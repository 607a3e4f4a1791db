/*
 * Builds and parses the stamped folder names of an item. Parsing first checks the characters
 * against a fixed digit pattern, and only then checks that the date and time are real. Any name
 * that fails either check is not treated as a stamped copy.
 */
#include "engine/stamped_folder_names.h"

#include "common/paths.h"
#include "common/text_format.h"

namespace tessel::engine {
namespace {

// "YYYY-MM-DD hh-nn-ss": digits (ASCII only: other scripts' digits are no stamp) where the pattern has 9.
constexpr char kStampPattern[] = "9999-99-99 99-99-99";
// sizeof counts the terminating null, so the pattern's length is 19.
constexpr qsizetype kStampLength = sizeof kStampPattern - 1;

bool MatchesStampPattern(QStringView text)
{
    if (text.size() != kStampLength)
        return false;
    for (qsizetype i = 0; i < kStampLength; ++i) {
        const char expected = kStampPattern[i];
        // Characters are compared as UTF-16 units, which lets only the ASCII digits 0 to 9 match a
        // 9.
        const char16_t c = text[i].unicode();
        if (expected == '9' ? (c < u'0' || c > u'9') : c != char16_t(expected))
            return false;
    }
    return true;
}

int Number(QStringView text, qsizetype from, qsizetype length)
{
    // The pattern check has already guaranteed digits here, so a leading zero parses normally:
    // "08" gives 8.
    return text.mid(from, length).toInt();
}

} // namespace

std::optional<StampedFolderPlace> PlaceOfStampedFolders(const QString &unstampedRoot)
{
    QString root = unstampedRoot;
    // Trailing slashes are cut off, but a lone "/" is kept. For example, "/backup/Docs//" becomes
    // "/backup/Docs".
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const QString parent = ParentFolder(root);
    const QString name = LastName(root);
    if (parent.isEmpty() || name.isEmpty())
        return std::nullopt;
    return StampedFolderPlace{parent, name};
}

QString StampedFolderName(const QString &baseName, const QDateTime &moment)
{
    return baseName + QLatin1String(kStampSeparator) + DateTimeStamp(moment);
}

std::optional<QDateTime> StampOfFolderName(const QString &name, const QString &baseName)
{
    const QLatin1String separator(kStampSeparator);
    // An empty base name is refused, so a bare separator followed by a stamp never counts as a
    // copy.
    if (baseName.isEmpty() || !name.startsWith(baseName) ||
        !QStringView(name).sliced(baseName.size()).startsWith(separator))
        return std::nullopt;
    const QStringView stamp = QStringView(name).sliced(baseName.size() + separator.size());
    if (!MatchesStampPattern(stamp))
        return std::nullopt;
    // The offsets 0, 5, 8, 11, 14 and 17 are the digit groups of "9999-99-99 99-99-99".
    const QDate date(Number(stamp, 0, 4), Number(stamp, 5, 2), Number(stamp, 8, 2));
    const QTime time(Number(stamp, 11, 2), Number(stamp, 14, 2), Number(stamp, 17, 2));
    // A value that matches the pattern can still be out of range, such as month 13 or hour 24, and
    // that makes the date or time invalid.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime moment(date, time);
    // A date and time that are each valid can still combine into a moment that QDateTime rejects,
    // and that name is refused as well.
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

} // namespace tessel::engine

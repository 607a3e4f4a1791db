/*
 * Puts zero-width spaces into overlong runs of non-blank characters and takes them out again.
 * WithBreakOpportunities first scans without copying and returns the input unchanged when no run
 * passes the limit; the run length carries over from one call to the next through unbroken.
 */
#include "help/markup/line_breaks.h"

namespace tessel::help {

QString WithBreakOpportunities(const QString &text, int &unbroken)
{
    // Nearly every text goes through unchanged: look before building anything.
    qsizetype firstBreak = -1;
    int count = unbroken;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // An added break also resets the count, so text that already holds added breaks is not
        // broken again.
        if (c.isSpace() || c == kAddedBreak) {
            count = 0;
        } else if (++count > kLongestUnbrokenRun) {
            firstBreak = i;
            break;
        }
    }
    if (firstBreak < 0) {
        unbroken = count;
        return text;
    }
    QString broken;
    broken.reserve(text.size() + text.size() / kLongestUnbrokenRun + 1);
    broken.append(QStringView(text).first(firstBreak));
    // Starting at the limit puts a break before the first character past it. Example: with
    // unbroken 998 and five letters, the count passes 1000 at index 2, a break goes before that
    // letter, and unbroken ends at 3.
    count = kLongestUnbrokenRun;
    for (qsizetype i = firstBreak; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSpace() || c == kAddedBreak) {
            count = 0;
        } else if (count == kLongestUnbrokenRun) {
            broken.append(kAddedBreak);
            count = 1;
        } else {
            ++count;
        }
        broken.append(c);
    }
    unbroken = count;
    return broken;
}

QString WithoutAddedBreaks(QString text)
{
    return text.remove(kAddedBreak);
}

} // namespace tessel::help

/*
 * Splits the text of one markup tag into an upper-cased name, an opening flag and two parallel
 * lists of attribute names and values, which GetAttr searches by index. ParseTag reads the name up
 * to a space, "/" or ">", then cuts NAME=VALUE pairs off the front of a shrinking view, trimming
 * control characters around each piece.
 */
#include "help/markup/html_tag.h"

#include "help/markup/text_reading.h"

namespace tessel::help {

QString ParsedTag::GetAttr(QStringView attributeName) const
{
    // ParseTag appends to both lists together, so index i of one matches index i of the other;
    // when a name repeats, the first one wins.
    for (qsizetype i = 0; i < attributeNames.size(); ++i) {
        if (attributeNames[i].compare(attributeName, Qt::CaseInsensitive) == 0)
            return attributeValues[i];
    }
    return {};
}

ParsedTag ParseTag(QStringView tagText, bool opening)
{
    ParsedTag tag;
    tag.opening = opening;
    qsizetype nameEnd = 0;
    while (nameEnd < tagText.size() && tagText[nameEnd] != u' ' && tagText[nameEnd] != u'/' &&
           tagText[nameEnd] != u'>')
        ++nameEnd;
    tag.name = tagText.first(nameEnd).toString().toUpper();
    // A "/" right after the name ("BR/") makes the tag a closing one, even when the caller passed
    // opening.
    if (nameEnd < tagText.size() && tagText[nameEnd] == u'/')
        tag.opening = false;

    // The rest is walked with a view that only ever shrinks from the front, so a tag with thousands of
    // attributes costs no more than its length.
    QStringView rest = nameEnd < tagText.size() ? TrimControls(tagText.sliced(nameEnd + 1)) : QStringView();
    while (!rest.isEmpty()) {
        const qsizetype equals = rest.indexOf(u'=');
        if (equals < 0)
            break;
        tag.attributeNames.append(TrimControls(rest.first(equals)).toString().toUpper());
        // The empty value goes in before the value is read, so both lists keep the same length
        // even when the text ends right after "=". For example, "A HREF=" gives HREF with an empty
        // value.
        tag.attributeValues.append(QString());
        rest = TrimControls(rest.sliced(equals + 1));
        if (rest.isEmpty())
            break;
        QStringView value;
        qsizetype consumed = 0;
        if (rest.front() == u'"') {
            const qsizetype close = rest.indexOf(u'"', 1);
            // An unclosed quote makes the rest of the text the value.
            value = close < 0 ? rest.sliced(1) : rest.sliced(1, close - 1);
            consumed = close < 0 ? rest.size() : close + 1;
        } else {
            const qsizetype space = rest.indexOf(u' ');
            value = space < 0 ? rest : rest.first(space);
            consumed = space < 0 ? rest.size() : space + 1;
        }
        // Quotes inside an unquoted value are removed too: a"b becomes ab.
        tag.attributeValues.last() = TrimControls(value).toString().remove(u'"');
        if (consumed < rest.size() && rest[consumed] == u'>')
            break;
        rest = TrimControls(rest.sliced(consumed));
    }
    return tag;
}

} // namespace tessel::help

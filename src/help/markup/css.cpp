/*
 * Builds and queries the style rules of a help page. Text from a string or an 8-bit file loses its
 * comments, is upper-cased and parsed into two lists: elements_ holds selectors and properties_
 * holds declarations, and each entry's object points into the other list. A selector's
 * declarations sit next to each other in properties_, starting at its object index. A lookup finds
 * the selector through firstElementIndex_ and walks forward while the owner matches. DoCSS and
 * ApplyCSSProperty then set those declarations on the editor's insertion attributes.
 */
#include "help/markup/css.h"

#include "help/markup/ansi_text.h"
#include "help/markup/html_color.h"
#include "help/markup/text_reading.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

// Grammar, as far as it is understood (the text is upper-cased first):
//   sheet       := { selector "{" declaration { ";" declaration } "}" }
//   selector    := any text up to "{" (kept whole: "H1, H2" is one selector)
//   declaration := name ":" value
// Spaces, ":", ";", "{" and "}" between rules are skipped; a "}" outside a block drops the text before it,
// a "{" inside a block drops the declaration before it.

namespace tessel::help {

namespace {

// Style sheets are a few kilobytes; a page naming a huge or endless file gets no rules from it.
constexpr qint64 kLargestStyleSheet = qint64(16) << 20;

// Used for percentage font sizes, whose 64-bit product may leave the int range; such values become
// the int maximum or minimum.
int ClampToInt(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

// Builds the key that firstElementIndex_ uses: ("class", "note") gives ".NOTE", ("ID", "top")
// gives "#TOP", and an empty kind gives the upper-cased name alone.
QString SelectorText(QStringView kind, QStringView name)
{
    QString upperName = name.toString().toUpper();
    if (kind.compare(u"CLASS", Qt::CaseInsensitive) == 0)
        return u'.' + upperName;
    if (kind.compare(u"ID", Qt::CaseInsensitive) == 0)
        return u'#' + upperName;
    return upperName;
}

} // namespace

QString StripCSSComments(QStringView css)
{
    // Equivalent to deleting the first comment again and again: what is already written holds no "/*",
    // so the next comment starts at the seam or later.
    QString output;
    output.reserve(css.size());
    qsizetype i = 0;
    while (i < css.size()) {
        const QChar c = css[i];
        if (c == u'*' && output.endsWith(u'/')) {
            const qsizetype close = css.indexOf(u"*/", i);
            output.chop(1);
            // An unclosed comment drops the rest of the text.
            if (close < 0)
                break;
            i = close + 2;
            continue;
        }
        output.append(c);
        ++i;
    }
    return output;
}

QString DeclarationName(QStringView declaration)
{
    const qsizetype colon = declaration.indexOf(u':');
    if (colon < 0)
        return {};
    return TrimControls(declaration.first(colon)).toString();
}

QString DeclarationValue(QStringView declaration)
{
    const qsizetype colon = declaration.indexOf(u':');
    if (colon < 0)
        return {};
    // Example: " 'ARIAL', SANS" gives "ARIAL". It is cut at the comma, trimmed, and then loses one
    // quote at each end. Each end is checked on its own, so an unmatched quote is removed too.
    QStringView value = declaration.sliced(colon + 1);
    const qsizetype comma = value.indexOf(u',');
    if (comma >= 0)
        value = value.first(comma);
    value = TrimControls(value);
    if (!value.isEmpty() && (value.front() == u'"' || value.front() == u'\''))
        value = value.sliced(1);
    if (!value.isEmpty() && (value.back() == u'"' || value.back() == u'\''))
        value.chop(1);
    return value.toString();
}

void TCSS::LoadCSSFromString(QStringView css)
{
    ParseCSS(StripCSSComments(css).toUpper());
}

void TCSS::LoadCSSFromFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    // The size is checked before opening and again after reading at most one byte past the limit,
    // so a file whose size changes after the check is still refused.
    if (!info.isFile() || info.size() > kLargestStyleSheet)
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(kLargestStyleSheet + 1);
    if (bytes.size() > kLargestStyleSheet)
        return;
    if (!bytes.isEmpty())
        LoadCSSFromString(FromAnsi(bytes));
}

void TCSS::AddElement(const QString &selector)
{
    // Only the first selector of a name goes into the hash. A later block with the same selector
    // is appended under its own index and is never found.
    if (!firstElementIndex_.contains(selector))
        firstElementIndex_.insert(selector, int(elements_.size()));
    elements_.append({selector, 0});
}

// Example: "P{COLOR:RED;FONT-SIZE:12PX}H1{COLOR:BLUE}" gives elements P (object 0) and H1 (object
// 2). It gives properties COLOR:RED and FONT-SIZE:12PX, owned by 0, and COLOR:BLUE, owned by 1.
void TCSS::ParseCSS(QStringView text)
{
    bool insideBlock = false;
    bool awaitingFirstDeclaration = true;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        if (!insideBlock) {
            const QChar c = text[pos];
            // Stray separators are skipped only between rules. Inside a block, every piece up to
            // ";", "{" or "}" is a declaration; an empty piece is not stored.
            if (c == u' ' || c == u':' || c == u';' || c == u'{' || c == u'}') {
                ++pos;
                continue;
            }
        }
        qsizetype end = pos;
        while (end < n && text[end] != u';' && text[end] != u'{' && text[end] != u'}')
            ++end;
        const QString token = TrimControls(text.sliced(pos, end - pos)).toString();
        const QChar terminator = end < n ? text[end] : QChar();
        pos = end < n ? end + 1 : n;
        // A mismatched brace drops the token before it, and the parser stays inside or outside the
        // block as it was.
        if ((terminator == u'{' && insideBlock) || (terminator == u'}' && !insideBlock))
            continue;
        // Outside a block, text ended by ";" or by the end of the sheet also becomes a selector,
        // one with no declarations.
        if (!insideBlock) {
            if (!token.isEmpty())
                AddElement(token);
            awaitingFirstDeclaration = true;
        } else if (!token.isEmpty()) {
            // Declarations belong to the newest selector. Recording the index of its first
            // declaration is what lets ForEachDeclaration find the run.
            const int owner = int(elements_.size()) - 1;
            properties_.append({token, owner});
            if (awaitingFirstDeclaration) {
                // A block before any selector has no owner; its declarations are never applied.
                if (owner >= 0)
                    elements_[owner].object = int(properties_.size()) - 1;
                awaitingFirstDeclaration = false;
            }
        }
        if (terminator == u'{')
            insideBlock = true;
        else if (terminator == u'}')
            insideBlock = false;
    }
}

int TCSS::FindSelector(QStringView kind, QStringView name) const
{
    return firstElementIndex_.value(SelectorText(kind, name), -1);
}

template <typename Visit>
void TCSS::ForEachDeclaration(int element, Visit visit) const
{
    if (element < 0 || element >= elements_.size())
        return;
    // The run ends at the first declaration owned by another selector. A selector without
    // declarations keeps object 0, and the walk stops at once because no declaration is owned by
    // it.
    for (qsizetype i = elements_[element].object; i >= 0 && i < properties_.size(); ++i) {
        if (properties_[i].object != element)
            break;
        visit(properties_[i].text);
    }
}

void TCSS::ApplySelector(RichEditAttributes &edit, QStringView kind, QStringView name) const
{
    ForEachDeclaration(FindSelector(kind, name), [&edit](const QString &declaration) {
        ApplyCSSProperty(edit, DeclarationName(declaration), DeclarationValue(declaration));
    });
}

void TCSS::DoCSS(RichEditAttributes &edit, const QString &classValue, const QString &element,
                 const QString &idValue) const
{
    // Element, then class, then id: a later rule overwrites what an earlier one set.
    if (!element.isEmpty())
        ApplySelector(edit, {}, element);
    if (!classValue.isEmpty())
        ApplySelector(edit, u"CLASS", classValue);
    if (!idValue.isEmpty())
        ApplySelector(edit, u"ID", idValue);
}

QString TCSS::GetValueFromCSS(const QString &name, const QString &property, const QString &kind) const
{
    int element = FindSelector(kind, name);
    // With a kind, "#name" wins over ".name" when both exist. With no kind, the name is looked up
    // as an element only.
    if (!kind.isEmpty()) {
        const int byId = FindSelector(u"ID", name);
        if (byId >= 0)
            element = byId;
    }
    QString result;
    ForEachDeclaration(element, [&](const QString &declaration) {
        const QString value = DeclarationValue(declaration);
        // The property is compared exactly, so callers pass upper-case names. Each match
        // overwrites result, which leaves the last non-empty value.
        if (DeclarationName(declaration) == property && !value.isEmpty())
            result = value;
    });
    return result;
}

void TCSS::Debug_OutputAllCSSToRichEdit(RichEditAttributes &edit) const
{
    edit.AppendLine(QStringLiteral("Elements ------------"));
    for (qsizetype i = 0; i < elements_.size(); ++i)
        edit.AppendLine(QStringLiteral("%1. %2 %3").arg(i).arg(elements_[i].text).arg(elements_[i].object));
    edit.AppendLine(QStringLiteral("Properties ----------"));
    for (qsizetype i = 0; i < properties_.size(); ++i)
        edit.AppendLine(
            QStringLiteral("%1. %2 %3").arg(i).arg(properties_[i].text).arg(properties_[i].object));
    edit.AppendLine(QStringLiteral("---------------------"));
}

void ApplyCSSProperty(RichEditAttributes &edit, const QString &name, const QString &value)
{
    // Names and values arrive upper-cased from the sheet, so only upper-case spellings match. A
    // name not listed here is ignored.
    if (name == u"COLOR") {
        const int color = ParseHTMLColor(value);
        if (color != kNoHTMLColor)
            edit.SetColor(color);
    } else if (name == u"FONT-FAMILY") {
        edit.SetFontName(value);
    } else if (name == u"FONT-WEIGHT") {
        // FONT-WEIGHT changes only bold and understands just 400 and 700; any other value leaves
        // the style alone.
        if (value == u"NORMAL" || value == u"400")
            edit.SetStyle(edit.Style() & ~FontStyles(FontStyle::Bold));
        else if (value == u"BOLD" || value == u"700")
            edit.SetStyle(edit.Style() | FontStyle::Bold);
    } else if (name == u"FONT-STYLE") {
        // Unlike FONT-WEIGHT, NORMAL here clears every style, including underline and strike-out.
        if (value == u"NORMAL")
            edit.SetStyle({});
        else if (value == u"BOLD")
            edit.SetStyle(edit.Style() | FontStyle::Bold);
        else if (value == u"ITALIC" || value == u"OBLIQUE")
            edit.SetStyle(edit.Style() | FontStyle::Italic);
        else if (value == u"UNDERLINE")
            edit.SetStyle(edit.Style() | FontStyle::Underline);
        else if (value == u"STRIKEOUT")
            edit.SetStyle(edit.Style() | FontStyle::StrikeOut);
    } else if (name == u"FONT-SIZE") {
        ApplyFontSize(edit, value);
    } else if (name == u"TEXT-ALIGN") {
        if (value == u"LEFT")
            edit.SetAlignment(ParagraphAlignment::Left);
        else if (value == u"RIGHT")
            edit.SetAlignment(ParagraphAlignment::Right);
        else if (value == u"CENTER")
            edit.SetAlignment(ParagraphAlignment::Center);
    }
}

void ApplyFontSize(RichEditAttributes &edit, const QString &value)
{
    QString upper = value.toUpper();
    int number = 0;
    const qsizetype px = upper.indexOf(u"PX");
    if (px >= 0) {
        // remove edits upper in place, so "12PX" is read as "12".
        if (TryReadWholeNumber(upper.remove(px, 2), number))
            edit.SetFontSize(number);
        return;
    }
    const qsizetype percent = upper.indexOf(u'%');
    if (percent >= 0) {
        // The current size times the percentage is divided by 100 in 64 bits: size 10 at "150%"
        // gives 1500 / 100 = 15.
        if (TryReadWholeNumber(upper.remove(percent, 1), number))
            edit.SetFontSize(ClampToInt(RoundHalfEven(qint64(edit.FontSize()) * number, 100)));
        return;
    }
    if (TryReadWholeNumber(upper, number))
        edit.SetFontSize(number);
}

} // namespace tessel::help

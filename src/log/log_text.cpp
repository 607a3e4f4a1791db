/*
 * Rewrites text one UTF-16 unit at a time into the escaped form the header defines, copying valid
 * surrogate pairs unchanged. Hex renders a code as "\x" and two lowercase digits, and
 * StartsAnEscape decides which backslashes must be doubled.
 */
#include "log/log_text.h"

namespace tessel::log {
namespace {

QString Hex(uint code)
{
    return QStringLiteral("\\x") + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0'));
}

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A backslash before what would read as an escape.
bool StartsAnEscape(const QString &text, qsizetype at)
{
    if (at + 1 >= text.size())
        return false;
    const QChar next = text[at + 1];
    if (next == u'\\' || next == u'r' || next == u'n' || next == u't' || next == u'u')
        return true;
    // "\x" counts only with two hex digits after it: "a\x41" becomes "a\\x41", while "a\x4g" keeps
    // its single backslash.
    return next == u'x' && at + 3 < text.size() && IsHexDigit(text[at + 2]) && IsHexDigit(text[at + 3]);
}

} // namespace

QString VisibleText(const QString &text)
{
    QString visible;
    visible.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const uint code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            visible += c;
            visible += text[++i];
            continue;
        }
        if (c == u'\r')
            visible += QStringLiteral("\\r");
        else if (c == u'\n')
            visible += QStringLiteral("\\n");
        else if (c == u'\t')
            visible += QStringLiteral("\\t");
        else if (code < 0x20 || (code >= 0x7f && code < 0xa0))
            visible += Hex(code);
        else if (code >= 0xdc80 && code <= 0xdcff)
            visible += Hex(code - 0xdc00);
        else if (c.isSurrogate()) // half of a pair without its other half
            visible += QStringLiteral("\\u") + QString::number(code, 16);
        else if (c == u'\\' && StartsAnEscape(text, i))
            visible += QStringLiteral("\\\\");
        else
            visible += c;
    }
    return visible;
}

} // namespace tessel::log

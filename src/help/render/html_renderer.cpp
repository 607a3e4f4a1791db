/*
 * Drives the rendering of help markup: RenderHTML walks the source once, alternating between text
 * runs and tags, while a RenderState carries flags, saved attributes and the link table from step
 * to step. Text runs are cleaned of whitespace, decoded through the 8-bit code page and inserted
 * at the caret. Tags are parsed with ParseTag and looked up by their upper-cased name in a static
 * table of handlers; a tag with no handler is skipped. An UpdateGuard wraps the whole walk in one
 * edit group, and the event loop is served at most once every kServeEveryMs milliseconds.
 */
#include "help/render/html_renderer.h"

#include "help/markup/ansi_text.h"
#include "help/markup/html_entities.h"
#include "help/markup/text_reading.h"
#include "help/render/internal/render_state.h"
#include "help/render/internal/render_structure.h"
#include "help/render/internal/render_text_tags.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <functional>

namespace tessel::help {

namespace {

constexpr qint64 kServeEveryMs = 50;

using TagHandler = std::function<void(RenderState &)>;

const QHash<QString, TagHandler> &TagHandlers()
{
    // The keys match the upper-cased names ParseTag produces; an opening tag and its closing tag
    // reach the same handler, which reads state.tag.opening. The table is built on the first call.
    static const QHash<QString, TagHandler> handlers = {
        {QStringLiteral("B"), [](RenderState &s) { DoStyleTag(s, FontStyle::Bold); }},
        {QStringLiteral("I"), [](RenderState &s) { DoStyleTag(s, FontStyle::Italic); }},
        {QStringLiteral("U"), [](RenderState &s) { DoStyleTag(s, FontStyle::Underline); }},
        {QStringLiteral("BR"), DoBR},
        {QStringLiteral("CENTER"), DoCENTER},
        {QStringLiteral("P"), DoP},
        {QStringLiteral("H1"), [](RenderState &s) { DoHeading(s, 1); }},
        {QStringLiteral("H2"), [](RenderState &s) { DoHeading(s, 2); }},
        {QStringLiteral("H3"), [](RenderState &s) { DoHeading(s, 3); }},
        {QStringLiteral("H4"), [](RenderState &s) { DoHeading(s, 4); }},
        {QStringLiteral("H5"), [](RenderState &s) { DoHeading(s, 5); }},
        {QStringLiteral("PRE"), DoPRE},
        {QStringLiteral("CODE"), DoCODE},
        {QStringLiteral("STYLE"), DoSTYLE},
        {QStringLiteral("FONT"), DoFONT},
        {QStringLiteral("SPAN"), DoSPAN},
        {QStringLiteral("HR"), DoHR},
        {QStringLiteral("SCRIPT"), DoSCRIPT},
        {QStringLiteral("HEAD"), DoHEAD},
        {QStringLiteral("LINK"), DoLINK},
        {QStringLiteral("BLOCKQUOTE"), DoBLOCKQUOTE},
        {QStringLiteral("CITE"), DoCITE},
        {QStringLiteral("Q"), DoCITE},
        {QStringLiteral("UL"), DoUL},
        {QStringLiteral("OL"), DoOL},
        {QStringLiteral("LI"), DoLI},
        {QStringLiteral("A"), DoA},
        {QStringLiteral("IMG"), DoIMG},
        {QStringLiteral("TABLE"), DoTABLE},
        {QStringLiteral("TR"), DoTR},
        {QStringLiteral("TD"), DoTD},
        {QStringLiteral("TH"), DoTH},
    };
    return handlers;
}

// Tabs become spaces; outside PRE, runs of spaces shrink to one and line breaks vanish (the words on
// either side of a line break join).
QString CleanRun(QStringView run, bool inPre)
{
    QString cleaned;
    cleaned.reserve(run.size());
    // Tabs are turned into spaces before runs are collapsed, so a tab next to a space shrinks into
    // one space as well.
    for (QChar c : run) {
        if (c == u'\t')
            c = u' ';
        if (!inPre && c == u' ' && cleaned.endsWith(u' '))
            continue;
        cleaned.append(c);
    }
    if (!inPre) {
        // Line breaks are removed after collapsing, so "one\ntwo" becomes "onetwo".
        cleaned.remove(u'\r');
        cleaned.remove(u'\n');
    }
    return cleaned;
}

// Character references are decoded in the 8-bit code page, so each becomes one of its characters; a
// reference to 0 ends the run.
QString DecodeRun(const QString &run)
{
    QByteArray bytes = DecodeHTMLEntities(ToAnsi(run));
    // A reference to 0 decodes to a zero byte; cutting there drops it and everything after it in
    // the run.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return FromAnsi(bytes);
}

void RenderTextRun(RenderState &state, qsizetype &position)
{
    const QString &source = state.source;
    // A run reaches to the next "<", or to the end of the source when there is none, and position
    // moves there.
    qsizetype end = source.indexOf(u'<', position);
    if (end < 0)
        end = source.size();
    const QStringView run = QStringView(source).sliced(position, end - position);
    position = end;
    // Inside STYLE, the run is kept as style-sheet text instead of being shown; each run replaces
    // the text kept before it.
    if (state.inStyle) {
        state.styleText = run.toString();
        return;
    }
    const QString text = DecodeRun(CleanRun(run, state.inPre));
    if (!text.isEmpty())
        state.display.InsertText(text);
}

// Handles the tag at position (a "<"); gives false when the document ends without its ">".
bool RenderTag(RenderState &state, qsizetype &position)
{
    const QString &source = state.source;
    const qsizetype n = source.size();
    qsizetype next = position + 1;
    // Spaces after "<" are skipped, so "< B>" is handled as B.
    while (next < n && source[next] == u' ')
        ++next;

    if (next < n && source[next] == u'!' && next + 5 < n && source[next + 1] == u'-' &&
        source[next + 2] == u'-') {
        const qsizetype searchFrom = next + 3;
        // Once a search for "-->" has failed from some offset, a comment starting later cannot
        // find one either, so the search is skipped. This keeps many unclosed "<!--" from each
        // scanning to the end. Without an end, the comment is treated as a tag that runs to the
        // next ">".
        if (state.noCommentEndFrom < 0 || searchFrom < state.noCommentEndFrom) {
            const qsizetype close = source.indexOf(u"-->", searchFrom);
            if (close >= 0) {
                position = close + 3;
                return true;
            }
            state.noCommentEndFrom = searchFrom;
        }
    }

    bool opening = true;
    qsizetype textStart = next;
    if (next >= n || source[next] == u'/') {
        opening = false;
        // std::min keeps the start inside the source when "<" or "</" is its last text.
        textStart = std::min(next + 1, n);
    }
    const qsizetype close = source.indexOf(u'>', textStart);
    // With no ">" left, RenderHTML stops, and the rest of the source from this "<" on is not
    // rendered.
    if (close < 0)
        return false;
    position = close + 1;
    // The parsed tag is stored in the state because the handlers take only the state.
    state.tag = ParseTag(TrimControls(QStringView(source).sliced(textStart, close - textStart)), opening);
    const auto handler = TagHandlers().constFind(state.tag.name);
    if (handler != TagHandlers().constEnd())
        (*handler)(state);
    return true;
}

// Ends the edit group however rendering ends.
class UpdateGuard
{
public:
    explicit UpdateGuard(RichEdit &edit)
        : edit_(edit)
    {
        edit_.BeginUpdate();
    }
    // The destructor runs on every exit from RenderHTML, including an exception, so each
    // BeginUpdate is matched by an EndUpdate.
    ~UpdateGuard() { edit_.EndUpdate(); }
    UpdateGuard(const UpdateGuard &) = delete;
    UpdateGuard &operator=(const UpdateGuard &) = delete;

private:
    RichEdit &edit_;
};

} // namespace

void RenderHTML(RichEdit &display, const QString &html, bool clearing, int linkColor,
                const QString &styleSheetFolder, TLinkTable &links, int marginPixels)
{
    RenderState state(display, linkColor, styleSheetFolder, links, marginPixels);
    state.source = html;
    qsizetype position = 0;
    // A UTF-8 byte-order mark read as 8-bit text.
    if (html.startsWith(QStringLiteral(u"\u00EF\u00BB\u00BF")))
        position = 3;

    const UpdateGuard paused(display);
    // Clearing happens inside the edit group, so emptying and refilling form one edit.
    if (clearing) {
        display.Clear();
        links.clear();
    }
    const qsizetype n = state.source.size();
    QElapsedTimer sinceServed;
    sinceServed.start();
    while (position < n) {
        // A very large page takes a while: the rest of the program is served now and then. Input waits,
        // so that nothing reaches the display while it is half rendered.
        if (sinceServed.elapsed() >= kServeEveryMs && QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceServed.restart();
        }
        if (state.source[position] != u'<') {
            // Text inside SCRIPT or HEAD is skipped one character at a time up to the next "<".
            // That "<" is then handled as a tag, so a closing tag can end the skipping.
            if (state.inScript || state.inHead)
                ++position;
            else
                RenderTextRun(state, position);
            continue;
        }
        if (!RenderTag(state, position))
            break;
    }
}

} // namespace tessel::help

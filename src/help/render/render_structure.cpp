/*
 * Tag handlers for lists, tables, links and pictures, each reading the current tag from a
 * RenderState and writing into its RichEdit display. Lists track nesting in state.listDepth, with
 * a counter and an indent flag per level indexed by state.ListLevel(): an opening UL or OL sets
 * the counter, LI reads it and indents, and the closing list tag removes that indent. Tables are
 * drawn as plain text, a rule line per row and a new line per cell, and only while state.inTable
 * is set. Links, anchors and picture placeholders go into state.links with their start position in
 * the display; A's closing tag fills in the length of the last entry.
 */
#include "help/render/internal/render_structure.h"

#include "help/markup/help_links.h"
#include "help/markup/text_reading.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace tessel::help {

namespace {

constexpr int kListIndent = 10;
const QString kTableRule = QStringLiteral("---------");

void OpenList(RenderState &state, int firstCounter)
{
    // Depth never ends below 1, even if it had gone negative. A firstCounter of -1 marks an
    // unordered level and 0 an ordered one; justOpened tells the first LI not to add an extra
    // line.
    state.listDepth = std::max(state.listDepth + 1, 1);
    state.justOpened = true;
    state.counter[state.ListLevel()] = firstCounter;
    NewLine(state);
}

void ShiftFirstIndent(RenderState &state, int points)
{
    // Indents are in points on the caret's paragraph; SetFirstIndent floors the result at 0.
    state.display.SetFirstIndent(state.display.FirstIndent() + points);
}

// A picture dimension: "50%" of the display's extent, or a plain number of pixels; either above 0.
std::optional<int> PictureDimension(const QString &text, int displayExtent)
{
    int number = 0;
    if (text.endsWith(u'%')) {
        // The product is taken in 64 bits, so a large extent times a large percentage cannot
        // overflow int before RoundHalfEven.
        if (TryReadWholeNumber(TrimControls(QStringView(text).chopped(1)), number) && number > 0)
            return int(RoundHalfEven(qint64(displayExtent) * number, 100));
        return std::nullopt;
    }
    // Zero, negative and unreadable values give nullopt.
    if (TryReadWholeNumber(text, number) && number > 0)
        return number;
    return std::nullopt;
}

QString WithoutTrailingPX(const QString &value)
{
    // The match is case-sensitive: only an upper-case "PX" suffix is removed.
    return value.endsWith(u"PX") ? value.chopped(2) : value;
}

bool IsJpegName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    return suffix == u"JPG" || suffix == u"JPEG";
}

QString FileNamePart(const QString &path)
{
    // With neither a slash nor a backslash both searches give -1, so the slice starts at 0 and the
    // whole path comes back.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.sliced(slash + 1);
}

} // namespace

void DoUL(RenderState &state)
{
    if (state.tag.opening) {
        OpenList(state, -1);
    } else if (state.listDepth > 0) {
        NewLine(state);
        state.justOpened = false;
        ShiftFirstIndent(state, -kListIndent);
        --state.listDepth;
    }
}

void DoOL(RenderState &state)
{
    if (state.tag.opening) {
        OpenList(state, 0);
    } else if (state.listDepth > 0) {
        NewLine(state);
        state.justOpened = false;
        // This level's counter goes back to -1 before leaving it. After the decrement ListLevel()
        // names the level below, so that level's indent from LI is taken off, and one more when
        // the outermost list closes.
        state.counter[state.ListLevel()] = -1;
        --state.listDepth;
        if (state.indented[state.ListLevel()])
            ShiftFirstIndent(state, -kListIndent);
        if (state.listDepth == 0)
            ShiftFirstIndent(state, -kListIndent);
    }
}

void DoLI(RenderState &state)
{
    if (!state.tag.opening) {
        NewLine(state);
        return;
    }
    const std::size_t level = state.ListLevel();
    // The previous item's indent at this level comes off first, so each item adds kListIndent only
    // once; right after the list opened no extra line is started.
    if (state.indented[level]) {
        state.indented[level] = false;
        if (!state.justOpened)
            NewLine(state);
        ShiftFirstIndent(state, -kListIndent);
    }
    NewLine(state);
    ShiftFirstIndent(state, kListIndent);
    state.indented[level] = true;
    // In an OL the counter starts at 0, so the first item shows "1. " and the second "2. "; in a
    // UL it stays -1 and a bullet is shown.
    if (state.listDepth >= 1 && state.counter[level] >= 0) {
        ++state.counter[level];
        state.display.InsertText(QString::number(state.counter[level]) + QStringLiteral(". "));
    } else {
        state.display.InsertText(QStringLiteral(u"\u2022  "));
    }
    state.justOpened = false;
}

void DoTABLE(RenderState &state)
{
    NewLine(state);
    if (state.tag.opening) {
        state.inTable = true;
    } else {
        // Closing the table draws a rule below the last row.
        state.inTable = false;
        state.display.InsertText(kTableRule);
        NewLine(state);
    }
}

void DoTR(RenderState &state)
{
    // Rows outside a TABLE, and closing TR tags, add nothing.
    if (!state.tag.opening || !state.inTable)
        return;
    NewLine(state);
    state.display.InsertText(kTableRule);
    NewLine(state);
}

void DoTD(RenderState &state)
{
    if (!state.tag.opening || !state.inTable)
        return;
    NewLine(state);
    ApplyTagCSS(state);
}

void DoTH(RenderState &state)
{
    if (state.tag.opening) {
        SaveAttributes(state);
        // Bold replaces the current style before the style sheet is applied, and the closing tag
        // restores what was saved under the TH name.
        state.display.SetStyle(FontStyle::Bold);
        ApplyTagCSS(state);
    } else {
        RestoreAttributes(state);
    }
}

void DoA(RenderState &state)
{
    RichEdit &edit = state.display;
    if (!state.tag.opening) {
        RestoreLinkSave(state);
        // Closing A ends the span of the last entry at the caret; an anchor entry gets no length.
        if (!state.links.isEmpty()) {
            TLinkEntry &last = state.links.last().entry;
            if (last.kind != kAnchorName)
                last.length = edit.SelStart() - last.start;
        }
        return;
    }
    BeginLinkLook(state);
    QString href = GetAttr(state, u"HREF");
    const QString name = GetAttr(state, u"NAME");
    if (!href.isEmpty()) {
        // Long documents stay responsive; input waits so that nothing reaches the display mid-render.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        TLinkEntry entry;
        entry.start = edit.SelStart();
        if (IsWebAddress(href)) {
            if (href.startsWith(u"WWW.", Qt::CaseInsensitive))
                href.prepend(QStringLiteral("http://"));
            entry.kind = kLinkTarget;
        } else {
            // A name is a file beside the help file (or at its absolute place), never one in the
            // current folder; the link keeps the full path, so the status bar shows where it leads.
            const QString file = HelpFilePath(href, state.styleSheetFolder);
            if (!file.isEmpty() && QFileInfo(file).isFile())
                href = QStringLiteral("file://") + file;
            if (href.startsWith(u"file:///", Qt::CaseInsensitive)) {
                // entry.start was taken before this marker, so "[FILE] " lies inside the link's
                // span.
                edit.InsertText(QStringLiteral("[FILE] "));
                entry.kind = kFileLink;
            } else {
                entry.kind = kLinkTarget;
            }
        }
        state.links.append({href, entry});
    } else if (!name.isEmpty()) {
        TLinkEntry entry;
        entry.start = edit.SelStart();
        static const QString kContentsPrefix = QStringLiteral("Contents:");
        // A name starting with "Contents:" is stored without the prefix, so "Contents:Intro" is
        // kept as "Intro".
        if (name.startsWith(kContentsPrefix)) {
            entry.kind = kContentsLabel;
            state.links.append({name.sliced(kContentsPrefix.size()), entry});
            NewLine(state);
        } else {
            entry.kind = kAnchorName;
            state.links.append({name, entry});
        }
        // A named anchor has no visible text, so the link look is dropped at once.
        RestoreLinkSave(state);
    }
}

void DoIMG(RenderState &state)
{
    RichEdit &edit = state.display;
    const QString src = GetAttr(state, u"SRC");
    if (src.isEmpty())
        return;
    BeginLinkLook(state);

    // Width comes from the WIDTH attribute, then the IMG rule of the style sheet, then the rule
    // for the tag's class, a later non-empty one overriding an earlier one.
    QString widthText = GetAttr(state, u"WIDTH");
    const QString elementWidth =
        state.styleSheet.GetValueFromCSS(QStringLiteral("IMG"), QStringLiteral("WIDTH"), {});
    if (!elementWidth.isEmpty())
        widthText = WithoutTrailingPX(elementWidth);
    const QString classValue = GetAttr(state, u"CLASS");
    if (!classValue.isEmpty()) {
        const QString classWidth =
            state.styleSheet.GetValueFromCSS(classValue, QStringLiteral("WIDTH"), QStringLiteral("CLASS"));
        if (!classWidth.isEmpty())
            widthText = WithoutTrailingPX(classWidth);
    }
    const std::optional<int> width = PictureDimension(widthText, edit.ClientWidth());
    const std::optional<int> height = PictureDimension(GetAttr(state, u"HEIGHT"), edit.ClientHeight());

    bool inserted = false;
    const QString file = HelpFilePath(src, state.styleSheetFolder);
    // Only a JPEG that exists as a file is drawn; anything else, or a picture that comes back
    // null, becomes a text placeholder.
    if (!file.isEmpty() && QFileInfo(file).isFile() && IsJpegName(file)) {
        const QImage picture = state.pictures.Picture(file, width, height);
        if (!picture.isNull()) {
            edit.InsertPicture(picture);
            edit.SetSelStart(edit.SelStart() + 1);
            inserted = true;
        }
    }
    if (!inserted) {
        QString alt = GetAttr(state, u"ALT");
        // Without ALT the file-name part of SRC is shown, so "pics/a.jpg" gives [IMAGE: "a.jpg"].
        if (alt.isEmpty())
            alt = FileNamePart(src);
        const QString placeholder = QStringLiteral("[IMAGE: \"") + alt + QStringLiteral("\"]");
        TLinkEntry entry;
        entry.start = edit.SelStart();
        entry.kind = kImagePlaceholder;
        edit.InsertText(placeholder);
        // What the text took in the display, breaks added to a very long one included.
        entry.length = edit.SelStart() - entry.start;
        state.links.append({src, entry});
    }
    RestoreLinkSave(state);
}

} // namespace tessel::help

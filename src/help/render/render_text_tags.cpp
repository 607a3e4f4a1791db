/*
 * Handlers for text-level tags: character styles, paragraphs, headings, code, fonts, spans, quotes
 * and rules, plus tags that only switch state or load style sheets. Most opening tags save the
 * display's look under their tag name with SaveAttributes, change it, then call ApplyTagCSS so the
 * style sheet can adjust it further; the closing tag calls RestoreAttributes under the same name.
 * PRE and CODE also keep the font name and size in state.codeSave, while FONT, SPAN and PRE track
 * their open state in flags so that a closing tag without an opening one does nothing. STYLE's
 * closing tag loads state.styleText into the style sheet and empties it, and LINK loads a
 * style-sheet file.
 */
#include "help/render/internal/render_text_tags.h"

#include "help/markup/help_links.h"
#include "help/markup/html_color.h"
#include "help/markup/tag_values.h"
#include "help/markup/text_reading.h"

#include <cmath>

namespace tessel::help {

namespace {

ParagraphAlignment AlignmentFromAttribute(const QString &upperAlign, ParagraphAlignment otherwise)
{
    // Expects an upper-cased value; anything but LEFT, RIGHT or CENTER gives otherwise.
    if (upperAlign == u"LEFT")
        return ParagraphAlignment::Left;
    if (upperAlign == u"RIGHT")
        return ParagraphAlignment::Right;
    if (upperAlign == u"CENTER")
        return ParagraphAlignment::Center;
    return otherwise;
}

int ClampToInt(qint64 value)
{
    // Saturates at the int limits instead of wrapping; SetFontSize then ignores any result below
    // 1.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// SIZE of FONT: "+n" and "-n" step by three points, 1 to 7 pick a fixed size.
void ApplyFontSizeAttribute(RichEdit &edit, const QString &sizeText)
{
    // SIZE="3" picks kAbsoluteSizes[2], 10 points; on a 10-point font "+2" gives 16 and "-5" gives
    // -5, which SetFontSize ignores. An unsigned number outside 1 to 7 changes nothing.
    static constexpr std::array<int, 7> kAbsoluteSizes = {4, 7, 10, 13, 14, 19, 27};
    QStringView text = sizeText;
    int sign = 0;
    if (text.startsWith(u'+'))
        sign = 1;
    else if (text.startsWith(u'-'))
        sign = -1;
    if (sign != 0)
        text = text.sliced(1);
    int n = 0;
    if (!TryReadWholeNumber(TrimControls(text), n))
        return;
    if (sign != 0)
        edit.SetFontSize(ClampToInt(qint64(edit.FontSize()) + sign * 3 * qint64(n)));
    else if (n >= 1 && n <= 7)
        edit.SetFontSize(kAbsoluteSizes[std::size_t(n - 1)]);
}

void EnterCodeFont(RenderState &state)
{
    RichEdit &edit = state.display;
    // Must run before UseCodeFont, which changes the values kept here.
    state.codeSave.size = edit.FontSize();
    state.codeSave.fontName = edit.FontName();
}

void UseCodeFont(RenderState &state)
{
    RichEdit &edit = state.display;
    edit.SetFontName(QStringLiteral("Courier New"));
    // Code is one point smaller than the text around it; from a 1-point font this asks for 0,
    // which SetFontSize ignores.
    edit.SetFontSize(edit.FontSize() - 1);
}

void LeaveCodeFont(RenderState &state)
{
    RichEdit &edit = state.display;
    edit.SetFontName(state.codeSave.fontName);
    edit.SetFontSize(state.codeSave.size);
}

} // namespace

void DoStyleTag(RenderState &state, FontStyle style)
{
    RichEdit &edit = state.display;
    // Opening adds the flag and closing clears only that flag, so flags set by outer tags stay.
    if (state.tag.opening)
        edit.SetStyle(edit.Style() | style);
    else
        edit.SetStyle(edit.Style() & ~FontStyles(style));
}

void DoBR(RenderState &state)
{
    NewLine(state);
}

void DoCENTER(RenderState &state)
{
    // Closing CENTER always goes back to left alignment, not to the alignment before the tag.
    state.display.SetAlignment(state.tag.opening ? ParagraphAlignment::Center : ParagraphAlignment::Left);
}

void DoP(RenderState &state)
{
    RichEdit &edit = state.display;
    // DoHeading reads lastPOpening to add a separating line right after an opening P.
    state.lastPOpening = state.tag.opening;
    // A new line is skipped when the caret's display line is blank or on the document's first
    // line, so paragraphs do not stack empty lines.
    if (!edit.CaretLineBlank() && !edit.CaretOnFirstLine())
        NewLine(state);
    if (!state.tag.opening) {
        RestoreAttributes(state);
        return;
    }
    // An opening P then adds one more line as the gap before its text.
    NewLine(state);
    SaveAttributes(state);
    ApplyTagCSS(state);
    edit.SetAlignment(AlignmentFromAttribute(GetAttr(state, u"ALIGN").toUpper(), ParagraphAlignment::Left));
}

void DoHeading(RenderState &state, int level)
{
    // A heading level must lie in 1 to 5, since it indexes kIncrements: levels 1 to 5 add 12, 7,
    // 5, 2 and 1 points.
    static constexpr std::array<int, 5> kIncrements = {12, 7, 5, 2, 1};
    RichEdit &edit = state.display;
    if (!state.tag.opening) {
        // Only H1 to H3 end with a new line.
        if (level <= 3)
            NewLine(state);
        RestoreAttributes(state);
        return;
    }
    if (state.lastPOpening)
        NewLine(state);
    SaveAttributes(state);
    state.headingTag = QStringLiteral("H%1").arg(level);
    NewLine(state);
    // H1 adds an extra line and adds bold to the current style, H2 keeps the style, H3 replaces it
    // with bold italic, and other levels with bold alone.
    switch (level) {
    case 1:
        NewLine(state);
        edit.SetStyle(edit.Style() | FontStyle::Bold);
        break;
    case 2:
        break;
    case 3:
        edit.SetStyle(FontStyle::Bold | FontStyle::Italic);
        break;
    default:
        edit.SetStyle(FontStyle::Bold);
        break;
    }
    edit.SetFontSize(edit.FontSize() + kIncrements[std::size_t(level - 1)]);
    // ALIGN falls back to the paragraph's current alignment, unlike P, which falls back to left.
    edit.SetAlignment(AlignmentFromAttribute(GetAttr(state, u"ALIGN").toUpper(), edit.Alignment()));
    ApplyTagCSS(state);
}

void DoPRE(RenderState &state)
{
    if (state.tag.opening) {
        // The codeSave values are taken before the new line and the code font, so the closing tag
        // returns to the look from before PRE.
        state.inPre = true;
        SaveAttributes(state);
        EnterCodeFont(state);
        NewLine(state);
        UseCodeFont(state);
        ApplyTagCSS(state);
    } else if (state.inPre) {
        state.inPre = false;
        NewLine(state);
        LeaveCodeFont(state);
        RestoreAttributes(state);
    }
}

void DoCODE(RenderState &state)
{
    // Inline code changes only the font and starts no new line.
    if (state.tag.opening) {
        SaveAttributes(state);
        EnterCodeFont(state);
        UseCodeFont(state);
        ApplyTagCSS(state);
    } else {
        LeaveCodeFont(state);
        RestoreAttributes(state);
    }
}

void DoSTYLE(RenderState &state)
{
    if (state.tag.opening) {
        state.inStyle = true;
        return;
    }
    state.inStyle = false;
    // Rules from the collected text take effect for tags that follow.
    state.styleSheet.LoadCSSFromString(state.styleText);
    state.styleText.clear();
}

void DoFONT(RenderState &state)
{
    RichEdit &edit = state.display;
    if (!state.tag.opening) {
        if (state.inFont) {
            state.inFont = false;
            RestoreAttributes(state);
            // linkSave.size becomes -1 so a later RestoreLinkSave keeps the size just restored
            // rather than one saved before the font changed.
            state.linkSave.size = -1;
        }
        return;
    }
    SaveAttributes(state);
    state.inFont = true;
    ApplyTagCSS(state);
    // SIZE, COLOR, FACE and STYLE are applied after the style sheet, so the tag's own attributes
    // override its rules.
    const QString size = GetAttr(state, u"SIZE");
    if (!size.isEmpty())
        ApplyFontSizeAttribute(edit, size);
    const QString colorText = GetAttr(state, u"COLOR");
    if (!colorText.isEmpty()) {
        const int color = ParseHTMLColor(colorText);
        if (color != kNoHTMLColor)
            edit.SetColor(color);
    }
    const QString face = GetAttr(state, u"FACE");
    if (!face.isEmpty())
        edit.SetFontName(face);
    const QString style = GetAttr(state, u"STYLE");
    if (!style.isEmpty())
        ApplyInlineStyle(state, style);
}

void DoSPAN(RenderState &state)
{
    if (state.tag.opening) {
        state.inSpan = true;
        SaveAttributes(state);
        ApplyTagCSS(state);
        const QString style = GetAttr(state, u"STYLE");
        if (!style.isEmpty())
            ApplyInlineStyle(state, style);
    } else if (state.inSpan) {
        state.inSpan = false;
        RestoreAttributes(state);
    }
}

// The rule is measured in the font it is drawn in and never comes out wider than asked, so a full-width
// rule stays on its line.
void InsertRule(RenderState &state, int marginPixels, int width, bool percentage)
{
    RichEdit &edit = state.display;
    // The rule is drawn in color 0 with no style flags.
    edit.SetColor(0);
    edit.SetStyle({});
    // Available space is the smaller of the client width less the margin and the caret paragraph's
    // line width.
    const qreal available = std::min<qreal>(edit.ClientWidth() - qreal(marginPixels), edit.LineWidth());
    // One underscore's width, at least 1 so the division below never divides by zero.
    const qreal underscore = std::max<qreal>(edit.InsertionAdvance(u'_'), 1);
    qreal target = 0;
    // Percentages above 100 are capped: 50 percent of 400 pixels with 7-pixel underscores gives a
    // target of 200 and floor(200 / 7) = 28 underscores.
    if (percentage)
        target = available * std::min(width, 100) / 100;
    else
        target = std::min(available, qreal(width));
    // At least one, as an unreadable width has always given.
    const qint64 count = std::max<qint64>(1, qint64(std::floor(std::max<qreal>(target, 0) / underscore)));
    edit.InsertText(QString(qsizetype(count), u'_'));
}

void DoHR(RenderState &state)
{
    RichEdit &edit = state.display;
    // Alignment, color and size are kept in ruleAlignment and linkSave and set back after the
    // rule; the rule is drawn at 10 points on a line of its own.
    state.ruleAlignment = edit.Alignment();
    state.linkSave.color = edit.Color();
    state.linkSave.size = edit.FontSize();
    if (GetAttr(state, u"ALIGN").toUpper() == u"CENTER")
        edit.SetAlignment(ParagraphAlignment::Center);
    const RuleWidth rule = ParseRuleWidth(GetAttr(state, u"WIDTH").toUpper());
    edit.SetFontSize(10);
    NewLine(state);
    InsertRule(state, state.marginPixels, rule.width, rule.percentage);
    NewLine(state);
    edit.SetAlignment(state.ruleAlignment);
    edit.SetColor(state.linkSave.color);
    edit.SetFontSize(state.linkSave.size);
}

void DoSCRIPT(RenderState &state)
{
    // Only sets the flag.
    state.inScript = state.tag.opening;
}

void DoHEAD(RenderState &state)
{
    // Only sets the flag.
    state.inHead = state.tag.opening;
}

void DoLINK(RenderState &state)
{
    if (!state.tag.opening)
        return;
    const QString href = GetAttr(state, u"HREF");
    // REL is compared in upper case, so "stylesheet" in any case loads the file; without HREF
    // nothing is loaded.
    if (GetAttr(state, u"REL").toUpper() != u"STYLESHEET" || href.isEmpty())
        return;
    // Like every name in a page: beside the help file, never in whatever folder the program runs in.
    const QString file = HelpFilePath(href, state.styleSheetFolder);
    if (!file.isEmpty())
        state.styleSheet.LoadCSSFromFile(file);
}

void DoBLOCKQUOTE(RenderState &state)
{
    RichEdit &edit = state.display;
    if (state.tag.opening) {
        SaveAttributes(state);
        ++state.blockquoteDepth;
        NewLine(state);
        // Both sides get 30 more points of indent, taken off again by the closing tag;
        // SetFirstIndent and SetRightIndent floor at 0.
        edit.SetFirstIndent(edit.FirstIndent() + 30);
        edit.SetRightIndent(edit.RightIndent() + 30);
        ApplyTagCSS(state);
    } else {
        --state.blockquoteDepth;
        NewLine(state);
        edit.SetFirstIndent(edit.FirstIndent() - 30);
        edit.SetRightIndent(edit.RightIndent() - 30);
        RestoreAttributes(state);
    }
}

void DoCITE(RenderState &state)
{
    RichEdit &edit = state.display;
    if (state.tag.opening) {
        SaveAttributes(state);
        // Italic is added to the current style rather than replacing it.
        edit.SetStyle(edit.Style() | FontStyle::Italic);
        ApplyTagCSS(state);
    } else {
        RestoreAttributes(state);
    }
}

} // namespace tessel::help

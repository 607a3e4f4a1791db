/*
 * Shared steps that the tag handlers call on a RenderState: reading tag attributes, starting
 * lines, applying style-sheet and inline styles, and saving and restoring the display's look.
 * SaveAttributes and RestoreAttributes pair up by element name through state.savedAttributes,
 * which holds one record per name, so a nested element of the same name overwrites the outer one's
 * record. BeginLinkLook and RestoreLinkSave pair up through the single state.linkSave, whose
 * values last only until the next BeginLinkLook.
 */
#include "help/render/internal/render_state.h"

#include "help/markup/html_color.h"
#include "help/markup/tag_values.h"

#include <algorithm>

namespace tessel::help {

void NewLine(RenderState &state)
{
    state.display.NewLine();
}

QString GetAttr(const RenderState &state, QStringView name)
{
    return state.tag.GetAttr(name);
}

// Finds or appends the record for the current tag's name and fills it from the display's current
// look. The list only grows, so later tags of the same name reuse and overwrite their record.
void SaveAttributes(RenderState &state)
{
    auto record = std::find_if(state.savedAttributes.begin(), state.savedAttributes.end(),
                               [&](const TSaveAttributesRec &r) { return r.elem == state.tag.name; });
    if (record == state.savedAttributes.end()) {
        state.savedAttributes.push_back({});
        record = std::prev(state.savedAttributes.end());
        record->elem = state.tag.name;
    }
    RichEdit &edit = state.display;
    record->savsiz = edit.FontSize();
    record->savcol = edit.Color();
    record->savfontname = edit.FontName();
    record->savstyle = edit.Style();
    record->savalignment = edit.Alignment();
}

// Reapplies what SaveAttributes kept under the current tag's name, skipping values that already
// match. A size or color of -1, or an empty font name, counts as not saved and is left alone. With
// no record only the background can change.
void RestoreAttributes(RenderState &state)
{
    RichEdit &edit = state.display;
    const auto record = std::find_if(state.savedAttributes.begin(), state.savedAttributes.end(),
                                     [&](const TSaveAttributesRec &r) { return r.elem == state.tag.name; });
    if (record != state.savedAttributes.end()) {
        if (edit.Alignment() != record->savalignment)
            edit.SetAlignment(record->savalignment);
        if (record->savsiz != -1 && edit.FontSize() != record->savsiz)
            edit.SetFontSize(record->savsiz);
        if (record->savcol != -1 && edit.Color() != record->savcol)
            edit.SetColor(record->savcol);
        if (!record->savfontname.isEmpty() && edit.FontName() != record->savfontname)
            edit.SetFontName(record->savfontname);
        if (edit.Style() != record->savstyle)
            edit.SetStyle(record->savstyle);
    }
    // The background kept by ApplyInlineStyle is put back whatever the tag is, unless it equals
    // kNoSavedBackground; the stored value itself is not reset here.
    if (state.savedBackground != kNoSavedBackground)
        edit.SetSelBackColor(state.savedBackground);
}

void ApplyTagCSS(RenderState &state)
{
    // Style-sheet rules are looked up by the tag's CLASS, its name and its ID.
    state.styleSheet.DoCSS(state.display, GetAttr(state, u"CLASS"), state.tag.name, GetAttr(state, u"ID"));
}

void ApplyInlineStyle(RenderState &state, QStringView styleText)
{
    // A property that is missing or unreadable leaves that part of the display as it is.
    RichEdit &edit = state.display;
    const QString family = GetStyleValue(styleText, u"font-family");
    if (!family.isEmpty())
        edit.SetFontName(family);
    ApplyFontSize(edit, GetStyleValue(styleText, u"font-size"));
    const QString background = GetStyleValue(styleText, u"background-color");
    const int backgroundColor = ParseHTMLColor(background);
    // The old background is kept only when a new one is actually set, so RestoreAttributes has
    // something to put back.
    if (!background.isEmpty() && backgroundColor != kNoHTMLColor) {
        state.savedBackground = edit.GetSelBackColor();
        edit.SetSelBackColor(backgroundColor);
    }
    // Values are compared in upper case, so "italic" matches; a match replaces the whole style
    // with that one flag rather than adding it.
    const QString fontStyle = GetStyleValue(styleText, u"font-style").toUpper();
    if (fontStyle == u"BOLD")
        edit.SetStyle(FontStyle::Bold);
    else if (fontStyle == u"ITALIC")
        edit.SetStyle(FontStyle::Italic);
    else if (fontStyle == u"UNDERLINE")
        edit.SetStyle(FontStyle::Underline);
    else if (fontStyle == u"STRIKEOUT")
        edit.SetStyle(FontStyle::StrikeOut);
    const int color = ParseHTMLColor(GetStyleValue(styleText, u"color"));
    if (color != kNoHTMLColor)
        edit.SetColor(color);
}

void BeginLinkLook(RenderState &state)
{
    // Keeps style, size, color and font name in linkSave, then adds underline to the current style
    // and switches to the link color.
    RichEdit &edit = state.display;
    state.linkSave.style = edit.Style();
    state.linkSave.size = edit.FontSize();
    state.linkSave.color = edit.Color();
    state.linkSave.fontName = edit.FontName();
    edit.SetStyle(edit.Style() | FontStyle::Underline);
    edit.SetColor(state.linkColor);
}

void RestoreLinkSave(RenderState &state)
{
    RichEdit &edit = state.display;
    // SetFontSize ignores sizes below 1, so a linkSave.size of -1 leaves the current size
    // unchanged.
    edit.SetFontSize(state.linkSave.size);
    edit.SetColor(state.linkSave.color);
    edit.SetFontName(state.linkSave.fontName);
    edit.SetStyle(state.linkSave.style);
}

} // namespace tessel::help

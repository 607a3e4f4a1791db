/*
 * Implements the test display. The constructor fixes the font and the size, and Render wraps the
 * QTextEdit for the renderer and fills the link table. The readers walk the resulting
 * QTextDocument back into plain values, so tests can compare text, alignment, indents, colours and
 * styles. Colours come back in the renderer's integer form through RichEdit::FromQColor.
 */
#include "render_fixture.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace tessel::help::test {

RenderedDocument::RenderedDocument(bool shown)
{
    edit.document()->setDefaultFont(QFont(QStringLiteral("Tahoma"), 10));
    edit.resize(600, 400);
    edit.setReadOnly(true);
    if (shown)
        edit.show(); // the viewport takes its size only once shown
}

void RenderedDocument::Render(const QString &html, bool clearing, const QString &styleSheetFolder)
{
    // The wrapper lives only for this call. The link table belongs to the fixture, so entries
    // build up across calls unless clearing empties the table.
    ControlRichEdit display(&edit);
    RenderHTML(*display, html, clearing, kBlue, styleSheetFolder, links, 0);
}

QStringList RenderedDocument::BlockTexts() const
{
    QStringList texts;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        texts.append(block.text());
    return texts;
}

std::vector<BlockView> RenderedDocument::Blocks() const
{
    std::vector<BlockView> blocks;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        ParagraphAlignment alignment = ParagraphAlignment::Left;
        // Right is checked before centre. Any other alignment, including justified, reads as Left.
        if (format.alignment() & Qt::AlignRight)
            alignment = ParagraphAlignment::Right;
        else if (format.alignment() & Qt::AlignHCenter)
            alignment = ParagraphAlignment::Center;
        blocks.push_back(
            {block.text(), alignment, RichEdit::FirstIndentOf(format), RichEdit::RightIndentOf(format)});
    }
    return blocks;
}

QTextCharFormat RenderedDocument::FormatOf(const QString &text) const
{
    const QTextCursor found = edit.document()->find(text, 0, QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(found.isNull()) << "no " << text.toStdString() << " in " << PlainText().toStdString();
    if (found.isNull())
        return {};
    QTextCursor first(edit.document());
    // A cursor reports the format of the character before its position. Placing it one past the
    // match start therefore gives the format of the match's first character.
    first.setPosition(found.selectionStart() + 1);
    return first.charFormat();
}

int RenderedDocument::ColorOf(const QString &text) const
{
    const QTextCharFormat format = FormatOf(text);
    // Text with no foreground set is drawn in the palette's text colour, so that colour is
    // reported rather than the format's empty default brush.
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return RichEdit::FromQColor(edit.palette().color(QPalette::Text));
    return RichEdit::FromQColor(format.foreground().color());
}

FontStyles RenderedDocument::StyleOf(const QString &text) const
{
    const QTextCharFormat format = FormatOf(text);
    FontStyles style;
    // Any weight from bold upward counts as bold.
    if (format.fontWeight() >= QFont::Bold)
        style |= FontStyle::Bold;
    if (format.fontItalic())
        style |= FontStyle::Italic;
    if (format.fontUnderline())
        style |= FontStyle::Underline;
    if (format.fontStrikeOut())
        style |= FontStyle::StrikeOut;
    return style;
}

int RenderedDocument::SizeOf(const QString &text) const
{
    // Sizes are rounded to whole points to match the integer sizes the tests compare against.
    return qRound(FormatOf(text).fontPointSize());
}

QString RenderedDocument::FontOf(const QString &text) const
{
    const QStringList families = FormatOf(text).fontFamilies().toStringList();
    // Only the first family counts; an empty family list gives an empty string.
    return families.isEmpty() ? QString() : families.first();
}

} // namespace tessel::help::test

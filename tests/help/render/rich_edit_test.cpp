/*
 * Drives RichEdit against a bare QTextDocument with a fixed RichEditView, checking how inserted
 * text, attributes and caret queries read back from the document. Each test builds a RichEdit from
 * the fixture's document, a caret at its start and the view. The view alone supplies client size,
 * dots per inch and the window colours. Colours cross as integers packed blue, green, red,
 * converted by ToQColor and FromQColor. HandBack returns the caret carrying the insertion
 * attributes, so a later RichEdit built from it reads the same style.
 */
#include "help/render/rich_edit.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tessel::help {
namespace {

// A document shown nowhere: the control is known only by the values of the view.
class RichEditTest : public ::testing::Test
{
protected:
    // The default font is the baseline that the attribute test falls back to: size 10 and the name
    // Tahoma.
    RichEditTest() { document.setDefaultFont(QFont(QStringLiteral("Tahoma"), 10)); }
    QTextCursor Caret() { return QTextCursor(&document); }

    QTextDocument document;
    // Client size 300 by 200, 120 dots per inch, then the window colour and the window text
    // colour; QColor(0x20, 0x20, 0x30) reads back as 0x302020 because the blue byte comes first.
    RichEditView view{QSize(300, 200), 120, QColor(0x20, 0x20, 0x30), QColor(0xF0, 0xE0, 0xD0)};
};

TEST_F(RichEditTest, LineBreaksOfEveryKindMakeOneParagraphEach)
{
    {
        RichEdit rich(document, Caret(), view);
        // Each of CR LF, a lone CR and a lone LF ends one paragraph, while LF followed by CR is
        // two breaks, hence the empty paragraph between d and e.
        rich.InsertText("a\r\nb\rc\nd\n\re");
    }
    EXPECT_EQ(document.toPlainText(), "a\nb\nc\nd\n\ne");
}

TEST_F(RichEditTest, AttributesStayWithinWhatTheControlCanShow)
{
    RichEdit rich(document, Caret(), view);
    rich.SetFontSize(0);
    // Zero and negative sizes are ignored, leaving the default 10, but too large a size is clamped
    // to 1638 rather than ignored.
    EXPECT_EQ(rich.FontSize(), 10);
    rich.SetFontSize(-4);
    EXPECT_EQ(rich.FontSize(), 10);
    rich.SetFontSize(5000);
    EXPECT_EQ(rich.FontSize(), 1638);
    rich.SetColor(-1);
    rich.SetColor(0x1FFFFFFF);
    // Both out-of-range values are rejected, so the colour is still the view's window text colour.
    EXPECT_EQ(rich.Color(), rich.WindowTextColor());
    rich.SetFontName({});
    EXPECT_EQ(rich.FontName(), "Tahoma");
    rich.SetFirstIndent(-10);
    rich.SetRightIndent(-30);
    EXPECT_EQ(rich.FirstIndent(), 0);
    EXPECT_EQ(rich.RightIndent(), 0);
    rich.SetFirstIndent(72);
    EXPECT_EQ(rich.FirstIndent(), 72);
    // An indent of 72 comes out as one inch of margin, so the left margin equals the view's 120
    // dots per inch.
    EXPECT_NEAR(document.firstBlock().blockFormat().leftMargin(), view.dotsPerInch, 0.01);
}

TEST_F(RichEditTest, BackgroundIsAutomaticUntilSetAndWindowTextMakesItAutomaticAgain)
{
    RichEdit rich(document, Caret(), view);
    EXPECT_EQ(rich.GetSelBackColor(), rich.WindowColor());
    rich.SetSelBackColor(0x00FFFF);
    EXPECT_EQ(rich.GetSelBackColor(), 0x00FFFF);
    rich.InsertText("marked");
    // Setting the window text colour as background switches back to automatic, which reads as the
    // window colour, and text inserted after it gets no brush.
    rich.SetSelBackColor(rich.WindowTextColor());
    EXPECT_EQ(rich.GetSelBackColor(), rich.WindowColor());
    rich.InsertText("plain");
    QTextCursor cursor(&document);
    // A cursor's format is that of the character before it: position 1 follows the m of marked,
    // and position 8 follows the l of plain.
    cursor.setPosition(1);
    EXPECT_EQ(RichEdit::FromQColor(cursor.charFormat().background().color()), 0x00FFFF);
    cursor.setPosition(8);
    EXPECT_EQ(cursor.charFormat().background().style(), Qt::NoBrush);
}

TEST_F(RichEditTest, SizeAndColoursAreTheView)
{
    RichEdit rich(document, Caret(), view);
    EXPECT_EQ(rich.ClientWidth(), 300);
    EXPECT_EQ(rich.ClientHeight(), 200);
    EXPECT_EQ(rich.WindowColor(), 0x302020);
    EXPECT_EQ(rich.WindowTextColor(), 0xD0E0F0);
    EXPECT_EQ(rich.Color(), 0xD0E0F0);
}

TEST_F(RichEditTest, ColoursCrossAsBlueGreenRed)
{
    EXPECT_EQ(RichEdit::ToQColor(0x0080FF), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(RichEdit::FromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);
}

TEST_F(RichEditTest, CaretLinesAreDisplayLines)
{
    document.setTextWidth(200); // wrapping needs a width
    RichEdit rich(document, Caret(), view);
    rich.BeginUpdate(); // as when rendering: the control itself lays nothing out meanwhile
    EXPECT_TRUE(rich.CaretOnFirstLine());
    EXPECT_TRUE(rich.CaretLineBlank());
    rich.InsertText("first line");
    EXPECT_TRUE(rich.CaretOnFirstLine());
    EXPECT_FALSE(rich.CaretLineBlank());
    rich.InsertText(" that is long enough to wrap in a narrow window");
    // At width 200 the sentence wraps, so the caret at its end is on a later display line though
    // still in the first paragraph.
    EXPECT_FALSE(rich.CaretOnFirstLine());
    EXPECT_FALSE(rich.CaretLineBlank());
    rich.SetSelStart(2);
    EXPECT_TRUE(rich.CaretOnFirstLine());
    rich.SetSelStart(100000);
    // 100000 clamps the caret to the end; the new paragraph holds only a space, a tab and a space,
    // which counts as blank.
    rich.InsertText("\n \t ");
    EXPECT_FALSE(rich.CaretOnFirstLine());
    EXPECT_TRUE(rich.CaretLineBlank());
    rich.InsertText("x");
    EXPECT_FALSE(rich.CaretLineBlank());
    // Moving back one puts the caret before x, so y goes into the line already queried, which must
    // still read as not blank.
    rich.SetSelStart(rich.SelStart() - 1);
    rich.InsertText("y"); // before what was already looked at
    EXPECT_FALSE(rich.CaretLineBlank());
    rich.EndUpdate();

    rich.SetSelStart(100000);
    EXPECT_EQ(rich.SelStart(), int(document.toPlainText().size()));
    // Positions outside the text clamp to its ends, both beyond the last character and below zero.
    rich.SetSelStart(-3);
    EXPECT_EQ(rich.SelStart(), 0);
}

TEST_F(RichEditTest, AppendLineAddsAtTheEndWhateverTheCaret)
{
    RichEdit rich(document, Caret(), view);
    rich.AppendLine("one");
    rich.AppendLine("two");
    rich.SetSelStart(0);
    rich.InsertText("x");
    rich.AppendLine("three");
    // The first line is appended without a leading break and later ones each start a new
    // paragraph; the x typed at the start does not change where three goes.
    EXPECT_EQ(document.toPlainText(), "xone\ntwo\nthree");
}

TEST_F(RichEditTest, HandsBackTheCaretWithTheInsertionAttributes)
{
    RichEdit rich(document, Caret(), view);
    rich.BeginUpdate();
    rich.InsertText("abc");
    rich.SetStyle(FontStyle::Italic);
    // Clear removes abc, so the text afterwards is only de.
    rich.Clear();
    rich.InsertText("de");
    rich.SetStyle(FontStyle::Bold);
    // Left open on purpose: handing back ends the update.
    const QTextCursor caret = rich.HandBack();
    EXPECT_EQ(document.toPlainText(), "de");
    EXPECT_EQ(caret.position(), 2);
    EXPECT_EQ(caret.charFormat().fontWeight(), QFont::Bold);
    RichEdit again(document, caret, view);
    // A RichEdit made from the handed-back caret reads its style from the caret's format: bold
    // alone, as set last.
    EXPECT_EQ(again.Style(), FontStyles(FontStyle::Bold));
}

} // namespace
} // namespace tessel::help

/*
 * Renders small pages and checks the paragraphs and character formats that come out. The topics
 * are: white space, comments and unfinished tags, entities, style tags, FONT and SPAN attributes,
 * paragraphs and headings, style rules and linked style sheets, horizontal rules, and appending
 * without clearing. Colours are compared in the 0x00BBGGRR form, so red is 0x0000FF and blue is
 * 0xFF0000.
 */
#include "render_fixture.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tessel::help {
namespace {

using test::RenderedDocument;
using S = FontStyles;

constexpr int kRed = 0x0000FF;

TEST(RenderText, WhiteSpaceShrinksWithinARunAndLineBreaksJoinWords)
{
    // Blanks and tabs shrink to one within a run of text, but blanks on both sides of a tag each
    // stay, as in "a  b". A line break alone joins words with nothing between them. PRE keeps
    // blanks and shows a tab as one blank, and DIV adds no paragraph.
    const struct
    {
        const char *html;
        QStringList blocks;
    } cases[] = {
        {"a  <b>b</b>  c", {"a b c"}},
        {"a <b> b</b>", {"a  b"}},
        {"one\r\ntwo", {"onetwo"}},
        {"one \n two", {"one  two"}},
        {"tab\t\tbed", {"tab bed"}},
        {"<pre>a  b\r\n\tc</pre>d", {"", "a  b", " c", "d"}},
        {"x<div>y</div>z", {"xyz"}},
        {"<title>Shown</title>", {"Shown"}},
        {"<html><body>Body</body></html>", {"Body"}},
        {"\xC3\xAF\xC2\xBB\xC2\xBFStart", {"Start"}}, // a byte-order mark read as 8-bit text
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html);
        RenderedDocument doc;
        doc.Render(QString::fromUtf8(c.html));
        EXPECT_EQ(doc.BlockTexts(), c.blocks);
    }
}

TEST(RenderText, TagsCommentsAndUnfinishedMarkup)
{
    // A "<!--" with a "-->" anywhere after it swallows everything up to that point, other tags
    // included. A blank before the slash, as in "<P />", makes an opening P that adds an empty
    // paragraph.
    const struct
    {
        const char *html;
        QStringList blocks;
    } cases[] = {
        {"a<!---->b", {"ab"}},
        {"a<!-- <b>x</b> -->b", {"ab"}},
        {"a<!-- x>b", {"ab"}},   // no "-->": an ordinary tag named "!--"
        {"a<!-->b-->c", {"ac"}}, // "-->" must come after the opening dashes
        {"a<!--x>b<!--y>c<!--z-->d", {"ad"}},
        {"a<!--x>b<!--y>c<!--z>d", {"abcd"}}, // none ends: each is an ordinary tag
        {"a < b", {"a "}},                    // no ">" later: rendering stops
        {"a <b>b<!-- never closed", {"a b"}},
        {"one<BR/>two<br>three", {"one", "two", "three"}},
        {"x<p>one<P/>two", {"x", "one", "two"}}, // "P/" is a closing P
        {"x<p>one<P />two", {"x", "one", "", "two"}},
        {"x<", {"x"}},
        {"x</", {"x"}},
        {"x<>y</>z", {"xyz"}},
        {"&lt;b&gt; &amp;amp; caf&eacute; &#8364;", {QStringLiteral(u"<b> &amp; caf\u00E9 \u00AC")}},
        {"before&#0;after<b>bold</b>", {"beforebold"}},
        {"before&#x;after", {"before"}},
        {"\xE4\xB8\xAD&euro;", {QStringLiteral(u"?\u20AC")}}, // a character the code page lacks
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html);
        RenderedDocument doc;
        doc.Render(QString::fromUtf8(c.html));
        EXPECT_EQ(doc.BlockTexts(), c.blocks);
    }
}

TEST(RenderText, StyleTagsAddAndRemoveAttributes)
{
    RenderedDocument doc;
    // A blank after "<" still leaves a tag, so "< b>" is bold. CODE switches to a monospace face
    // at 9 points, while CITE and Q are italic.
    doc.Render(
        "< b>bold</ b> <i>ital<u>both</u></i> <code>mono</code> <cite>cited</cite> <q>quoted</q> plain");
    EXPECT_EQ(doc.StyleOf("bold"), S(FontStyle::Bold));
    EXPECT_EQ(doc.StyleOf("ital"), S(FontStyle::Italic));
    EXPECT_EQ(doc.StyleOf("both"), FontStyle::Italic | FontStyle::Underline);
    EXPECT_EQ(doc.FontOf("mono"), "Courier New");
    EXPECT_EQ(doc.SizeOf("mono"), 9);
    EXPECT_EQ(doc.FontOf("plain"), "Tahoma");
    EXPECT_EQ(doc.SizeOf("plain"), 10);
    EXPECT_EQ(doc.StyleOf("cited"), S(FontStyle::Italic));
    EXPECT_EQ(doc.StyleOf("quoted"), S(FontStyle::Italic));
    EXPECT_EQ(doc.StyleOf("plain"), S());
}

TEST(RenderText, FontTagSizesColoursAndFaces)
{
    const struct
    {
        const char *html;
        int size;
        int color;
        const char *font;
    } cases[] = {
        {"<font size=+1>word</font>", 13, 0, "Tahoma"},
        {"<font size=-2>word</font>", 4, 0, "Tahoma"},
        {"<font size=7>word</font>", 27, 0, "Tahoma"},
        {"<font size=1>word</font>", 4, 0, "Tahoma"},
        {"<font size=8>word</font>", 10, 0, "Tahoma"},
        {"<font size=big>word</font>", 10, 0, "Tahoma"},
        {"<font size=+999999999>word</font>", 1638, 0, "Tahoma"},
        {"<font color=red>word</font>", 10, kRed, "Tahoma"},
        {"<font color=#00ff00>word</font>", 10, 0x00FF00, "Tahoma"},
        {"<font color=grey>word</font>", 10, 0, "Tahoma"},
        {"<font face=\"Arial, Helvetica\">word</font>", 10, 0, "Arial, Helvetica"},
        {"<font style=\"font-size: 12px; color: red\">word</font>", 12, kRed, "Tahoma"},
        {"<font style=\"font-size: 12px ;\">word</font>", 10, 0, "Tahoma"},
        {"<font style=\"font-family: Courier New\">word</font>", 10, 0, "Courier New"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html);
        RenderedDocument doc;
        doc.Render(QString::fromUtf8(c.html) + "after");
        EXPECT_EQ(doc.SizeOf("word"), c.size);
        EXPECT_EQ(doc.ColorOf("word"), c.color);
        EXPECT_EQ(doc.FontOf("word"), c.font);
        // The "after" checks show that </font> restores size, colour and face.
        EXPECT_EQ(doc.SizeOf("after"), 10);
        EXPECT_EQ(doc.ColorOf("after"), 0);
        EXPECT_EQ(doc.FontOf("after"), "Tahoma");
    }
}

TEST(RenderText, NestedFontTagsRestoreOnlyOnce)
{
    RenderedDocument doc;
    doc.Render("<font color=red>aaa<font color=blue>bbb</font>ccc</font>ddd");
    // Only the inner close restores, back to red, so "ddd" after the outer close is still red.
    EXPECT_EQ(doc.ColorOf("aaa"), kRed);
    EXPECT_EQ(doc.ColorOf("bbb"), 0xFF0000);
    EXPECT_EQ(doc.ColorOf("ccc"), kRed);
    EXPECT_EQ(doc.ColorOf("ddd"), kRed);
}

TEST(RenderText, SpanStyleSetsBackgroundAndColour)
{
    RenderedDocument doc;
    doc.Render("<span style=\"background-color: yellow; color: red\">marked</span> rest "
               "<span style=\"font-style: strikeout\">gone</span> <span style='font-style: "
               "italic'>quote</span> <span style=\"font-style: normal\">same</span>");
    const QTextCharFormat marked = doc.FormatOf("marked");
    // 0x00FFFF is yellow in the 0x00BBGGRR form; the 0xFFFFFF restored below is white.
    EXPECT_EQ(RichEdit::FromQColor(marked.background().color()), 0x00FFFF);
    EXPECT_EQ(doc.ColorOf("marked"), kRed);
    EXPECT_EQ(doc.ColorOf("rest"), 0);
    // Every later restore puts back the background read before the span: the window colour.
    EXPECT_EQ(RichEdit::FromQColor(doc.FormatOf("rest").background().color()), 0xFFFFFF);
    EXPECT_EQ(doc.StyleOf("gone"), S(FontStyle::StrikeOut));
    EXPECT_EQ(doc.StyleOf("quote"), S()); // single quotes do not delimit a value
    EXPECT_EQ(doc.StyleOf("same"), S());
}

TEST(RenderText, ParagraphsAndHeadings)
{
    RenderedDocument doc;
    doc.Render(
        "<p>one</p><p align=center>two</p><p align=right>three<p>four"
        "<h1>Title</h1>after<h2>Sub</h2><h3>Third</h3><h4 align=right>Four</h4><h5>Five</h5><h6>Six</h6>");
    const std::vector<test::BlockView> blocks = doc.Blocks();
    QStringList texts;
    for (const auto &b : blocks)
        texts.append(b.text);
    // Each P adds an empty paragraph before its text. Headings add empty paragraphs around
    // themselves, except H5 and H6, which add no breaks here, so "Five" and "Six" share one
    // paragraph.
    EXPECT_EQ(texts,
              QStringList({"",      "one", "",    "two", "", "three", "", "four", "",     "", "Title",
                           "after", "",    "Sub", "",    "", "Third", "", "",     "Four", "", "FiveSix"}));
    EXPECT_EQ(blocks[3].alignment, ParagraphAlignment::Center);
    EXPECT_EQ(blocks[5].alignment, ParagraphAlignment::Right);
    EXPECT_EQ(blocks[7].alignment, ParagraphAlignment::Left);
    EXPECT_EQ(blocks[19].alignment, ParagraphAlignment::Left); // the closing tag restores it
    EXPECT_EQ(doc.SizeOf("Title"), 22);
    EXPECT_EQ(doc.StyleOf("Title"), S(FontStyle::Bold));
    EXPECT_EQ(doc.SizeOf("after"), 10);
    EXPECT_EQ(doc.StyleOf("after"), S());
    EXPECT_EQ(doc.SizeOf("Sub"), 17);
    EXPECT_EQ(doc.StyleOf("Sub"), S());
    EXPECT_EQ(doc.StyleOf("Third"), FontStyle::Bold | FontStyle::Italic);
    EXPECT_EQ(doc.SizeOf("Third"), 15);
    EXPECT_EQ(doc.SizeOf("Four"), 12);
    EXPECT_EQ(doc.SizeOf("Five"), 11);
    EXPECT_EQ(doc.SizeOf("Six"), 10);
    EXPECT_EQ(doc.StyleOf("Six"), S());

    // An unclosed heading keeps its alignment to the end of the page.
    doc.Render("<h5 align=center>Mid");
    EXPECT_EQ(doc.Blocks().back().alignment, ParagraphAlignment::Center);
}

// The blank line a heading leaves behind it is as tall as the text the heading returns to.
TEST(RenderText, BlankLinesAfterHeadingsHaveTheBodySize)
{
    RenderedDocument doc;
    doc.Render("<p>body</p>");
    QTextDocument *document = doc.edit.document();
    // Block 1 is "body", after the empty paragraph that P adds, and gives the height of one body
    // line.
    const qreal bodyLine =
        document->documentLayout()->blockBoundingRect(document->findBlockByNumber(1)).height();
    for (const char *html : {"<h1>Title</h1><p>Body", "<h2>Title</h2><p>Body", "<h3>Title</h3><p>Body",
                             "<h1>Title</h1>", "<h2>Title</h2><h3>Next</h3>"}) {
        SCOPED_TRACE(html);
        doc.Render(QString::fromUtf8(html));
        QTextBlock block = document->begin();
        // The heading is found by its text because the number of separators before it differs from
        // case to case.
        while (block.isValid() && block.text() != u"Title")
            block = block.next();
        ASSERT_TRUE(block.next().isValid());
        const QTextBlock blank = block.next();
        EXPECT_EQ(blank.text(), "");
        EXPECT_EQ(qRound(blank.charFormat().fontPointSize()), 10);
        // Within half a pixel of the body line, so the blank is laid out in the body size and not
        // the heading's.
        EXPECT_NEAR(document->documentLayout()->blockBoundingRect(blank).height(), bodyLine, 0.5);
    }
}

// A paragraph's blank line before it depends on the display line the caret is on, so a first paragraph
// that wraps counts as having lines above the caret.
TEST(RenderText, ParagraphsSeparateFromAWrappedFirstParagraph)
{
    const QString wrapped = QStringLiteral("backup items copy folders ").repeated(20);
    const struct
    {
        QString html;
        QStringList blocks;
    } cases[] = {
        {"short<p>next", {"short", "next"}},
        {wrapped + "<p>next", {wrapped, "", "next"}},
        {wrapped + "</p>next", {wrapped, "next"}},
        {"<p>" + wrapped + "</p><p>next", {"", wrapped, "", "next"}},
        {"<p>   </p>   </p>next", {"", "  next"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html.left(40).toStdString());
        RenderedDocument doc;
        doc.Render(c.html);
        EXPECT_EQ(doc.BlockTexts(), c.blocks);
    }
}

TEST(RenderText, StyleRulesApplyAfterTheirBlock)
{
    RenderedDocument doc;
    doc.Render(
        "<h1>early</h1><style>h1 { color: red } p { text-align: center; color: blue } .n {font-size: 150%}"
        "</style><h1>late</h1><p>para</p><p class=N>note</p><span id=x class=n>big</span>");
    // "early" comes before the STYLE block, so the h1 rule does not reach it. A class rule works
    // on SPAN, giving 150% of 10 = 15. The p rule's colour applies, but its text-align leaves
    // every paragraph at Left.
    EXPECT_EQ(doc.ColorOf("early"), 0);
    EXPECT_EQ(doc.ColorOf("late"), kRed);
    EXPECT_EQ(doc.ColorOf("para"), 0xFF0000);
    EXPECT_EQ(doc.SizeOf("big"), 15);
    for (const auto &block : doc.Blocks())
        EXPECT_EQ(block.alignment, ParagraphAlignment::Left) << block.text.toStdString();

    // On headings the rules come after ALIGN, so their alignment holds.
    doc.Render("<style>h2 {text-align: center}</style><h2 align=right>Mid</h2>");
    EXPECT_EQ(doc.Blocks()[1].text, "Mid");
    EXPECT_EQ(doc.Blocks()[1].alignment, ParagraphAlignment::Center);
}

TEST(RenderText, HeadHidesItsTextAndStyle)
{
    RenderedDocument doc;
    doc.Render("<head><title>Hidden</title><style>span {color: red}</style></head><span>one</span>"
               "<style>cite {color: red}</style><cite>two</cite><script>var x = 1;</script>end");
    // HEAD hides the title text and its STYLE block does not apply, so "one" stays 0. A STYLE
    // outside HEAD does apply, and SCRIPT text is not shown.
    EXPECT_EQ(doc.BlockTexts(), QStringList({"onetwoend"}));
    EXPECT_EQ(doc.ColorOf("one"), 0);
    EXPECT_EQ(doc.ColorOf("two"), kRed);
}

TEST(RenderText, LinkedStyleSheetsComeFromTheNameOrTheFolder)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("help.css"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("span { color: red }");
    file.close();
    RenderedDocument doc;
    // A relative href is looked up in the given folder, and an absolute href needs no folder. A
    // rel other than stylesheet loads nothing.
    doc.Render("<link rel=stylesheet href=help.css><span>folder</span>", true, dir.path() + '/');
    EXPECT_EQ(doc.ColorOf("folder"), kRed);
    doc.Render("<link rel=stylesheet href=\"" + dir.filePath("help.css") + "\"><span>named</span>");
    EXPECT_EQ(doc.ColorOf("named"), kRed);
    doc.Render("<link rel=alternate href=help.css><span>other</span>", true, dir.path());
    EXPECT_EQ(doc.ColorOf("other"), 0);
}

TEST(RenderText, CenterAndBlockquoteChangeTheParagraph)
{
    RenderedDocument doc;
    doc.Render("<center>mid</center>left<blockquote>quote</blockquote>out");
    const std::vector<test::BlockView> blocks = doc.Blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].text, "midleft");
    EXPECT_EQ(blocks[0].alignment, ParagraphAlignment::Left); // the closing tag realigns the same paragraph
    EXPECT_EQ(blocks[1].text, "quote");
    // BLOCKQUOTE gives its own paragraph indented 30 on both sides; the text after its close is
    // back at 0.
    EXPECT_EQ(blocks[1].firstIndent, 30);
    EXPECT_EQ(blocks[1].rightIndent, 30);
    EXPECT_EQ(blocks[2].text, "out");
    EXPECT_EQ(blocks[2].firstIndent, 0);
    EXPECT_EQ(blocks[2].rightIndent, 0);
}

// The drawn width of the rule in the rendered page, and whether it stays on one line.
struct DrawnRule
{
    // -1 marks that no rule paragraph was found; lines is the rule's line count, and underscore is
    // the width of one underscore in the rule's own font.
    qreal width = -1;
    int lines = 0;
    qreal underscore = 0;
};

DrawnRule RuleOf(RenderedDocument &doc, const QString &html)
{
    doc.Render(html);
    QTextDocument *document = doc.edit.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A rule is drawn as a paragraph of underscores and is found here by its first character.
        if (!block.text().startsWith('_'))
            continue;
        document->documentLayout()->blockBoundingRect(block); // lays it out
        const QTextLayout *layout = block.layout();
        // The fragment's font is resolved against the document default so that unset properties
        // take their values, which gives the font the underscores are actually drawn in.
        QFont font = block.begin().fragment().charFormat().font().resolve(document->defaultFont());
        return {layout->lineAt(0).naturalTextWidth(), layout->lineCount(),
                QFontMetricsF(font, doc.edit.viewport()).horizontalAdvance('_')};
    }
    return {};
}

// Rules are measured in the font they are drawn in: never wider than asked, at most one underscore
// narrower, and a full-width rule stays on its line.
TEST(RenderText, RulesAreAsWideAsAsked)
{
    RenderedDocument doc;
    doc.edit.document()->setDefaultFont(QFont(QStringLiteral("DejaVu Serif"), 16)); // unlike the rule's
    // The usable line width is the viewport less the document margin on each side.
    const qreal lineWidth = doc.edit.viewport()->width() - 2 * doc.edit.document()->documentMargin();
    ASSERT_GT(lineWidth, 300);
    const struct
    {
        const char *html;
        qreal asked;
    } cases[] = {
        {"<hr>", lineWidth * 0.6},
        {"<hr width=100%>", lineWidth},
        {"<hr width=250%>", lineWidth},
        {"<hr width=25%>", lineWidth * 0.25},
        {"<hr width=100px>", 100},
        {"<hr width=\"100 PX\">", 100},
        {"<hr width=100000>", lineWidth},
        {"<blockquote><hr width=100%></blockquote>", lineWidth - 2 * 30 * doc.edit.logicalDpiX() / 72.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html);
        const DrawnRule rule = RuleOf(doc, QString::fromUtf8(c.html));
        EXPECT_EQ(rule.lines, 1);
        // Only whole underscores are drawn: no wider than asked plus half a pixel for rounding,
        // and less than one underscore short.
        EXPECT_LE(rule.width, c.asked + 0.5);
        EXPECT_GT(rule.width, c.asked - rule.underscore - 0.5);
    }
    // An unreadable width leaves a rule of one underscore.
    EXPECT_NEAR(RuleOf(doc, "<hr width=wide>").width, RuleOf(doc, "<hr width=wide>").underscore, 0.5);
}

TEST(RenderText, RulesKeepTheirLookAndPutTheTextBack)
{
    RenderedDocument doc;
    // The rule keeps size 10, colour 0 and no style whatever surrounds it. Its align=center also
    // centres the paragraph holding "x". "y" after the rule gets back red and size 14, but the
    // alignment is Left.
    doc.Render("<b><font color=red size=5>x<hr align=center>y</font></b>");
    const std::vector<test::BlockView> blocks = doc.Blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].alignment, ParagraphAlignment::Center);
    EXPECT_EQ(blocks[1].alignment, ParagraphAlignment::Center);
    EXPECT_EQ(blocks[2].alignment, ParagraphAlignment::Left);
    const QTextCharFormat rule = doc.FormatOf("_");
    EXPECT_EQ(rule.fontPointSize(), 10);
    EXPECT_EQ(RichEdit::FromQColor(rule.foreground().color()), 0);
    EXPECT_EQ(doc.StyleOf("_"), S());
    EXPECT_EQ(doc.ColorOf("y"), kRed);
    EXPECT_EQ(doc.SizeOf("y"), 14);
}

TEST(RenderText, AppendsAtTheCaretWithoutClearing)
{
    RenderedDocument doc;
    doc.Render("<b>first");
    // With clearing off, the text is appended at the caret, continuing the same paragraph with the
    // attributes the first render left open.
    doc.Render("second", false);
    EXPECT_EQ(doc.BlockTexts(), QStringList({"firstsecond"}));
    EXPECT_EQ(doc.StyleOf("second"), S(FontStyle::Bold)); // the insertion attributes carry over
    doc.Render("third");
    EXPECT_EQ(doc.BlockTexts(), QStringList({"third"}));
    EXPECT_EQ(doc.StyleOf("third"), S());
}

} // namespace
} // namespace tessel::help

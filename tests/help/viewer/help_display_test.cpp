/*
 * Exercises THelpDisplay as a shown widget 500 by 300 with a status bar: jumps and history, which
 * presses follow links, how file links and refused targets are reported, hover feedback, link
 * lookup by position, contents markers, loading from files, copying and the string-literal
 * helpers. Mouse events go through QTest to the viewport at points computed from the document
 * layout, so each press lands on a known character. ScriptedMessages records message boxes and
 * RecordingHelpOpener records what goes to the desktop, while RecordingLauncher must stay empty.
 */
#include "help/viewer/help_display.h"

#include "recording_help_opener.h"
#include "support/recording_launcher.h"
#include "support/scripted_messages.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tessel::help {
namespace {

// A shown display of a known size with a status bar, and the places of texts in it.
class HelpDisplayTest : public ::testing::Test
{
protected:
    HelpDisplayTest()
    {
        display.resize(500, 300);
        display.SetStatusBar(&status);
        display.show();
    }

    // The first character of the first occurrence of the text.
    int PositionOf(const QString &text) const
    {
        const QTextCursor found = display.document()->find(text, 0, QTextDocument::FindCaseSensitively);
        EXPECT_FALSE(found.isNull()) << text.toStdString();
        // A missing text fails the expectation and yields -1 rather than some position.
        return found.isNull() ? -1 : found.selectionStart();
    }
    // A point of the viewport over the middle of the character.
    QPoint PointOf(int position) const
    {
        QTextCursor before(display.document());
        before.setPosition(position);
        QTextCursor after(display.document());
        after.setPosition(position + 1);
        const QRect left = display.cursorRect(before);
        const QRect right = display.cursorRect(after);
        // Halfway between the caret rectangles before and after the character falls inside its
        // glyph however the line is aligned; rectangles at x 40 and 48 give x 44.
        return QPoint((left.x() + right.x()) / 2, left.center().y());
    }
    int TopLine() const { return display.FirstVisibleLine(); }

    test::ScriptedMessages messages;
    // Nothing from help goes through the program launcher; what help hands to the desktop is recorded.
    test::RecordingLauncher launcher;
    test::RecordingHelpOpener opener;
    QStatusBar status;
    THelpDisplay display;
};

QString LongPage(const QString &middle)
{
    QString page;
    for (int i = 0; i < 80; ++i)
        page += QStringLiteral("<p>Filler paragraph %1 about backups.</p>").arg(i);
    // Eighty filler paragraphs on each side keep the middle far enough from both ends that
    // reaching it needs a scroll.
    return page + middle + page;
}

TEST_F(HelpDisplayTest, HashLinksJumpWithoutRegardToCaseAndBackReturnsToTheLink)
{
    display.InputHTML("<p><a href=#Intro>go there</a></p>" + LongPage("<p><a name=intro>Here</a> it is</p>"),
                      true, {});
    // A freshly input page already holds one history entry.
    ASSERT_EQ(display.History().Count(), 1); // the start of the text
    // Two characters into the link text, clear of its edges.
    const int link = PositionOf("go there") + 2;
    QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, PointOf(link));
    EXPECT_EQ(display.LineFromChar(display.textCursor().position()),
              display.LineFromChar(PositionOf("Here")));
    // The target line is scrolled to the top of the view, not merely brought into view.
    EXPECT_EQ(TopLine(), display.LineFromChar(PositionOf("Here")));
    // The jump adds two entries, which is what lets Back return to the link's line and Forwards
    // return to the target.
    EXPECT_EQ(display.History().Count(), 3);
    EXPECT_EQ(display.History().At(2), link + 1);

    display.HistoryGoBack();
    EXPECT_EQ(display.LineFromChar(display.textCursor().position()), display.LineFromChar(link));
    display.HistoryGoForwards();
    EXPECT_EQ(display.LineFromChar(display.textCursor().position()),
              display.LineFromChar(PositionOf("Here")));
    EXPECT_TRUE(launcher.opened.empty());
}

// Which presses follow a link: the left button on underlined text alone; not bold underlined text, and
// not the right button, which opens the copy menu where it is.
TEST_F(HelpDisplayTest, PressesOnLinks)
{
    const struct
    {
        const char *html;
        const char *pressed;
        Qt::MouseButton button;
        QStringList opened;
    } cases[] = {
        {"<a href=http://www.example.org/page>site</a>",
         "site",
         Qt::LeftButton,
         {"http://www.example.org/page"}},
        {"<a href=www.example.org>site</a>", "site", Qt::LeftButton, {"http://www.example.org"}},
        {"<a href=mailto:someone@example.org>mail</a>",
         "mail",
         Qt::LeftButton,
         {"mailto:someone@example.org"}},
        {"<a href=www.example.org>site</a>", "site", Qt::RightButton, {}},
        {"<a href=www.example.org>site</a>", "site", Qt::MiddleButton, {}},
        {"<b><a href=http://example.org>bold</a></b>", "bold", Qt::LeftButton, {}},
        {"<u>underlined only</u>", "underlined", Qt::LeftButton, {}},
        {"plain <a href=http://example.org>two words</a>", "words", Qt::LeftButton, {"http://example.org"}},
        // A link in a centred or right-aligned paragraph is where it is drawn.
        {"<p align=center><a href=http://example.org/c>Back to the start</a></p>",
         "start",
         Qt::LeftButton,
         {"http://example.org/c"}},
        {"<p align=right><a href=http://example.org/r>at the right</a></p>",
         "right",
         Qt::LeftButton,
         {"http://example.org/r"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html);
        // Cleared each round so that each case is judged by its own press alone.
        opener.opened.clear();
        display.InputHTML(QString::fromUtf8(c.html), true, {});
        // One character into the pressed word, so the press is on the word and not at its first
        // edge.
        QTest::mouseClick(display.viewport(), c.button, {}, PointOf(PositionOf(c.pressed) + 1));
        EXPECT_EQ(opener.opened, c.opened);
        EXPECT_TRUE(messages.shown.empty());
    }
    EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(HelpDisplayTest, ACentredLinkJumpsAndTheSpaceBesideItDoesNothing)
{
    display.InputHTML("<a name=top>Top</a>" + LongPage("") +
                          "<p align=center><a href=#top>Back to the start</a></p>",
                      true, {});
    const int link = PositionOf("Back to the start");
    // Brings the link's line to the top so that a jump back to the anchor visibly changes the top
    // line.
    display.ScrollPositionToTop(link, false, 0);
    const int shown = TopLine();
    ASSERT_GT(shown, 0);
    // Left of the centred text there is nothing to press.
    QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, QPoint(5, PointOf(link).y()));
    EXPECT_EQ(TopLine(), shown);
    QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, PointOf(link + 3));
    EXPECT_EQ(TopLine(), 0);
}

// Clicked links in a page read from a file: a document beside it opens with its full path, a program
// beside it is refused with the reason, and a scheme the viewer does not know is refused too.
TEST_F(HelpDisplayTest, LinksOpenDocumentsAndRefusePrograms)
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString &name, const QByteArray &bytes, QFile::Permissions permissions) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Permissions are set for each file; only tool.sh has the owner-execute bit.
        ASSERT_TRUE(file.setPermissions(permissions));
    };
    const QFile::Permissions document = QFile::ReadOwner | QFile::WriteOwner;
    write("notes.txt", "notes", document);
    write("tool.sh", "#!/bin/sh\n", document | QFile::ExeOwner);
    // Not a real picture: pressing its placeholder opens the file by its path all the same.
    write("diagram.png", "not a picture", document);
    write("page.html",
          "<p><a href=notes.txt>notes</a> <a href=tool.sh>tool</a> <a href=\"javascript:run()\">script</a> "
          "<img src=diagram.png alt=Diagram></p>",
          document);
    ASSERT_TRUE(display.LoadHTMLFromFile(dir.filePath("page.html"), true));
    const struct
    {
        const char *pressed;
        QStringList opened;
        // Expected message text, empty where no message may appear; each refusal names the target
        // after two CR LF pairs.
        QString refusal;
    } cases[] = {
        {"notes", {dir.filePath("notes.txt")}, {}},
        {"Diagram", {dir.filePath("diagram.png")}, {}},
        {"tool",
         {},
         "This link leads to a program, which the help window does not start:\r\n\r\n" +
             dir.filePath("tool.sh")},
        {"script", {}, "Links of this kind are not opened from the help window:\r\n\r\njavascript:run()"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pressed);
        opener.opened.clear();
        messages.shown.clear();
        QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, PointOf(PositionOf(c.pressed) + 1));
        EXPECT_EQ(opener.opened, c.opened);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].message, c.refusal);
        }
    }
    EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(HelpDisplayTest, MissingImagesAndFilesAreReported)
{
    display.InputHTML("<img src=/nowhere/pic.png alt=Diagram>", true, {});
    // PressAt takes a character position directly instead of a mouse point; the placeholder shows
    // the alt text.
    display.PressAt(PositionOf("Diagram"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, "File (image) not found:\r\n\r\n/nowhere/pic.png");
    EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(HelpDisplayTest, HoverShowsTheTargetAndTheHand)
{
    display.InputHTML("Text before <a href=http://example.org/x>the link</a> and after", true, {});
    QTest::mouseMove(display.viewport(), PointOf(PositionOf("link")));
    // Hovering a link shows its href in the status bar and the pointing hand, and moving off it
    // clears the message and restores the arrow.
    EXPECT_EQ(status.currentMessage(), "http://example.org/x");
    EXPECT_EQ(display.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(display.viewport(), PointOf(PositionOf("before")));
    EXPECT_EQ(status.currentMessage(), "");
    EXPECT_EQ(display.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(HelpDisplayTest, LinkUnderACharacterIsFoundAmongThousands)
{
    QString page;
    for (int i = 0; i < 4000; ++i)
        page += QStringLiteral("w <a href=#t%1>l%1</a> ").arg(i);
    display.InputHTML(page + "<a href=#outer>outer <img src=none.png> text</a>", true, {});
    // LinkAt returns an index into URLs, or -1 where no link covers the character.
    EXPECT_EQ(display.URLs()[display.LinkAt(PositionOf("l3999"))].text, "#t3999");
    EXPECT_EQ(display.LinkAt(0), -1);
    // The trailing blank in l17 keeps the search from matching l170 to l179, and one before it is
    // the blank preceding the link.
    EXPECT_EQ(display.LinkAt(PositionOf("l17 ") - 1), -1); // the blank before a link
    // A placeholder inside a link takes the link's length: the first entry covering a character wins.
    EXPECT_EQ(display.URLs()[display.LinkAt(PositionOf("[IMAGE"))].text, "none.png");
}

TEST_F(HelpDisplayTest, ContentsMarkersAndClear)
{
    // Anchor names starting with Contents: become contents entries, with the blanks after the
    // colon dropped.
    display.InputHTML("<a name=\"Contents:  First\"></a>one<a name=\"Contents:Second\"></a>two", true, {});
    display.AddContentsMarker("Third");
    display.AddContentsMarker("Has \"quote\"");
    // The label holding a double quote is not added, leaving three entries.
    ASSERT_EQ(display.Contents().size(), 3);
    EXPECT_EQ(display.Contents()[0].label, "First");
    EXPECT_EQ(display.Contents()[1].label, "Second");
    EXPECT_EQ(display.Contents()[2].label, "Third");
    // An entry's position is a document character position, here one less than where two starts.
    EXPECT_EQ(display.Contents()[1].position, PositionOf("two") - 1);
    display.Clear();
    EXPECT_TRUE(display.Contents().isEmpty());
    EXPECT_TRUE(display.URLs().isEmpty());
    // Clear empties contents, links and text but leaves one history entry, as on a fresh page.
    EXPECT_EQ(display.History().Count(), 1);
    EXPECT_EQ(display.toPlainText(), "");
}

TEST_F(HelpDisplayTest, FilesThatAreNotRegularFilesAreRefused)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.html");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A FIFO, a directory and a missing path all fail the same way, with one message naming the
    // path.
    for (const QString &name : {fifo, dir.path(), dir.filePath("missing.html")}) {
        SCOPED_TRACE(name.toStdString());
        messages.shown.clear();
        EXPECT_FALSE(display.LoadHTMLFromFile(name, true));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].message, "File not found.\r\n\r\n" + name);
    }
}

TEST_F(HelpDisplayTest, APageWithMissingStyleSheetAndPictureStillOpens)
{
    QTemporaryDir dir;
    QFile page(dir.filePath("page.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The lone byte 0xE9 must come out as é, and neither the stylesheet nor the picture exists.
    page.write("<link rel=stylesheet href=gone.css><h2>Title</h2><img src=gone.jpg alt=Photo>caf\xE9");
    page.close();
    ASSERT_TRUE(display.LoadHTMLFromFile(page.fileName(), true));
    // A missing picture shows as its alt text in an [IMAGE: ...] placeholder, and no message is
    // raised for it or for the stylesheet.
    EXPECT_TRUE(display.toPlainText().contains(QStringLiteral(u"[IMAGE: \"Photo\"]caf\u00E9")));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(HelpDisplayTest, CopyTakesTheVisibleLines)
{
    QString page;
    for (int i = 0; i < 200; ++i)
        page += QStringLiteral("Line %1<br>").arg(i, 3, 10, QLatin1Char('0'));
    display.InputHTML(page, true, {});
    display.ScrollPositionToTop(PositionOf("Line 100"), false, 0);
    const QString text = display.VisibleText();
    // The copy begins at the top visible line and ends each line with CR LF, the last included;
    // lines above the view and the final line, beyond 300 pixels, are absent.
    EXPECT_TRUE(text.startsWith("Line 100\r\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("Line 099"));
    EXPECT_FALSE(text.contains("Line 199"));
    EXPECT_TRUE(text.endsWith("\r\n"));
}

// A word far too long for a line gets places to break, so it is laid out in lines (and in time that
// grows with its length, not its square); what is copied is the word as written.
TEST_F(HelpDisplayTest, AnUnbrokenWordWrapsAndCopiesWhole)
{
    const QString word(5000, u'w');
    display.InputHTML("<p>" + word + "</p><p>short words</p>", true, {});
    const QString shown = display.toPlainText();
    // Breaks are zero-width spaces every 1000 characters: 5000 characters make five pieces and
    // four breaks.
    EXPECT_EQ(shown.count(QChar(0x200B)), 4);
    EXPECT_TRUE(shown.contains(QString(1000, u'w') + QChar(0x200B) + "w"));
    // At least one line for each of the five pieces, plus one for the second paragraph.
    EXPECT_GE(display.LineCount(), 5 + 1);
    // Visible lines of the word are joined by CR LF, so only once those are removed does a run of
    // 200 w appear.
    EXPECT_TRUE(display.VisibleText().remove(QStringLiteral("\r\n")).contains(QString(200, u'w')));
    EXPECT_FALSE(display.VisibleText().contains(QChar(0x200B)));
    display.selectAll();
    display.copy();
    // The clipboard holds the word as written, the two paragraphs separated by a blank line.
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), word + "\n\nshort words");
}

TEST_F(HelpDisplayTest, AddOperationsWriteHeadingsAndLines)
{
    display.Clear();
    // 0x0000FF is in blue-green-red order, so the heading is drawn pure red; kNoColor leaves a
    // colour unchanged.
    display.AddMainHeading("Main", 0x0000FF, THelpDisplay::kNoColor);
    display.AddText("body", THelpDisplay::kNoColor, THelpDisplay::kNoColor);
    display.AddLine("last line", THelpDisplay::kNoColor, THelpDisplay::kNoColor);
    const QTextBlock first = display.document()->firstBlock();
    EXPECT_EQ(first.text(), "Main");
    // The main heading is its own centred first paragraph.
    EXPECT_TRUE(first.blockFormat().alignment() & Qt::AlignHCenter);
    QTextCursor main(display.document());
    main.setPosition(1);
    EXPECT_EQ(main.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(display.document()->lastBlock().text(), "last line");
    EXPECT_TRUE(display.toPlainText().contains("body"));
    QTextCursor body = display.document()->find("body");
    EXPECT_NE(body.charFormat().foreground().color(), QColor(255, 0, 0)); // the colour was put back
}

TEST(HelpDisplayLiterals, LongTextBecomesJoinedLiterals)
{
    test::ScriptedMessages messages;
    const QString text(450, u'x');
    const QString result = THelpDisplay::ConvertLongHTMLStringToStringLiterals(text);
    // 450 characters split into pieces of at most 200, each quoted and joined by ' + and CR LF,
    // after an opening HTML = line and ending with ';.
    EXPECT_EQ(result, "HTML = \r\n'" + QString(200, u'x') + "' +\r\n'" + QString(200, u'x') + "' +\r\n'" +
                          QString(50, u'x') + "';\r\n");
    ASSERT_EQ(messages.shown.size(), 1u);
    // The conversion also shows this message.
    EXPECT_EQ(messages.shown[0].message, "HTML in string literals has been placed on the clipboard");

    const QString spaced = QString(150, u'a') + "<p> it's" + QString(100, u'b');
    EXPECT_EQ(THelpDisplay::ConvertLongHTMLStringToStringLiterals(spaced),
              "HTML = \r\n'" + QString(150, u'a') + "<p> ' +\r\n'it''s" + QString(100, u'b') + "';\r\n");
    // A line break in the source becomes a single space, and an empty input gives an empty result.
    EXPECT_EQ(THelpDisplay::ConvertLongHTMLStringToStringLiterals("a\r\nb"), "HTML = \r\n'a b';\r\n");
    EXPECT_EQ(THelpDisplay::ConvertLongHTMLStringToStringLiterals(""), "");
}

TEST(HelpDisplayLiterals, FileGoesToTheClipboard)
{
    test::ScriptedMessages messages;
    QTemporaryDir dir;
    QFile file(dir.filePath("page.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<p>caf\xE9</p>");
    file.close();
    THelpDisplay display;
    EXPECT_TRUE(display.HTMLFileToStringLiteralsOnClipboard(file.fileName()));
    // The byte 0xE9 in the file reads as é in the literal put on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral(u"HTML = \r\n'<p>caf\u00E9</p>';\r\n"));
    EXPECT_FALSE(display.HTMLFileToStringLiteralsOnClipboard(dir.filePath("none.html")));
    // A missing file returns false and shows the same not found message as loading does.
    EXPECT_EQ(messages.shown.back().message, "File not found.\r\n\r\n" + dir.filePath("none.html"));
}

} // namespace
} // namespace tessel::help

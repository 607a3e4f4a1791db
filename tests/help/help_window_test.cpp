/*
 * Tests for the help window and the component that opens it. Most tests load SectionedPage: three
 * sections, each marked by a "Contents:" anchor, which become the three rows of the contents list.
 * ScriptedMessages records the questions asked and the messages shown, and supplies queued answers
 * through AnswerNext. HelpComponentTest writes the same page to a file for TkxHelpDialog, which
 * opens a window on Execute, raises it again on a second call, and reopens at the last place after
 * it is closed.
 */
#include "help/help_component.h"
#include "help/help_display.h"
#include "help/help_window.h"

#include "support/scripted_messages.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace tessel::help {
namespace {

// Forty paragraphs per section make the page much taller than the 600-pixel window, so a jump or a
// key press visibly scrolls.
QString SectionedPage()
{
    QString page;
    for (const char *section : {"Getting started", "Backup groups", "Running"}) {
        page += QStringLiteral("<a name=\"Contents:%1\"></a><h2>%1</h2>").arg(section);
        for (int i = 0; i < 40; ++i)
            page += QStringLiteral("<p>%1 paragraph %2 with the word mirror.</p>").arg(section).arg(i);
    }
    return page;
}

// The character position where the topmost visible line starts.
int TopPosition(const THelpDisplay &display)
{
    return display.LineStart(display.FirstVisibleLine());
}

class HelpWindowTest : public ::testing::Test
{
protected:
    // The window is shown at a fixed size so that layout and scrolling are real, and each test
    // starts at the top.
    HelpWindowTest()
    {
        window.resize(700, 600);
        window.show();
        window.AddHTML(SectionedPage(), true);
        window.HelpDisplay->ScrollToTop();
    }
    // The first case-sensitive match from the start of the document.
    int PositionOf(const QString &text) const
    {
        return window.HelpDisplay->document()
            ->find(text, 0, QTextDocument::FindCaseSensitively)
            .selectionStart();
    }

    // Declared before window, so it is built first and destroyed last.
    test::ScriptedMessages messages;
    Thelpdialog window;
};

TEST_F(HelpWindowTest, ContentsListJumpsToItsSections)
{
    ASSERT_EQ(window.contentslb->count(), 3);
    EXPECT_TRUE(window.contentslb->isVisible());
    EXPECT_EQ(window.contentslb->item(1)->text(), "Backup groups");
    window.JumpToContentsRow(1);
    const int target = window.HelpDisplay->Contents()[1].position;
    // Lines are compared rather than positions, because the top line may start before the
    // section's exact position.
    EXPECT_EQ(window.HelpDisplay->LineFromChar(TopPosition(*window.HelpDisplay)),
              window.HelpDisplay->LineFromChar(target));
    EXPECT_EQ(window.HelpDisplay->HistoryAt(1), target);

    // The label lookup ignores letter case and surrounding spaces.
    EXPECT_TRUE(window.JumpToContentItem("  running "));
    EXPECT_EQ(window.contentslb->currentRow(), 2);
    EXPECT_FALSE(window.JumpToContentItem("Nothing like it"));
    // The jump to Running was recorded in the history, so going back returns to Backup groups.
    window.HistoryGoBack();
    EXPECT_EQ(window.HelpDisplay->LineFromChar(TopPosition(*window.HelpDisplay)),
              window.HelpDisplay->LineFromChar(target));
}

TEST_F(HelpWindowTest, WithoutContentsTheTextTakesTheWholeWidth)
{
    window.AddHTML("<p>No sections here</p>", true);
    EXPECT_FALSE(window.contentslb->isVisible());
    EXPECT_FALSE(window.contentslabel->isVisible());
    EXPECT_EQ(window.HelpDisplay->x(), window.contentslb->x());
    // Without sections the display takes the list's left margin and the full width minus that
    // margin on both sides.
    EXPECT_EQ(window.HelpDisplay->width(), window.width() - 2 * window.contentslb->x());
}

TEST_F(HelpWindowTest, SearchFindsAgainAndOffersToStartOver)
{
    window.AddHTML("<p>one mirror</p><p>two Mirror</p><p>end</p>", true);
    window.StartFind();
    // The second argument asks for matching case, the third for whole words. This search ignores
    // case, so it finds "mirror" and then "Mirror".
    window.FindNext("mirror", false, false);
    EXPECT_EQ(window.HelpDisplay->textCursor().selectionStart(), PositionOf("mirror"));
    window.FindNext("mirror", false, false);
    EXPECT_EQ(window.HelpDisplay->textCursor().selectionStart(), PositionOf("Mirror"));
    messages.AnswerNext(true);
    // Nothing follows, so the window asks to start again; the answer is yes, and it wraps to the
    // first match.
    window.FindNext("mirror", false, false);
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].message, "Item not found. Start again at the beginning?");
    EXPECT_EQ(window.HelpDisplay->textCursor().selectionStart(), PositionOf("mirror"));

    messages.AnswerNext(false);
    window.FindNext("mirror", true, false); // case must match now: the second is passed over
    EXPECT_EQ(messages.asked.size(), 2u);
    // Refusing to start again leaves no selection.
    EXPECT_FALSE(window.HelpDisplay->textCursor().hasSelection());

    window.StartFind();
    // After StartFind a miss only shows a message, with no question asked.
    window.FindNext("absent", false, false);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, "Could not find \"absent\"");
    window.FindNext("mirr", false, true); // whole words only
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(HelpWindowTest, CopyPutsTheDisplayedLinesOnTheClipboard)
{
    QApplication::clipboard()->clear();
    window.JumpToContentsRow(1);
    window.copybtn->click();
    const QString copied = QApplication::clipboard()->text();
    // The copy starts at the displayed lines, not at the top of the page, and its lines end with
    // CRLF.
    EXPECT_TRUE(copied.contains("\r\nBackup groups\r\n")) << copied.toStdString();
    EXPECT_FALSE(copied.contains("Getting started"));
    EXPECT_TRUE(copied.endsWith("\r\n"));
}

TEST_F(HelpWindowTest, CopyingCanBeRefused)
{
    window.HelpDisplay->setFocus();
    QTest::keyClick(window.HelpDisplay, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window.HelpDisplay, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().contains("Running paragraph 39"))
        << QApplication::clipboard()->text().left(80).toStdString();

    window.SetAllowCopy(false);
    EXPECT_FALSE(window.copybtn->isVisible());
    QApplication::clipboard()->setText("before");
    QTest::keyClick(window.HelpDisplay, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, "Sorry, copying text not enabled.");
    // A refused copy also empties the clipboard: the earlier "before" is gone.
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(HelpWindowTest, KeysScrollAndEscapeCloses)
{
    QScrollBar *bar = window.HelpDisplay->verticalScrollBar();
    // Keys sent to the contents list scroll the text, not the list.
    QTest::keyClick(window.contentslb, Qt::Key_PageDown);
    const int afterPage = bar->value();
    EXPECT_GT(afterPage, 0);
    QTest::keyClick(window.contentslb, Qt::Key_Down);
    EXPECT_GT(bar->value(), afterPage);
    QTest::keyClick(window.HelpDisplay, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(window.HelpDisplay, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(window.HelpDisplay, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(HelpWindowTest, WheelOverTheContentsMovesTheSelectionWithoutJumping)
{
    window.contentslb->setCurrentRow(0);
    const int scrolled = window.HelpDisplay->verticalScrollBar()->value();
    const QPointF middle(window.contentslb->viewport()->rect().center());
    const auto turn = [&](int delta) {
        QWheelEvent wheel(middle, window.contentslb->viewport()->mapToGlobal(middle), {}, QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.contentslb->viewport(), &wheel);
    };
    turn(-120);
    turn(-120);
    // Three notches down from row 0 stop at the last row, row 2; 120 is one notch, and a negative
    // delta turns the wheel down.
    turn(-120); // not past the last
    EXPECT_EQ(window.contentslb->currentRow(), 2);
    turn(120);
    EXPECT_EQ(window.contentslb->currentRow(), 1);
    // The wheel only moves the selection; the text does not jump to the section.
    EXPECT_EQ(window.HelpDisplay->verticalScrollBar()->value(), scrolled);
}

class HelpComponentTest : public ::testing::Test
{
protected:
    HelpComponentTest()
    {
        QFile file(dir.filePath("help.html"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Written as Latin-1, which is enough for the ASCII-only page.
        file.write(SectionedPage().toLatin1());
        file.close();
        component.Title = "Test Help";
        component.HTMLFileName = file.fileName();
    }

    test::ScriptedMessages messages;
    QTemporaryDir dir;
    TkxHelpDialog component;
};

TEST_F(HelpComponentTest, ASecondExecuteRaisesTheOpenWindow)
{
    EXPECT_TRUE(component.Execute());
    Thelpdialog *first = component.HelpDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Test Help");
    EXPECT_EQ(first->contentslb->count(), 3);
    // A second Execute returns false and raises the same window; no second top-level window is
    // made.
    EXPECT_FALSE(component.Execute());
    EXPECT_EQ(component.HelpDialog(), first);
    EXPECT_EQ(QApplication::topLevelWidgets().count(first), 1);
}

TEST_F(HelpComponentTest, TheNextWindowOpensWhereTheLastWasClosed)
{
    ASSERT_TRUE(component.Execute());
    QPointer<Thelpdialog> first = component.HelpDialog();
    first->resize(640, 520);
    first->move(30, 40);
    const QPoint place = first->pos();
    first->close();
    // Closing only queues the deletion; this runs it now, so the QPointer becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(component.HelpDialogCreated());

    ASSERT_TRUE(component.Execute());
    Thelpdialog *second = component.HelpDialog();
    // The new window takes the size and place that the closed one had.
    EXPECT_EQ(second->size(), QSize(640, 520));
    EXPECT_EQ(second->pos(), place);
    EXPECT_EQ(second->contentslb->count(), 3); // loaded again
}

TEST_F(HelpComponentTest, TopicsAreFoundByTheirContentsLabel)
{
    // A blank topic is refused without creating a window.
    EXPECT_FALSE(component.ShowHelpTopic("   "));
    EXPECT_FALSE(component.HelpDialogCreated());
    EXPECT_TRUE(component.ShowHelpTopic("backup GROUPS "));
    Thelpdialog *window = component.HelpDialog();
    EXPECT_EQ(window->contentslb->currentRow(), 1);
    EXPECT_TRUE(messages.shown.empty());
    // An unknown topic shows a message rather than failing silently.
    component.JumpToTopic("No such topic");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, "Topic not found");
}

} // namespace
} // namespace tessel::help

/*
 * Exercises the help window Thelpdialog, its THelpDisplay and the TkxHelpDialog component on real,
 * shown widgets. SectionedPage supplies a page of three anchored sections, each long enough to
 * scroll, and the "Contents:" anchors are what fill the contents list. Most tests drive the window
 * through public calls, key clicks and synthesized events, then read positions, scroll bars, the
 * clipboard and window flags. Every fixture holds a test::ScriptedMessages, where messages shown
 * are recorded and questions get the answers queued with AnswerNext.
 */
#include "help/viewer/help_component.h"
#include "help/viewer/help_display.h"
#include "help/viewer/help_window.h"

#include "support/scripted_messages.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace tessel::help {
namespace {

// Each section is an anchor named "Contents:" plus its title, an h2 with that title, then 40
// paragraphs; three anchors give the three rows the first test expects.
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

// The position where the first visible line starts, so the scroll place can be compared with a
// target by line rather than by character.
int TopPosition(const THelpDisplay &display)
{
    return display.LineStart(display.FirstVisibleLine());
}

class HelpWindowTest : public ::testing::Test
{
protected:
    // The window is shown at 700 by 600 before the page is added, and ScrollToTop makes every test
    // start from the first line.
    HelpWindowTest()
    {
        window.resize(700, 600);
        window.show();
        window.AddHTML(SectionedPage(), true);
        window.HelpDisplay->ScrollToTop();
    }
    // Uses the first case-sensitive match from the start of the document, so it names the earliest
    // occurrence only.
    int PositionOf(const QString &text) const
    {
        return window.HelpDisplay->document()
            ->find(text, 0, QTextDocument::FindCaseSensitively)
            .selectionStart();
    }

    // messages is declared before window, so it is built first and destroyed last, as members are
    // destroyed in reverse order.
    test::ScriptedMessages messages;
    Thelpdialog window;
};

TEST_F(HelpWindowTest, ContentsListJumpsToItsSections)
{
    ASSERT_EQ(window.contentslb->count(), 3);
    EXPECT_TRUE(window.contentslb->isVisible());
    EXPECT_EQ(window.contentslb->item(1)->text(), "Backup groups");
    // Row 1 is Backup groups; the jump must bring the line of its contents entry to the top and
    // record that position in the history.
    window.JumpToContentsRow(1);
    const int target = window.HelpDisplay->Contents()[1].position;
    EXPECT_EQ(window.HelpDisplay->LineFromChar(TopPosition(*window.HelpDisplay)),
              window.HelpDisplay->LineFromChar(target));
    // At(1) is the newest history entry, matching JumpHistory, where the last value added sits at
    // index 1.
    EXPECT_EQ(window.HelpDisplay->History().At(1), target);

    // The label is matched ignoring case and surrounding blanks, so "  running " selects row 2; an
    // unknown label returns false.
    EXPECT_TRUE(window.JumpToContentItem("  running "));
    EXPECT_EQ(window.contentslb->currentRow(), 2);
    EXPECT_FALSE(window.JumpToContentItem("Nothing like it"));
    // Going back from the Running jump returns to the Backup groups position, the entry recorded
    // before it.
    window.HelpDisplay->HistoryGoBack();
    EXPECT_EQ(window.HelpDisplay->LineFromChar(TopPosition(*window.HelpDisplay)),
              window.HelpDisplay->LineFromChar(target));
}

TEST_F(HelpWindowTest, WithoutContentsTheTextTakesTheWholeWidth)
{
    // A page without anchors hides the list and its label, and the display takes the list's left
    // edge and the width minus that margin on both sides.
    window.AddHTML("<p>No sections here</p>", true);
    EXPECT_FALSE(window.contentslb->isVisible());
    EXPECT_FALSE(window.contentslabel->isVisible());
    EXPECT_EQ(window.HelpDisplay->x(), window.contentslb->x());
    EXPECT_EQ(window.HelpDisplay->width(), window.width() - 2 * window.contentslb->x());
}

TEST_F(HelpWindowTest, SearchFindsAgainAndOffersToStartOver)
{
    // Only the first two paragraphs hold the word, once in lower case and once capitalised.
    window.AddHTML("<p>one mirror</p><p>two Mirror</p><p>end</p>", true);
    window.StartFind();
    window.FindNext("mirror", false, false);
    EXPECT_EQ(window.HelpDisplay->textCursor().selectionStart(), PositionOf("mirror"));
    window.FindNext("mirror", false, false);
    EXPECT_EQ(window.HelpDisplay->textCursor().selectionStart(), PositionOf("Mirror"));
    // The third search runs past the last match; the queued yes answers the start-over question
    // and the search wraps to the first match.
    messages.AnswerNext(true);
    window.FindNext("mirror", false, false);
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].message, "Item not found. Start again at the beginning?");
    EXPECT_EQ(window.HelpDisplay->textCursor().selectionStart(), PositionOf("mirror"));

    // With case matching, nothing after the first match qualifies, the queued no stops the search,
    // and the selection is cleared.
    messages.AnswerNext(false);
    window.FindNext("mirror", true, false); // case must match now: the second is passed over
    EXPECT_EQ(messages.asked.size(), 2u);
    EXPECT_FALSE(window.HelpDisplay->textCursor().hasSelection());

    // After StartFind an absent word shows a not-found message instead of asking to start over;
    // "mirr" with whole words only does the same, since it occurs only inside mirror.
    window.StartFind();
    window.FindNext("absent", false, false);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, "Could not find \"absent\"");
    window.FindNext("mirr", false, true); // whole words only
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(HelpWindowTest, CopyPutsTheDisplayedLinesOnTheClipboard)
{
    // Clearing first means any text found afterwards came from the copy button.
    QApplication::clipboard()->clear();
    window.JumpToContentsRow(1);
    window.copybtn->click();
    const QString copied = QApplication::clipboard()->text();
    // After the jump the copy holds the lines in view, each ended by CRLF, with the heading as a
    // line of its own; the first section lies above the view and is left out.
    EXPECT_TRUE(copied.contains("\r\nBackup groups\r\n")) << copied.toStdString();
    EXPECT_FALSE(copied.contains("Getting started"));
    EXPECT_TRUE(copied.endsWith("\r\n"));
}

TEST_F(HelpWindowTest, CopyingCanBeRefused)
{
    window.HelpDisplay->setFocus();
    // Ctrl+A selects the whole page, so the copy reaches the last paragraph of the last section.
    QTest::keyClick(window.HelpDisplay, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window.HelpDisplay, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().contains("Running paragraph 39"))
        << QApplication::clipboard()->text().left(80).toStdString();

    // The right button's menu offers Copy while copying is allowed, and is not there otherwise.
    const auto menuOpens = [this] {
        const QPoint middle = window.HelpDisplay->viewport()->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, middle,
                               window.HelpDisplay->viewport()->mapToGlobal(middle));
        // The menu, if one opens, becomes the active popup; it is closed at once so the next call
        // starts without one.
        QApplication::sendEvent(window.HelpDisplay->viewport(), &menu);
        QWidget *popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
        return popup != nullptr;
    };
    EXPECT_TRUE(menuOpens());
    // Once copying is refused, the menu and the copy button go away, and Ctrl+C shows a message
    // and leaves the clipboard empty rather than keeping the earlier text.
    window.SetAllowCopy(false);
    EXPECT_FALSE(menuOpens());
    EXPECT_FALSE(window.copybtn->isVisible());
    QApplication::clipboard()->setText("before");
    QTest::keyClick(window.HelpDisplay, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, "Sorry, copying text not enabled.");
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(HelpWindowTest, KeysScrollAndEscapeCloses)
{
    QScrollBar *bar = window.HelpDisplay->verticalScrollBar();
    // Keys pressed on the contents list scroll the text: PageDown moves a page and Down a further
    // step.
    QTest::keyClick(window.contentslb, Qt::Key_PageDown);
    const int afterPage = bar->value();
    EXPECT_GT(afterPage, 0);
    QTest::keyClick(window.contentslb, Qt::Key_Down);
    EXPECT_GT(bar->value(), afterPage);
    // Ctrl+End and Ctrl+Home reach the scroll bar's maximum and zero, and Escape hides the window.
    QTest::keyClick(window.HelpDisplay, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(window.HelpDisplay, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(window.HelpDisplay, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// Enter presses the button that has the focus and nothing else: in the text or on the contents it never
// closes the window (there is no default button); Escape does.
TEST_F(HelpWindowTest, EnterPressesOnlyAFocusedButton)
{
    window.activateWindow();
    // Key presses go to the focused widget of the active window, so the test waits until this
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.HelpDisplay->setFocus();
    QTest::keyClick(window.HelpDisplay, Qt::Key_Return);
    QTest::keyClick(window.HelpDisplay, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.closebtn->isDefault());

    QApplication::clipboard()->clear();
    window.copybtn->setFocus();
    QTest::keyClick(window.copybtn, Qt::Key_Return);
    // qWaitFor runs the event loop until the clipboard fills or three seconds pass.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::clipboard()->text().isEmpty(); }, 3000));
    EXPECT_TRUE(window.isVisible());

    window.closebtn->setFocus();
    QTest::keyClick(window.closebtn, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window.isVisible(); }, 3000));
}

// Help stays on top of the program's windows, but not of the program's modal windows: a question or the
// results of a run must never open unseen behind it. Its own questions stand over it anyway.
TEST_F(HelpWindowTest, StepsBackWhileAnotherModalWindowIsOpen)
{
    // Hiding, calling PrepareToShow(false) and showing again gives a window handle that carries
    // the stays-on-top flag.
    window.hide();
    window.PrepareToShow(false);
    window.show();
    QWindow *handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->flags().testFlag(Qt::WindowStaysOnTopHint));

    // While the other window's modal dialog runs its exec loop, the zero timer records the help
    // window's flag and accepts the dialog, so the flag must be off then and back on once exec
    // returns.
    QWidget program;
    program.show();
    bool onTopMeanwhile = true;
    {
        QDialog results(&program);
        QTimer::singleShot(0, &results, [&] {
            onTopMeanwhile = handle->flags().testFlag(Qt::WindowStaysOnTopHint);
            results.accept();
        });
        results.exec();
    }
    EXPECT_FALSE(onTopMeanwhile);
    EXPECT_TRUE(handle->flags().testFlag(Qt::WindowStaysOnTopHint));

    // A modal dialog whose parent is the help window leaves the flag set while it runs.
    QDialog own(&window);
    QTimer::singleShot(0, &own, [&] {
        onTopMeanwhile = handle->flags().testFlag(Qt::WindowStaysOnTopHint);
        own.accept();
    });
    own.exec();
    EXPECT_TRUE(onTopMeanwhile);
    EXPECT_TRUE(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(HelpWindowTest, WheelOverTheContentsMovesTheSelectionWithoutJumping)
{
    // Three notches down from row 0 stop at row 2, the last row; one notch up returns to row 1,
    // and the text's scroll value never changes.
    window.contentslb->setCurrentRow(0);
    const int scrolled = window.HelpDisplay->verticalScrollBar()->value();
    const QPointF middle(window.contentslb->viewport()->rect().center());
    const auto turn = [&](int delta) {
        // A delta of 120 is one notch; a negative delta turns downward.
        QWheelEvent wheel(middle, window.contentslb->viewport()->mapToGlobal(middle), {}, QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.contentslb->viewport(), &wheel);
    };
    turn(-120);
    turn(-120);
    turn(-120); // not past the last
    EXPECT_EQ(window.contentslb->currentRow(), 2);
    turn(120);
    EXPECT_EQ(window.contentslb->currentRow(), 1);
    EXPECT_EQ(window.HelpDisplay->verticalScrollBar()->value(), scrolled);
}

// The rule's underscores and the width of the first picture of a page shown in the window.
struct RuleAndPicture
{
    // Underscore count of the first block that starts with an underscore, taken as the drawn rule;
    // 0 means none was found.
    qsizetype underscores = 0;
    int pictureWidth = 0;
};

// Walks every block and fragment, keeping the first rule's count and the first image's width
// rounded to whole pixels; later ones are ignored because each field is set only while still 0.
RuleAndPicture MeasuredOnPage(const Thelpdialog &window)
{
    RuleAndPicture measured;
    for (QTextBlock block = window.HelpDisplay->document()->begin(); block.isValid(); block = block.next()) {
        if (measured.underscores == 0 && block.text().startsWith(u'_'))
            measured.underscores = block.text().count(u'_');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat() && measured.pictureWidth == 0)
                measured.pictureWidth = qRound(it.fragment().charFormat().toImageFormat().width());
        }
    }
    return measured;
}

// The component renders the page before the window first shows: rules without a width and pictures
// sized in percent are measured against the size the window has then, as if it were already shown.
TEST(HelpWindowLayout, APageRenderedBeforeTheFirstShowFitsTheWindow)
{
    test::ScriptedMessages messages;
    QTemporaryDir dir;
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    // The page refers to the picture by a relative name, so both files must sit in the same
    // folder.
    ASSERT_TRUE(photo.save(dir.filePath("photo.jpg"), "JPEG"));
    QFile page(dir.filePath("page.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The anchor gives the page a contents entry, the hr becomes the underscore rule, and the
    // picture is 50 percent wide.
    page.write("<a name=\"Contents:One\"></a><p>Text</p><hr><p><img src=photo.jpg width=50%></p>");
    page.close();

    // hidden is resized but never shown when its page loads; shown loads only after its window has
    // been exposed.
    Thelpdialog hidden;
    hidden.resize(700, 600);
    ASSERT_TRUE(hidden.AddHTMLFromFile(page.fileName(), true));
    const RuleAndPicture before = MeasuredOnPage(hidden);

    Thelpdialog shown;
    shown.resize(700, 600);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    ASSERT_TRUE(shown.AddHTMLFromFile(page.fileName(), true));
    const RuleAndPicture after = MeasuredOnPage(shown);

    EXPECT_GT(after.underscores, 20);
    EXPECT_EQ(before.underscores, after.underscores);
    // A 50 percent picture is half the shown display's viewport width, rounded: a viewport of 640
    // pixels gives 320.
    EXPECT_EQ(before.pictureWidth, qRound(shown.HelpDisplay->viewport()->width() * 0.5));
    EXPECT_EQ(before.pictureWidth, after.pictureWidth);
}

class HelpComponentTest : public ::testing::Test
{
protected:
    HelpComponentTest()
    {
        // The same three-section page is written as Latin-1, and the component is pointed at it
        // before any Execute.
        QFile file(dir.filePath("help.html"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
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
    // The first Execute creates and shows the window and returns true; a second returns false and
    // keeps that same window, so it is the only top-level widget of its kind.
    EXPECT_TRUE(component.Execute());
    Thelpdialog *first = component.HelpDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Test Help");
    EXPECT_EQ(first->contentslb->count(), 3);
    EXPECT_FALSE(component.Execute());
    EXPECT_EQ(component.HelpDialog(), first);
    EXPECT_EQ(QApplication::topLevelWidgets().count(first), 1);
}

TEST_F(HelpComponentTest, TheNextWindowOpensWhereTheLastWasClosed)
{
    ASSERT_TRUE(component.Execute());
    // QPointer becomes null once the closed window is deleted; sending the deferred deletes makes
    // that happen now.
    QPointer<Thelpdialog> first = component.HelpDialog();
    first->resize(640, 520);
    first->move(30, 40);
    const QPoint place = first->pos();
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(component.HelpDialogCreated());

    // The new window takes the closed one's size and place and reads the file again.
    ASSERT_TRUE(component.Execute());
    Thelpdialog *second = component.HelpDialog();
    EXPECT_EQ(second->size(), QSize(640, 520));
    EXPECT_EQ(second->pos(), place);
    EXPECT_EQ(second->contentslb->count(), 3); // loaded again
}

TEST_F(HelpComponentTest, TopicsAreFoundByTheirContentsLabel)
{
    // A blank topic is refused without creating a window; a label matched ignoring case and a
    // trailing blank selects its row.
    EXPECT_FALSE(component.ShowHelpTopic("   "));
    EXPECT_FALSE(component.HelpDialogCreated());
    EXPECT_TRUE(component.ShowHelpTopic("backup GROUPS "));
    Thelpdialog *window = component.HelpDialog();
    EXPECT_EQ(window->contentslb->currentRow(), 1);
    EXPECT_TRUE(messages.shown.empty());
    // An unknown topic is reported through a shown message.
    component.JumpToTopic("No such topic");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, "Topic not found");
}

} // namespace
} // namespace tessel::help

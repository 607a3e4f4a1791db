/*
 * Checks ControlRichEdit, which gives a RichEdit over a QTextEdit's document for as long as it
 * exists. Updates are off meanwhile, client size comes from the viewport and the text colour from
 * the palette. On destruction updates come back on and the caret and its character format go back
 * to the edit, so a later ControlRichEdit over the same edit reads those attributes again.
 */
#include "help/viewer/control_rich_edit.h"

#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace tessel::help {
namespace {

TEST(ControlRichEdit, TakesTheControlsViewAndHandsCaretAndAttributesBack)
{
    QTextEdit edit;
    edit.resize(300, 200);
    edit.show();
    {
        ControlRichEdit control(&edit);
        EXPECT_FALSE(edit.updatesEnabled()); // the renderer serves events; nothing half done is painted
        EXPECT_EQ(control->ClientWidth(), edit.viewport()->width());
        EXPECT_EQ(control->ClientHeight(), edit.viewport()->height());
        EXPECT_EQ(control->WindowTextColor(), RichEdit::FromQColor(edit.palette().color(QPalette::Text)));
        control->SetFirstIndent(72);
        // 72 indent units make one inch, so the margin equals the edit's logical horizontal dots
        // per inch.
        EXPECT_NEAR(edit.document()->firstBlock().blockFormat().leftMargin(), edit.logicalDpiX(), 0.01);
        control->BeginUpdate();
        control->InsertText("abc");
        control->SetStyle(FontStyle::Italic);
        control->Clear();
        control->InsertText("de");
        control->SetStyle(FontStyle::Bold);
        // Left open on purpose: destruction ends the update.
    }
    EXPECT_TRUE(edit.updatesEnabled());
    EXPECT_EQ(edit.toPlainText(), "de");
    EXPECT_EQ(edit.textCursor().position(), 2);
    EXPECT_EQ(edit.currentCharFormat().fontWeight(), QFont::Bold);
    ControlRichEdit again(&edit);
    EXPECT_EQ(again->Style(), FontStyles(FontStyle::Bold));
}

TEST(ControlRichEdit, OutlivesItsControl)
{
    auto *edit = new QTextEdit;
    ControlRichEdit control(edit);
    control->InsertText("gone");
    // The edit is deleted before the control, whose destruction at the end of the test must then
    // not touch it.
    delete edit;
}

} // namespace
} // namespace tessel::help

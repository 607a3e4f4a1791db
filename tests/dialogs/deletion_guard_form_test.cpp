/*
 * Checks how the deletion guard dialog gives its answer. Each case opens a fresh form for the item
 * "Docs", which would delete 9812 of 10040 files, and confirms that Keep starts with the focus. It
 * then applies one key or close action and waits for the form to hide before it reads answer().
 */
#include "dialogs/deletion_guard_form.h"
#include "support/window_checks.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace tessel::dialogs {
namespace {

using engine::DeletionGuardAnswer;

TEST(DeletionGuardFormTest, KeepingIsWhatAnyKeyDoesUnlessAnotherAnswerIsChosen)
{
    // One way of leaving the dialog, its name for failure messages, and the answer it must
    // produce.
    struct Case
    {
        const char *what;
        std::function<void(Tdeletionguardform &)> act;
        DeletionGuardAnswer answer;
    };
    const Case cases[] = {
        {"Enter", [](Tdeletionguardform &form) { QTest::keyClick(&form, Qt::Key_Return); },
         DeletionGuardAnswer::Keep},
        {"Escape", [](Tdeletionguardform &form) { QTest::keyClick(&form, Qt::Key_Escape); },
         DeletionGuardAnswer::Keep},
        {"the close box", [](Tdeletionguardform &form) { form.close(); }, DeletionGuardAnswer::Keep},
        {"Alt+D", [](Tdeletionguardform &form) { QTest::keyClick(&form, Qt::Key_D, Qt::AltModifier); },
         DeletionGuardAnswer::Delete},
        {"Alt+P", [](Tdeletionguardform &form) { QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier); },
         DeletionGuardAnswer::Preview},
        {"Enter on Preview",
         [](Tdeletionguardform &form) {
             // The focus moves to Preview first, because Enter presses the focused button. Without
             // this step Enter would hit Keep, which has the focus when the form opens.
             form.previewbutton->setFocus();
             QTest::keyClick(form.previewbutton, Qt::Key_Return);
         },
         DeletionGuardAnswer::Preview},
    };
    // US English makes the question show 9812 as "9,812" and 10040 as "10,040". The C locale is
    // put back at the end so other tests get the plain number format.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case &c : cases) {
        // A new form for each case, because every action closes the form it acts on.
        Tdeletionguardform form(QStringLiteral("Docs"), 9812, 10040);
        form.show();
        form.activateWindow();
        // Key clicks reach only an active window, so the case stops here if the window never
        // becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        EXPECT_TRUE(form.keepbutton->hasFocus()) << c.what;
        // Every control must carry an accessible name.
        EXPECT_TRUE(test::UnnamedControls(&form).isEmpty());
        EXPECT_TRUE(form.questionlabel->text().startsWith(
            QStringLiteral("The item \"Docs\" would delete 9,812 of 10,040 files in the backup")));
        c.act(form);
        // An access key presses its button after the button's short press animation.
        EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }, 2000)) << c.what;
        EXPECT_EQ(form.answer(), c.answer) << c.what;
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace tessel::dialogs

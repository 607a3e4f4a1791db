/*
 * Checks the mirror version options box held by the options window: the deletion guard share, the
 * link option, and that cancelling puts back the values last passed to Show.
 */
#include "dialogs/mirror_version_options.h"
#include "dialogs/options_form.h"
#include "support/window_checks.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace tessel::dialogs {
namespace {

TEST(MirrorVersionOptionsTest, TheGuardIsOffOrAShareAndCancelPutsBackWhatWasShown)
{
    Toptionsform form(OptionFlags{});
    MirrorVersionOptions &box = *form.mirrorversionoptions;
    // A share of 0 means the guard is off: its box is unchecked and the spin box disabled.
    box.Show(0, false);
    EXPECT_FALSE(box.guardcb->isChecked());
    EXPECT_FALSE(box.guardpercent->isEnabled());
    EXPECT_EQ(box.deletionguardpercent(), 0);
    EXPECT_FALSE(box.linkunchangedcopies());

    box.Show(70, true);
    EXPECT_EQ(box.deletionguardpercent(), 70);
    EXPECT_TRUE(box.guardpercent->isEnabled());
    // Off and on again offers the share it had.
    box.guardcb->click();
    EXPECT_EQ(box.deletionguardpercent(), 0);
    box.guardcb->click();
    EXPECT_EQ(box.deletionguardpercent(), 70);
    // A typed 1000 is held at 99, the largest share the box gives back.
    box.guardpercent->setValue(1000);
    EXPECT_EQ(box.deletionguardpercent(), 99);

    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(test::UnnamedControls(&form), QStringList());
    EXPECT_EQ(test::SameNamedControls(&form), QStringList());
    // Alt+H and Alt+L uncheck both boxes. Escape then restores 70, not the 99 typed since Show,
    // along with the link option.
    QTest::keyClick(&form, Qt::Key_H, Qt::AltModifier);
    QTest::keyClick(&form, Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(
        QTest::qWaitFor([&box] { return !box.guardcb->isChecked() && !box.linkcb->isChecked(); }, 2000));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(box.deletionguardpercent(), 70);
    EXPECT_TRUE(box.linkunchangedcopies());
}

} // namespace
} // namespace tessel::dialogs

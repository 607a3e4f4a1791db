#include "widgets/message_boxes.h"

#include "common/application_info.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tessel::widgets {
namespace {

// Runs the action on the message box once it is shown modally.
void WhenBoxShows(std::function<void(QMessageBox *)> action)
{
    QTimer::singleShot(0, [action = std::move(action)] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        action(box);
    });
}

TEST(MessageBoxes, InformationBoxLayout)
{
    const auto box = CreateInformationBox(QStringLiteral("Cannot load backup groups"),
                                          QStringLiteral("<b>not markup</b>"), -1, -1);
    EXPECT_EQ(box->windowTitle(), ApplicationTitle());
    EXPECT_EQ(box->text(), QStringLiteral("Cannot load backup groups"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("<b>not markup</b>"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_FALSE(box->testAttribute(Qt::WA_Moved));
    // The main instruction stands out from the detail.
    const auto *instruction = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const auto *detail = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(instruction, nullptr);
    ASSERT_NE(detail, nullptr);
    EXPECT_GT(instruction->font().pointSizeF(), detail->font().pointSizeF());

    const auto placed = CreateInformationBox(QStringLiteral("Done"), QString(), 170, 200);
    EXPECT_TRUE(placed->informativeText().isEmpty());
    EXPECT_TRUE(placed->testAttribute(Qt::WA_Moved));
    EXPECT_EQ(placed->pos(), QPoint(170, 200));
}

TEST(MessageBoxes, CarriageReturnsBreakLines)
{
    const auto box =
        CreateInformationBox(QStringLiteral("Backup settings have been exported as: \r\r/home/a"),
                             QStringLiteral("one\r\ntwo"), -1, -1);
    EXPECT_EQ(box->text(), QStringLiteral("Backup settings have been exported as: \n\n/home/a"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("one\ntwo"));
}

TEST(MessageBoxes, VerifyBoxIgnoresEscapeAndClose)
{
    const auto box =
        CreateVerifyBox(QStringLiteral("Clear the log?"), QStringLiteral("It cannot be undone."));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Verify"));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->informativeText(), QStringLiteral("It cannot be undone."));

    box->show();
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible());
    box->close();
    EXPECT_TRUE(box->isVisible());
    box->button(QMessageBox::No)->click();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->result(), QMessageBox::No);
}

// A box belongs to a real window of the program, so the window system keeps it over the program: the
// open modal window, else the active one, else the main window, never no window at all.
TEST(MessageBoxes, ABoxBelongsToAWindowOfTheProgram)
{
    QMainWindow main;
    main.show();
    QWidget other;
    other.show();
    // Nothing of the program is active, as when another program has the focus.
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(CreateInformationBox(QStringLiteral("Done"), QString(), -1, -1)->parentWidget(), &main);
    EXPECT_EQ(CreateVerifyBox(QStringLiteral("Sure?"), QString())->parentWidget(), &main);

    QDialog modal(&other);
    QWidget *owner = nullptr;
    QTimer::singleShot(0, &modal, [&] {
        owner = CreateInformationBox(QStringLiteral("Done"), QString(), -1, -1)->parentWidget();
        modal.accept();
    });
    modal.exec();
    EXPECT_EQ(owner, &modal);
}

// A box whose window goes while it is open (the program ends on a signal) counts as unanswered.
TEST(MessageBoxes, ABoxThatGoesWithItsWindowIsUnanswered)
{
    const auto port = CreateMessageBoxPort();
    auto *window = new QMainWindow;
    window->show();
    WhenBoxShows([window](QMessageBox *box) {
        EXPECT_EQ(box->parentWidget(), window);
        if (box->parentWidget() == window)
            delete window; // and the box with it, while it waits for an answer
        else
            box->button(QMessageBox::Yes)->click();
    });
    EXPECT_FALSE(port->AskVerify(QStringLiteral("Proceed?"), QString()));
}

TEST(MessageBoxes, PortShowsAndAsks)
{
    const auto port = CreateMessageBoxPort();

    WhenBoxShows([](QMessageBox *box) {
        QTest::keyClick(box, Qt::Key_Escape); // no answer
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(port->AskVerify(QStringLiteral("Proceed?"), QString()));

    WhenBoxShows([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
    EXPECT_FALSE(port->AskVerify(QStringLiteral("Proceed?"), QString()));

    QString shown;
    WhenBoxShows([&shown](QMessageBox *box) {
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    port->ShowInformation(QStringLiteral("Backup settings exported"), QString(), -1, -1);
    EXPECT_EQ(shown, QStringLiteral("Backup settings exported"));
}

} // namespace
} // namespace tessel::widgets

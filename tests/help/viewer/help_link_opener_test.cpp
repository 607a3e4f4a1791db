/*
 * Checks that OpenHelpTarget hands a target to the desktop opener as one untouched argument and
 * turns the opener's exit status into a shown message. The fixture sets PATH to a temporary folder
 * and nothing else, so the only xdg-open that can be found is the script InstallOpener writes
 * there. That script writes each argument in brackets on its own line into an arguments file,
 * which Arguments reads back. A test must call InstallOpener before OpenHelpTarget for any opener
 * to exist, and TearDown puts the old PATH back.
 */
#include "help/viewer/help_link_opener.h"

#include "support/scripted_messages.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tessel::help {
namespace {

// The desktop's opener as a script of our own on the search path, which notes its arguments and ends
// with the given status.
class DesktopOpener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bin.isValid());
        previousPath = qgetenv("PATH");
        // The search path becomes this one folder, so no opener from the system can be picked up
        // in place of the script.
        qputenv("PATH", QFile::encodeName(bin.path()));
    }
    void TearDown() override { qputenv("PATH", previousPath); }

    void InstallOpener(int status)
    {
        QFile script(bin.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Quoting "$@" keeps each argument whole, so a single intact argument gives exactly one
        // bracketed line, and a target that was split or expanded by a shell would give a
        // different file.
        script.write("#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" +
                     QFile::encodeName(bin.filePath("arguments")) + "\"\nexit " + QByteArray::number(status) +
                     "\n");
        script.close();
        // Without the owner's execute bit the script could not be started as a program.
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QByteArray Arguments()
    {
        QFile file(bin.filePath("arguments"));
        // An empty result means the script never ran, since nothing else writes this file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::ScriptedMessages messages;
    QTemporaryDir bin;
    QByteArray previousPath;
};

TEST_F(DesktopOpener, GetsTheOneTargetAndAFailureIsReported)
{
    struct Case
    {
        int status;
        QString reason; // empty: nothing is shown
    };
    // Status 0 counts as success and shows nothing; 3 and 4 each map to their own reason text.
    const Case cases[] = {
        {0, {}},
        {3, "No program to open it was found."},
        {4, "The program that should open it reported a failure."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        messages.shown.clear();
        // Removing the previous case's file makes sure the check below sees only this run's
        // arguments.
        QFile::remove(bin.filePath("arguments"));
        InstallOpener(c.status);
        // The space, semicolon and command substitution must reach the script literally; a shell
        // in between would split the target or run the touch.
        OpenHelpTarget(QStringLiteral("https://example.org/a b;$(touch x)"));
        // The opener's process is gone once its end has been seen to.
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(); }, 10000));
        EXPECT_EQ(Arguments(), "[https://example.org/a b;$(touch x)]\n");
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            // The message is the prefix, a blank line, the target, a blank line and the reason,
            // all joined with CRLF.
            EXPECT_EQ(messages.shown[0].message,
                      "Could not open:\r\n\r\nhttps://example.org/a b;$(touch x)\r\n\r\n" + c.reason);
        }
    }
}

TEST_F(DesktopOpener, MissingOpenerIsReported)
{
    // No InstallOpener here: the search path holds an empty folder, so the start fails and is
    // reported before the call returns, with no waiting.
    OpenHelpTarget(QStringLiteral("/help/notes.txt"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].message, "Could not open:\r\n\r\n/help/notes.txt\r\n\r\nThe desktop's opener "
                                         "(xdg-open) could not be started.");
}

} // namespace
} // namespace tessel::help

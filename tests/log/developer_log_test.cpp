/*
 * Checks that a run summary is appended to the developer log only when the data folder holds both
 * a developer-machine marker and an existing developer-log.txt, that the log is never created by
 * the call, and how each entry is laid out. The fixture points the data folder at its temporary
 * folder for the test and resets it afterwards.
 */
#include "log/developer_log.h"

#include "common/program_folders.h"
#include "log_test_support.h"

#include <QFile>

namespace tessel::log {
namespace {

using test::LogFixture;

class DeveloperLogTest : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        SetDataFolder(folder.path());
    }
    void TearDown() override
    {
        // Resetting the data folder keeps later tests from finding this test's marker and log
        // through it.
        SetDataFolder(QString());
        LogFixture::TearDown();
    }

    void Touch(const QString &name) const
    {
        // Opening for writing creates an empty file, or empties one that already exists.
        QFile file(PathIn(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(DeveloperLogTest, SummaryIsCopiedOnlyOnADeveloperMachineThatKeepsTheLog)
{
    const QString summary = QStringLiteral("Backup of Group \"Docs\" finished.\r3 files copied.");
    const QString developerLog = DeveloperLogFileName();
    EXPECT_EQ(developerLog, PathIn(QStringLiteral("developer-log.txt")));

    LogRunSummaryForDeveloper(summary); // neither marker nor log
    Touch(QStringLiteral("developer-log.txt"));
    LogRunSummaryForDeveloper(summary); // log but no marker
    EXPECT_EQ(Contents(developerLog), QByteArray());

    ASSERT_TRUE(QFile::remove(developerLog));
    Touch(QStringLiteral("developer-machine"));
    LogRunSummaryForDeveloper(summary); // marker but no log: nothing is created
    EXPECT_FALSE(QFile::exists(developerLog));

    Touch(QStringLiteral("developer-log.txt"));
    LogRunSummaryForDeveloper(summary);
    SetNow(QDateTime(QDate(2026, 3, 6), QTime(8, 30, 0)));
    LogRunSummaryForDeveloper(QStringLiteral("Second run."));
    // Each entry starts with CR LF, then the stamp and the summary, and the bare CR inside the
    // summary is written as it stands. The first stamp comes from the time the fixture starts
    // with, the second from the time set just before.
    EXPECT_EQ(Contents(developerLog),
              QByteArrayLiteral("\r\n"
                                "3/5/2026 2:07:09 PM: Backup of Group \"Docs\" finished.\r"
                                "3 files copied.\r\n"
                                "\r\n"
                                "3/6/2026 8:30:00 AM: Second run.\r\n"));
}

} // namespace
} // namespace tessel::log

/*
 * Runs mirror items through RunsHarness to check the deletion guard. The scripted window answers
 * the guard's question, and the report output and preview requests are captured in the fixture's
 * lists. Each test first backs up 60 photos and a note with MirrorBackedUp. It then changes the
 * source, sets attended or unattended mode, runs the group again and counts what is left in the
 * backup.
 */
#include "runs_test_support.h"

#include "support/scripted_messages.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

// The deletion guard of mirrors in whole runs: a source that is suddenly empty below its root, or that is
// another folder altogether, would send the backup to the trash. Beyond the guard's share nothing is
// deleted unless the user, asked in the window, agrees; unattended the item fails and says why, and its
// copies happen either way.
namespace tessel::test {
namespace {

using engine::DeletionGuardAnswer;

class DeletionGuardRuns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Report lines and titles of previewed items are collected so the tests can check what the
        // run passed on.
        h.runs.SetReportOutput([this](const QStringList &lines) { reported += lines; });
        h.runs.SetPreviewRequestObserver([this](const titemrecord &item) { previewed.append(item.title); });
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        // Deleted backup files go to the trash under XDG_DATA_HOME, so it is emptied after each
        // test.
        std::filesystem::remove_all(QByteArray(qgetenv("XDG_DATA_HOME") + "/Trash").toStdString());
    }

    // A mirror of source/Docs (60 photos in a folder, one note beside it) run once, so that the backup
    // holds all 61.
    int MirrorBackedUp()
    {
        for (int i = 0; i < 60; ++i)
            source.file(QStringLiteral("Docs/photos/p%1.jpg").arg(i), "photo");
        source.file(QStringLiteral("Docs/note.txt"), "note");
        const int group = h.AddGroup(QStringLiteral("Daily"),
                                     {CopyItem(QStringLiteral("Docs"), source.path(QStringLiteral("Docs")),
                                               destinations.path(), dopropagate)});
        h.runs.backuponegroup(group, false, false);
        EXPECT_EQ(h.run.counters.filescopied, 61u);
        return group;
    }
    int BackedUpPhotos() const
    {
        // Only files directly in the backup's photos folder are counted, so the note is not
        // included.
        return int(QDir(Backup(QStringLiteral("photos"))).entryList(QDir::Files).size());
    }
    QString Backup(const QString &relative) const
    {
        return destinations.path() + QStringLiteral("/Docs/") + relative;
    }

    RunsHarness h;
    TreeBuilder source;
    QTemporaryDir destinations;
    ScriptedMessages messages;
    QStringList reported;
    QStringList previewed;
};

TEST_F(DeletionGuardRuns, AnEmptiedSourceFolderDeletesNothingUnattendedAndFailsSayingWhy)
{
    const int group = MirrorBackedUp();
    // Emptying the photos folder while keeping the folder itself leaves the source present. Sixty
    // of the 61 backed-up files would still be deleted.
    std::filesystem::remove_all(source.path(QStringLiteral("Docs/photos")).toStdString());
    QDir().mkpath(source.path(QStringLiteral("Docs/photos")));
    source.file(QStringLiteral("Docs/new.txt"), "new");
    h.state.unattendedrun = true;
    h.runs.backuponegroup(group, false, false);

    EXPECT_EQ(BackedUpPhotos(), 60);
    EXPECT_EQ(h.run.counters.filesdeleted, 0u);
    // The new file is copied even though the item fails, because the guard holds back only
    // deletions.
    EXPECT_TRUE(QFileInfo::exists(Backup(QStringLiteral("new.txt")))); // its copies still happen
    EXPECT_EQ(h.run.counters.foldersfailed, 1u);
    const QString line =
        QStringLiteral("Item \"Docs\": the mirror would delete 60 of 61 files in the backup; "
                       "nothing deleted. Check that its source is there and is the right "
                       "folder, then run the item from the window to confirm the deletions.");
    EXPECT_TRUE(h.LogTexts().contains(line));
    // The same line also reaches the report numbered "1.". Since the run is unattended, no
    // question is asked.
    EXPECT_TRUE(reported.contains(QStringLiteral("1. ") + line)) << reported.join('\n').toStdString();
    EXPECT_TRUE(h.windows.guardQuestions.isEmpty());
}

TEST_F(DeletionGuardRuns, ASourceThatBecameAnotherFolderAsksInTheWindowAndTheAnswerDecides)
{
    const struct
    {
        const char *name;
        DeletionGuardAnswer answer;
        int photosLeft;
        bool previewAsked;
    } table[] = {
        {"keep", DeletionGuardAnswer::Keep, 60, false},
        {"preview", DeletionGuardAnswer::Preview, 60, true},
        {"delete", DeletionGuardAnswer::Delete, 0, false},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(source.path(QStringLiteral("Docs")).toStdString());
        std::filesystem::remove_all(QString(destinations.path() + QStringLiteral("/Docs")).toStdString());
        // Each row removes the source and the backup and clears the group count, so that every row
        // starts from a fresh first run.
        h.state.groupcount = 0;
        previewed.clear();
        h.windows.guardQuestions.clear();
        const int group = MirrorBackedUp();
        // Another folder at the same place: the same name, none of the same contents.
        std::filesystem::remove_all(source.path(QStringLiteral("Docs")).toStdString());
        // The new source shares nothing with the backup, so all 61 backed-up files would go. The
        // question records this as the item title and 61/61.
        source.file(QStringLiteral("Docs/other.txt"), "another disk");
        h.windows.guardAnswer = row.answer;
        // Only log lines written by this run are searched for the guard's message.
        const qsizetype linesBefore = h.LogTexts().size();
        h.runs.backuponegroup(group, false, false);

        EXPECT_EQ(h.windows.guardQuestions, QStringList{QStringLiteral("Docs 61/61")});
        EXPECT_EQ(BackedUpPhotos(), row.photosLeft);
        // The note goes only when the deletions are confirmed. The new file is copied whatever the
        // answer.
        EXPECT_EQ(QFileInfo::exists(Backup(QStringLiteral("note.txt"))), row.photosLeft != 0);
        EXPECT_TRUE(QFileInfo::exists(Backup(QStringLiteral("other.txt"))));
        EXPECT_EQ(h.run.counters.foldersfailed, 0u);
        EXPECT_EQ(previewed, row.previewAsked ? QStringList{QStringLiteral("Docs")} : QStringList{});
        // The "as chosen" line is logged for Keep and Preview only. Preview also asks for the
        // item's preview.
        EXPECT_EQ(h.LogTexts()
                      .mid(linesBefore)
                      .contains(QStringLiteral("Item \"Docs\": the mirror would delete 61 of 61 files in the "
                                               "backup; nothing deleted, as "
                                               "chosen.")),
                  row.answer != DeletionGuardAnswer::Delete);
    }
}

TEST_F(DeletionGuardRuns, DeletionsWithinTheShareOrWithTheGuardOffGoWithoutAQuestion)
{
    const struct
    {
        const char *name;
        int percent;
        int photosRemoved;
    } table[] = {
        {"a few deleted", 50, 10},
        {"most deleted, guard off", 0, 60},
        {"most deleted, a share above it", 99, 60},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(source.path(QStringLiteral("Docs")).toStdString());
        std::filesystem::remove_all(QString(destinations.path() + QStringLiteral("/Docs")).toStdString());
        h.state.groupcount = 0;
        h.state.deletionguardpercent = row.percent;
        const int group = MirrorBackedUp();
        for (int i = 0; i < row.photosRemoved; ++i)
            QFile::remove(source.path(QStringLiteral("Docs/photos/p%1.jpg").arg(i)));
        // The run is unattended, so a guard that tripped would fail the item rather than ask. The
        // flag is cleared again for the next row.
        h.state.unattendedrun = true;
        h.runs.backuponegroup(group, false, false);
        h.state.unattendedrun = false;

        EXPECT_TRUE(h.windows.guardQuestions.isEmpty());
        EXPECT_EQ(BackedUpPhotos(), 60 - row.photosRemoved);
        EXPECT_EQ(h.run.counters.filesdeleted, quint64(row.photosRemoved));
        EXPECT_EQ(h.run.counters.foldersfailed, 0u);
    }
}

} // namespace
} // namespace tessel::test

/*
 * Checks the deletion guard and its texts. DeletionGuardHolds takes the number of files a mirror
 * would trash, the number in the backup, a percentage and a least number of files, and says
 * whether the guard holds. Three text builders word the failure, the line logged when the
 * deletions were kept back as chosen, and the question put to the user.
 */
#include "engine/deletion_guard.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace tessel::engine {
namespace {

TEST(DeletionGuardTest, HoldsBeyondTheShareAndOnlyFromTheLeastNumberOfFiles)
{
    struct Case
    {
        quint64 toTrash, inBackup;
        int percent;
        bool holds;
    };
    // The last argument, 50, is the least number of files. 49 of 49 does not hold although it is
    // every file, while 50 of 50 and 50 of 60 do. The share must be strictly above percent: 5000
    // of 10000 at 50% and 100 of 10000 at 1% do not hold, 5001 and 101 do. A percent of 0 never
    // holds.
    const Case cases[] = {
        {9812, 10040, 50, true},
        {5001, 10000, 50, true},
        {5000, 10000, 50, false}, // exactly half: no
        {50, 60, 50, true},
        {49, 60, 50, false},
        {49, 49, 50, false}, // too few to matter
        {50, 50, 50, true},
        {100, 10000, 1, false},
        {101, 10000, 1, true},
        {9999, 10000, 99, true},
        {9812, 10040, 0, false},                        // off
        {quint64(1) << 40, quint64(1) << 41, 49, true}, // no overflow with huge counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeletionGuardHolds(c.toTrash, c.inBackup, c.percent, 50), c.holds)
            << c.toTrash << " of " << c.inBackup << " at " << c.percent << "%";
}

TEST(DeletionGuardTest, TextsNameTheItemAndTheCounts)
{
    // Counts are grouped by the default locale, so it is fixed to US English to get the commas in
    // 9,812 and set back to C at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(
        DeletionGuardFailure(QStringLiteral("Docs"), 9812, 10040),
        QStringLiteral("Item \"Docs\": the mirror would delete 9,812 of 10,040 files in the backup; nothing "
                       "deleted. Check that its source is there and is the right folder, then run the item "
                       "from the window to confirm the deletions."));
    EXPECT_EQ(DeletionGuardKeptLine(QStringLiteral("Docs"), 60, 70),
              QStringLiteral(
                  "Item \"Docs\": the mirror would delete 60 of 70 files in the backup; nothing deleted, "
                  "as chosen."));
    EXPECT_TRUE(
        DeletionGuardQuestion(QStringLiteral("Docs"), 9812, 10040)
            .startsWith("The item \"Docs\" would delete 9,812 of 10,040 files in the backup, moving them to "
                        "the trash."));
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace tessel::engine

#include "engine/stamped_folder_names.h"
#include "engine/version_retention.h"

#include <gtest/gtest.h>

namespace tessel::engine {
namespace {

QString Stamped(const char *stamp)
{
    return QStringLiteral("Docs - QV - ") + QLatin1String(stamp);
}

QStringList StampedList(std::initializer_list<const char *> stamps)
{
    QStringList names;
    for (const char *stamp : stamps)
        names << Stamped(stamp);
    return names;
}

TEST(StampedFolderNamesTest, OnlyTheExactNameOfAValidStampIsACopy)
{
    struct Case
    {
        const char *name;
        bool stamp;
    };
    const Case cases[] = {
        {"Docs - QV - 2024-01-31 14-05-09", true},
        {"Docs - QV - 2024-02-29 00-00-00", true},  // a leap day
        {"Docs - QV - 2023-02-29 00-00-00", false}, // not one
        {"Docs - QV - 2024-13-01 10-00-00", false},
        {"Docs - QV - 2024-01-01 24-00-00", false},
        {"Docs - QV - 2024-01-01 10-60-00", false},
        {"docs - QV - 2024-01-01 10-00-00", false}, // letter case matters
        {"Docs - qv - 2024-01-01 10-00-00", false},
        {"Docs  - QV - 2024-01-01 10-00-00", false},
        {"Docs - QV - 2024-01-01 10-00-00 ", false},
        {"Docs - QV - 2024-01-01 10-00-00 copy", false},
        {"Docs - QV - 2024-01-01 10-00-0", false},
        {"Docs - QV - 2024-01-01T10-00-00", false},
        {"Docs - QV - 2024/01/01 10-00-00", false},
        {"MyDocs - QV - 2024-01-01 10-00-00", false},
        {"Docs -QV- 2024-01-01 10-00-00", false}, // a registry backup's spelling
        {"Docs", false},
        {"Docs - QV - ", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StampOfFolderName(QString::fromUtf8(c.name), QStringLiteral("Docs")).has_value(), c.stamp)
            << c.name;

    // Digits of other scripts are no stamp: U+0661 is ARABIC-INDIC DIGIT ONE.
    QString arabic = Stamped("2024-01-01 10-00-00");
    arabic[arabic.size() - 1] = QChar(0x0661);
    EXPECT_FALSE(StampOfFolderName(arabic, QStringLiteral("Docs")));
    // An empty name has no stamped copies.
    EXPECT_FALSE(StampOfFolderName(QStringLiteral(" - QV - 2024-01-01 10-00-00"), QString()));

    const std::optional<QDateTime> moment = StampOfFolderName(Stamped("2024-01-31 14-05-09"), "Docs");
    ASSERT_TRUE(moment);
    EXPECT_EQ(*moment, QDateTime(QDate(2024, 1, 31), QTime(14, 5, 9)));
    EXPECT_EQ(StampedFolderName(QStringLiteral("Docs"), *moment), Stamped("2024-01-31 14-05-09"));
}

TEST(StampedFolderNamesTest, PlaceOfTheCopies)
{
    using Place = std::optional<StampedFolderPlace>;
    EXPECT_EQ(PlaceOfStampedFolders("/backup/Docs"), Place({"/backup", "Docs"}));
    EXPECT_EQ(PlaceOfStampedFolders("/backup/Docs/"), Place({"/backup", "Docs"}));
    EXPECT_EQ(PlaceOfStampedFolders("/Docs"), Place({"/", "Docs"}));
    EXPECT_EQ(PlaceOfStampedFolders("/"), Place());
    EXPECT_EQ(PlaceOfStampedFolders(""), Place());
}

TEST(VersionRetentionTest, RulesOverStampLists)
{
    const QDateTime now(QDate(2024, 6, 15), QTime(12, 0, 0)); // a Saturday
    const QStringList thinned = StampedList({
        "2024-06-15 11-00-00", // an hour old: the last day keeps everything
        "2024-06-14 13-00-00", // 23 hours
        "2024-06-14 09-00-00", // the newest of its day in the week's tier
        "2024-06-14 08-00-00", // removed: same day
        "2024-06-10 20-00-00", // kept: the newest of the 10th
        "2024-06-10 07-00-00", // removed
        "2024-06-05 10-00-00", // the month's tier: the newest of ISO week 23
        "2024-06-03 10-00-00", // removed: week 23 too
        "2024-05-20 10-00-00", // week 21
        "2024-05-10 10-00-00", // beyond a month: the newest of May
        "2024-05-01 10-00-00", // removed
        "2023-12-31 23-59-59", // December 2023
        "2023-12-01 00-00-00", // removed
    });
    // Folders that only look like stamped copies, mixed in everywhere: never removed.
    const QStringList lookalikes = {"docs - QV - 2020-01-01 10-00-00",  "Docs - QV - 2020-01-01 10-00-00 (2)",
                                    "Docs - QV - 2020-02-30 10-00-00",  "Docs",
                                    "Other - QV - 2020-01-01 10-00-00", "Docs - QV - 2020-01-01 10-00-0"};

    struct Case
    {
        const char *what;
        QStringList names;
        RetentionRule rule;
        QStringList removed;
    };
    const Case cases[] = {
        {"no rule keeps everything", thinned + lookalikes, {}, {}},
        {"at most 3 of 5",
         StampedList({"2024-01-05 10-00-00", "2024-01-01 10-00-00", "2024-01-03 10-00-00",
                      "2024-01-02 10-00-00", "2024-01-04 10-00-00"}),
         {3, false},
         StampedList({"2024-01-01 10-00-00", "2024-01-02 10-00-00"})},
        {"at most 1 keeps the newest only",
         lookalikes + StampedList({"2024-01-01 10-00-00", "2024-02-01 10-00-00"}),
         {1, false},
         StampedList({"2024-01-01 10-00-00"})},
        {"fewer copies than the limit", StampedList({"2024-01-01 10-00-00"}), {5, false}, {}},
        {"thinning",
         lookalikes + thinned,
         {0, true},
         StampedList({"2023-12-01 00-00-00", "2024-05-01 10-00-00", "2024-06-03 10-00-00",
                      "2024-06-10 07-00-00", "2024-06-14 08-00-00"})},
        {"thinning, then at most 4",
         thinned + lookalikes,
         {4, true},
         StampedList({"2023-12-01 00-00-00", "2023-12-31 23-59-59", "2024-05-01 10-00-00",
                      "2024-05-10 10-00-00", "2024-05-20 10-00-00", "2024-06-03 10-00-00",
                      "2024-06-05 10-00-00", "2024-06-10 07-00-00", "2024-06-14 08-00-00"})},
        {"only look-alikes", lookalikes, {1, true}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StampedFoldersToRemove(c.names, "Docs", c.rule, now, QString()), c.removed) << c.what;
}

TEST(VersionRetentionTest, TheCopyJustMadeAndTheNewestStayWhateverTheClockSaid)
{
    const QDateTime now(QDate(2024, 6, 15), QTime(12, 0, 0));
    // A copy stamped in the future by a clock set wrong once, and the copy this run made.
    const QString madeNow = Stamped("2024-06-15 12-00-00");
    const QStringList names = StampedList(
        {"2030-01-01 10-00-00", "2024-06-15 12-00-00", "2024-06-01 10-00-00", "2024-06-10 10-00-00"});
    EXPECT_EQ(StampedFoldersToRemove(names, "Docs", {1, false}, now, madeNow),
              StampedList({"2024-06-01 10-00-00", "2024-06-10 10-00-00"}));
    EXPECT_EQ(StampedFoldersToRemove(names, "Docs", {1, true}, now, madeNow),
              StampedList({"2024-06-01 10-00-00", "2024-06-10 10-00-00"}));
}

} // namespace
} // namespace tessel::engine

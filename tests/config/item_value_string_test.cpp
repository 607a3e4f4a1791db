/*
 * Tests the one-line "Key: value;" text that stores an item record. itemdatastring writes every
 * field in a fixed order, and ItemRecordFromString reads each field back through getitemfield. Odd
 * or hand-edited lines are read by fixed rules rather than refused. Record and With build the
 * expected records tersely.
 */
#include "config/item_value_string.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

TEST(ItemValueString, WritesEveryFieldInOrder)
{
    titemrecord item;
    item.title = QStringLiteral("Documents");
    item.source = QStringLiteral("/home/ann/Documents");
    item.dest = QStringLiteral("/media/backup");
    item.btype = kCopyIfNewer;
    item.itemenabled = true;
    item.recurse = true;
    item.propagatedeletions = dopropagate;
    // Flags are written as 0 or 1, kCopyIfNewer as CopyType 1 and dopropagate as 2. KeepAtMost and
    // ThinOutCopies come last.
    EXPECT_EQ(
        itemdatastring(item),
        QStringLiteral("Title: Documents; ExecuteFile: 0; Source: /home/ann/Documents; Dest: /media/backup; "
                       "Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; CopyType: 1; PropagateDeletions: 2; "
                       "KeepAtMost: 0; ThinOutCopies: 0;"));
}

TEST(ItemValueString, RoundTripsPlainFields)
{
    titemrecord item;
    item.title = QStringLiteral("Mail  archive");
    item.source = QStringLiteral("C:\\Data\\Mail");
    item.dest = QStringLiteral("--verbose /tmp/x");
    item.btype = kPlainCopy;
    item.itemenabled = false;
    item.recurse = false;
    item.keeppreviousversions = true;
    item.propagatedeletions = propagateonce;
    item.executefile = true;
    // A doubled blank, backslashes and a leading "--" in the fields survive the round trip.
    EXPECT_EQ(ItemRecordFromString(itemdatastring(item)), item);
}

// One reading case: a name for the trace, the stored line and the record it must give.
struct ReadCase
{
    const char *name;
    const char *value;
    titemrecord expected;
};

// enabled and recurse default to true because the reader gives true when those keys are missing or
// hold anything but 0.
titemrecord Record(const char *title, const char *source, const char *dest, bool enabled = true,
                   bool recurse = true)
{
    titemrecord item;
    item.title = QString::fromUtf8(title);
    item.source = QString::fromUtf8(source);
    item.dest = QString::fromUtf8(dest);
    item.itemenabled = enabled;
    item.recurse = recurse;
    return item;
}

// item is taken by value, so each case varies its own copy of a base record.
template <typename Change>
titemrecord With(titemrecord item, Change change)
{
    change(item);
    return item;
}

TEST(ItemValueString, ReadsOddValuesAsStored)
{
    // Each field is the text after the first "Key:" anywhere in the line, with blanks and colons
    // skipped and the value running to the next semicolon. That is why "Dest:" inside a title
    // feeds dest. Enabled, Recurse and KeepPreviousVersions are true unless they read "0", while
    // CopyType and ExecuteFile count only "1". PropagateDeletions reads 1 as propagateonce and an
    // unknown 7 as dopropagate.
    const ReadCase cases[] = {
        {"semicolon in title cuts it", "Title: A;B; Source: /s; Dest: /d;", Record("A", "/s", "/d")},
        {"key name inside title feeds that key", "Title: Copy to Dest: here; Source: /s; Dest: /d;",
         Record("Copy to Dest: here", "/s", "here")},
        {"drive colon kept", "Title: T; Source: C:\\Data; Dest: E:\\Backup;",
         Record("T", "C:\\Data", "E:\\Backup")},
        {"blanks and colons after key skipped", "Title: :: T ; Source:/s;", Record("T", "/s", "")},
        {"missing keys take defaults", "Title: Only", Record("Only", "", "")},
        {"empty field", "Title: ; Source: /s;", Record("", "/s", "")},
        {"no semicolon runs to end", "Source: /s  ", Record("", "/s", "")},
        {"key case matters", "title: x; SOURCE: y;", Record("", "", "")},
        {"disabled and flat", "Title: T; Enabled: 0; Recurse: 0;", Record("T", "", "", false, false)},
        {"enabled anything but 0", "Title: T; Enabled: no; Recurse: 2;", Record("T", "", "")},
        {"propagate 7", "Title: T; PropagateDeletions: 7;",
         With(Record("T", "", ""), [](titemrecord &r) { r.propagatedeletions = dopropagate; })},
        {"propagate 1", "Title: T; PropagateDeletions: 1;",
         With(Record("T", "", ""), [](titemrecord &r) { r.propagatedeletions = propagateonce; })},
        {"copy type other than 1 is plain", "Title: T; CopyType: 2;", Record("T", "", "")},
        {"copy type 1 with control characters around", "Title: T; CopyType: \t1\t;",
         With(Record("T", "", ""), [](titemrecord &r) { r.btype = kCopyIfNewer; })},
        {"keep versions any non-zero text", "Title: T; KeepPreviousVersions: yes;",
         With(Record("T", "", ""), [](titemrecord &r) { r.keeppreviousversions = true; })},
        {"execute only for 1", "Title: T; ExecuteFile: 2;", Record("T", "", "")},
        {"fields in any order", "Dest: /d; Title: T; ExecuteFile: 1;",
         With(Record("T", "", "/d"), [](titemrecord &r) { r.executefile = true; })},
        {"kept copies counted", "Title: T; KeepAtMost: 12; ThinOutCopies: 1;",
         With(Record("T", "", ""),
              [](titemrecord &r) {
                  // 12 is a count within the range offered, unlike 10000 below.
                  r.keepatmost = 12;
                  r.thinoutcopies = true;
              })},
        // Whatever cannot be a count keeps every copy, and only "1" thins them out.
        {"kept copies negative", "Title: T; KeepAtMost: -3; ThinOutCopies: yes;", Record("T", "", "")},
        {"kept copies not a number", "Title: T; KeepAtMost: five;", Record("T", "", "")},
        {"kept copies beyond what is offered", "Title: T; KeepAtMost: 10000;", Record("T", "", "")},
        {"kept copies beyond an integer", "Title: T; KeepAtMost: 99999999999;", Record("T", "", "")},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ItemRecordFromString(QString::fromUtf8(c.value)), c.expected);
    }
}

// A line this version writes, read by a program that knows only the fields before KeepAtMost: each of
// those reads as from the line that program would have written itself.
TEST(ItemValueString, LaterFieldsLeaveTheEarlierOnesAsAnOlderProgramReadsThem)
{
    titemrecord item = Record("Photos", "/home/ann/Photos", "/media/backup");
    item.keeppreviousversions = true;
    item.propagatedeletions = propagateonce;
    item.keepatmost = 7;
    item.thinoutcopies = true;
    const QString written = itemdatastring(item);
    // The earlier fields end with ";" before this blank, so the cut leaves them whole: this is the
    // line an older writer would have produced.
    const QString withoutLaterFields = written.left(written.indexOf(QStringLiteral(" KeepAtMost:")));
    for (const char *key : {"Title", "ExecuteFile", "Source", "Dest", "Enabled", "Recurse",
                            "KeepPreviousVersions", "CopyType", "PropagateDeletions"})
        EXPECT_EQ(getitemfield(QLatin1String(key), written),
                  getitemfield(QLatin1String(key), withoutLaterFields))
            << key;
    EXPECT_EQ(ItemRecordFromString(written), item);
}

TEST(ItemValueString, FieldLookupFindsFirstOccurrence)
{
    // The first "Dest:" wins even without a semicolon before it, and its value stops at the next
    // semicolon.
    EXPECT_EQ(getitemfield(QStringLiteral("Dest"), QStringLiteral("Title: a Dest: b; Dest: c;")), u"b");
    EXPECT_EQ(getitemfield(QStringLiteral("Dest"), QStringLiteral("Dest:")), QString());
    // A key followed only by blanks and colons gives a null string, just like a missing key.
    EXPECT_EQ(getitemfield(QStringLiteral("Dest"), QStringLiteral("Dest: ::  ")), QString());
    EXPECT_EQ(getitemfield(QStringLiteral("Dest"), QString()), QString());
}

} // namespace
} // namespace tessel

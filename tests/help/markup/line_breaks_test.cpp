/*
 * Checks WithBreakOpportunities and WithoutAddedBreaks together. WithBreakOpportunities puts a
 * kAddedBreak character after each full run of kLongestUnbrokenRun characters that has no blank or
 * line break. It carries the run length in and out through an int reference. WithoutAddedBreaks
 * takes those characters out again.
 */
#include "help/markup/line_breaks.h"

#include <gtest/gtest.h>

namespace tessel::help {
namespace {

TEST(LineBreaks, OnlyRunsLongerThanTheLimitGetBreaks)
{
    const QString limit(kLongestUnbrokenRun, u'x');
    const QString zwsp(1, QChar(kAddedBreak));
    struct Case
    {
        QString text;
        int before;
        QString expected;
        int after;
    };
    // Worked example: three runs of the limit plus "z" get a break after each full run. The count
    // after is 1, for the trailing "z" alone.
    const Case cases[] = {
        {QStringLiteral("ordinary words stay"), 0, QStringLiteral("ordinary words stay"), 4},
        {limit, 0, limit, kLongestUnbrokenRun},
        {limit + "y", 0, limit + zwsp + "y", 1},
        {limit + limit + limit + "z", 0, limit + zwsp + limit + zwsp + limit + zwsp + "z", 1},
        // A blank or a line break starts counting again.
        {limit + " " + limit + "\n" + limit, 0, limit + " " + limit + "\n" + limit, kLongestUnbrokenRun},
        // The count goes on from the text added before.
        {QStringLiteral("ab"), kLongestUnbrokenRun - 1, "a" + zwsp + "b", 1},
        {QStringLiteral(" ab"), kLongestUnbrokenRun, QStringLiteral(" ab"), 2},
        {QString(), 7, QString(), 7},
    };
    for (const Case &c : cases) {
        // The counter starts at the run length already on the line before this text. It is read
        // back afterwards, because a following call would continue from that value.
        int unbroken = c.before;
        EXPECT_EQ(WithBreakOpportunities(c.text, unbroken), c.expected) << c.text.size();
        EXPECT_EQ(unbroken, c.after) << c.text.size();
        // Removing the added breaks must give back the input exactly, so the inserted break
        // characters are the only change the function makes.
        EXPECT_EQ(WithoutAddedBreaks(c.expected), c.text);
    }
}

} // namespace
} // namespace tessel::help

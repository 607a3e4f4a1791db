#include "help/viewer/jump_history.h"

#include <gtest/gtest.h>

namespace tessel::help {
namespace {

TEST(JumpHistory, KeepsTheLastTenAndMovesWithinThem)
{
    JumpHistory history;
    for (int position = 1; position <= 11; ++position)
        history.Add(position * 10);
    EXPECT_EQ(history.Count(), 10);
    EXPECT_EQ(history.At(1), 110);
    EXPECT_EQ(history.At(10), 20);
    history.Add(110); // the newest again
    EXPECT_EQ(history.Count(), 10);
    EXPECT_EQ(history.Pointer(), 1);
    for (int i = 0; i < 12; ++i)
        history.Back();
    EXPECT_EQ(history.Pointer(), 10); // going back from the oldest stays there
    EXPECT_EQ(history.Back(), 20);
    EXPECT_EQ(history.Forwards(), 30);
    EXPECT_EQ(history.Pointer(), 9);
    history.Add(5); // a new place becomes the current one, and nothing is forgotten but the oldest
    EXPECT_EQ(history.Pointer(), 1);
    EXPECT_EQ(history.At(2), 110);
    EXPECT_EQ(history.Forwards(), 5);
}

TEST(JumpHistory, AnEmptyHistoryLeadsNowhere)
{
    JumpHistory history;
    EXPECT_EQ(history.Back(), std::nullopt);
    EXPECT_EQ(history.Forwards(), std::nullopt);
    history.Add(7);
    history.Clear();
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(history.Back(), std::nullopt);
}

} // namespace
} // namespace tessel::help

// Gathering the line's bytes into blocks and splitting blocks into frames.
#include "hostlink/alarm.h"
#include "hostlink/receivepath.h"
#include "support/qtprint.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace {
using Clock = ByteGatherer::Clock;
const Clock::time_point t0{};
} // namespace

TEST(Gatherer, AFramePiecedTogetherUntilItsCarriageReturn)
{
    ByteGatherer g;
    EXPECT_EQ(g.add("X", t0), QByteArray());
    EXPECT_EQ(g.add("0", t0 + 1ms), QByteArray());
    // Not quiet long enough yet: the frame is still coming.
    EXPECT_EQ(g.takeQuiet(t0 + 4ms), QByteArray());
    EXPECT_EQ(g.add("05\r", t0 + 4ms), QByteArray("X005\r"));
    EXPECT_FALSE(g.pending());
}

TEST(Gatherer, BytesWithoutCarriageReturnAreOneBlockOnceTheLineIsQuiet)
{
    ByteGatherer g;
    g.add("X00", t0);
    g.add("1", t0 + 2ms);
    EXPECT_EQ(g.takeQuiet(t0 + 6ms), QByteArray());
    EXPECT_EQ(g.quietDeadline(), t0 + 2ms + ByteGatherer::quiet);
    EXPECT_EQ(g.takeQuiet(t0 + 7ms), QByteArray("X001"));
    EXPECT_FALSE(g.pending());
}

TEST(Gatherer, WhatFollowsTheLastCarriageReturnWaitsForMore)
{
    ByteGatherer g;
    EXPECT_EQ(g.add("X005\rX00", t0), QByteArray("X005\r"));
    EXPECT_TRUE(g.pending());
    EXPECT_EQ(g.add("7\r", t0 + 1ms), QByteArray("X007\r"));
}

TEST(Frames, SplitAtEachCarriageReturn)
{
    const struct {
        QByteArray block;
        QList<QByteArray> frames;
    } cases[] = {
        {"X005\r", {"X005\r"}},
        {"X005\rX007\r", {"X005\r", "X007\r"}},
        {"X005\rX007\rX009\r", {"X005\r", "X007\r", "X009\r"}},
        {"X001", {"X001"}},
        {"X", {"X"}},
        {"X005\rtail", {"X005\r", "tail"}},
        {"\r", {"\r"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitFrames(c.block), c.frames) << c.block.toStdString();
}

TEST(AlarmRange, InputsAroundTheAlarmWithinOneTo128)
{
    const struct {
        int n, k;
        QList<int> range;
    } cases[] = {
        {1, 2, {1, 2, 3}},
        {128, 6, {122, 123, 124, 125, 126, 127, 128}},
        {50, 0, {50}},
        {64, 6, {58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70}},
        {2, 5, {1, 2, 3, 4, 5, 6, 7}},
        {127, 3, {124, 125, 126, 127, 128}},
        {0, 0, {}},
        {0, 1, {1}},
        {999, 6, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(alarmRange(c.n, c.k), c.range) << c.n << " k=" << c.k;
}

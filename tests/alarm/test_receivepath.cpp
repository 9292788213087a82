// Gathering the line's bytes into blocks and splitting blocks into frames.
#include "hostlink/alarm.h"
#include "hostlink/alarmstore.h"
#include "hostlink/mscomm.h"
#include "hostlink/noiseburst.h"
#include "hostlink/receivepath.h"
#include "support/ptyline.h"
#include "support/qtprint.h"
#include "support/silentplayer.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <string>

using namespace velmora;
using namespace std::chrono_literals;
using velmora::test::EnvGuard;
using velmora::test::PtyLine;

namespace {
using Clock = ByteGatherer::Clock;
const Clock::time_point t0{};
} // namespace

TEST(Gatherer, AFramePiecedTogetherUntilItsCarriageReturn)
{
    ByteGatherer g;
    EXPECT_EQ(g.add("X", t0), QByteArray());
    EXPECT_EQ(g.add("0", t0 + 1ms), QByteArray());
    // Not due yet: the frame is still coming.
    EXPECT_EQ(g.takeDue(t0 + 4ms), QByteArray());
    EXPECT_EQ(g.add("05\r", t0 + 4ms), QByteArray("X005\r"));
    EXPECT_FALSE(g.pending());
}

// A USB adapter hands on what it holds every 16 ms or so: an alarm frame is
// gathered until its carriage return for up to 100 ms after its "X".
TEST(Gatherer, AnAlarmFrameIsGatheredUntilItsCarriageReturnWhateverTheGapsWithin100Ms)
{
    const struct {
        QList<QByteArray> pieces;
        std::chrono::milliseconds gap;
    } cases[] = {
        {{"X0", "10\r"}, 20ms},
        {{"X", "0", "0", "5", "\r"}, 1ms},
        {{"X", "0", "0", "5", "\r"}, 8ms},
        {{"X", "0", "0", "5", "\r"}, 16ms},
        {{"X", "00", "5\r"}, 40ms},
        {{"X", "005", "\r"}, 50ms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pieces.join('|').toStdString() + " " + std::to_string(c.gap.count()) + " ms");
        ByteGatherer g;
        QByteArray whole;
        QList<QByteArray> blocks;
        Clock::time_point t = t0;
        for (const QByteArray &piece : c.pieces) {
            // The deadline has not come before each next piece.
            EXPECT_EQ(g.takeDue(t - 1us), QByteArray());
            const QByteArray block = g.add(piece, t);
            if (!block.isEmpty())
                blocks << block;
            whole += piece;
            t += c.gap;
        }
        EXPECT_EQ(blocks, QList<QByteArray>{whole});
        EXPECT_FALSE(g.pending());
    }
}

TEST(Gatherer, AnAlarmFrameWithoutItsCarriageReturnIsHandedOverAfter100Ms)
{
    ByteGatherer g;
    g.add("X0", t0);
    g.add("0", t0 + 40ms);
    EXPECT_EQ(g.deadline(), t0 + ByteGatherer::alarmFrameTime);
    EXPECT_EQ(g.takeDue(t0 + 99ms), QByteArray());
    EXPECT_EQ(g.takeDue(t0 + 100ms), QByteArray("X00"));
    // What follows is a frame of its own.
    EXPECT_EQ(g.add("5\r", t0 + 120ms), QByteArray("5\r"));

    // Bytes still coming at the 100 ms: then the quiet rule.
    ByteGatherer busy;
    busy.add("X", t0);
    busy.add("0", t0 + 98ms);
    EXPECT_EQ(busy.deadline(), t0 + 98ms + ByteGatherer::quiet);
    EXPECT_EQ(busy.takeDue(t0 + 102ms), QByteArray());
    EXPECT_EQ(busy.takeDue(t0 + 103ms), QByteArray("X0"));
}

TEST(Gatherer, OtherBytesWithoutCarriageReturnAreOneBlockOnceTheLineIsQuiet)
{
    ByteGatherer g;
    g.add("Y00", t0);
    g.add("1", t0 + 2ms);
    EXPECT_EQ(g.takeDue(t0 + 6ms), QByteArray());
    EXPECT_EQ(g.deadline(), t0 + 2ms + ByteGatherer::quiet);
    EXPECT_EQ(g.takeDue(t0 + 7ms), QByteArray("Y001"));
    EXPECT_FALSE(g.pending());
}

TEST(Gatherer, WhatFollowsTheLastCarriageReturnWaitsForMore)
{
    ByteGatherer g;
    EXPECT_EQ(g.add("X005\rX00", t0), QByteArray("X005\r"));
    EXPECT_TRUE(g.pending());
    // The new frame began with the bytes that brought it.
    EXPECT_EQ(g.deadline(), t0 + ByteGatherer::alarmFrameTime);
    EXPECT_EQ(g.add("7\r", t0 + 30ms), QByteArray("X007\r"));
    // Noise before the carriage return: the next frame is no alarm frame.
    EXPECT_EQ(g.add(QByteArray("\x00\x00\rab", 5), t0 + 200ms), QByteArray("\x00\x00\r", 3));
    EXPECT_EQ(g.deadline(), t0 + 200ms + ByteGatherer::quiet);
}

// Noise read together with the start of an alarm frame goes on at once; the
// frame still gets its 100 ms.
TEST(Gatherer, NoiseBeforeAnAlarmFrameDoesNotHoldItUp)
{
    ByteGatherer g;
    EXPECT_EQ(g.add("~#X0", t0), QByteArray("~#"));
    EXPECT_EQ(g.deadline(), t0 + ByteGatherer::alarmFrameTime);
    EXPECT_EQ(g.add("05\r", t0 + 40ms), QByteArray("X005\r"));
    EXPECT_EQ(g.add("\x81\rzzX0", t0 + 300ms), QByteArray("\x81\rzz"));
    EXPECT_EQ(g.takeDue(t0 + 390ms), QByteArray());
    EXPECT_EQ(g.takeDue(t0 + 400ms), QByteArray("X0"));
}

// An "X" of noise waiting for its carriage return does not hold up the
// alarm frame that follows: that frame gets its own 100 ms.
TEST(Gatherer, AFurtherXBeginsAFrameOfItsOwn)
{
    ByteGatherer g;
    EXPECT_EQ(g.add("X}", t0), QByteArray());
    EXPECT_EQ(g.add("?X0", t0 + 60ms), QByteArray("X}?"));
    EXPECT_EQ(g.deadline(), t0 + 60ms + ByteGatherer::alarmFrameTime);
    EXPECT_EQ(g.takeDue(t0 + 120ms), QByteArray());
    EXPECT_EQ(g.add("05\r", t0 + 120ms), QByteArray("X005\r"));
}

// The deadline's timer may come before the notification of bytes that have
// already arrived: they are read first, so the frame is not cut.
TEST(ReceivePathLine, BytesWaitingOnTheLineAreReadBeforeADueFlush)
{
    PtyLine line;
    EnvGuard com1("VELMORA_COM1", line.slavePath().toLocal8Bit());
    TMSComm port;
    port.setCommPort(1);
    port.setPortOpen(true);
    QList<QByteArray> frames;
    ReceivePath path(port, [&](const QByteArray &frame) { frames << frame; });

    // "X0" came long ago as far as the gatherer knows; the rest is on the
    // line, not yet read.
    path.gather("X0", Clock::now() - 150ms);
    line.write("10\r");
    pollfd p{port.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    path.flushDue();
    EXPECT_EQ(frames, QList<QByteArray>{"X010\r"});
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
        // Noise before an alarm frame is a frame of its own.
        {QByteArray("\xff\x00X005\r", 7), {QByteArray("\xff\x00", 2), "X005\r"}},
        {"ab\rcdX007\r", {"ab\r", "cd", "X007\r"}},
        {"abX", {"ab", "X"}},
        // Every "X" begins a frame: an "X" of noise does not swallow the
        // alarm frame behind it.
        {"X0X5\r", {"X0", "X5\r"}},
        {"X}X005\r", {"X}", "X005\r"}},
        {"XX005\r", {"X", "X005\r"}},
        {"X005X007\r", {"X005", "X007\r"}},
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

namespace {

const QDateTime kAt(QDate(2024, 3, 4), QTime(10, 0, 0));

// The rule of the receive path on a real database: frames naming an input
// stand alone, frames in doubt gather into one row per burst.
class FrameRule : public ::testing::Test {
protected:
    QStringList logRows()
    {
        QStringList rows;
        for (const QStringList &row : db.dm().connection().query("SELECT 报警ID FROM 报警记录 ORDER BY ID", {}).rows)
            rows << row.value(0);
        return rows;
    }

    velmora::test::TestDb db;
    AlarmStore store{db.dm()};
    velmora::test::SilentAlarmPlayer player;
};

QString noise(int frames, const QString &hex) { return kAlarmSignalInDoubt + QStringLiteral("：%1帧：").arg(frames) + hex; }

} // namespace

TEST_F(FrameRule, AFrameNamingAnInputStandsAloneAndFramesInDoubtAreOneRowPerBurst)
{
    using Kind = ReceivedFrame::Kind;
    constexpr auto D = Kind::InDoubt;
    constexpr auto A = Kind::Alarm;
    constexpr auto I = Kind::Ignored;
    struct Frame {
        QByteArray bytes;
        std::chrono::milliseconds at;  // since the first frame
        Kind kind;
        bool shown;  // asks for the window (an alarm, or a burst beginning)
    };
    const struct {
        const char *what;
        std::vector<Frame> frames;
        QStringList log;
    } cases[] = {
        {"the letter alone", {{"X", 0ms, D, true}}, {noise(1, "58")}},
        {"noise after an X, twice in a burst",
         {{"X}??\r", 0ms, D, true}, {"X?gh\r", 1000ms, D, false}},
         {noise(2, "58 7d 3f 3f 0d | 58 3f 67 68 0d")}},
        {"an alarm in the middle of a burst",
         {{"X}", 0ms, D, true}, {"X005\r", 500ms, A, true}, {"X?", 900ms, D, false}, {"X040\r", 950ms, A, true}},
         {noise(2, "58 7d | 58 3f"), "005", "040"}},
        {"no input of the host's numbers", {{"X000\r", 0ms, D, true}, {"X129\r", 1ms, D, false}, {"X01\r", 2ms, D, false}},
         {noise(3, "58 30 30 30 0d | 58 31 32 39 0d | 58 30 31 0d")}},
        {"inputs 001 and 128, with and without terminator",
         {{"X001", 0ms, A, true}, {"X128\r", 1ms, A, true}, {"X0055\r", 2ms, A, true}}, {"001", "128", "005"}},
        {"no X, no alarm", {{"Y005\r", 0ms, I, false}, {"\r", 1ms, I, false}, {" X005\r", 2ms, I, false}}, {}},
        {"quiet for less than the quiet time: one burst",
         {{"X", 0ms, D, true}, {"X", 9999ms, D, false}, {"X", 19998ms, D, false}}, {noise(3, "58 | 58 | 58")}},
        {"quiet for the quiet time: a new burst",
         {{"X", 0ms, D, true}, {"X", 10000ms, D, true}, {"X", 10001ms, D, false}}, {noise(1, "58"), noise(2, "58 | 58")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db.dm().connection().exec("DELETE FROM 报警记录", {});
        NoiseBurst burst;
        const NoiseBurst::Clock::time_point t{};
        for (const Frame &f : c.frames) {
            SCOPED_TRACE(f.bytes.toHex(' ').toStdString());
            const ReceivedFrame r = handleReceivedFrame(f.bytes, QStringLiteral("2"), player, store, burst, kAt, t + f.at);
            EXPECT_EQ(r.kind, f.kind);
            EXPECT_EQ(r.kind == A ? r.alarm.showWindow : r.doubt.opened, f.shown);
            EXPECT_EQ(r.alarm.error + r.doubt.error, QString());
        }
        EXPECT_EQ(logRows(), c.log);
        // Nothing in doubt marks an input.
        EXPECT_EQ(db.count("SELECT COUNT(*) FROM 报警设置 WHERE 状态 <> '0'"), 0);
    }
}

TEST_F(FrameRule, ALongBurstCountsEveryFrameAndListsTheFirst)
{
    NoiseBurst burst;
    const NoiseBurst::Clock::time_point t{};
    QStringList listed;
    for (int i = 0; i < 40; ++i) {
        const QByteArray frame = "X" + QByteArray(i == 0 ? 20 : 1, '~');
        handleReceivedFrame(frame, QStringLiteral("2"), player, store, burst, kAt, t + i * 100ms);
        if (i < NoiseBurst::listedFrames)
            listed << (i == 0 ? QStringLiteral("58") + QStringLiteral(" 7e").repeated(15) + QStringLiteral(" …")
                              : QStringLiteral("58 7e"));
    }
    EXPECT_EQ(burst.count(), 40);
    EXPECT_EQ(logRows(), QStringList{noise(40, listed.join(" | ")) + QStringLiteral(" …（只列出前32帧）")});
    EXPECT_EQ(db.scalar("SELECT 报警模式 || ' ' || 报警时间 || ' ' || 时间 FROM 报警记录"), "2 2024-03-04 10:00:00");
    // It ends the quiet time after its last frame.
    EXPECT_FALSE(burst.endIfQuiet(t + 39 * 100ms + NoiseBurst::defaultQuietTime - 1ms));
    EXPECT_TRUE(burst.open());
    EXPECT_TRUE(burst.endIfQuiet(t + 39 * 100ms + NoiseBurst::defaultQuietTime));
    EXPECT_FALSE(burst.open());
    EXPECT_EQ(burst.count(), 40);
}

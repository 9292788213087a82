// The runner's timing rules, driven directly: start and stop windows,
// SliceState, the renewal of the marks, the shutdown window, and a simulated
// week checked against a reading of the rules written here.
#include "schedule/runnerrules.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <random>

using namespace velmora;

namespace {

int at(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }

MarkedSlot slot(const char *id, int startH, int startM, int endH, int endM, const char *loop = "否")
{
    return {QString::fromLatin1(id), at(startH, startM), at(endH, endM), QString::fromUtf8(loop), {}};
}

// "start:ID" / "stop:ID" for each worker the tick creates.
QStringList orders(const TickPlan &plan)
{
    QStringList out;
    for (const TickPlan::Order &o : plan.orders)
        out << (o.start ? "start:" : "stop:") + o.slot.id;
    return out;
}

TEST(RunnerRules, SlotTimesAreReadByCharacterPosition)
{
    EXPECT_EQ(slotSeconds("08:20"), at(8, 20));
    EXPECT_EQ(slotSeconds("00:00"), 0);
    EXPECT_EQ(slotSeconds("23:59"), at(23, 59));
    EXPECT_EQ(slotSeconds("08:20:30"), at(8, 20));
    for (const char *bad : {"", "8:20", "08-20", "24:00", "08:60", "0a:20", "０８:20"})
        EXPECT_EQ(slotSeconds(QString::fromUtf8(bad)), std::nullopt) << bad;

    EXPECT_EQ(clockSeconds("18:00:00"), at(18, 0));
    EXPECT_EQ(clockSeconds("00:00:01"), 1);
    for (const char *bad : {"18:00", "18:00:60", "18:00-00", "18:0x:00"})
        EXPECT_EQ(clockSeconds(QString::fromUtf8(bad)), std::nullopt) << bad;
}

TEST(RunnerRules, OneSlotStartsIn46To49AndStopsIn01To04)
{
    const std::vector<MarkedSlot> rows = {slot("7", 8, 20, 8, 40)};
    struct Case {
        int T;
        int state;
        QStringList orders;
        int stateAfter;
        bool goesOn;
    };
    const Case cases[] = {
        {at(8, 20, 45), SliceUnknown, {}, SliceUnknown, true},
        {at(8, 20, 46), SliceUnknown, {"start:7"}, SliceStarted, false},
        {at(8, 20, 46), SliceStopped, {"start:7"}, SliceStarted, false},
        {at(8, 20, 49), SliceStopped, {"start:7"}, SliceStarted, false},
        // Started already: refused, and the tick ends.
        {at(8, 20, 47), SliceStarted, {}, SliceStarted, false},
        {at(8, 20, 50), SliceStopped, {}, SliceStopped, true},
        {at(8, 40, 0), SliceStarted, {}, SliceStarted, true},
        {at(8, 40, 1), SliceStarted, {"stop:7"}, SliceStopped, true},
        {at(8, 40, 4), SliceUnknown, {"stop:7"}, SliceStopped, true},
        // Stopped already: refused, and the tick ends.
        {at(8, 40, 2), SliceStopped, {}, SliceStopped, false},
        {at(8, 40, 5), SliceStarted, {}, SliceStarted, true},
    };
    for (const Case &c : cases) {
        const TickPlan plan = planTick(c.T, rows, c.state);
        const QString what = QTime::fromMSecsSinceStartOfDay(c.T * 1000).toString() + " state " + QString::number(c.state);
        EXPECT_EQ(orders(plan), c.orders) << what.toStdString();
        EXPECT_EQ(plan.sliceState, c.stateAfter) << what.toStdString();
        EXPECT_EQ(plan.goesOn, c.goesOn) << what.toStdString();
    }
}

// Runs ticks every second from `from` to `to` (inclusive) and collects
// "HH:MM:SS start:ID" lines.
QStringList run(const std::vector<MarkedSlot> &rows, int from, int to, int &state)
{
    QStringList log;
    for (int T = from; T <= to; ++T) {
        const TickPlan plan = planTick(T, rows, state);
        state = plan.sliceState;
        for (const QString &o : orders(plan))
            log << QTime::fromMSecsSinceStartOfDay(T * 1000).toString("HH:mm:ss") + ' ' + o;
    }
    return log;
}

TEST(RunnerRules, OfTwoSlotsStartingTogetherOnlyTheFirstRowStarts)
{
    int state = SliceUnknown;
    const QStringList log = run({slot("3", 8, 20, 8, 30), slot("4", 8, 20, 8, 50)}, at(8, 0), at(9, 0), state);
    EXPECT_EQ(log, QStringList({"08:20:46 start:3", "08:30:01 stop:3"}));
}

TEST(RunnerRules, NestedSlotStopsThePcAtItsEndAndTheOuterEndDoesNothing)
{
    int state = SliceUnknown;
    const QStringList log = run({slot("1", 8, 0, 9, 0), slot("2", 8, 30, 8, 40)}, at(7, 59), at(9, 1), state);
    EXPECT_EQ(log, QStringList({"08:00:46 start:1", "08:40:01 stop:2"}));
}

TEST(RunnerRules, BackToBackSlotsStopBeforeTheNextStarts)
{
    int state = SliceUnknown;
    const QStringList log = run({slot("1", 8, 0, 8, 20), slot("2", 8, 20, 8, 40)}, at(7, 59), at(8, 41), state);
    EXPECT_EQ(log, QStringList({"08:00:46 start:1", "08:20:01 stop:1", "08:20:46 start:2", "08:40:01 stop:2"}));
}

TEST(RunnerRules, StartedInsideASlotNothingStartsAndItsEndStops)
{
    int state = SliceUnknown;  // as after the marking at start-up
    const QStringList log = run({slot("5", 8, 20, 8, 40)}, at(8, 30), at(8, 45), state);
    EXPECT_EQ(log, QStringList({"08:40:01 stop:5"}));
}

TEST(RunnerRules, LateTicksCatchTheWindowAndAMissedWindowIsNotCaughtUp)
{
    const std::vector<MarkedSlot> rows = {slot("5", 8, 20, 8, 40)};
    // 46 and 47 missed: 48 starts.
    EXPECT_EQ(orders(planTick(at(8, 20, 48), rows, SliceStopped)), QStringList({"start:5"}));
    // The whole window missed: 50 does nothing.
    EXPECT_TRUE(planTick(at(8, 20, 50), rows, SliceStopped).orders.empty());
}

TEST(RunnerRules, TheSlotNowPlayingIsTheLatestBegunWhoseTimeHoldsTheMoment)
{
    MarkedSlot morning = slot("1", 8, 0, 9, 0);
    morning.name = "早读";
    MarkedSlot inside = slot("2", 8, 30, 8, 40);
    inside.name = "广播操";
    MarkedSlot sameStart = slot("3", 8, 30, 8, 50);
    const MarkedSlot next = slot("4", 9, 0, 9, 10);
    const std::vector<MarkedSlot> rows = {morning, inside, sameStart, next};
    struct Case {
        int T;
        QString id;  // empty: none
    };
    const Case cases[] = {
        {at(7, 59, 59), ""},
        {at(8, 0), "1"},
        {at(8, 29, 59), "1"},
        // Begun later: the slot inside the long one; of two begun together
        // the first row.
        {at(8, 30), "2"},
        {at(8, 39, 59), "2"},
        {at(8, 40), "3"},
        {at(8, 50), "1"},
        // The end belongs to the next slot, or to none.
        {at(9, 0), "4"},
        {at(9, 10), ""},
    };
    for (const Case &c : cases) {
        const std::optional<MarkedSlot> now = slotNow(c.T, rows);
        EXPECT_EQ(now ? now->id : QString(), c.id) << QTime::fromMSecsSinceStartOfDay(c.T * 1000).toString().toStdString();
    }
    EXPECT_EQ(slotNow(at(8, 10), {}), std::nullopt);
    EXPECT_EQ(slotNowText(morning), "早读 08:00-09:00");
}

TEST(RunnerRules, MarksAreRenewedOnTheFirstTickOfAnotherDayFromOneSecondPastMidnight)
{
    const QDate monday(2024, 3, 4), tuesday = monday.addDays(1);
    EXPECT_FALSE(marksOutdated(monday, QDateTime(monday, QTime(23, 59, 59, 999))));
    // 00:00:00 still belongs to Monday's marks: a slot ending at midnight stops at 00:00:01.
    EXPECT_FALSE(marksOutdated(monday, QDateTime(tuesday, QTime(0, 0, 0, 900))));
    EXPECT_TRUE(marksOutdated(monday, QDateTime(tuesday, QTime(0, 0, 1))));
    // The tick of 00:00:01 missed: the next one renews.
    EXPECT_TRUE(marksOutdated(monday, QDateTime(tuesday, QTime(0, 0, 2, 300))));
    EXPECT_TRUE(marksOutdated(monday, QDateTime(tuesday, QTime(9, 15))));
    // A clock set back a day is another day too.
    EXPECT_TRUE(marksOutdated(monday, QDateTime(monday.addDays(-1), QTime(12, 0))));
    // Never marked: start-up marks first.
    EXPECT_FALSE(marksOutdated(QDate(), QDateTime(monday, QTime(12, 0))));
}

TEST(RunnerRules, ShutdownIsDueInTheLastTwoSecondsBeforeTheSetTime)
{
    const int six = at(18, 0);
    struct Case {
        QTime now;
        bool due;
    };
    const Case cases[] = {
        {QTime(17, 59, 57, 999), false}, {QTime(17, 59, 58, 0), false}, {QTime(17, 59, 58, 1), true},
        {QTime(17, 59, 59, 0), true},    {QTime(17, 59, 59, 999), true}, {QTime(18, 0, 0, 0), false},
        {QTime(18, 0, 0, 500), false},   {QTime(6, 0, 0, 0), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shutdownDue(six, c.now), c.due) << c.now.toString("HH:mm:ss.zzz").toStdString();
    // Set to midnight: the two seconds lie at the end of the day before.
    EXPECT_TRUE(shutdownDue(0, QTime(23, 59, 59, 0)));
    EXPECT_TRUE(shutdownDue(0, QTime(23, 59, 58, 500)));
    EXPECT_FALSE(shutdownDue(0, QTime(0, 0, 0, 0)));
    EXPECT_FALSE(shutdownDue(0, QTime(23, 59, 58, 0)));
    EXPECT_TRUE(shutdownDue(1, QTime(0, 0, 0, 0)));
    EXPECT_TRUE(shutdownDue(1, QTime(23, 59, 59, 500)));
}

// ---- A simulated week ----

struct WeekSlot {
    int id;
    int weekday;  // Qt's 1 (Monday) … 7 (Sunday)
    int start, end;
};

// The rules as this test reads them: of the rows in their end window before
// the first row in its start window, the first stops unless stopped already
// (which ends the tick), and a second ends the tick; otherwise the first row
// in its start window starts unless started already, and ends the tick
// either way. The marks are renewed when nothing ended the tick, the day is
// not the day of the marks and the clock reads 00:00:01 or later.
struct ReadingOfTheRules {
    int state = SliceStopped;
    QDate marked;
    std::vector<const WeekSlot *> rows;
    std::vector<const WeekSlot *> ending;

    struct Outcome {
        QStringList orders;
        bool renewed = false;
    };

    static bool inStart(const WeekSlot &s, int T) { return T - s.start >= 46 && T - s.start <= 49; }
    static bool inEnd(const WeekSlot &s, int T) { return T - s.end >= 1 && T - s.end <= 4; }

    Outcome tick(int T, const QDate &today)
    {
        Outcome out;
        const auto firstStart = std::find_if(rows.begin(), rows.end(), [&](const WeekSlot *s) { return inStart(*s, T); });
        ending.clear();
        std::copy_if(rows.begin(), firstStart, std::back_inserter(ending), [&](const WeekSlot *s) { return inEnd(*s, T); });
        bool ended = false;
        if (!ending.empty()) {
            if (state == SliceStopped) {
                ended = true;
            } else {
                out.orders << "stop:" + QString::number(ending.front()->id);
                state = SliceStopped;
                ended = ending.size() > 1;
            }
        }
        if (!ended && firstStart != rows.end()) {
            if (state != SliceStarted) {
                out.orders << "start:" + QString::number((*firstStart)->id);
                state = SliceStarted;
            }
            ended = true;
        }
        out.renewed = !ended && marked != today && T >= 1;
        return out;
    }
};

TEST(RunnerRules, AWeekOfEightySlotsADayFollowsTheReadingOfTheRules)
{
    std::mt19937 random(20240304);
    std::vector<WeekSlot> program;
    int id = 1;
    for (int day = 1; day <= 7; ++day) {
        for (int n = 0; n < 80; ++n) {
            const int start = int(random() % (24 * 60)) * 60;
            const int length = int(1 + random() % 90) * 60;
            program.push_back({id++, day, start, std::min(start + length, at(23, 59))});
        }
        // Back to back, the same start twice, and one ending at midnight.
        const int t = at(12, 0) + day * 60;
        program.push_back({id++, day, t, t + 600});
        program.push_back({id++, day, t + 600, t + 1200});
        program.push_back({id++, day, t + 600, t + 900});
        program.push_back({id++, day, at(23, 30), 0});
    }
    // Row order: by ID, shuffled against the times.
    std::shuffle(program.begin(), program.end(), random);
    std::sort(program.begin(), program.end(), [](const WeekSlot &a, const WeekSlot &b) { return a.id < b.id; });

    const auto rowsOf = [&](const QDate &day) {
        std::vector<const WeekSlot *> rows;
        for (const WeekSlot &s : program)
            if (s.weekday == day.dayOfWeek())
                rows.push_back(&s);
        return rows;
    };
    const auto marked = [](const std::vector<const WeekSlot *> &rows) {
        std::vector<MarkedSlot> out;
        for (const WeekSlot *s : rows)
            out.push_back({QString::number(s->id), s->start, s->end, "否", {}});
        return out;
    };

    // The console has run since Sunday; the week starts at Monday 00:00:00.
    const QDate monday(2024, 3, 4);
    QDate markedOn = monday.addDays(-1);
    std::vector<MarkedSlot> rows = marked(rowsOf(markedOn));
    int state = SliceUnknown;
    ReadingOfTheRules reading;
    reading.marked = markedOn;
    reading.rows = rowsOf(markedOn);
    reading.state = state;

    int starts = 0, stops = 0, renewals = 0, lateRenewals = 0;
    QDate today = monday;
    int T = 0;
    while (today < monday.addDays(7)) {
        const QDateTime now(today, QTime::fromMSecsSinceStartOfDay(T * 1000 + 300), Qt::UTC);
        const TickPlan plan = planTick(T, rows, state);
        state = plan.sliceState;
        const bool renew = plan.goesOn && marksOutdated(markedOn, now);
        if (renew) {
            markedOn = today;
            rows = marked(rowsOf(markedOn));
            state = SliceUnknown;
            ++renewals;
            lateRenewals += T > 1;
            EXPECT_LE(T, 6) << now.toString(Qt::ISODate).toStdString();
        }

        const ReadingOfTheRules::Outcome expected = reading.tick(T, today);
        if (expected.renewed) {
            reading.marked = today;
            reading.rows = rowsOf(reading.marked);
            reading.state = SliceUnknown;
        }
        if (!plan.orders.empty() || !expected.orders.isEmpty()) {
            ASSERT_EQ(orders(plan), expected.orders) << now.toString(Qt::ISODate).toStdString();
        }
        ASSERT_EQ(renew, expected.renewed) << now.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(state, reading.state) << now.toString(Qt::ISODate).toStdString();
        for (const TickPlan::Order &o : plan.orders)
            ++(o.start ? starts : stops);

        // About one tick in forty is a second late; on Wednesday and Friday
        // the tick of 00:00:01 is one of them.
        const bool lateAtMidnight = (today.dayOfWeek() == 3 || today.dayOfWeek() == 5) && T == 0;
        T += lateAtMidnight || random() % 40 == 0 ? 2 : 1;
        if (T >= 24 * 3600) {
            T -= 24 * 3600;
            today = today.addDays(1);
        }
    }
    EXPECT_EQ(renewals, 7);
    EXPECT_GE(lateRenewals, 2);
    EXPECT_GT(starts, 200);
    EXPECT_GT(stops, 200);
}

} // namespace

// The day's program as the calendar decides it, without windows or database.
#include "schedule/dayprogram.h"

#include "support/qtprint.h"

#include <gtest/gtest.h>

#include <map>

using namespace velmora;
using Action = DayPlan::Action;

namespace velmora {
void PrintTo(const CalendarState &s, std::ostream *os)
{
    *os << '{' << s.active << ", \"" << s.everyday.toStdString() << "\", "
        << s.operatorDay.toString(Qt::ISODate).toStdString() << '}';
}
void PrintTo(Action a, std::ostream *os) { *os << static_cast<int>(a); }
} // namespace velmora

namespace {

const QDate kToday(2024, 6, 20);

struct Case {
    const char *what;
    std::optional<SpecialDay> special;
    QString running;
    CalendarState state;
    Action action;
    QString program;
    CalendarState after;
    bool chosen;
};

} // namespace

TEST(DayProgram, OneDayAtATime)
{
    const SpecialDay exam{kToday, "03", "期末考试"};
    const SpecialDay holiday{kToday, "", "国庆节"};
    const CalendarState idle{};
    const CalendarState holding{true, "01", {}};
    const Case cases[] = {
        {"an ordinary day changes nothing", std::nullopt, "01", idle, Action::None, "", idle, false},
        {"a special day runs its program", exam, "01", idle, Action::Run, "03", holding, true},
        {"a special day with none running remembers none", exam, "", idle, Action::Run, "03", {true, "", {}}, true},
        {"its program already runs: nothing sent", exam, "03", idle, Action::None, "", {true, "03", {}}, true},
        {"停播 stops", holiday, "01", idle, Action::Stop, "", holding, true},
        {"停播 with nothing running sends nothing", holiday, "", idle, Action::None, "", {true, "", {}}, true},
        {"held already: the everyday program stays remembered", exam, "05", holding, Action::Run, "03", holding, true},
        {"the operator's choice holds today", exam, "05", {true, "01", kToday}, Action::None, "",
         {true, "01", kToday}, false},
        {"yesterday's choice does not", exam, "05", {true, "01", kToday.addDays(-1)}, Action::Run, "03", holding,
         true},
        {"the first ordinary day returns", std::nullopt, "03", holding, Action::Run, "01", idle, false},
        {"returning to none stops", std::nullopt, "03", {true, "", {}}, Action::Stop, "", idle, false},
        {"returning to what runs sends nothing", std::nullopt, "01", {true, "01", kToday.addDays(-1)}, Action::None,
         "", idle, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DayPlan plan = planDay(kToday, c.special, c.running, c.state);
        EXPECT_EQ(plan.action, c.action);
        EXPECT_EQ(plan.program, c.program);
        EXPECT_EQ(plan.state, c.after);
        EXPECT_EQ(plan.chosen.has_value(), c.chosen);
    }
}

// A day naming a program the host does not have is an ordinary day, told in
// words: it never stops the everyday program.
TEST(DayProgram, ADayWithAnInvalidProgramRunsAsAnOrdinaryDayAndSaysSo)
{
    const CalendarState holding{true, "01", {}};
    for (const QString &bad : {QStringLiteral("99"), QStringLiteral("00"), QStringLiteral("1"), QStringLiteral("ab")}) {
        SCOPED_TRACE(bad.toStdString());
        const DayPlan plan = planDay(kToday, SpecialDay{kToday, bad, "考试"}, "01", {});
        EXPECT_EQ(plan.action, Action::None);
        EXPECT_FALSE(plan.chosen);
        EXPECT_EQ(plan.state, CalendarState{});
        EXPECT_TRUE(plan.warning.contains("2024-06-20") && plan.warning.contains("“" + bad + "”"))
            << plan.warning.toStdString();
        // After real special days it returns to every day, as an ordinary day does.
        const DayPlan back = planDay(kToday, SpecialDay{kToday, bad, "考试"}, "03", holding);
        EXPECT_EQ(back.action, Action::Run);
        EXPECT_EQ(back.program, "01");
    }
    EXPECT_TRUE(planDay(kToday, SpecialDay{kToday, "03", "考试"}, "01", {}).warning.isEmpty());
}

TEST(DayProgram, AnOperatorsChoiceIsNotedOnlyWhileTheCalendarHoldsTheDay)
{
    EXPECT_EQ(operatorChose({true, "01", {}}, kToday), (CalendarState{true, "01", kToday}));
    EXPECT_EQ(operatorChose({}, kToday), CalendarState{});
}

TEST(DayProgram, StatusBarWords)
{
    EXPECT_EQ(calendarDayText({kToday, "03", "期末考试"}), "今日：期末考试 → 程序03");
    EXPECT_EQ(calendarDayText({kToday, "", "国庆节"}), "今日：国庆节 → 停播");
    EXPECT_EQ(calendarDayText({kToday, "02", ""}), "今日：特殊日期 → 程序02");
}

// Day after day as the console applies the plans: into a range of special
// days, through it (an exam, a holiday, the operator's own run) and out.
TEST(DayProgram, AcrossARangeOfSpecialDays)
{
    const QDate first(2024, 6, 19);
    const std::map<QDate, SpecialDay> calendar = {
        {first.addDays(1), {first.addDays(1), "03", "期末考试"}},
        {first.addDays(2), {first.addDays(2), "03", "期末考试"}},
        {first.addDays(3), {first.addDays(3), "", "端午节"}},
        {first.addDays(4), {first.addDays(4), "03", "期末考试"}},
    };
    QString running = "01";
    CalendarState state;
    QStringList sent;
    for (int d = 0; d < 7; ++d) {
        const QDate day = first.addDays(d);
        const auto found = calendar.find(day);
        const std::optional<SpecialDay> special =
            found == calendar.end() ? std::nullopt : std::optional<SpecialDay>(found->second);
        const DayPlan plan = planDay(day, special, running, state);
        state = plan.state;
        if (plan.action == Action::Run) {
            running = plan.program;
            sent << "D" + running;
        } else if (plan.action == Action::Stop) {
            running.clear();
            sent << "D00";
        }
        // The operator runs 05 by hand on the second exam day.
        if (d == 2) {
            running = "05";
            sent << "D05";
            state = operatorChose(state, day);
            // A restart that day leaves the choice alone.
            EXPECT_EQ(planDay(day, special, running, state).action, Action::None);
        }
    }
    EXPECT_EQ(sent, (QStringList{"D03", "D05", "D00", "D03", "D01"}));
    EXPECT_EQ(running, "01");
    EXPECT_EQ(state, CalendarState{});
}

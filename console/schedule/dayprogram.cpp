#include "dayprogram.h"

namespace velmora {

namespace {

// Run or stop so that `target` runs (empty: none); nothing when it does.
void moveTo(DayPlan &plan, const QString &running, const QString &target)
{
    if (running == target)
        return;
    plan.action = target.isEmpty() ? DayPlan::Action::Stop : DayPlan::Action::Run;
    plan.program = target;
}

} // namespace

DayPlan planDay(const QDate &today, const std::optional<SpecialDay> &given, const QString &running,
                const CalendarState &state)
{
    DayPlan plan;
    plan.state = state;
    std::optional<SpecialDay> special = given;
    // A day naming no program the host has (a row written by hand, "99") must
    // not stop the everyday program: the day counts as ordinary, and says so.
    if (special && !isDayProgram(special->program)) {
        plan.warning = QStringLiteral("特殊日期 %1 的程序“%2”无效，今日按平日运行；请在“特殊日期”中改正")
                           .arg(special->date.toString(Qt::ISODate), special->program);
        special.reset();
    }
    if (!special) {
        // The first ordinary day after special ones: back to every day.
        if (state.active) {
            plan.state = {};
            moveTo(plan, running, state.everyday);
        }
        return plan;
    }
    if (state.active && state.operatorDay == today)
        return plan;
    if (!state.active) {
        // What ran before the calendar took over is the everyday program.
        plan.state.active = true;
        plan.state.everyday = running;
    }
    plan.state.operatorDay = {};
    plan.chosen = special;
    moveTo(plan, running, special->program);
    return plan;
}

CalendarState operatorChose(const CalendarState &state, const QDate &today)
{
    CalendarState chosen = state;
    if (chosen.active)
        chosen.operatorDay = today;
    return chosen;
}

QString calendarDayText(const SpecialDay &day)
{
    const QString note = day.note.isEmpty() ? QStringLiteral("特殊日期") : day.note;
    return QStringLiteral("今日：%1 → %2").arg(note, dayProgramText(day.program));
}

} // namespace velmora

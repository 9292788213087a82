#pragma once

#include "data/specialdaystore.h"

#include <QDate>
#include <QString>

#include <optional>

namespace velmora {

// What the calendar does about the day's program.
struct DayPlan {
    enum class Action { None, Run, Stop };
    // Run `program` as 运行该程序 does, or stop as 停止程序 does.
    Action action = Action::None;
    QString program;
    // The calendar's memory to store before anything is sent.
    CalendarState state;
    // Today's special day when the calendar chose today's program (the
    // status bar names it), none on an ordinary day or after an operator's
    // own choice.
    std::optional<SpecialDay> chosen;
    // Set when today's special day could not be followed (it names no valid
    // program): the day ran as an ordinary one, and the operator is told.
    QString warning;
};

// The day's program on `today`: `special` is today's special day, if any,
// `running` the program running now (empty for none), `state` what the
// calendar remembers. On a special day the calendar runs its program (empty:
// stops), remembering the everyday program when it takes over; on the first
// ordinary day after, the everyday program returns. An operator's own run or
// stop during a special day holds for that day. Nothing is run or stopped
// when the program would not change.
DayPlan planDay(const QDate &today, const std::optional<SpecialDay> &special, const QString &running,
                const CalendarState &state);

// The calendar's memory after an operator ran or stopped a program by hand
// on `today`: while the calendar holds the day, the choice holds for today.
CalendarState operatorChose(const CalendarState &state, const QDate &today);

// The status bar's words for a day the calendar chose:
// "今日：期末考试 → 程序03", "今日：国庆节 → 停播".
QString calendarDayText(const SpecialDay &day);

} // namespace velmora

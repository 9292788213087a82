#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace velmora {

class Tdm1;

// A special day: the program the calendar runs on `date` ("01" … "08"), or
// none (empty: 停播), with a short note ("国庆节").
struct SpecialDay {
    QDate date;
    QString program;
    QString note;
    bool operator==(const SpecialDay &) const = default;
};

// Whether `program` may be a special day's program: "01" … "08", or empty.
bool isDayProgram(const QString &program);
// How a special day's program reads: "程序03", or "停播" for none.
QString dayProgramText(const QString &program);

// What the calendar remembers between days: whether it chose today's program
// (`active`), the everyday program it returns to (empty: none runs), and the
// day an operator ran or stopped a program by hand while it was active.
struct CalendarState {
    bool active = false;
    QString everyday;
    QDate operatorDay;
    bool operator==(const CalendarState &) const = default;
};

// The special days (特殊日期, one row per date) and the calendar's memory
// (特殊日期运行, one row). The 特殊日期 window, the command line tool and
// the runner's day step come here.
class SpecialDayStore {
public:
    explicit SpecialDayStore(Tdm1 &dm);
    // On the console's data module, dm1.
    SpecialDayStore();

    // The special day on `date`, none when it is an ordinary day.
    std::optional<SpecialDay> day(const QDate &date);
    // The special days from `from` to `to`, both included, in date order;
    // an invalid bound leaves that side open.
    std::vector<SpecialDay> days(const QDate &from = {}, const QDate &to = {});
    // Stores each day, replacing one already on its date, in one
    // transaction. Throws std::invalid_argument for an invalid date or
    // program, before anything is stored.
    void put(const std::vector<SpecialDay> &days);
    // Removes the special days from `from` to `to`, both included; how many.
    int remove(const QDate &from, const QDate &to);

    CalendarState state();
    // Replaces the single row.
    void setState(const CalendarState &state);

private:
    Tdm1 &dm_;
};

} // namespace velmora

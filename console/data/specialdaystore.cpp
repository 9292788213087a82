#include "specialdaystore.h"

#include "dm.h"

#include <stdexcept>

namespace velmora {

namespace {

// Dates are stored as "YYYY-MM-DD", so text order is date order.
QString dateText(const QDate &date) { return date.toString(Qt::ISODate); }

std::vector<SpecialDay> specialDays(const ResultSet &r)
{
    std::vector<SpecialDay> days;
    days.reserve(r.rows.size());
    for (const QStringList &row : r.rows)
        days.push_back({QDate::fromString(row.value(0), Qt::ISODate), row.value(1), row.value(2)});
    return days;
}

} // namespace

bool isDayProgram(const QString &program)
{
    if (program.isEmpty())
        return true;
    return program.size() == 2 && program[0] == u'0' && program[1] >= u'1' && program[1] <= u'8';
}

QString dayProgramText(const QString &program)
{
    return program.isEmpty() ? QStringLiteral("停播") : QStringLiteral("程序") + program;
}

SpecialDayStore::SpecialDayStore(Tdm1 &dm) : dm_(dm) {}

SpecialDayStore::SpecialDayStore() : dm_(dataModule()) {}

std::optional<SpecialDay> SpecialDayStore::day(const QDate &date)
{
    const std::vector<SpecialDay> found = days(date, date);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

std::vector<SpecialDay> SpecialDayStore::days(const QDate &from, const QDate &to)
{
    // An open side compares against a bound no date passes.
    const QString low = from.isValid() ? dateText(from) : QString();
    const QString high = to.isValid() ? dateText(to) : QStringLiteral("9");
    return specialDays(dm_.connection().query(
        "SELECT 日期, 程序ID, 备注 FROM 特殊日期 WHERE 日期 >= ? AND 日期 <= ? ORDER BY 日期", {low, high}));
}

void SpecialDayStore::put(const std::vector<SpecialDay> &days)
{
    for (const SpecialDay &d : days) {
        if (!d.date.isValid() || !isDayProgram(d.program))
            throw std::invalid_argument("not a special day: " + dateText(d.date).toStdString() + " "
                                        + d.program.toStdString());
    }
    dm_.transaction([&] {
        for (const SpecialDay &d : days)
            dm_.connection().exec("INSERT OR REPLACE INTO 特殊日期 (日期, 程序ID, 备注) VALUES (?, ?, ?)",
                                  {dateText(d.date), d.program, d.note});
    });
}

int SpecialDayStore::remove(const QDate &from, const QDate &to)
{
    int removed = 0;
    dm_.transaction([&] {
        const QString low = dateText(from), high = dateText(to);
        removed = dm_.connection()
                      .query("SELECT count(*) FROM 特殊日期 WHERE 日期 >= ? AND 日期 <= ?", {low, high})
                      .rows.at(0)
                      .value(0)
                      .toInt();
        dm_.connection().exec("DELETE FROM 特殊日期 WHERE 日期 >= ? AND 日期 <= ?", {low, high});
    });
    return removed;
}

CalendarState SpecialDayStore::state()
{
    const ResultSet r = dm_.connection().query("SELECT 生效, 日常程序, 人工日期 FROM 特殊日期运行", {});
    if (r.rows.empty())
        return {};
    const QStringList &row = r.rows.front();
    return {row.value(0) == QStringLiteral("1"), row.value(1), QDate::fromString(row.value(2), Qt::ISODate)};
}

void SpecialDayStore::setState(const CalendarState &state)
{
    dm_.transaction([&] {
        dm_.connection().exec("DELETE FROM 特殊日期运行", {});
        dm_.connection().exec("INSERT INTO 特殊日期运行 (生效, 日常程序, 人工日期) VALUES (?, ?, ?)",
                              {state.active ? QStringLiteral("1") : QStringLiteral("0"), state.everyday,
                               dateText(state.operatorDay)});
    });
}

} // namespace velmora

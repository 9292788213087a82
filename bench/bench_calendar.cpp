// The calendar's part of the runner's midnight step on a year of special
// days: read the memory and today's special day, decide, store the memory
// when it changed. Prints the median and the worst of 365 midnights.
#include "common/settings.h"
#include "data/dm.h"
#include "data/schema.h"
#include "data/specialdaystore.h"
#include "schedule/dayprogram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    createDatabase(dir.path() + "/DB.MDB", DatabasePassword(), 1);
    Tdm1 dm(dir.path());
    dm.DataModuleCreate();
    SpecialDayStore calendar(dm);

    // Every other day of the year special, so the program changes often.
    const QDate first(2027, 1, 1);
    std::vector<SpecialDay> days;
    for (int i = 0; i < 365; i += 2)
        days.push_back({first.addDays(i), i % 4 == 0 ? QString() : QStringLiteral("03"), QStringLiteral("期末考试")});
    // And the rest of the year's 365 rows after it.
    for (int i = 365; days.size() < 365; i += 2)
        days.push_back({first.addDays(i), QStringLiteral("02"), QStringLiteral("运动会")});
    calendar.put(days);

    QString running = QStringLiteral("01");
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < 365; ++i) {
        const QDate today = first.addDays(i);
        t.start();
        const CalendarState before = calendar.state();
        const DayPlan plan = planDay(today, calendar.day(today), running, before);
        if (plan.state != before)
            calendar.setState(plan.state);
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (plan.action == DayPlan::Action::Run)
            running = plan.program;
        else if (plan.action == DayPlan::Action::Stop)
            running.clear();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("midnight step, calendar of %zu days:  median %6.3f ms, worst %6.3f ms (365 midnights)\n",
                calendar.days().size(), ms[ms.size() / 2], ms.back());
    return 0;
}

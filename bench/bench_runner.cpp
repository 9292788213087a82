// The schedule runner's main-thread cost: one tick's walk over 80 marked
// slots (none due, the common case), the shutdown check, and the stop
// worker's main-thread steps (256 single-row updates and the refreshes).
#include "common/settings.h"
#include "common/state.h"
#include "data/dm.h"
#include "data/schema.h"
#include "schedule/runner.h"
#include "schedule/shutdown.h"
#include "support/norunnerviews.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    createDatabase(dir.path() + "/DB.MDB", DatabasePassword(), 1);
    Tdm1 dm(dir.path());
    dm1 = &dm;
    dm.DataModuleCreate();
    dm.transaction([&] {
        for (int s = 0; s < 80; ++s)
            dm.ExecADO1("INSERT INTO 程序段设置 (段昵称, 程序ID, 开始时间, 结束时间, 是否循环, 状态) "
                        "VALUES (?, '01', ?, ?, '否', '1')",
                        {QStringLiteral("段%1").arg(s), QStringLiteral("%1:%2").arg(s / 4 + 1, 2, 10, QChar('0')).arg(s % 4 * 15, 2, 10, QChar('0')),
                         QStringLiteral("%1:%2").arg(s / 4 + 1, 2, 10, QChar('0')).arg(s % 4 * 15 + 10, 2, 10, QChar('0'))});
        dm.ExecADO1("INSERT INTO 运行设置定时关机 (关机时间) VALUES ('23:30:00')");
    });

    // The set time is far from now, but no benchmark may turn the machine off.
    RecordingShutdown noShutdown;
    setShutdown(&noShutdown);
    test::NoRunnerViews views;
    ScheduleRunner runner(views);
    SliceState = SliceUnknown;
    const QDateTime quiet(QDate(2024, 3, 4), QTime(0, 30, 10));
    std::vector<double> ticks, stops;
    for (int i = 0; i < 2000; ++i) {
        QElapsedTimer t;
        t.start();
        runner.CheckAutoShutdown();
        runner.walkSlots(quiet);
        ticks.push_back(t.nsecsElapsed() / 1e3);
    }
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        runner.StopSliceMusic();
        runner.CloseAllZones();
        runner.CloseAllPowers();
        stops.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("tick (shutdown check + walk of 80 marked slots): %.0f us median\n", median(ticks));
    std::printf("stop worker's main-thread steps (256 updates, refreshes): %.2f ms median\n", median(stops));
    dm1 = nullptr;
    return 0;
}

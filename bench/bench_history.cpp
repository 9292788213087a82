// Times the two log windows on 100,000 rows each (opening, with the first
// paint, and a date filter), and the factory reset of a full database: 80
// slots in each of the 8 programs and 10,000 log rows.
#include "common/settings.h"
#include "data/dm.h"
#include "data/factoryreset.h"
#include "data/ids.h"
#include "data/schema.h"
#include "users/frmrecordofalarm.h"
#include "users/frmrecordofop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

const QDate kLastDay(2024, 3, 4);

// `rows` rows spread evenly over the last three years, oldest first.
void fillLogs(Tdm1 &dm, int operations, int alarms)
{
    const QStringList users = {"管理员", "操作员", "张三", "李四", "王五"};
    const QStringList texts = {"开关分区", "全部停止", "时间同步", "打开分区001", "关闭电源012", "呼叫分区", "通道切换"};
    dm.transaction([&] {
        for (int i = 0; i < operations; ++i) {
            const QDate day = kLastDay.addDays(-(1095 - 1095LL * i / operations));
            dm.ExecADO1("INSERT INTO 用户操作记录 (用户ID, 操作时间, 操作内容, 时间) VALUES (?, ?, ?, ?)",
                        {users[i % users.size()], day.toString("yyyy-MM-dd"), texts[i % texts.size()],
                         QTime(0, 0).addSecs(i * 37 % 86400).toString("HH:mm:ss")});
        }
        for (int i = 0; i < alarms; ++i) {
            const QDate day = kLastDay.addDays(-(1095 - 1095LL * i / alarms));
            dm.ExecADO1("INSERT INTO 报警记录 (报警ID, 报警模式, 报警时间, 时间) VALUES (?, ?, ?, ?)",
                        {Id3(i % 128 + 1), QString::number(i % 7), day.toString("yyyy-MM-dd"),
                         QTime(0, 0).addSecs(i * 53 % 86400).toString("HH:mm:ss")});
        }
    });
}

void fillPrograms(Tdm1 &dm)
{
    const QStringList days = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    dm.transaction([&] {
        for (int p = 1; p <= 8; ++p) {
            for (int s = 0; s < 80; ++s) {
                dm.ExecADO1("INSERT INTO 程序段设置 (段昵称, 程序ID, 开始时间, 结束时间, 是否循环, 状态) "
                            "VALUES (?, ?, '08:00', '08:10', '否', '0')",
                            {QStringLiteral("段%1").arg(s), Id2(p)});
                const QString id = QString::number(dm.lastInsertId());
                for (const QString &d : days)
                    dm.ExecADO1("INSERT INTO 程序段星期 (程序段ID, 星期) VALUES (?, ?)", {id, d});
                for (int i = 1; i <= 3; ++i)
                    dm.ExecADO1("INSERT INTO 程序段音源 (程序段ID, 音源ID, 节目编号) VALUES (?, ?, '001')", {id, Id2(i)});
                for (int i = 1; i <= 5; ++i)
                    dm.ExecADO1("INSERT INTO 程序段PC声卡节目 (程序段ID, 节目路径) VALUES (?, ?)",
                                {id, QStringLiteral("/srv/music/song%1.mp3").arg(i)});
                for (int i = 1; i <= 32; ++i)
                    dm.ExecADO1("INSERT INTO 程序段分区 (程序段ID, 分区ID) VALUES (?, ?)", {id, Id3(i)});
                for (int i = 1; i <= 8; ++i)
                    dm.ExecADO1("INSERT INTO 程序段电源 (程序段ID, 电源ID) VALUES (?, ?)", {id, Id3(i)});
                for (int i = 1; i <= 16; ++i)
                    dm.ExecADO1("INSERT INTO 程序段通道 (程序段ID, 功放ID, 音源ID) VALUES (?, ?, '00')", {id, Id2(i)});
            }
        }
        dm.ExecADO1("UPDATE 分区设置 SET 分区名称 = '别名' || ID, 状态 = '1'");
        dm.ExecADO1("UPDATE 电源设置 SET 电源名称 = '别名' || ID, 状态 = '1'");
        dm.ExecADO1("UPDATE 报警设置 SET 报警名称 = '别名' || ID, 音乐 = '/srv/alarm.mp3'");
    });
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds of `step`, median of `runs`.
double timed(int runs, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(ms);
}

// Shows the window as the menu does (its FormShow runs) and paints it once.
void openAndPaint(RecordsWindow &frm)
{
    frm.show();
    frm.grab();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int runs = 7;

    {
        QTemporaryDir dir;
        createDatabase(dir.path() + "/DB.MDB", DatabasePassword(), 1);
        Tdm1 dm(dir.path());
        dm1 = &dm;
        dm.DataModuleCreate();
        fillLogs(dm, 100000, 100000);

        TfrmRecordOfOP op;
        TfrmRecordOfAlarm alarm;
        for (RecordsWindow *w : {static_cast<RecordsWindow *>(&op), static_cast<RecordsWindow *>(&alarm)}) {
            openAndPaint(*w); // warm-up
            w->hide();
        }

        const double opOpen = timed(runs, [&] {
            openAndPaint(op);
            op.hide();
        });
        std::printf("operation log, 100,000 rows: open and first paint %.1f ms (%d rows listed)\n", opOpen,
                    op.records->rowCount());
        openAndPaint(op);
        // One year of the three, by the end date as the operator sets it.
        const double opFilter = timed(runs, [&] {
            op.dtpStart->setDate(kLastDay.addYears(-1));
            op.dtpEnd->setDate(kLastDay.addDays(-1));
            op.dtpEnd->setDate(kLastDay);
            op.grab();
        });
        std::printf("operation log, 100,000 rows: date filter over one year %.1f ms per change (%d rows listed)\n",
                    opFilter / 2, op.records->rowCount());
        const double opUser = timed(runs, [&] {
            op.cmbUser->setCurrentIndex(1); // 操作员
            op.cmbUserChange();
            op.grab();
        });
        std::printf("operation log, 100,000 rows: one user over one year %.1f ms (%d rows listed)\n", opUser,
                    op.records->rowCount());
        op.hide();

        const double alarmOpen = timed(runs, [&] {
            openAndPaint(alarm);
            alarm.hide();
        });
        std::printf("alarm log, 100,000 rows: open and first paint %.1f ms (%d rows listed)\n", alarmOpen,
                    alarm.records->rowCount());
        openAndPaint(alarm);
        const double alarmFilter = timed(runs, [&] {
            alarm.dtpStart->setDate(kLastDay.addYears(-1));
            alarm.dtpEnd->setDate(kLastDay.addDays(-1));
            alarm.dtpEnd->setDate(kLastDay);
            alarm.grab();
        });
        std::printf("alarm log, 100,000 rows: date filter over one year %.1f ms per change (%d rows listed)\n",
                    alarmFilter / 2, alarm.records->rowCount());
        alarm.hide();
        dm1 = nullptr;
    }

    {
        QTemporaryDir dir;
        createDatabase(dir.path() + "/DB.MDB", DatabasePassword(), 1);
        Tdm1 dm(dir.path());
        dm1 = &dm;
        dm.DataModuleCreate();
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            fillPrograms(dm);
            fillLogs(dm, 10000, 0);
            QElapsedTimer t;
            t.start();
            FactoryReset(dm);
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("factory reset, 8 programs x 80 slots and 10,000 log rows: %.1f ms\n", median(ms));
        dm1 = nullptr;
    }
    return 0;
}

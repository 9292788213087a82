// Times ShowExe on a full program: 80 slots, each on 7 weekdays with 3
// sources, 5 playlist files, 32 zones and 8 power circuits.
#include "common/pause.h"
#include "common/settings.h"
#include "data/dm.h"
#include "data/ids.h"
#include "data/schema.h"
#include "schedule/frmmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace velmora;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    createDatabase(dir.path() + "/DB.MDB", DatabasePassword(), 1);
    Tdm1 dm(dir.path());
    dm1 = &dm;
    dm.DataModuleCreate();

    const QStringList days = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    dm.transaction([&] {
        for (int s = 0; s < 80; ++s) {
            dm.ExecADO1("INSERT INTO 程序段设置 (段昵称, 程序ID, 开始时间, 结束时间, 是否循环, 状态) "
                        "VALUES (?, '01', ?, ?, '否', '0')",
                        {QStringLiteral("段%1").arg(s), QStringLiteral("%1:%2").arg(s / 4 + 1, 2, 10, QChar('0')).arg(s % 4 * 15, 2, 10, QChar('0')),
                         QStringLiteral("%1:%2").arg(s / 4 + 1, 2, 10, QChar('0')).arg(s % 4 * 15 + 10, 2, 10, QChar('0'))});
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
    });

    TfrmMain frm;
    frm.ShowExe("01"); // warm-up
    const int runs = 20;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i)
        frm.ShowExe("01");
    std::printf("ShowExe, 80 slots x 7 weekdays (560 rows): %.2f ms per call\n", t.nsecsElapsed() / 1e6 / runs);
    dm1 = nullptr;
    return 0;
}

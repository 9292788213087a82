// Times ShowExe on a full program: 80 slots, each on 7 weekdays with 3
// sources, 5 playlist files, 32 zones and 8 power circuits.
#include "common/pause.h"
#include "common/settings.h"
#include "data/dm.h"
#include "data/ids.h"
#include "data/schema.h"
#include "schedule/frmmain.h"
#include "schedule/slotstore.h"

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
        SlotStore store(dm);
        for (int s = 0; s < 80; ++s) {
            SlotDraft slot;
            slot.name = QStringLiteral("段%1").arg(s);
            slot.start = QStringLiteral("%1:%2").arg(s / 4 + 1, 2, 10, QChar('0')).arg(s % 4 * 15, 2, 10, QChar('0'));
            slot.end = QStringLiteral("%1:%2").arg(s / 4 + 1, 2, 10, QChar('0')).arg(s % 4 * 15 + 10, 2, 10, QChar('0'));
            slot.weekdays = days;
            for (int i = 1; i <= 3; ++i)
                slot.sources.emplace_back(Id2(i), QStringLiteral("001"));
            for (int i = 1; i <= 5; ++i)
                slot.playlist << QStringLiteral("/srv/music/song%1.mp3").arg(i);
            for (int i = 1; i <= 32; ++i)
                slot.zones << Id3(i);
            for (int i = 1; i <= 8; ++i)
                slot.powers << Id3(i);
            for (int i = 1; i <= 16; ++i)
                slot.routing.emplace_back(Id2(i), QStringLiteral("00"));
            store.insert(slot);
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

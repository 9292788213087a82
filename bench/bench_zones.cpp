// Main-thread time of the zone windows: RefreshPage of a page of 32 zone
// buttons, and a bulk operation's database work on 128 rows. Waits after
// commands are recorded instead of slept, so they are excluded.
#include "common/dialogs.h"
#include "common/pause.h"
#include "common/progressbar.h"
#include "common/settings.h"
#include "control/frmcallfqnow.h"
#include "control/frmopenfqnow.h"
#include "control/zoneswitching.h"
#include "data/dm.h"
#include "data/schema.h"
#include "data/zonestore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

// Every question answered OK.
class AlwaysOk : public Dialogs {
public:
    Answer message(const Message &) override { return Answer::Ok; }
    QStringList chooseFiles(const FileRequest &) override { return {}; }
};

// Median of `runs` timed calls, in milliseconds.
double median(int runs, const std::function<void(int)> &call)
{
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        call(i);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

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
    RecordingPauser pauses;
    setPauser(&pauses);
    AlwaysOk ok;
    setDialogs(&ok);
    QProgressBar pb;
    setProgressBar(&pb);

    const int runs = 101;
    TfrmOpenFqNow zones;
    zones.FormShow();
    TfrmCallFQNow call;
    call.FormShow();
    zones.show();
    call.show();
    std::printf("RefreshPage, zone window (32 buttons):      %7.2f ms median\n",
                median(runs, [&](int) { zones.RefreshPage(); }));
    std::printf("RefreshPage, calling window (32 buttons):   %7.2f ms median\n",
                median(runs, [&](int) { call.RefreshPage(); }));

    const QStringList states = {"0", "1"};
    std::printf("bulk switch database work, 128 rows:        %7.2f ms median\n",
                median(runs, [&](int i) { ZoneStore(dm).setAll(StateTable::Zones, states[i % 2]); }));
    std::printf("whole bulk switch, waits excluded:          %7.2f ms median\n", median(runs, [&](int i) {
                    if (i % 2)
                        zones.btnAllOpenClick();
                    else
                        zones.btnAllCloseClick();
                }));
    std::printf("all-call database work (save + set 128):    %7.2f ms median\n", median(runs, [&](int) {
                    dm.transaction([&] {
                        ZoneStore store(dm);
                        store.setAll(StateTable::Zones, "0");
                        store.SaveZoneStates();
                        store.setAll(StateTable::Zones, "2");
                    });
                }));
    std::printf("end of call database work (restore 128):    %7.2f ms median\n", median(runs, [&](int) {
                    dm.transaction([&] {
                        ZoneStore store(dm);
                        store.setAll(StateTable::Zones, "2");
                        store.RestoreZoneStates();
                    });
                }));

    setProgressBar(nullptr);
    setDialogs(nullptr);
    setPauser(nullptr);
    dm1 = nullptr;
    return 0;
}

#include "startup.h"

#include "control/mpvmedia.h"
#include "control/playlist.h"
#include "data/dm.h"
#include "frmmain.h"

#include <QApplication>

namespace velmora {

int runConsole(MpvEngine &mediaEngine, const QString &folder)
{
    // Nothing that ticks, reads or shows a box exists before the database is
    // open: a box about it is the only one, and nothing runs behind it.
    Tdm1 dm(folder);
    dm1 = &dm;
    dm.DataModuleCreate();
    if (!dm.connected()) {
        // Without its database the console can show and do nothing (not
        // even a login): it ends, the file as it was.
        dm1 = nullptr;
        return 1;
    }
    int rc = 0;
    {
        // Every window is made once, the main window first; no window reads
        // the database while it is made.
        TfrmMain main;
        main.playlist->setMediaProvider(&mediaEngine);
        mediaEngine.loadAfterFirstPaint(&main);
        // The first showing runs FormShow: port, time, the running program.
        main.showMaximized();
        rc = QApplication::exec();
    }
    dm1 = nullptr;
    return rc;
}

} // namespace velmora

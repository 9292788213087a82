#include "common/heap.h"
#include "common/qtdialogs.h"
#include "common/translations.h"
#include "control/channelcommands.h"
#include "control/frmplaymusicnow.h"
#include "data/dm.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/alarmstatus.h"
#include "schedule/frmmain.h"

#include <QApplication>
#include <QTranslator>

#include <clocale>

int main(int argc, char *argv[])
{
    velmora::returnLargeBlocksToSystem();
    QApplication app(argc, argv);
    // The media engine reads numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Qt's own buttons and dialogs in Chinese, like the rest of the console.
    QTranslator qtTexts;
    velmora::loadQtTranslations(qtTexts);

    using namespace velmora;
    useQtDialogs();
    // Every window and the data module are made once, the main window first;
    // no window reads the database while it is made.
    TfrmMain main;
    Tdm1 dm;
    dm1 = &dm;
    dm.DataModuleCreate();
    // One console per database: the second one has said so and ends.
    if (dm.heldElsewhere()) {
        dm1 = nullptr;
        return 1;
    }
    TfrmPlayMusicNow playMusicNow(&main);
    frmPlayMusicNow = &playMusicNow;
    main.alarms->setPlayer(&playMusicNow);
    endSignOnPlayerStop(*main.alarmStatus, playMusicNow);
    main.channels->setPlayer(&playMusicNow);

    // The first showing runs FormShow: port, time, the running program.
    main.showMaximized();
    const int rc = app.exec();
    frmPlayMusicNow = nullptr;
    dm1 = nullptr;
    return rc;
}

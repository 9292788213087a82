#include "data/dm.h"
#include "schedule/frmmain.h"

#include <QApplication>

#include <clocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The media engine reads numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("velmora"));
    // The application title is empty.
    QApplication::setApplicationDisplayName(QString());

    using namespace velmora;
    TfrmMain frmMain;
    Tdm1 dm;
    dm1 = &dm;
    dm.DataModuleCreate();

    frmMain.showMaximized();
    const int rc = app.exec();
    dm1 = nullptr;
    return rc;
}

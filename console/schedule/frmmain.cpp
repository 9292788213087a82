#include "frmmain.h"

#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"

namespace velmora {

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("公共消防广播系统"));
    MSComm1 = new TMSComm(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    setCommPort(MSComm1);
}

TfrmMain::~TfrmMain()
{
    if (commPort() == MSComm1)
        setCommPort(nullptr);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // First showing: the line to the host.
    OpenPort();
}

} // namespace velmora

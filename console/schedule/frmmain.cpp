#include "frmmain.h"

namespace velmora {

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("公共消防广播系统"));
}

} // namespace velmora

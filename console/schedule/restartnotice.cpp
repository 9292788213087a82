#include "restartnotice.h"

#include "common/keeprunning.h"
#include "users/operationlogstore.h"

#include <QMouseEvent>

namespace velmora {

QString restartText(const QString &cause) { return QStringLiteral("控制台异常退出（%1），已自动重启").arg(cause); }

RestartNotice::RestartNotice(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lblRestarted"));
    setStyleSheet(QStringLiteral("QLabel { color: white; background: #c00000; font-weight: bold; }"));
    setToolTip(QStringLiteral("单击表示已知晓"));
    hide();
}

void RestartNotice::logRestart()
{
    const QString cause = qEnvironmentVariable(kRestartCauseVariable);
    if (cause.isEmpty())
        return;
    // Taken once: a program the console starts does not inherit it.
    qunsetenv(kRestartCauseVariable);
    const QString text = restartText(cause);
    setText(text);
    show();
    OperationLogStore().LogOperation(text);
}

void RestartNotice::mouseReleaseEvent(QMouseEvent *event)
{
    hide();
    event->accept();
}

} // namespace velmora

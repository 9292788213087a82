#include "historycommands.h"

#include "session.h"

#include "common/dialogs.h"
#include "common/progress.h"
#include "common/state.h"
#include "data/dm.h"
#include "data/factoryreset.h"
#include "hostlink/hostlink.h"

namespace velmora {

HistoryCommands::HistoryCommands(QWidget *mainWindow)
    : frmRecordOfOP(mainWindow), frmRecordOfAlarm(mainWindow)
{
}

void HistoryCommands::N23Click()
{
    if (CheckLogin())
        frmRecordOfOP.exec();
}

void HistoryCommands::N24Click()
{
    if (CheckLogin())
        frmRecordOfAlarm.exec();
}

void HistoryCommands::GotoDefaule()
{
    try {
        FactoryReset(*dm1, setProgress);
    } catch (...) {
        // Nothing was changed, so the bar shows no progress either.
        setProgress(0);
        throw;
    }
    setProgress(0);
}

void HistoryCommands::N28Click()
{
    if (!CheckLogin())
        return;
    if (CurrentPower == QStringLiteral("操作员")) {
        notice(QStringLiteral("您的权限不足！"));
        return;
    }
    if (!confirm(QStringLiteral("确实要恢复默认设置吗？")))
        return;
    if (!guarded([this] { GotoDefaule(); }))
        return;
    // Console, database and host agree on the delivered alarm mode.
    AlarmMode = QStringLiteral("2");
    const bool shown = guarded([this] { emit factoryReset(); });
    const bool told = guarded([] { SetAlarmMode(AlarmMode); });
    if (shown && told)
        notice(QStringLiteral("成功恢复到出厂状态！"));
}

} // namespace velmora

#include "schedulecommands.h"

#include "common/dialogs.h"
#include "common/state.h"
#include "hostlink/hostlink.h"
#include "slotstore.h"
#include "users/session.h"
#include "weekview.h"

namespace velmora {

ScheduleCommands::ScheduleCommands(QWidget *mainWindow, WeekView &view)
    : editor(mainWindow, &view), deletion(view, mainWindow), download(mainWindow), specialDays(mainWindow),
      view_(view)
{
}

bool ScheduleCommands::slotSelected()
{
    view_.fixTimeSlice();
    if (!SliceSelected)
        notice(QStringLiteral("请先选择一个时间段！"));
    return SliceSelected;
}

void ScheduleCommands::MenuItem1Click()
{
    if (!CheckLogin())
        return;
    bool ready = false;
    guarded([&] {
        if (SlotStore().count(ShownExeID) >= kMaxSlotsPerProgram) {
            notice(QStringLiteral("主机只支持最大80个时间段,无法再新增！"));
            return;
        }
        editor.OpenForAdd();
        ready = true;
    });
    if (ready)
        editor.exec();
}

void ScheduleCommands::MenuItem2Click()
{
    if (!CheckLogin() || !slotSelected())
        return;
    if (guarded([this] { editor.OpenForModify(SelSliceName); }))
        editor.exec();
}

void ScheduleCommands::N21Click()
{
    if (CheckLogin() && slotSelected())
        deletion.exec();
}

void ScheduleCommands::N36Click()
{
    if (!CheckLogin())
        return;
    if (view_.listsEmpty()) {
        notice(QStringLiteral("该程序已不存在任何时间段！"));
        return;
    }
    if (!confirm(QStringLiteral("清空时间段将不可恢复,确实要清空吗？")))
        return;
    const bool cleared = guarded([this] {
        SlotStore().clearProgram(ShownExeID);
        view_.ShowExe(ShownExeID);
    });
    if (!cleared)
        return;
    const Answer host = dialogs().message({QStringLiteral("确认"), QStringLiteral("时间段已清空,是否同时将主机中的时间段清空？"),
                                           Icon::Question, Buttons::OkCancel, Answer::Ok});
    if (host != Answer::Ok)
        return;
    guarded([this] {
        ClearHostProgram(ShownExeID);
        view_.updateFlag();
    });
}

void ScheduleCommands::sbDownloadClick()
{
    if (!CheckLogin())
        return;
    if (guarded([] { SyncTime(); }))
        download.exec();
}

void ScheduleCommands::specialDaysClick()
{
    if (!CheckLogin())
        return;
    specialDays.FormShow();
    specialDays.exec();
}

} // namespace velmora

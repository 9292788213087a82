#include "frmrecordofalarm.h"

#include "common/dialogs.h"
#include "hostlink/alarmstore.h"

namespace velmora {

TfrmRecordOfAlarm::TfrmRecordOfAlarm(QWidget *parent)
    : RecordsWindow(parent, QStringLiteral("frmRecordOfAlarm"), QStringLiteral("报警记录"),
                    {QStringLiteral("ID"), QStringLiteral("报警ID"), QStringLiteral("报警模式"), QStringLiteral("报警日期"),
                     QStringLiteral("时间")},
                    {60, 80, 80, 100, 80}),
      lvAlarm(list())
{
    lvAlarm->setObjectName(QStringLiteral("lvAlarm"));
    filterBar()->addStretch();
}

void TfrmRecordOfAlarm::FormShow()
{
    resetDates();
    guarded([this] { ShowRecords([] { return AlarmStore().log(); }); });
}

void TfrmRecordOfAlarm::dtpEndChange()
{
    guarded([this] {
        if (AlarmStore().logIsEmpty())
            return;
        if (startAfterEnd()) {
            notice(QStringLiteral("开始时间不能大于结束时间！"));
            return;
        }
        ShowRecords([this] { return AlarmStore().log(startDate(), endDate()); });
    });
}

} // namespace velmora

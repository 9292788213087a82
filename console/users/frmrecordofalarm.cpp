#include "frmrecordofalarm.h"

#include "common/dialogs.h"
#include "hostlink/alarm.h"
#include "hostlink/alarmstore.h"

namespace velmora {

namespace {
// The log keeps the mode's number; the operator reads "N±2".
ResultSet withModeNames(ResultSet rows)
{
    for (QStringList &row : rows.rows)
        if (row.size() > 2)
            row[2] = alarmModeName(row[2]);
    return rows;
}
} // namespace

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
    guarded([this] { ShowRecords([] { return withModeNames(AlarmStore().log()); }); });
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
        ShowRecords([this] { return withModeNames(AlarmStore().log(startDate(), endDate())); });
    });
}

} // namespace velmora

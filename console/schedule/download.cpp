#include "download.h"

#include "common/dialogs.h"
#include "common/pause.h"
#include "common/progress.h"
#include "data/ids.h"
#include "hostlink/hostlink.h"
#include "slotframe.h"
#include "slotstore.h"

namespace velmora {

namespace {

// Clears program `id` in the host and sends each of its slots.
void sendProgram(const QString &id)
{
    ClearHostProgram(id);
    Pause(2000);
    for (const QString &slot : SlotStore().ids(id))
        DownLoadTimeSlice(slot);
}

// Runs a download; a slot that cannot be sent is reported in the system's
// style instead of the error box. Returns whether it ran to the end.
template <class F>
bool reportingBadSlots(F &&download)
{
    bool done = false;
    guarded([&] {
        try {
            download();
            done = true;
        } catch (const SlotFrameError &e) {
            setProgress(0);
            notice(QString::fromStdString(e.what()));
        }
    });
    return done;
}

} // namespace

QString slotFrame(const QString &slotId) { return buildSlotFrame(SlotStore().frameRows(slotId)); }

void checkProgram(const QString &id)
{
    for (const QString &slot : SlotStore().ids(id))
        slotFrame(slot);
}

void DownLoadTimeSlice(const QString &slotId)
{
    const SlotFrameRows rows = SlotStore().frameRows(slotId);
    const QString frame = buildSlotFrame(rows);
    // The bar moves through the frame's parts, as the operator has always
    // seen it: weekdays, each output block, zones, power circuits.
    setProgress(10);
    for (std::size_t i = 0; i < rows.routing.size(); ++i)
        advanceProgress(60 / static_cast<int>(rows.routing.size()));
    setProgress(80);
    setProgress(90);
    SendText(frame);
    Pause(1000);
    setProgress(95);
    Pause(1000);
    setProgress(100);
    Pause(1000);
    setProgress(0);
}

void DownLoadExe(const QString &id)
{
    checkProgram(id);
    sendProgram(id);
}

QStringList allHostPrograms()
{
    QStringList programs;
    for (int p = 1; p <= 16; ++p)
        programs << Id2(p);
    return programs;
}

SyncOutcome syncPrograms(const QStringList &programs, QString running)
{
    // Nothing goes to the host unless every chosen program can be sent whole.
    if (!reportingBadSlots([&] {
            for (const QString &p : programs)
                checkProgram(p);
        }))
        return SyncOutcome::Refused;
    const bool sent = reportingBadSlots([&] {
        if (!running.isEmpty())
            RunHostProgram(QStringLiteral("00"));
        Pause(1000);
        for (const QString &p : programs)
            sendProgram(p);
    });
    if (sent)
        notice(QStringLiteral("同步完成！"));
    if (!running.isEmpty())
        guarded([&] { RunHostProgram(running); });
    return sent ? SyncOutcome::Done : SyncOutcome::Failed;
}

bool downloadAfterEdit(const QString &id)
{
    return reportingBadSlots([&] { DownLoadExe(id); });
}

void offerSync(QString id, const QString &waitNotice)
{
    if (!confirm(QStringLiteral("程序被更新，是否立即同步到主机？")))
        return;
    notice(waitNotice);
    if (downloadAfterEdit(id))
        notice("同步" + id + "程序到主机成功！");
}

} // namespace velmora

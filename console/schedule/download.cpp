#include "download.h"

#include "common/dialogs.h"
#include "common/pause.h"
#include "common/progress.h"
#include "data/ids.h"
#include "hostlink/hostlink.h"
#include "slotframe.h"
#include "slotstore.h"

#include <algorithm>

namespace velmora {

namespace {

// The waits that pace the host.
constexpr int beforeProgramsMs = 1000;
constexpr int afterClearMs = 2000;
constexpr int afterFrameMs = 1000; // three times

constexpr int programMs = commandPauseMs + afterClearMs;
constexpr int slotMs = commandPauseMs + 3 * afterFrameMs;

// What a download shows while it runs: "第 n/N 个程序", "第 m/M 个时间段",
// and a bar over the whole download's planned time that moves through each
// send and wait.
class DownloadProgress {
public:
    // Fine steps, so that even a download of minutes moves the bar in every
    // wait.
    static constexpr int full = 1000;

    DownloadProgress(int totalMs, int programs) : shown_({}, full), totalMs_(std::max(totalMs, 1)), programs_(programs)
    {
    }
    void program(int n, int slotCount)
    {
        program_ = n;
        slots_ = slotCount;
        slot_ = 0;
        show();
    }
    void slot(int m)
    {
        slot_ = m;
        show();
    }
    // Runs `step`, which takes `ms` (a send's pause or a wait), while the bar
    // moves over it.
    template <class F>
    void over(int ms, F &&step)
    {
        elapsedMs_ += ms;
        const int at = static_cast<int>(static_cast<long long>(full) * std::min(elapsedMs_, totalMs_) / totalMs_);
        moveProgress(at, ms);
        step();
        setProgress(at);
    }

private:
    void show()
    {
        QString text;
        if (programs_ > 0)
            text = QStringLiteral("第 %1/%2 个程序").arg(program_).arg(programs_);
        if (slot_ > 0)
            text += QStringLiteral("  第 %1/%2 个时间段").arg(slot_).arg(slots_);
        setProgressText(text.trimmed());
    }

    ShownProgress shown_;
    int totalMs_;
    int elapsedMs_ = 0;
    int programs_;
    int program_ = 0;
    int slots_ = 0;
    int slot_ = 0;
};

// Sends the frame of `slotId` and waits for the host.
void sendSlot(const QString &slotId, DownloadProgress &progress)
{
    const QString frame = slotFrame(slotId);
    progress.over(commandPauseMs, [&] { SendText(frame); });
    for (int i = 0; i < 3; ++i)
        progress.over(afterFrameMs, [] { Pause(afterFrameMs); });
}

// Clears program `id` in the host and sends each of `slotIds`, its slots.
void sendProgram(const QString &id, const QStringList &slotIds, DownloadProgress &progress)
{
    progress.over(commandPauseMs, [&] { ClearHostProgram(id); });
    progress.over(afterClearMs, [] { Pause(afterClearMs); });
    for (qsizetype m = 0; m < slotIds.size(); ++m) {
        progress.slot(static_cast<int>(m + 1));
        sendSlot(slotIds[m], progress);
    }
}

int plannedMs(const QList<QStringList> &programs)
{
    int ms = 0;
    for (const QStringList &s : programs)
        ms += programMs + static_cast<int>(s.size()) * slotMs;
    return ms;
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

// Runs a download. What stopped it (a slot that cannot be sent, a database
// error) is not said at once but returned, to be said once the host runs its
// program again; empty when the download ran to the end.
template <class F>
std::function<void()> attempt(F &&download)
{
    try {
        download();
        return {};
    } catch (const SlotFrameError &e) {
        setProgress(0);
        return [text = QString::fromStdString(e.what())] { notice(text); };
    } catch (const std::exception &e) {
        return [text = errorText(e)] { errorBox(text); };
    }
}

// A download some of whose commands never reached the host: the host's
// copy may be partial, so success must not be claimed.
const QString notReachedText = QStringLiteral("同步失败：部分命令未送到主机（串口未打开或线路中断），"
                                              "主机中的程序可能不完整。请检查串口后重新同步。");

} // namespace

QString slotFrame(const QString &slotId) { return buildSlotFrame(SlotStore().frameRows(slotId)); }

void checkProgram(const QString &id)
{
    for (const QString &slot : SlotStore().ids(id))
        slotFrame(slot);
}

void DownLoadTimeSlice(const QString &slotId)
{
    DownloadProgress progress(slotMs, 0);
    sendSlot(slotId, progress);
}

void DownLoadExe(const QString &id)
{
    checkProgram(id);
    const QStringList slotIds = SlotStore().ids(id);
    DownloadProgress progress(plannedMs({slotIds}), 1);
    progress.program(1, static_cast<int>(slotIds.size()));
    sendProgram(id, slotIds, progress);
}

QStringList allHostPrograms()
{
    QStringList programs;
    for (int p = 1; p <= 16; ++p)
        programs << Id2(p);
    return programs;
}

SyncOutcome syncPrograms(const QStringList &programs, QString running, const CancelCheck &cancelled)
{
    // Nothing goes to the host unless every chosen program can be sent whole.
    QList<QStringList> slotIds;
    if (!reportingBadSlots([&] {
            for (const QString &p : programs) {
                checkProgram(p);
                slotIds << SlotStore().ids(p);
            }
        }))
        return SyncOutcome::Refused;
    qsizetype done = 0;
    const int droppedBefore = droppedCommands();
    const std::function<void()> failure = attempt([&] {
        const int leadMs = (running.isEmpty() ? 0 : commandPauseMs) + beforeProgramsMs;
        DownloadProgress progress(leadMs + plannedMs(slotIds), static_cast<int>(programs.size()));
        progress.program(1, static_cast<int>(slotIds.value(0).size()));
        if (!running.isEmpty())
            progress.over(commandPauseMs, [] { RunHostProgram(QStringLiteral("00")); });
        progress.over(beforeProgramsMs, [] { Pause(beforeProgramsMs); });
        for (; done < programs.size(); ++done) {
            // Only between whole programs: the host never keeps part of one.
            if (done > 0 && cancelled && cancelled())
                break;
            progress.program(static_cast<int>(done + 1), static_cast<int>(slotIds[done].size()));
            sendProgram(programs[done], slotIds[done], progress);
        }
    });
    // The host runs its program again before anything is said: a box may
    // stay open for hours, and slots due meanwhile must not be missed.
    if (!running.isEmpty())
        guarded([&] { RunHostProgram(running); });
    const bool sent = !failure;
    const bool reached = droppedCommands() == droppedBefore;
    const bool cut = sent && done < programs.size();
    if (failure)
        failure();
    else if (!reached)
        errorBox(notReachedText);
    else if (cut)
        notice(QStringLiteral("同步已取消，前%1个程序已同步到主机。").arg(done));
    else
        notice(QStringLiteral("同步完成！"));
    if (!sent || !reached)
        return SyncOutcome::Failed;
    return cut ? SyncOutcome::Cancelled : SyncOutcome::Done;
}

bool downloadAfterEdit(const QString &id)
{
    const int droppedBefore = droppedCommands();
    if (!reportingBadSlots([&] { DownLoadExe(id); }))
        return false;
    if (droppedCommands() == droppedBefore)
        return true;
    errorBox(notReachedText);
    return false;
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

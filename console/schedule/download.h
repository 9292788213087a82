#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

// The download of programs to the host ("同步到主机"): "F" clears a program
// in the host, then each of its slots goes as one slot frame. Waits, not
// replies, pace the host: 2000 ms after each "F", 3 × 1000 ms after each
// frame, besides the 500 ms of every send. Nothing is sent unless every slot
// of what is about to go can make a well-formed frame, so the host is never
// left with part of a program. Used by the sync window, and after an edit or
// a deletion (offerSync). Main thread only: a download blocks it for seconds
// to minutes, its waits serving fire alarms only (Pause).

// The frame of slot `slotId` as stored, carriage return included. Throws
// SlotFrameError when a stored field does not have its width.
QString slotFrame(const QString &slotId);

// Builds every frame of program `id` without sending anything. Throws
// SlotFrameError for the first slot that cannot be sent.
void checkProgram(const QString &id);

// Sends slot `slotId`'s frame and waits for the host (500 + 3 × 1000 ms),
// the progress bar moving through it.
void DownLoadTimeSlice(const QString &slotId);

// Checks program `id`, then clears it in the host ("F", 2000 ms) and sends
// each of its slots, showing "第 1/1 个程序", "第 m/M 个时间段" and a bar that
// moves through every wait.
void DownLoadExe(const QString &id);

// "01" … "16": every program the host keeps, what "sync all" sends.
QStringList allHostPrograms();

enum class SyncOutcome {
    // A slot could not be sent, or the database failed before anything was
    // sent: said so, nothing sent.
    Refused,
    // Something was sent, then the database failed: said so.
    Failed,
    // Everything was sent and "同步完成！" said.
    Done,
    // The operator stopped it between two programs: the programs before
    // were sent whole, and how many said.
    Cancelled,
};

// Asked between two programs of a download; true ends it there.
using CancelCheck = std::function<bool()>;

// The sync window's download of `programs`, in order, showing which program
// and slot of how many it sends and a bar over the whole download. With a
// running program (`running` not empty) the host stops it ("D00") for the
// download and runs it again afterwards, also after a failure or a cancel,
// so it is not left silent; it does so before any box is shown, so the host
// never waits on the operator. Reports a slot that cannot be sent, and any
// database error, in a box of its own. `cancelled` is asked between
// programs: a cancel ends the download as if only the programs sent so far
// had been chosen. A download any of whose commands did not reach the host
// (a closed port) says so instead of claiming success, and fails.
SyncOutcome syncPrograms(const QStringList &programs, QString running, const CancelCheck &cancelled = {});

// Downloads program `id` right after an edit, without pausing the host's
// running program. A slot that cannot be sent is reported and nothing is
// sent; a command that did not reach the host (closed port) is reported.
// Returns whether everything reached the host.
bool downloadAfterEdit(const QString &id);

// After a change of program `id`: asks whether to sync the host now; on OK
// shows `waitNotice`, downloads the program and says it is done.
void offerSync(QString id, const QString &waitNotice);

} // namespace velmora

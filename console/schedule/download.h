#pragma once

#include <QString>
#include <QStringList>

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

// Sends slot `slotId`'s frame and waits for the host, moving the progress
// bar: 10 when the frame starts, 60 spread over its outputs, 80, 90 while it
// is sent, then 95, 100 and 0 one second apart.
void DownLoadTimeSlice(const QString &slotId);

// Checks program `id`, then clears it in the host ("F", 2000 ms) and sends
// each of its slots.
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
};

// The sync window's download of `programs`, in order. With a running
// program (`running` not empty) the host stops it ("D00") for the download
// and runs it again afterwards, also after a failure, so it is not left
// silent. Reports a slot that cannot be sent, and any database error, in a
// box of its own.
SyncOutcome syncPrograms(const QStringList &programs, QString running);

// Downloads program `id` right after an edit, without pausing the host's
// running program. A slot that cannot be sent is reported and nothing is
// sent. Returns whether everything was sent.
bool downloadAfterEdit(const QString &id);

// After a change of program `id`: asks whether to sync the host now; on OK
// shows `waitNotice`, downloads the program and says it is done.
void offerSync(QString id, const QString &waitNotice);

} // namespace velmora

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace velmora {

class TMSComm;

// The port every command goes through: the main window's MSComm1. Until one
// is set, commands are dropped (and still paced). Setting waits for a send in
// progress, so the old port may be destroyed afterwards.
void setCommPort(TMSComm *port);
TMSComm *commPort();

// Writes one whole command (its carriage return included) when the port is
// open and waits until its last byte has left the line, then pauses 500 ms on
// the calling thread in both cases. Safe from any thread: one command reaches
// the line whole before another starts, and a sender of another thread waits
// for the line until that pause has ended, so the line is quiet for at least
// 500 ms between commands whichever thread sends. A write error
// closes the port as a hang-up does (it is tried again every few seconds) and
// the command is dropped as on a closed port. True when the bytes were
// written; false when they were dropped (no port, a closed port, a failed
// write). Throws SerialError, sending nothing and not pausing, for a text
// that is not printable ASCII ending in its one carriage return.
bool SendText(const QString &text);
// The pause every send makes after its bytes.
inline constexpr int commandPauseMs = 500;

// Told of every command SendText dropped: the command without its carriage
// return, and why (the port's failure text; empty when it gave none). Runs
// on the main thread: at once for a send of the main thread, before its
// pause; for another thread's send once the main thread is free. The
// handler must not send. Main thread only; nullptr tells no one.
using DroppedCommandHandler = std::function<void(const QString &command, const QString &why)>;
void setDroppedCommandHandler(DroppedCommandHandler handler);
// How many commands SendText has dropped since start; safe from any thread.
// An operation compares it before and after to know whether all it sent
// reached the host.
int droppedCommands();

// Command senders; IDs are passed in their fixed width.
void ZoneOn(const QString &zoneId);           // H001
void ZoneOff(const QString &zoneId);          // I001
void AllZonesOn();                            // Q
void AllZonesOff();                           // Z
void AllPowerOn();                            // E
void AllPowerOff();                           // N
void CallZone(const QString &zoneId);         // L001
void AllCall();                               // K
void EndCall();                               // M
void MonitorOn(const QString &monitorId);     // C01
void MonitorOff(const QString &monitorId);    // G01
void SwitchChannel(const QString &sourceId, const QString &outputId);   // J0312
void SetChannelVolume(const QString &outputId, const QString &volume);  // A0507
void PlayNow(const QString &outputId, const QString &sourceId, const QString &typeCode,
             const QString &address, const QString &item);              // P0102205012
bool SetAlarmMode(const QString &mode);       // S2; true when written
void RunHostProgram(const QString &programId);   // D01, D00 stops
void ClearHostProgram(const QString &programId); // F01
void StopEverything();                        // X
// T + yymmddhhmmss + weekday (Monday 1 … Sunday 7); true when written. The
// clock is read once the line is the caller's, after another sender's command
// and pause.
bool SyncTime();

// The text of the "T" command for a moment (carriage return included),
// without sending it.
QString timeCommand(const QDateTime &at);

// Reads the port number from 运行设置串口 and opens the port. A device that
// fails to open is named with the cause (TMSComm::FailureText) and tried
// again every few seconds; no usable port number shows
// "打开串口失败，请在基本设置中重新选择！". The port stays closed either way.
void OpenPort();

} // namespace velmora

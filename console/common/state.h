#pragma once

#include <QDate>
#include <QString>

namespace velmora {

// Console-wide state, held for the whole run and touched on the main thread
// only. Nobody is logged in exactly when CurrentUser is empty.
inline QString ShownExeID;
inline QString RunningExeID;
inline QString SelSliceName;
inline bool SliceSelected = false;
inline int SliceState = 0;
inline QString AlarmMode;
inline QString CurrentUser;
inline QString CurrentPower;
// The schedule runner: the slot a worker was started for, its loop flag,
// and the day the slots were last marked for.
inline QString RunSliceID;
inline QString RunSliceLoop;
inline QDate SliceMarkDate;

// Every variable above back to its value at start. Add new console-wide
// variables here too, so no test inherits another test's state. It tells no
// one: to log out visibly, use LogOut.
inline void resetConsoleState()
{
    ShownExeID.clear();
    RunningExeID.clear();
    SelSliceName.clear();
    SliceSelected = false;
    SliceState = 0;
    AlarmMode.clear();
    CurrentUser.clear();
    CurrentPower.clear();
    RunSliceID.clear();
    RunSliceLoop.clear();
    SliceMarkDate = QDate();
}

} // namespace velmora

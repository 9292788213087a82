#pragma once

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

} // namespace velmora

#pragma once

#include "dialogs.h"

class QWidget;

namespace velmora {

// The real message boxes and file dialogs. Each is modal to the window that
// opened it (the newest modal window, else the active one, else the main
// window) and shown above every window, the alarm window included, so it is
// never hidden beneath a window that stays on top.
Dialogs &qtDialogs();
// Makes them the default that setDialogs(nullptr) restores; every program
// with windows calls this at start.
void useQtDialogs();

// The window a box opened now belongs to; nullptr when no window shows.
QWidget *boxOwner();
// Marks a window that never owns a box (the alarm window, which stays out of
// the modal chain): a box opened while it is active belongs to the window
// below it.
void keepBoxesOff(QWidget *window);

} // namespace velmora

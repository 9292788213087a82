#pragma once

#include "dialogs.h"

namespace velmora {

// The real message boxes and file dialogs.
Dialogs &qtDialogs();
// Makes them the default that setDialogs(nullptr) restores; every program
// with windows calls this at start.
void useQtDialogs();

} // namespace velmora

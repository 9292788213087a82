#pragma once

#include <QString>

namespace velmora {

class MpvEngine;

// The console from start to end: the database first, then, only when it is
// usable, the main window with its timer and port and the event loop. A
// database it cannot use is said in one box and the console ends without
// anything having ticked. `folder` holds DB.MDB (empty: the data folder).
// Returns the program's exit code.
int runConsole(MpvEngine &mediaEngine, const QString &folder = {});

} // namespace velmora

#pragma once

#include <QPixmap>

namespace velmora {

// The console's own picture (a loudspeaker on red), drawn rather than
// shipped: the application icon and the about box picture when the
// installation brings none.
QPixmap builtInLogo(int size);

} // namespace velmora

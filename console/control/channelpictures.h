#pragma once

#include <QPixmap>

namespace velmora {

// Pictures of the channel, volume and monitor windows, drawn at run time.

// Monitor on: headphones with two notes.
QPixmap monitorOnPicture(int size = 32);
// Monitor off: a red circle with a white cross.
QPixmap monitorOffPicture(int size = 32);
// A yellow warning sign, beside notes to the operator.
QPixmap warningPicture(int size = 24);

} // namespace velmora

#pragma once

#include <QPixmap>

namespace velmora {

// The pictures of the zone, calling and power windows, drawn at run time.
QPixmap silentSpeakerPicture();    // a loudspeaker without sound: zone off
QPixmap soundingSpeakerPicture();  // a loudspeaker sending sound: zone on
QPixmap microphonePicture();       // a microphone: zone being called
QPixmap powerOnPicture();
QPixmap powerOffPicture();

} // namespace velmora

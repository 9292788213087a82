#pragma once

#include <QString>

namespace velmora {

// Writes a two-tone siren (960 Hz and 770 Hz, half a second each, four
// seconds), 16-bit mono PCM WAV, to `path`: the default alarm sound shipped
// beside the programs and the demo's alarm music. False when it cannot.
bool writeSiren(const QString &path);

} // namespace velmora

#pragma once

#include <QByteArray>
#include <QRandomGenerator>

namespace velmora::test {

// `size` random bytes as a disturbed line delivers them, with an "X" about
// every `xEvery` bytes; no "X" in it is followed by three digits, so every
// "X" begins a frame in doubt and none names an input.
inline QByteArray lineNoise(int size, quint32 seed, int xEvery = 32)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char &c : bytes)
        c = random.bounded(xEvery) == 0 ? 'X' : static_cast<char>(random.bounded(256));
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 'X' && bytes[i + 1] >= '0' && bytes[i + 1] <= '9')
            bytes[i + 1] = '}';
    }
    return bytes;
}

} // namespace velmora::test

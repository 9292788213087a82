#pragma once

#include <QFile>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace velmora::test {

// Writes a mono 16-bit PCM WAV file holding a sine tone of `seconds`.
inline bool writeSineWav(const QString &path, double seconds, int rate = 22050, double hz = 440.0)
{
    const quint32 samples = static_cast<quint32>(seconds * rate);
    const quint32 dataBytes = samples * 2;
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2); // bytes per second
    u16(2);        // bytes per frame
    u16(16);       // bits per sample
    wav.append("data");
    u32(dataBytes);
    for (quint32 i = 0; i < samples; ++i)
        u16(static_cast<quint16>(static_cast<qint16>(
            8000 * std::sin(2 * std::numbers::pi * hz * i / rate))));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

} // namespace velmora::test

#include "siren.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <cmath>

namespace velmora {

bool writeSiren(const QString &path)
{
    constexpr int rate = 22050;
    constexpr int seconds = 4;
    constexpr int samples = rate * seconds;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    double phase = 0;
    for (int i = 0; i < samples; ++i) {
        const double frequency = (i / (rate / 2)) % 2 == 0 ? 960.0 : 770.0;
        phase += 2 * M_PI * frequency / rate;
        const auto sample = static_cast<qint16>(std::lround(12000 * std::sin(phase)));
        qToLittleEndian(sample, pcm.data() + 2 * i);
    }
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    const auto u16 = [&wav](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav += "RIFF";
    u32(36 + pcm.size());
    wav += "WAVEfmt ";
    u32(16);
    u16(1);        // PCM
    u16(1);        // mono
    u32(rate);
    u32(rate * 2); // bytes per second
    u16(2);        // bytes per frame
    u16(16);       // bits per sample
    wav += "data";
    u32(pcm.size());
    wav += pcm;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(wav) == wav.size() && file.flush();
}

} // namespace velmora

#pragma once

#include "control/media.h"

#include <QStringList>

#include <utility>

namespace velmora::test {

// A media engine whose state, duration and position the test sets, and which
// records every command it gets ("url:<path>", "play", "stop", "close",
// "volume:<n>", ...). Playing state only changes when the test says so.
class ScriptedMedia : public Media {
public:
    void setURL(const QString &path) override
    {
        url = path;
        calls << QStringLiteral("url:") + path;
    }
    QString URL() const override { return url; }
    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void stop() override { calls << QStringLiteral("stop"); }
    void close() override
    {
        url.clear();
        calls << QStringLiteral("close");
    }
    int playState() override
    {
        ++reads;
        return state;
    }
    double duration() override
    {
        ++reads;
        return length;
    }
    double currentPosition() override
    {
        ++reads;
        return position;
    }
    void setCurrentPosition(double seconds) override { calls << QStringLiteral("seek:%1").arg(seconds); }
    int volume() override { return vol; }
    void setVolume(int v) override
    {
        vol = v;
        calls << QStringLiteral("volume:%1").arg(v);
    }
    bool mute() override { return muted; }
    void setMute(bool on) override
    {
        muted = on;
        calls << QStringLiteral("mute:%1").arg(on);
    }

    bool takeFinished() override { return std::exchange(finished, false); }
    QString takePlayError() override { return std::exchange(playError, {}); }

    int state = Stopped;
    // Set by the test: the song ran to its end since the last look.
    bool finished = false;
    // Set by the test: the engine could not play the media, and why.
    QString playError;
    double length = 0;
    double position = 0;
    QString url;
    int vol = 0;
    bool muted = false;
    int reads = 0;
    QStringList calls;
};

} // namespace velmora::test

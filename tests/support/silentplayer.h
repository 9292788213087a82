#pragma once

#include "hostlink/alarm.h"

namespace velmora::test {

// For the harnesses that check only what an alarm writes: it plays nothing.
class SilentAlarmPlayer : public AlarmPlayer {
public:
    void ClearSongs() override {}
    void AddSong(const QString &) override {}
    void AddFallback(const QString &) override {}
    void SetLoop(bool) override {}
    QString Play() override { return {}; }
};

} // namespace velmora::test

#pragma once

#include "schedule/runner.h"

namespace velmora::test {

// For the harnesses and benchmarks that check only what the runner writes
// and sends: it shows nothing.
class NoRunnerViews : public RunnerViews {
public:
    void clearSongs() override {}
    void addSong(const QString &) override {}
    void setLoop(bool) override {}
    void play() override {}
    void closeMedia() override {}
    void showOutputSource(const QString &, const QString &) override {}
    void refreshZoneWindows() override {}
    void refreshPowerWindow() override {}
};

} // namespace velmora::test

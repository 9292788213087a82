#pragma once

// What the fire alarm benchmarks share: a media engine that notes when Play
// reached it, and the figures printed over a run's latencies.

#include "control/media.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

// An engine that only notes when Play reached it.
class StampingMedia : public Media {
public:
    void setURL(const QString &path) override { url_ = path; }
    QString URL() const override { return url_; }
    void play() override { playedAt = Clock::now(); }
    void pause() override {}
    void stop() override {}
    void close() override { url_.clear(); }
    int playState() override { return Stopped; }
    double duration() override { return 0; }
    double currentPosition() override { return 0; }
    void setCurrentPosition(double) override {}
    int volume() override { return 100; }
    void setVolume(int) override {}
    bool mute() override { return false; }
    void setMute(bool) override {}
    Clock::time_point playedAt{};

private:
    QString url_;
};

struct Figures {
    double median, p99, max;
};

inline Figures figures(std::vector<double> ms)
{
    if (ms.empty())
        return {0, 0, 0};
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    return {at(0.5), at(0.99), ms.back()};
}

inline double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace velmora::bench

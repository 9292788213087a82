// The music player's running costs: one end-of-song poll (the playing state,
// duration and position read from libmpv) and the resident memory of the
// process with the player window loaded. Run by hand; prints its figures.
#include "control/frmplaymusicnow.h"
#include "control/media.h"
#include "control/mpvmedia.h"
#include "control/playlist.h"
#include "support/sinewav.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

long vmRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct Timing {
    double medianUs, meanUs, maxUs;
};

template <class F>
Timing measure(int runs, F &&f)
{
    std::vector<double> us;
    us.reserve(runs);
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        f();
        us.push_back(t.nsecsElapsed() / 1000.0);
    }
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us)
        sum += v;
    return {us[us.size() / 2], sum / us.size(), us.back()};
}

void print(const char *what, const Timing &t)
{
    std::printf("%-44s median %8.1f us   mean %8.1f us   max %8.1f us\n", what, t.medianUs, t.meanUs, t.maxUs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VELMORA_AUDIO_OUTPUT"))
        qputenv("VELMORA_AUDIO_OUTPUT", "null");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    using namespace velmora;

    const long rssApp = vmRssKb();
    MpvMedia media;
    Playlist playlist(media);
    TfrmPlayMusicNow frm(playlist);
    frm.showPlayer();
    QTest::qWait(2000);
    const long rssIdle = vmRssKb();
    frm.hide();

    constexpr int runs = 2000;
    print("poll, nothing loaded", measure(runs, [&] { playlist.timersongTimer(); }));

    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("long.wav"));
    if (!test::writeSineWav(song, 120)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(song));
        return 1;
    }
    playlist.AddSong(song, Playlist::Owner::Operator);
    playlist.Play(Playlist::Owner::Operator);
    QElapsedTimer wait;
    wait.start();
    while (media.playState() != Media::Playing && wait.elapsed() < 10000)
        QTest::qWait(20);
    if (media.playState() != Media::Playing) {
        std::fprintf(stderr, "the song did not start\n");
        return 1;
    }
    print("poll while playing (window hidden)", measure(runs, [&] { playlist.timersongTimer(); }));
    print("the three reads alone", measure(runs, [&] {
              const int state = media.playState();
              const double d = media.duration();
              const double p = media.currentPosition();
              if (state < 0 || d < 0 || p < 0)
                  std::abort();
          }));
    frm.showPlayer();
    print("poll while playing (window shown)", measure(runs, [&] { playlist.timersongTimer(); }));
    QTest::qWait(1000);
    const long rssPlaying = vmRssKb();
    playlist.Stop(Playlist::Owner::Operator);

    std::printf("VmRSS with Qt only:                 %7ld kB\n", rssApp);
    std::printf("VmRSS with the player loaded, idle: %7ld kB (+%ld kB)\n", rssIdle, rssIdle - rssApp);
    std::printf("VmRSS while playing a WAV:          %7ld kB\n", rssPlaying);
    return 0;
}

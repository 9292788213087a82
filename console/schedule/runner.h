#pragma once

#include "common/state.h"

#include "runnerrules.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <mutex>
#include <vector>

namespace velmora {

// What the runner shows through the console's windows. Main thread only.
class RunnerViews {
public:
    virtual ~RunnerViews() = default;
    // The music player.
    virtual void clearSongs() = 0;
    virtual void addSong(const QString &path) = 0;
    virtual void setLoop(bool on) = 0;
    virtual void play() = 0;
    virtual void closeMedia() = 0;
    // The channel window's output box `output` ("01" … "16") shows `source`;
    // nothing is stored or sent.
    virtual void showOutputSource(const QString &output, const QString &source) = 0;
    // The zone window and the zone calling window, each only while visible.
    virtual void refreshZoneWindows() = 0;
    // The power window, only while visible.
    virtual void refreshPowerWindow() = 0;
};

class ScheduleRunner;

// Start worker: the slot's playlist, routing, zones and power circuits, each
// step on the main thread.
class TRunExe : public QThread {
    Q_OBJECT
public:
    TRunExe(ScheduleRunner &runner, QString slice, QString loop);

protected:
    void run() override;

private:
    ScheduleRunner &runner_;
    const QString slice_;
    const QString loop_;
};

// Stop worker: music, zones and power closed on the main thread; then 3000 ms
// and the time sync "T" on the worker itself.
class TStopExe : public QThread {
    Q_OBJECT
public:
    explicit TStopExe(ScheduleRunner &runner);

protected:
    void run() override;

private:
    ScheduleRunner &runner_;
};

// Mirrors the running program on the PC: the main window's timer hands it
// each tick, and it starts and stops slots through short-lived workers whose
// steps run on the main thread, one after another, when the main thread is
// free (not inside another operation's wait).
class ScheduleRunner : public QObject {
    Q_OBJECT
public:
    explicit ScheduleRunner(RunnerViews &views, QObject *parent = nullptr);
    // Waits for workers still running and carries out their steps.
    ~ScheduleRunner() override;

    // The first part of every tick: asks once for the PC to be turned off in
    // the last two seconds before the set shutdown time, without waiting.
    void CheckAutoShutdown();
    // Walks today's marked slots at `now` and creates the workers due.
    // False when the walk ended the tick (no renewal of the marks then).
    bool walkSlots(const QDateTime &now);
    // Whether today's marks were made on another day than `now`'s.
    static bool marksOutdated(const QDateTime &now);

    // On closing the main window: waits up to 1500 ms for the start worker,
    // then for the stop worker, carrying out their steps meanwhile.
    void FormClose();
    // Waits until no worker runs, carrying out their steps meanwhile.
    void finishWorkers();
    bool busy() const;

    // Worker steps, on the main thread.
    void PlaySlice(const QString &slice, const QString &loop);
    void ShowSliceChannels(const QString &slice);
    void OpenSliceZones(const QString &slice);
    void OpenSlicePowers(const QString &slice);
    void StopSliceMusic();
    void CloseAllZones();
    void CloseAllPowers();

    // From a worker: runs `step` on the main thread and waits for it. An
    // error ends the step with the default error box.
    void runStep(const std::function<void()> &step);
    // A worker's last call. Whoever then sees it ended (busy(), the waits)
    // sees all it did: Qt's own thread wait is invisible to the thread
    // checker, this mutex is not.
    void workerEnds();

private:
    template <class Worker, class... Args>
    Worker *launch(Args &&...args);
    // Waits for `worker` until it ends or `ms` pass (forever when negative).
    void waitFor(QThread *worker, int ms);
    void seeEndedWorkers() const;
    // Deletes the workers that have ended.
    void freeEndedWorkers();

    RunnerViews &views_;
    QPointer<QThread> startWorker_;
    QPointer<QThread> stopWorker_;
    std::vector<QPointer<QThread>> workers_;
    mutable std::mutex ends_;
    // The shutdown moment last asked for.
    QDateTime shutdownAskedFor_;
};

} // namespace velmora

#pragma once

#include "common/state.h"

#include "runnerrules.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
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
// step on the main thread. Made and freed by the runner on the main thread;
// its body runs on its own thread once it has its turn.
class TRunExe : public QThread {
    Q_OBJECT
public:
    TRunExe(ScheduleRunner &runner, unsigned long long turn, QString slice, QString loop);

protected:
    void run() override;

private:
    ScheduleRunner &runner_;
    const unsigned long long turn_;
    const QString slice_;
    const QString loop_;
};

// Stop worker: music, zones and power closed on the main thread; then 3000 ms
// and the time sync "T" on the worker itself. Made and freed like TRunExe.
class TStopExe : public QThread {
    Q_OBJECT
public:
    TStopExe(ScheduleRunner &runner, unsigned long long turn);

protected:
    void run() override;

private:
    ScheduleRunner &runner_;
    const unsigned long long turn_;
};

// Mirrors the running program on the PC: the main window's timer hands it
// each tick, and it starts and stops slots through short-lived workers whose
// steps run on the main thread, one after another, when the main thread is
// free (not inside another operation's wait).
//
// Workers take turns in the order they were made: a worker runs its whole
// body (steps, pause and command) only once every worker made before it has
// ended, so one worker's steps never interleave with another's. A step that
// fails ends its worker's remaining steps; its error is shown in the default
// error box once the main thread is free, and no worker waits for that box.
//
// Threads: everything here is for the main thread, except runStep,
// runSteps, runWorker and workerEnds, which are for the workers (runStep is
// also safe on the main thread, where it runs the step at once).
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
    // The slot the host plays, as of the last walk (slotNow); nothing
    // between slots and while no program runs.
    const std::optional<MarkedSlot> &playingSlot() const { return slotNow_; }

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

    // From a worker: runs `step` on the main thread and waits for it. False
    // when it failed: its error is then shown in the default error box once
    // the main thread is free, and the worker runs no further step.
    bool runStep(const std::function<void()> &step);
    // From a worker: runStep for each step in turn, up to the first that
    // fails; false then.
    bool runSteps(std::initializer_list<std::function<void()>> steps);
    // A worker's whole body: waits for the worker's turn (`turn`, taken when
    // it was made), runs `body`, gives the turn on and ends the worker.
    void runWorker(unsigned long long turn, const std::function<void()> &body);
    // A worker's last call. Whoever then sees it ended (busy(), the waits)
    // sees all it did: Qt's own thread wait is invisible to the thread
    // checker, this mutex is not.
    void workerEnds();

signals:
    // A walk found another playing slot, or none.
    void slotNowChanged();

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
    std::optional<MarkedSlot> slotNow_;
    // The workers' turns: the next one to give out (main thread) and the one
    // that may run now.
    unsigned long long nextTurn_ = 0;
    std::mutex turnMutex_;
    std::condition_variable turnChanged_;
    unsigned long long turnNow_ = 0;
};

} // namespace velmora

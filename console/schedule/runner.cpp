#include "runner.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/mainthread.h"
#include "common/pause.h"
#include "common/state.h"
#include "data/runsettingsstore.h"
#include "data/zonestore.h"
#include "hostlink/hostlink.h"
#include "shutdown.h"
#include "slotstore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

#include <algorithm>

namespace velmora {

namespace {

constexpr int stopToTimeSyncMs = 3000;
constexpr int closeWaitMs = 1500;
// How often a wait for a worker looks for its next step.
constexpr int stepPollMs = 5;

// The set shutdown time `at` (seconds of the day) that lies ahead of `now`
// within the day: the moment a request is for.
QDateTime shutdownMoment(int at, const QDateTime &now)
{
    QDateTime moment(now.date(), QTime::fromMSecsSinceStartOfDay(at * 1000));
    if (moment < now)
        moment = moment.addDays(1);
    return moment;
}

// Today's marked slots as the tick sees them; rows whose times are not
// "HH:MM" are left out.
std::vector<MarkedSlot> markedSlots()
{
    std::vector<MarkedSlot> today;
    for (const SlotTimes &s : SlotStore().marked()) {
        const std::optional<int> start = slotSeconds(s.start);
        const std::optional<int> end = slotSeconds(s.end);
        if (start && end)
            today.push_back({s.id, *start, *end, s.loop, s.name});
    }
    return today;
}

// The daily shutdown time in seconds of the day; nothing without a row or
// with a stored text that is not "HH:MM:SS".
std::optional<int> shutdownTime()
{
    const std::optional<QString> at = RunSettingsStore().shutdownTime();
    return at ? clockSeconds(*at) : std::nullopt;
}

// The default error box, once the main thread is free: no worker waits for
// an operator, and the box's own event loop runs no worker's step inside a
// step.
void showErrorLater(const std::exception &e)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        postToMainThread(app, [text = errorText(e)] { errorBox(text); });
}

} // namespace

TRunExe::TRunExe(ScheduleRunner &runner, unsigned long long turn, QString slice, QString loop)
    : runner_(runner), turn_(turn), slice_(std::move(slice)), loop_(std::move(loop))
{
}

void TRunExe::run()
{
    runner_.runWorker(turn_, [this] {
        runner_.runSteps({[this] { runner_.PlaySlice(slice_, loop_); },
                          [this] { runner_.ShowSliceChannels(slice_); },
                          [this] { runner_.OpenSliceZones(slice_); },
                          [this] { runner_.OpenSlicePowers(slice_); }});
    });
}

TStopExe::TStopExe(ScheduleRunner &runner, unsigned long long turn) : runner_(runner), turn_(turn) {}

void TStopExe::run()
{
    runner_.runWorker(turn_, [this] {
        if (!runner_.runSteps({[this] { runner_.StopSliceMusic(); },
                               [this] { runner_.CloseAllZones(); },
                               [this] { runner_.CloseAllPowers(); }}))
            return;
        // The host gets its time once the slot has surely ended there too.
        Pause(stopToTimeSyncMs);
        try {
            SyncTime();
        } catch (const std::exception &e) {
            showErrorLater(e);
        }
    });
}

ScheduleRunner::ScheduleRunner(RunnerViews &views, QObject *parent) : QObject(parent), views_(views) {}

ScheduleRunner::~ScheduleRunner() { finishWorkers(); }

void ScheduleRunner::CheckAutoShutdown()
{
    const std::optional<int> at = shutdownTime();
    const QDateTime now = clock().now();
    if (!at || !shutdownDue(*at, now.time()))
        return;
    // The two-second window holds two ticks: one request per shutdown.
    const QDateTime moment = shutdownMoment(*at, now);
    if (moment == shutdownAskedFor_)
        return;
    shutdownAskedFor_ = moment;
    ShutdownPC();
}

bool ScheduleRunner::walkSlots(const QDateTime &now)
{
    const QTime t = now.time();
    const int T = t.hour() * 3600 + t.minute() * 60 + t.second();
    const std::vector<MarkedSlot> rows = markedSlots();
    const std::optional<MarkedSlot> playing = slotNow(T, rows);
    if (playing != slotNow_) {
        slotNow_ = playing;
        emit slotNowChanged();
    }
    const TickPlan plan = planTick(T, rows, SliceState);
    for (const TickPlan::Order &order : plan.orders) {
        RunSliceID = order.slot.id;
        if (order.start) {
            RunSliceLoop = order.slot.loop;
            startWorker_ = launch<TRunExe>(RunSliceID, RunSliceLoop);
        } else {
            stopWorker_ = launch<TStopExe>();
        }
    }
    SliceState = plan.sliceState;
    return plan.goesOn;
}

bool ScheduleRunner::marksOutdated(const QDateTime &now) { return velmora::marksOutdated(SliceMarkDate, now); }

template <class Worker, class... Args>
Worker *ScheduleRunner::launch(Args &&...args)
{
    freeEndedWorkers();
    auto *worker = new Worker(*this, nextTurn_++, std::forward<Args>(args)...);
    workers_.emplace_back(worker);
    worker->start();
    return worker;
}

bool ScheduleRunner::runStep(const std::function<void()> &step)
{
    try {
        // Through the runner, so that its waits for workers can carry the
        // steps out and nothing else.
        runOnMainThread(step, this);
        return true;
    } catch (const std::exception &e) {
        showErrorLater(e);
    }
    return false;
}

bool ScheduleRunner::runSteps(std::initializer_list<std::function<void()>> steps)
{
    for (const std::function<void()> &step : steps) {
        if (!runStep(step))
            return false;
    }
    return true;
}

void ScheduleRunner::runWorker(unsigned long long turn, const std::function<void()> &body)
{
    {
        std::unique_lock lock(turnMutex_);
        turnChanged_.wait(lock, [&] { return turnNow_ == turn; });
    }
    try {
        body();
    } catch (const std::exception &e) {
        showErrorLater(e);
    }
    {
        std::lock_guard lock(turnMutex_);
        ++turnNow_;
    }
    turnChanged_.notify_all();
    workerEnds();
}

void ScheduleRunner::waitFor(QThread *worker, int ms)
{
    QPointer<QThread> w(worker);
    const QDeadlineTimer deadline = ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms);
    while (w) {
        // Only the workers' own steps: they are what the wait is for; and
        // the line, as every wait of the main thread serves fire alarms.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (MainThreadWait *lineWait = mainThreadWait())
            lineWait->serveOnce();
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            break;
        if (w->wait(QDeadlineTimer(left < 0 ? stepPollMs : std::min<qint64>(left, stepPollMs))))
            break;
    }
    seeEndedWorkers();
}

void ScheduleRunner::FormClose()
{
    for (QThread *w : {startWorker_.data(), stopWorker_.data()}) {
        if (w && w->isRunning()) {
            w->requestInterruption();
            waitFor(w, closeWaitMs);
        }
    }
}

void ScheduleRunner::finishWorkers()
{
    for (const QPointer<QThread> &w : workers_) {
        if (w)
            waitFor(w, -1);
    }
    freeEndedWorkers();
}

void ScheduleRunner::freeEndedWorkers()
{
    // Freed on the main thread once their end was seen through ends_, so the
    // thread checker sees all a worker did before its delete (Qt's own wait
    // inside ~QThread is hidden from it).
    std::erase_if(workers_, [this](const QPointer<QThread> &w) {
        if (w && !w->wait(QDeadlineTimer(0)))
            return false;
        seeEndedWorkers();
        delete w.data();
        return true;
    });
}

bool ScheduleRunner::busy() const
{
    const bool running =
        std::any_of(workers_.begin(), workers_.end(), [](const QPointer<QThread> &w) { return w && w->isRunning(); });
    seeEndedWorkers();
    return running;
}

void ScheduleRunner::workerEnds() { const std::lock_guard lock(ends_); }

void ScheduleRunner::seeEndedWorkers() const { const std::lock_guard lock(ends_); }

void ScheduleRunner::PlaySlice(const QString &slice, const QString &loop)
{
    const QStringList paths = SlotStore().playlist(slice);
    views_.clearSongs();
    for (const QString &path : paths)
        views_.addSong(path);
    views_.setLoop(loop == QStringLiteral("是"));
    views_.play();
}

void ScheduleRunner::ShowSliceChannels(const QString &slice)
{
    for (const auto &[output, source] : SlotStore().routing(slice))
        views_.showOutputSource(output, source);
}

void ScheduleRunner::OpenSliceZones(const QString &slice)
{
    ZoneStore().switchOn(StateTable::Zones, SlotStore().zones(slice));
    views_.refreshZoneWindows();
}

void ScheduleRunner::OpenSlicePowers(const QString &slice)
{
    ZoneStore().switchOn(StateTable::Power, SlotStore().powers(slice));
    views_.refreshPowerWindow();
}

void ScheduleRunner::StopSliceMusic() { views_.closeMedia(); }

void ScheduleRunner::CloseAllZones()
{
    ZoneStore().setAll(StateTable::Zones, QStringLiteral("0"));
    views_.refreshZoneWindows();
}

void ScheduleRunner::CloseAllPowers()
{
    ZoneStore().setAll(StateTable::Power, QStringLiteral("0"));
    views_.refreshPowerWindow();
}

} // namespace velmora

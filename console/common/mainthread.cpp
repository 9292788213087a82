#include "mainthread.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace velmora {

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

namespace {

std::atomic<int> holds{0};

// A call that finds a hold living queues itself again behind it.
template <class F>
void runOrRequeue(QObject *context, F &call)
{
    if (holds.load() > 0)
        QMetaObject::invokeMethod(context, F(call), Qt::QueuedConnection);
    else
        call.run();
}

// One queued call and its caller's wait.
struct QueuedCall {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool ran = false;
};

// Held only by the queued functor: when Qt destroys it, run or dropped, the
// caller is woken.
class CallEnd {
public:
    explicit CallEnd(std::shared_ptr<QueuedCall> call) : call_(std::move(call)) {}
    ~CallEnd()
    {
        std::lock_guard lock(call_->mutex);
        call_->done = true;
        call_->ended.notify_all();
    }
    CallEnd(const CallEnd &) = delete;
    CallEnd &operator=(const CallEnd &) = delete;
    QueuedCall &call() { return *call_; }

private:
    std::shared_ptr<QueuedCall> call_;
};

// Orders the queuing of a call before the start of its run: the running
// thread finds the call's own mutex only through what the caller wrote.
std::mutex queuing;

// The queued half of runQueuedAndWait.
struct QueuedStep {
    QObject *context;
    std::shared_ptr<CallEnd> end;
    const std::function<void()> *step;

    void operator()()
    {
        // What the queuing thread wrote, this call's fields included.
        { const std::lock_guard seen(queuing); }
        runOrRequeue(context, *this);
    }
    void run() const
    {
        {
            std::lock_guard lock(end->call().mutex);
            end->call().ran = true;
        }
        (*step)();
    }
};

// Queues `step` to the thread of `context` and waits until it has run there,
// or until the call was dropped unrun (`context` destroyed first); false
// then.
bool runQueuedAndWait(QObject *context, const std::function<void()> &step)
{
    auto call = std::make_shared<QueuedCall>();
    {
        // Everything the caller did so far is seen by the step.
        std::lock_guard lock(queuing);
        QMetaObject::invokeMethod(context, QueuedStep{context, std::make_shared<CallEnd>(call), &step},
                                  Qt::QueuedConnection);
    }
    std::unique_lock lock(call->mutex);
    call->ended.wait(lock, [&] { return call->done; });
    return call->ran;
}

struct PostedCall {
    QObject *context;
    std::function<void()> call;

    void operator()()
    {
        { const std::lock_guard seen(queuing); }
        runOrRequeue(context, *this);
    }
    void run() const { call(); }
};

} // namespace

void runOnMainThread(const std::function<void()> &step, QObject *receiver)
{
    if (onMainThread()) {
        step();
        return;
    }
    std::exception_ptr error;
    const bool ran = runQueuedAndWait(receiver ? receiver : QCoreApplication::instance(), [&] {
        try {
            step();
        } catch (...) {
            error = std::current_exception();
        }
    });
    if (error)
        std::rethrow_exception(error);
    if (!ran)
        throw std::runtime_error("The main thread ended before it ran a step");
}

MainThreadHold::MainThreadHold() { ++holds; }

MainThreadHold::~MainThreadHold() { --holds; }

void postToMainThread(QObject *context, std::function<void()> call)
{
    std::lock_guard lock(queuing);
    QMetaObject::invokeMethod(context, PostedCall{context, std::move(call)}, Qt::QueuedConnection);
}

} // namespace velmora

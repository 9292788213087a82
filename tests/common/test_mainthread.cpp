#include "common/mainthread.h"
#include "data/dm.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace velmora;

namespace {

// Runs `work` on a worker thread while the main thread serves its events, as
// the console's event loop does; returns when the worker has ended.
template <class F>
void onWorker(F &&work)
{
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    const QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    ASSERT_TRUE(done.load());
}

TEST(MainThread, RunsAtOnceWhenAlreadyThere)
{
    QThread *ranOn = nullptr;
    runOnMainThread([&] { ranOn = QThread::currentThread(); });
    // No event loop turned: the step ran inside the call.
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(runOnMainThread([] { return 7; }), 7);
}

TEST(MainThread, WorkerStepRunsOnTheMainThreadAndWaits)
{
    QThread *ranOn = nullptr;
    bool ranBeforeReturn = false;
    int value = 0;
    onWorker([&] {
        EXPECT_FALSE(onMainThread());
        runOnMainThread([&] { ranOn = QThread::currentThread(); });
        ranBeforeReturn = ranOn != nullptr;
        value = runOnMainThread([] { return 42; });
    });
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_TRUE(ranBeforeReturn);
    EXPECT_EQ(value, 42);
}

TEST(MainThread, WhatTheStepThrowsReachesTheWorker)
{
    QString caught;
    onWorker([&] {
        try {
            runOnMainThread([] { throw DbError(QStringLiteral("disk I/O error")); });
        } catch (const DbError &e) {
            caught = QString::fromUtf8(e.what());
        }
    });
    EXPECT_EQ(caught, "disk I/O error");
}

TEST(MainThread, DataModuleServesWorkersOnlyThroughTheMainThread)
{
    test::TestDb db;
    QString name;
    bool refused = false;
    onWorker([&] {
#ifndef NDEBUG
        try {
            dm1->OpenADO3("SELECT 程序名称 FROM 程序设置 WHERE ID = '01'");
        } catch (const std::logic_error &) {
            refused = true;
        }
#else
        refused = true;
#endif
        name = runOnMainThread([] {
            dm1->OpenADO3("SELECT 程序名称 FROM 程序设置 WHERE ID = '01'");
            return dm1->ADO3.str("程序名称");
        });
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(name, db.scalar("SELECT 程序名称 FROM 程序设置 WHERE ID = '01'"));
    EXPECT_FALSE(name.isEmpty());
}

// A call whose receiver is destroyed before the main thread gets to it is
// dropped: the waiting thread is let go instead of waiting for ever, and is
// told so.
TEST(MainThread, AStepDroppedUnrunLetsTheCallerGo)
{
    auto *receiver = new QObject;
    std::atomic<bool> queued = false;
    std::atomic<bool> returned = false;
    bool ran = false;
    bool told = false;
    std::thread worker([&] {
        queued = true;
        try {
            runOnMainThread([&] { ran = true; }, receiver);
        } catch (const std::runtime_error &) {
            told = true;
        }
        returned = true;
    });
    while (!queued)
        std::this_thread::yield();
    // The call is queued once the worker waits; give it a moment, then
    // destroy the receiver without turning the event loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    delete receiver;
    const QDeadlineTimer deadline(10000);
    while (!returned && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(returned.load());
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(told);
}

// A step through a receiver of its own runs on the main thread, and a
// delivery of that receiver's calls alone carries it out.
TEST(MainThread, AStepThroughItsReceiverRunsWhenThatReceiversCallsAreDelivered)
{
    QObject receiver;
    QThread *ranOn = nullptr;
    std::atomic<bool> returned = false;
    std::thread worker([&] {
        runOnMainThread([&] { ranOn = QThread::currentThread(); }, &receiver);
        returned = true;
    });
    const QDeadlineTimer deadline(10000);
    while (!returned && !deadline.hasExpired())
        QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    worker.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

// While a hold lives, the main thread may take its events (a download lets
// its cancel click in) without running a worker's step or a posted call;
// both run once it ends. A step whose receiver goes meanwhile
// still lets its caller go.
TEST(MainThread, AHoldKeepsStepsAndPostedCallsQueuedUntilItEnds)
{
    QStringList ran;
    std::atomic<bool> returned = false;
    std::thread worker;
    {
        const MainThreadHold hold;
        worker = std::thread([&] {
            runOnMainThread([&] { ran << "step"; });
            returned = true;
        });
        postToMainThread(QCoreApplication::instance(), [&] { ran << "posted"; });
        const QDeadlineTimer held(300);
        while (!held.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(ran.isEmpty());
        EXPECT_FALSE(returned.load());
    }
    const QDeadlineTimer deadline(10000);
    while (!returned && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    QCoreApplication::processEvents();
    ran.sort();
    EXPECT_EQ(ran, QStringList({"posted", "step"}));

    auto *receiver = new QObject;
    bool told = false;
    {
        const MainThreadHold hold;
        worker = std::thread([&] {
            try {
                runOnMainThread([&] { ran << "never"; }, receiver);
            } catch (const std::runtime_error &) {
                told = true;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QCoreApplication::processEvents();
        delete receiver;
    }
    worker.join();
    EXPECT_TRUE(told);
    EXPECT_FALSE(ran.contains("never"));
}

} // namespace

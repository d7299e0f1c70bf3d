#include "BackgroundWork.h"

#include "ScriptedProgress.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>

// The work waits for a flag only the GUI thread's timer sets: had the work run on the GUI
// thread, or the GUI thread waited on it without its event loop, this would never end.
TEST(BackgroundWork, RunsOffTheGuiThreadWhileItsEventLoopTurns)
{
    std::atomic<bool> ticked{false};
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ticked = true; });
    tick.start(10);
    QThread *workThread = nullptr;
    const bool done = BackgroundWork::run({}, [&](BackgroundWork::Control &) {
        workThread = QThread::currentThread();
        while (!ticked.load())
            QThread::msleep(1);
    });
    EXPECT_TRUE(done);
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    EXPECT_TRUE(ticked.load());
}

TEST(BackgroundWork, CancelOfTheReporterReachesTheWork)
{
    ScriptedProgress progress(3);
    ProgressReporter::Options options;
    options.label = QStringLiteral("Working");
    options.maximum = 1000;
    options.minimumDurationMs = 500;
    int steps = 0;
    const bool done = BackgroundWork::run(options, [&](BackgroundWork::Control &control) {
        // Steps until told to stop; the bound only keeps a broken cancel from hanging the test.
        while (!control.canceled() && steps < 100000) {
            control.setValue(++steps);
            QThread::msleep(2);
        }
    });
    EXPECT_FALSE(done);
    EXPECT_LT(steps, 100000) << "the work never saw Cancel";
    EXPECT_GE(progress.record().lastValue, 3);
    EXPECT_EQ(progress.record().made, 1);
    EXPECT_EQ(progress.record().options.label, QStringLiteral("Working"));
    EXPECT_EQ(progress.record().options.minimumDurationMs, 500);
}

TEST(BackgroundWork, WorkThatEndsAtOnceAndAChangedMaximum)
{
    ScriptedProgress progress;
    EXPECT_TRUE(BackgroundWork::run({}, [](BackgroundWork::Control &) {}));
    const bool done = BackgroundWork::run({}, [](BackgroundWork::Control &control) {
        control.setMaximum(40);
        control.setValue(40);
        // Long enough for the reporter to be brought up to date once.
        QThread::msleep(4 * BackgroundWork::PollMs);
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(progress.record().lastMaximum, 40);
    EXPECT_EQ(progress.record().lastValue, 40);
}

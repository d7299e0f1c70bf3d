/*
 * Checks how laser events reach the main window. The fixture puts a recording object behind
 * CurrentMainWindow; sending calls it at once and returns its answer, while posting queues the
 * event until the test flushes the queue. Further tests cover a null window, posting from other
 * threads and the timing line that appears only while logging is on.
 */
#include "DebugLog.h"
#include "LaserEvent.h"
#include "LaserEvent_Arg.h"
#include "ProgramPointers.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the main window: records what arrives and answers a chosen result.
class Receiver : public QObject
{
public:
    bool event(QEvent *e) override
    {
        // Qt's own events keep their normal handling and are not recorded, so they cannot disturb
        // the expected lists.
        if (e->type() < QEvent::Type(LE_First))
            return QObject::event(e);
        types.push_back(int(e->type()));
        // Only events with an argument add to args, so it can be shorter than types and the
        // indexes need not match.
        if (auto *withArg = dynamic_cast<LaserEvent_Arg *>(e))
            args.push_back(withArg->arg);
        return answer;
    }
    std::vector<int> types;
    std::vector<void *> args;
    bool answer = true;
};

class LaserEventTest : public testing::Test
{
protected:
    void SetUp() override { CurrentMainWindow = &receiver; }
    // The receiver goes away with the fixture, and the test without a window expects a null
    // pointer.
    void TearDown() override { CurrentMainWindow = nullptr; }
    Receiver receiver;
};

// At namespace scope because a Qt message handler is a plain function and cannot capture a test's
// variables.
QStringList messages;
void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    messages << text;
}

} // namespace

TEST(LaserEventNoWindow, SendWithoutMainWindowDoesNothing)
{
    ASSERT_EQ(CurrentMainWindow, nullptr);
    EXPECT_FALSE(SendLaserEvent(LE_Repaint));
    int x = 0;
    EXPECT_FALSE(SendLaserEvent(LE_CutSettingChanged, &x));
    PostLaserEvent(LE_Repaint);
    // Flushes the queue to show that the post without a window left nothing harmful behind.
    QCoreApplication::sendPostedEvents();
}

TEST_F(LaserEventTest, SendIsSynchronousAndReturnsTheReceiversAnswer)
{
    EXPECT_TRUE(SendLaserEvent(LE_Repaint));
    receiver.answer = false;
    EXPECT_FALSE(SendLaserEvent(LE_WorkAreaStored));
    int setting = 0;
    receiver.answer = true;
    EXPECT_TRUE(SendLaserEvent(LE_CutSettingChanged, &setting));
    EXPECT_EQ(receiver.types, (std::vector<int>{1001, 1030, 1017}));
    EXPECT_EQ(receiver.args, (std::vector<void *>{&setting}));
}

TEST_F(LaserEventTest, PostedEventsArriveInOrderFromTheEventLoop)
{
    PostLaserEvent(LE_ShapesModified);
    PostLaserEvent(LE_ShapesModified);
    PostLaserEvent(LE_ToolDone);
    EXPECT_TRUE(receiver.types.empty()) << "nothing before control returns to the loop";
    // Delivers the queued events without running a loop. Both equal events must arrive, so they
    // are not merged.
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.types, (std::vector<int>{1012, 1012, 1025}));
}

TEST_F(LaserEventTest, WorkerThreadsPost)
{
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([] {
            for (int i = 0; i < 50; ++i)
                PostLaserEvent(LE_JobCompleted);
        }));
        threads.back()->start();
    }
    // All threads must finish before the flush, or some of the 4 * 50 = 200 events might not be
    // queued yet.
    for (auto &t : threads)
        t->wait();
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.types.size(), 200u);
}

TEST_F(LaserEventTest, DeliveryIsTimedOnlyWhileLogging)
{
    TestHome::path();
    messages.clear();
    const QtMessageHandler before = qInstallMessageHandler(collect);
    SendLaserEvent(LE_Repaint);
    EXPECT_TRUE(messages.isEmpty());
    InstallLogMessageHandler();
    ASSERT_TRUE(SetDebugLogging(true));
    // Drops whatever switching the logging on may have written, so exactly one line is left to
    // count.
    messages.clear();
    SendLaserEvent(LE_Repaint);
    // Logging and the old handler are restored before the assertion, which would leave the test
    // early on failure.
    SetDebugLogging(false);
    qInstallMessageHandler(before);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^EV: 1001 took \\d+ uS$")).match(messages[0]).hasMatch())
        << messages[0].toStdString();
}

TEST(LaserEventTiming, MicrosecondsAreRounded)
{
    // Rounds to the nearest whole, with halves going up: 1.499 gives 1 and 1.5 gives 2.
    EXPECT_EQ(RoundedMicroseconds(1499), 1);
    EXPECT_EQ(RoundedMicroseconds(1500), 2);
    EXPECT_EQ(RoundedMicroseconds(0), 0);
}

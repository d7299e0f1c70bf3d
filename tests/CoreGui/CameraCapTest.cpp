/*
 * Checks that frames posted to the CameraCap singleton reach the processing function when one is
 * set and the camera is open, in posting order and not before the posted events are handled.
 */
#include "CameraCap.h"

#include "LaserEvent_Arg.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

TEST(CameraCap, FramesReachTheProcessFunctionOnlyWhileOpen)
{
    CameraCap &cap = CameraCap::instance();
    EXPECT_FALSE(cap.isOpen()) << "idle from the start";
    std::vector<void *> frames;
    int a = 0, b = 0, c = 0;

    cap.postCaptureReady(&a);
    QCoreApplication::sendPostedEvents(&cap);
    EXPECT_TRUE(frames.empty()) << "no processing function yet";

    cap.setProcessFunction([&frames](void *data) { frames.push_back(data); });
    cap.postCaptureReady(&a);
    QCoreApplication::sendPostedEvents(&cap);
    EXPECT_TRUE(frames.empty()) << "the camera is not open";

    cap.setOpen(true);
    std::unique_ptr<QThread> worker(QThread::create([&] {
        cap.postCaptureReady(&b);
        cap.postCaptureReady(&c);
    }));
    worker->start();
    // Once the worker has ended both events are queued, so the empty list proves that posting does
    // not call the function directly.
    worker->wait();
    EXPECT_TRUE(frames.empty()) << "handled in the GUI thread's loop";
    QCoreApplication::sendPostedEvents(&cap);
    EXPECT_EQ(frames, (std::vector<void *>{&b, &c}));

    LaserEvent other(LE_Repaint);
    QCoreApplication::sendEvent(&cap, &other);
    EXPECT_EQ(frames.size(), 2u);
    // The singleton outlives this test, and the function holds a reference to the local frames.
    cap.setOpen(false);
    cap.setProcessFunction(nullptr);
}

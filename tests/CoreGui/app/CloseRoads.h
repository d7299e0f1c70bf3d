#pragma once

// The two roads out of a running program that a machine's state may hold: the command port's
// FORCECLOSE and the window manager's close of the main window.
#include "DialogScript.h"
#include "MainWindow.h"
#include "PortSender.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

struct ForceCloseOutcome
{
    QByteArray answer;
    bool ended = false; // the program's event loop ended
};

// FORCECLOSE sent from the port's sender; the program is given waitMs to end.
inline ForceCloseOutcome forceClose(PortSender &port, int waitMs)
{
    ForceCloseOutcome out;
    // The program's event loop ends with FORCECLOSE, and a loop of the test's own with it.
    QEventLoop loop;
    bool timedOut = false;
    QTimer::singleShot(waitMs, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    port.send("FORCECLOSE");
    loop.exec();
    out.ended = !timedOut;
    out.answer = port.answer(2000);
    return out;
}

struct WindowCloseOutcome
{
    QVector<DialogScript::Question> asked; // each answered No
    bool closed = false;
};

// The main window closed as the window manager closes it.
inline WindowCloseOutcome closeTheWindow(MainWindow &window)
{
    WindowCloseOutcome out;
    DialogScript script;
    for (int i = 0; i < 4; ++i)
        script.answerMessage(false);
    window.close();
    out.asked = script.questions();
    out.closed = !window.isVisible();
    return out;
}

// What either road gave: only a job of ours holds it, FORCECLOSE answered "!" and the close
// asking "Confirm Close"; else the program ends, asking nothing.
inline void expectCloseHeldOnlyByOurJob(bool forcedRoad, bool ours, const ForceCloseOutcome &forced,
                                        const WindowCloseOutcome &closed)
{
    if (forcedRoad) {
        EXPECT_EQ(forced.answer.toStdString(), ours ? "!" : "OK");
        EXPECT_EQ(forced.ended, !ours);
        return;
    }
    EXPECT_EQ(closed.closed, !ours);
    EXPECT_EQ(closed.asked.size(), ours ? 1 : 0);
    if (ours && !closed.asked.isEmpty()) {
        EXPECT_EQ(closed.asked.first().title, QStringLiteral("Confirm Close"));
        EXPECT_EQ(closed.asked.first().text,
                  QStringLiteral("You are currently streaming to your device. Are you sure you want to close? "
                                 "The job will be stopped."));
    }
}

#pragma once

// The whole program in-process on one GRBL device: an in-test controller on a pseudo-terminal,
// the program's private home, and a runner that opens a project from the command line.
#include "DialogScript.h"
#include "GrblResponder.h"
#include "MainWindow.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "Startup.h"
#include "UnexpectedQuestions.h"
#include "WaitFor.h"
#include "connection/PtyPair.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Preferences of one serial device of the given type on a 600 x 400 bed; extra adds settings.
inline QByteArray prefsWithOneDevice(const QString &type, const QString &displayName, const QString &port,
                                     const QString &extra = QString())
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "%1", "Type": "Serial", "DisplayName": "%2", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%3"%4}}]})")
        .arg(type, displayName, port, extra)
        .toUtf8();
}

inline QByteArray prefsWithOneGrbl(const QString &port)
{
    return prefsWithOneDevice(QStringLiteral("GRBL"), QStringLiteral("Shop GRBL"), port);
}

// A sandbox whose one device is on a pseudo-terminal with an in-test GRBL controller behind it.
struct DeviceOnPty
{
    DeviceOnPty() : grbl(pty.master, 128)
    {
        EXPECT_TRUE(pty.valid());
        grbl.start();
        prefs = box.path(QStringLiteral("prefs"));
    }
    ~DeviceOnPty() { grbl.stop(); }
    // The preferences and the project the program starts with.
    bool write(const QByteArray &prefsFile, const QString &project, const QByteArray &projectBytes)
    {
        return box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsFile) && box.writeFile(project, projectBytes);
    }
    char **argv(const QString &project)
    {
        return box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs, box.path(project)});
    }

    ProgramSandbox box;
    PtyPair pty;
    GrblResponder grbl;
    QString prefs;
};

inline bool waitForIdleGrbl()
{
    return waitFor([] {
        auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
        return g && g->IsConnected() && !g->IsBusy() && g->streamThread && g->streamThread->connectProbeStage == 2
               && g->streamThread->state == Protocol_GCode_Thread::Ready;
    });
}

// The console's text once every line posted before this call is shown: the window shows its
// queued lines in order, so a line of the test's own marks the end. The status texts queued
// before it are shown by then too.
inline QString consoleAfterQueuedLines(MainWindow &window)
{
    auto *console = window.findChild<QDockWidget *>(QStringLiteral("dwConsole"));
    auto *text = console ? console->findChild<QPlainTextEdit *>() : nullptr;
    if (!text)
        return QString();
    static int calls = 0;
    const QString marker = QStringLiteral("-- end of the lines so far (%1) --").arg(++calls);
    window.PostMessage(marker, 0);
    EXPECT_TRUE(waitFor([&] { return text->toPlainText().contains(marker); }, 30000));
    return text->toPlainText();
}

// Runs the program on the rig's device with the project from the command line; once the project is
// open and the controller idle, runs the test's steps, then quits. Scripted, the steps get a
// script that answers the message boxes and fails on unexpected questions; otherwise the real
// boxes come up and the steps answer them as the user does.
inline void runProgramOnDevice(DeviceOnPty &rig, const QString &project, bool scripted,
                               const std::function<void(MainWindow &, DialogScript *)> &steps)
{
    char **argv = rig.argv(project);
    const QString title = QFileInfo(project).completeBaseName();
    RunZentrel(rig.box.argc(), argv, [&](MainWindow &window) {
        std::unique_ptr<DialogScript> script;
        if (scripted) {
            script = std::make_unique<DialogScript>();
            failOnUnexpectedQuestions(*script);
        }
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(title); }));
            ASSERT_TRUE(waitForIdleGrbl());
            steps(window, script.get());
        }();
        QCoreApplication::quit();
    });
}

inline void runOnDevice(DeviceOnPty &rig, const QString &project, const std::function<void(MainWindow &, DialogScript &)> &steps)
{
    runProgramOnDevice(rig, project, true, [&](MainWindow &window, DialogScript *script) { steps(window, *script); });
}

inline void runOnDeviceAsking(DeviceOnPty &rig, const QString &project, const std::function<void(MainWindow &)> &steps)
{
    runProgramOnDevice(rig, project, false, [&](MainWindow &window, DialogScript *) { steps(window); });
}

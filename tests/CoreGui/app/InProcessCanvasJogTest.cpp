// The keypad over the canvas jogs the machine, and the canvas's laser marker follows what the
// machine reports: a GRBL device on a pseudo-terminal in the whole program.
#include "DialogScript.h"
#include "EditWindow.h"
#include "GrblResponder.h"
#include "MainWindow.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "Startup.h"
#include "WaitFor.h"
#include "connection/PtyPair.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QList<QByteArray> keypadJogLines(GrblResponder &grbl)
{
    QList<QByteArray> out;
    for (const QByteArray &line : grbl.jobLines())
        if (line.startsWith("$J="))
            out << line;
    return out;
}

} // namespace

TEST(InProcessCanvasJog, KeypadStepReachesTheMachineAndTheMarkerFollowsGetPosition)
{
    ProgramSandbox box;
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    GrblResponder grbl(pty.master, 128);
    grbl.setPosition(20.0f, 30.0f);
    grbl.start();
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1", "EnableGrblJCommand": true}}]})")
                                     .arg(pty.path)
                                     .toUtf8();
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), prefs));

    QList<QByteArray> jogs;
    Point2 markerAfterJog, markerAfterQuery;
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), box.path(QStringLiteral("prefs"))});
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString() << " / " << q.text.toStdString();
        };
        [&] {
            ASSERT_TRUE(waitFor([] {
                auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
                return g && g->IsConnected() && !g->IsBusy() && g->streamThread
                       && g->streamThread->connectProbeStage == 2
                       && g->streamThread->state == Protocol_GCode_Thread::Ready;
            }));
            auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
            ASSERT_NE(canvas, nullptr);
            canvas->setFocus();
            grbl.resetJob();
            // Keypad 9: one step up and to the right.
            QTest::keyClick(canvas, Qt::Key_9, Qt::KeypadModifier);
            waitFor([&] { return !keypadJogLines(grbl).isEmpty(); });
            QTest::qWait(300); // a second line would have arrived by now
            jogs = keypadJogLines(grbl);
            markerAfterJog = canvas->laserPosition();

            // Get Position on the Move dock: the marker goes where the machine says it is.
            grbl.setPosition(123.5f, 67.25f);
            auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwMove"));
            ASSERT_NE(dock, nullptr);
            dock->show();
            dock->raise();
            auto *query = dock->findChild<QPushButton *>(QStringLiteral("pbQueryPos"));
            ASSERT_NE(query, nullptr);
            ASSERT_TRUE(waitFor([&] { return query->isVisible() && query->isEnabled(); }));
            QTest::mouseClick(query, Qt::LeftButton);
            waitFor([&] { return canvas->laserPosition().x == 123.5f; });
            markerAfterQuery = canvas->laserPosition();
        }();
        QCoreApplication::quit();
    });
    grbl.stop();
    // The Move dock's 10 mm at 100 mm/s (6000 mm/min) from (20, 30): (30, 40), absolute.
    EXPECT_EQ(jogs, QList<QByteArray>{"$J=G21 G90 X30 Y40 F6000"});
    EXPECT_FLOAT_EQ(markerAfterJog.x, 30.0f);
    EXPECT_FLOAT_EQ(markerAfterJog.y, 40.0f);
    EXPECT_FLOAT_EQ(markerAfterQuery.x, 123.5f);
    EXPECT_FLOAT_EQ(markerAfterQuery.y, 67.25f);
}

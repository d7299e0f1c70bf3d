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

#include <QCheckBox>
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

QByteArray keypadGrblPrefs(const QString &port)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1", "EnableGrblJCommand": true}}]})")
            .arg(port)
            .toUtf8();
}

bool keypadGrblReady()
{
    auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
    return g && g->IsConnected() && !g->IsBusy() && g->streamThread && g->streamThread->connectProbeStage == 2
           && g->streamThread->state == Protocol_GCode_Thread::Ready;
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
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), keypadGrblPrefs(pty.path)));

    QList<QByteArray> jogs;
    Point2 markerAfterJog, markerAfterQuery;
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), box.path(QStringLiteral("prefs"))});
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString() << " / " << q.text.toStdString();
        };
        [&] {
            ASSERT_TRUE(waitFor(keypadGrblReady));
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

// With continuous jogging on, holding keypad 6 runs the head toward the bed's right edge and
// letting go cancels the jog at once.
TEST(InProcessCanvasJog, HeldKeypadArrowJogsUntilReleased)
{
    ProgramSandbox box;
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    GrblResponder grbl(pty.master, 128);
    grbl.setPosition(20.0f, 30.0f);
    grbl.start();
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), keypadGrblPrefs(pty.path)));

    QList<QByteArray> jogs;
    bool cancelled = false;
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), box.path(QStringLiteral("prefs"))});
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString() << " / " << q.text.toStdString();
        };
        [&] {
            ASSERT_TRUE(waitFor(keypadGrblReady));
            auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwMove"));
            ASSERT_NE(dock, nullptr);
            dock->show();
            dock->raise();
            auto *continuous = dock->findChild<QCheckBox *>(QStringLiteral("cbJogContinuous"));
            ASSERT_NE(continuous, nullptr);
            ASSERT_TRUE(waitFor([&] { return continuous->isVisible() && continuous->isEnabled(); }));
            if (!continuous->isChecked())
                QTest::mouseClick(continuous, Qt::LeftButton, {}, QPoint(5, continuous->height() / 2));
            ASSERT_TRUE(continuous->isChecked());
            auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
            ASSERT_NE(canvas, nullptr);
            canvas->setFocus();
            grbl.resetJob();
            QTest::keyPress(canvas, Qt::Key_6, Qt::KeypadModifier);
            waitFor([&] { return !keypadJogLines(grbl).isEmpty(); });
            jogs = keypadJogLines(grbl);
            QTest::keyRelease(canvas, Qt::Key_6, Qt::KeypadModifier);
            cancelled = waitFor([&] { return grbl.realtimeBytes().contains('\x85'); }, 5000);
        }();
        QCoreApplication::quit();
    });
    grbl.stop();
    // To the right edge of the 600 mm bed at the Move dock's 100 mm/s (6000 mm/min).
    EXPECT_EQ(jogs, QList<QByteArray>{"$J=G21 G90 X600 F6000"});
    EXPECT_TRUE(cancelled) << "the jog cancel goes out when the key is let go";
}

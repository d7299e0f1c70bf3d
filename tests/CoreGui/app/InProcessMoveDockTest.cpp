// The Move dock in the whole program: a GRBL device chosen at start-up on a pseudo-terminal,
// jogged one step with the pad and asked for its position.
#include "DialogScript.h"
#include "GrblResponder.h"
#include "MainWindow.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Protocol.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "Startup.h"
#include "connection/PtyPair.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Jog lines use the controller's own jog command.
QByteArray prefsWithOneJoggingGrbl(const QString &port)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1", "EnableGrblJCommand": true}}]})")
        .arg(port)
        .toUtf8();
}

QList<QByteArray> jogLines(GrblResponder &grbl)
{
    QList<QByteArray> out;
    for (const QByteArray &line : grbl.jobLines())
        if (line.startsWith("$J="))
            out << line;
    return out;
}

} // namespace

TEST(InProcessMoveDock, PadStepSendsOneJogLineAndGetPositionShowsTheController)
{
    ProgramSandbox box;
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    GrblResponder grbl(pty.master, 128);
    grbl.setPosition(20.0f, 30.0f);
    grbl.start();
    const QString prefs = box.path(QStringLiteral("prefs"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsWithOneJoggingGrbl(pty.path)));

    QList<QByteArray> jogs;
    QString xAfterJog, xShown, yShown;
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs});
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
            auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwMove"));
            ASSERT_NE(dock, nullptr);
            // The user opens the Move dock.
            dock->show();
            dock->raise();
            auto *xPlus = dock->findChild<QPushButton *>(QStringLiteral("pbJogXPos"));
            auto *query = dock->findChild<QPushButton *>(QStringLiteral("pbQueryPos"));
            auto *xLabel = dock->findChild<QLabel *>(QStringLiteral("lblXPos"));
            auto *yLabel = dock->findChild<QLabel *>(QStringLiteral("lblYPos"));
            ASSERT_TRUE(xPlus && query && xLabel && yLabel);
            ASSERT_TRUE(waitFor([&] { return xPlus->isVisible() && xPlus->isEnabled(); }));

            grbl.resetJob();
            QTest::mouseClick(xPlus, Qt::LeftButton);
            waitFor([&] { return !jogLines(grbl).isEmpty(); });
            QTest::qWait(300); // a second line would have arrived by now
            jogs = jogLines(grbl);
            xAfterJog = xLabel->text();

            grbl.setPosition(123.45f, 67.8f);
            QTest::mouseClick(query, Qt::LeftButton);
            waitFor([&] { return xLabel->text() == QLatin1String("X: 123.45"); });
            xShown = xLabel->text();
            yShown = yLabel->text();
        }();
        QCoreApplication::quit();
    });
    grbl.stop();
    // 10 mm to the right of (20, 30) at 100 mm/s, that is 6000 mm/min, relative.
    EXPECT_EQ(jogs, QList<QByteArray>{"$J=G21 G91 X10 F6000"});
    EXPECT_EQ(xAfterJog, QLatin1String("X: 30.00"));
    EXPECT_EQ(xShown, QLatin1String("X: 123.45"));
    EXPECT_EQ(yShown, QLatin1String("Y: 67.80"));
}

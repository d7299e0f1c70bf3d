// The keypad over the canvas jogs the machine, and the canvas's laser marker follows what the
// machine reports: a GRBL device on a pseudo-terminal in the whole program.
#include "ClickShown.h"
#include "ConsoleWidget.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "EditWindow.h"
#include "GrblProgramRig.h"
#include "GrblResponder.h"
#include "MainWindow.h"
#include "NextModal.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "Startup.h"
#include "WaitFor.h"
#include "connection/PtyPair.h"
#include "UnexpectedQuestions.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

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
        failOnUnexpectedQuestions(script);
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
        failOnUnexpectedQuestions(script);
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
            cancelled = waitFor([&] { return grbl.realtimeBytes().contains('\x85'); }, 30000);
        }();
        QCoreApplication::quit();
    });
    grbl.stop();
    // To the right edge of the 600 mm bed at the Move dock's 100 mm/s (6000 mm/min).
    EXPECT_EQ(jogs, QList<QByteArray>{"$J=G21 G90 X600 F6000"});
    EXPECT_TRUE(cancelled) << "the jog cancel goes out when the key is let go";
}

// The position-laser tool sends the head to the pressed point and along the drag, snapped to
// the 10 mm grid and held to the bed: a move only when that target changes, so a drag within one
// grid cell, or along the outside of the bed's edge, sends nothing more. The drag's end is let go
// while the controller is still on the move before (its "ok" comes late): the last target goes
// out all the same once it is free, where it was lost with no later mouse move to offer it again.
TEST(InProcessCanvasJog, PositionLaserToolSendsTheSnappedTargetOnlyWhenItChanges)
{
    ProgramSandbox box;
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    GrblResponder grbl(pty.master, 128);
    grbl.setPosition(0.0f, 0.0f);
    grbl.delayPrefix = "$J=G21 G90 X60 ";
    grbl.start();
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), QStringLiteral(R"({"AutoCheckForUpdates": false,
        "DefaultDevice": 0, "DeviceList": [{"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL",
        "Width": 600, "Height": 400, "HomeOnStartup": false, "Settings": {"CommPort": "%1",
        "EnableGrblJCommand": true, "GridSnap": 10, "GridSnapEnabled": true, "ObjSnapEnabled": false}}]})")
                                                                                .arg(pty.path)
                                                                                .toUtf8()));

    QList<QByteArray> pressed, dragged;
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), box.path(QStringLiteral("prefs"))});
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor(keypadGrblReady));
            auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
            ASSERT_NE(canvas, nullptr);
            canvas->zoomToRect({0.0f, 0.0f}, {200.0f, 200.0f});
            auto *tool = window.findChild<QAction *>(QStringLiteral("actionPosition_Laser"));
            ASSERT_NE(tool, nullptr);
            tool->trigger();
            auto at = [&](float x, float y) {
                const Point2 s = canvas->worldToScreen(Point2(x, y));
                return QPoint(qRound(s.x), qRound(s.y));
            };
            auto moveTo = [&](QPoint p) {
                QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(canvas, &move);
            };
            grbl.resetJob();
            QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(31.0f, 42.0f));
            waitFor([&] { return !keypadJogLines(grbl).isEmpty(); });
            QTest::qWait(300); // a second line would have arrived by now
            pressed = keypadJogLines(grbl);
            ASSERT_TRUE(waitFor(keypadGrblReady));
            grbl.resetJob();
            grbl.okDelayMs = 700;
            moveTo(at(33.0f, 39.0f)); // the same grid point
            moveTo(at(58.0f, 61.0f));
            // The controller has the move and has not answered it yet.
            ASSERT_TRUE(waitFor([&] { return !keypadJogLines(grbl).isEmpty(); }));
            // Past the bed's left edge: both points are held to (0, 50), sent once.
            moveTo(at(-31.0f, 49.0f));
            moveTo(at(-42.0f, 52.0f));
            QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(-42.0f, 52.0f));
            waitFor([&] { return keypadJogLines(grbl).size() >= 2; });
            EXPECT_TRUE(waitFor(keypadGrblReady));
            QTest::qWait(300);
            dragged = keypadJogLines(grbl);
        }();
        QCoreApplication::quit();
    });
    grbl.stop();
    // At the Move dock's 100 mm/s (6000 mm/min), absolute.
    EXPECT_EQ(pressed, QList<QByteArray>{"$J=G21 G90 X30 Y40 F6000"});
    EXPECT_EQ(dragged, (QList<QByteArray>{"$J=G21 G90 X60 Y60 F6000", "$J=G21 G90 X0 Y50 F6000"}));
}

namespace {

// A 50 x 50 mm square with its corner at (10, 10): a job to start under the tool.
const QByteArray PositionLaserSquare = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                       "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                       "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
                                       "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n";

const QString BusyText = QStringLiteral("The machine is busy and did not take the move: the laser stays where it is");
const QString NotTakenText = QStringLiteral("The machine did not take the move: the laser stays where it is");
// The status line names the command that came between.
QString cameFirst(const char *command)
{
    return QStringLiteral("The laser was not moved to the last point: %1 came first").arg(QLatin1String(command));
}

// What a row does with the real window: the Position Laser tool on the canvas (snapped to the
// 10 mm grid), the job buttons and the tool bar.
struct PositionLaserSteps
{
    MainWindow &window;
    GrblResponder &grbl;
    EditWindow *canvas = nullptr;
    QString statusAfterClick = QString(); // the status line right after the row's command
    QString boxTitle = QString();         // the message box the row answered

    QPoint at(float x, float y) const
    {
        const Point2 s = canvas->worldToScreen(Point2(x, y));
        return QPoint(qRound(s.x), qRound(s.y));
    }
    QString status() const { return window.findChild<QLabel *>(QStringLiteral("messageLabel"))->text(); }
    void pickTool(const char *action)
    {
        auto *tool = window.findChild<QAction *>(QLatin1String(action));
        ASSERT_NE(tool, nullptr) << action;
        tool->trigger();
    }
    void press(float x, float y) { QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(x, y)); }
    void dragTo(float x, float y)
    {
        const QPoint p = at(x, y);
        QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
    }
    void release(float x, float y) { QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(x, y)); }
    int jogCount() { return keypadJogLines(grbl).size(); }
    // Start, until the controller has taken two of the job's lines.
    void startSlowJob(int lineMs)
    {
        grbl.lineMicros = lineMs * 1000;
        clickShown(window, "pbStart");
        ASSERT_TRUE(waitFor([&] { return grbl.jobLines().size() >= 2; }));
    }
    // Lets go elsewhere while the press's move still runs, then holds the event loop until the
    // controller has answered it: the next command is the user's, before the window looks again.
    void letGoAndAwaitTheMoveBefore()
    {
        dragTo(58.0f, 61.0f);
        release(58.0f, 61.0f);
        auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
        ASSERT_NE(gcode, nullptr);
        ASSERT_TRUE(waitUntil([&] { return gcode->transferDone && !gcode->IsBusy(); }, 30000));
    }
    // A dock the user opens before pressing, with the child the row works.
    template <typename T>
    T *shownInDock(const char *dockName, const char *childName)
    {
        auto *dock = window.findChild<QDockWidget *>(QLatin1String(dockName));
        if (!dock)
            return nullptr;
        dock->show();
        dock->raise();
        auto *child = dock->findChild<T *>(QLatin1String(childName));
        if (!child || !waitFor([&] { return child->isVisible() && child->isEnabled(); }))
            return nullptr;
        return child;
    }
    bool received(const QByteArray &line) { return grbl.jobLines().contains(line); }
    // The user's own command, given as the move before ends, is answered at once: a target that
    // went after it would come within the row's last look.
    void giveTheUsersCommand(const std::function<void()> &command)
    {
        grbl.okDelayMs = 0;
        command();
        statusAfterClick = status();
    }
    // Answers the next message box with its accepting button, as the user does after reading it:
    // while it is up the window looks for its waiting target as often as it would.
    void acceptNextBox()
    {
        onNextModal<QMessageBox>([this](QMessageBox *box) {
            boxTitle = box->windowTitle();
            // Short: the row expects the target never to come.
            waitFor([&] { return jogCount() > 1; }, 500);
            for (QAbstractButton *b : box->buttons()) {
                const QMessageBox::ButtonRole role = box->buttonRole(b);
                if (role == QMessageBox::YesRole || role == QMessageBox::AcceptRole) {
                    b->click();
                    return;
                }
            }
            box->reject();
        });
    }
    void pressTheMoveThatAnswersLate(int okMs)
    {
        grbl.okDelayMs = okMs;
        press(31.0f, 42.0f);
        // The controller has the press's move and has not answered it yet.
        ASSERT_TRUE(waitFor([&] { return jogCount() == 1; }));
    }
};

struct PositionLaserRow
{
    const char *name;
    std::function<void(PositionLaserSteps &)> act;
    QList<QByteArray> jogs;  // every "$J=" line the controller gets, in order
    QString statusAfterClick; // empty: not read
    // The real message boxes come up and the row answers them: a box runs the event loop, where
    // a scripted answer returns at once.
    bool realBoxes = false;
    QString settings = QString(); // more device settings
    bool unpluggedDevice = false; // a second device, on a port that is not there
};

} // namespace

namespace {

// Runs each row in a program of its own and checks what the controller got and what was said.
void runPositionLaserRows(const QList<PositionLaserRow> &rows)
{
    for (const PositionLaserRow &row : rows) {
        SCOPED_TRACE(row.name);
        DeviceOnPty rig;
        rig.grbl.setPosition(0.0f, 0.0f);
        QByteArray prefs = prefsWithOneDevice(QStringLiteral("GRBL"), QStringLiteral("Shop GRBL"), rig.pty.path,
                                              QStringLiteral(R"(, "EnableGrblJCommand": true, "GridSnap": 10,
                                              "GridSnapEnabled": true, "ObjSnapEnabled": false)")
                                                  + row.settings);
        if (row.settings.contains(QLatin1String("Checklist")))
            prefs.replace("\"HomeOnStartup\": false,", "\"HomeOnStartup\": false, \"Checklist\": \"Lid closed?\",");
        if (row.unpluggedDevice)
            prefs.replace("}]}", R"(}, {"Name": "GRBL", "Type": "Serial", "DisplayName": "Unplugged GRBL",
                "Width": 600, "Height": 400, "HomeOnStartup": false,
                "Settings": {"CommPort": "/dev/null-unplugged", "EnableGrblJCommand": true}}]})");
        ASSERT_TRUE(rig.write(prefs, QStringLiteral("Square.ztrl2"), PositionLaserSquare));
        QList<QByteArray> jogs;
        QString statusAfterClick;
        bool saidInConsole = false;
        bool more = false;
        runProgramOnDevice(rig, QStringLiteral("Square.ztrl2"), !row.realBoxes, [&](MainWindow &window, DialogScript *) {
            PositionLaserSteps steps{window, rig.grbl};
            steps.canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
            ASSERT_NE(steps.canvas, nullptr);
            steps.canvas->zoomToRect({0.0f, 0.0f}, {200.0f, 200.0f});
            rig.grbl.resetJob();
            row.act(steps);
            // Nothing more goes out: a target kept past its reason went within 50 ms of it.
            more = waitFor([&] { return steps.jogCount() > row.jogs.size(); }, 1500);
            jogs = keypadJogLines(rig.grbl);
            statusAfterClick = steps.statusAfterClick;
            // The move before reports its own end in the status line soon after; the console
            // keeps the words.
            auto *console = window.findChild<ConsoleWidget *>();
            const bool toolsWords = statusAfterClick == BusyText || statusAfterClick == NotTakenText
                                    || statusAfterClick.startsWith(QLatin1String("The laser was not moved"));
            saidInConsole = !toolsWords || (console && waitFor([&] {
                return console->consoleText()->toPlainText().contains(statusAfterClick);
            }));
        });
        EXPECT_EQ(jogs.join('\n').toStdString(), row.jogs.join('\n').toStdString());
        EXPECT_FALSE(more);
        if (!row.statusAfterClick.isEmpty()) {
            EXPECT_EQ(statusAfterClick.toStdString(), row.statusAfterClick.toStdString());
            EXPECT_TRUE(saidInConsole) << "the console keeps what the status line said";
        }
    }
}

} // namespace

// A Position Laser target goes out only while it still means what the user asked: one refused
// while the machine runs a job is dropped at once and said so, not sent once the job ends or is
// stopped; one refused while the tool's own move before still runs waits for it and goes, also
// when another tool is picked meanwhile; any other command the user gives the machine in between
// (Start, Frame, Stop, a Move dock jog, a jog shortcut, Home, a console line) drops it, and only
// that command goes out after the move before. At the Move dock's 100 mm/s (6000 mm/min),
// absolute, on the 10 mm grid.
TEST(InProcessCanvasJog, APositionLaserTargetWaitsOnlyBehindTheToolsOwnMove)
{
    const QList<PositionLaserRow> rows = {
        {"a click during a job, then Stop",
         [](PositionLaserSteps &s) {
             s.startSlowJob(300);
             s.pickTool("actionPosition_Laser");
             s.press(31.0f, 42.0f);
             s.statusAfterClick = s.status();
             s.release(31.0f, 42.0f);
             clickShown(s.window, "pbStop");
             ASSERT_TRUE(waitFor([&] { return s.grbl.realtimeBytes().contains('\x18'); }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {},
         BusyText},
        {"a click during a job that runs to its end",
         [](PositionLaserSteps &s) {
             s.startSlowJob(100);
             s.pickTool("actionPosition_Laser");
             s.press(31.0f, 42.0f);
             s.statusAfterClick = s.status();
             s.release(31.0f, 42.0f);
             ASSERT_TRUE(waitFor([&] { return s.status().startsWith(QLatin1String("Stream completed")); }, 60000));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {},
         BusyText},
        // A machine that is not there is not said to be busy: the user would wait for it.
        {"a click with the chosen device unplugged",
         [](PositionLaserSteps &s) {
             auto *devices = s.window.findChild<QComboBox *>(QStringLiteral("cbDeviceList"));
             ASSERT_NE(devices, nullptr);
             devices->setCurrentIndex(devices->findText(QStringLiteral("Unplugged GRBL")));
             ASSERT_TRUE(waitFor([] {
                 return CurrentDevice && CurrentDevice->DisplayName == QLatin1String("Unplugged GRBL") && CurrentProtocol;
             }));
             s.pickTool("actionPosition_Laser");
             s.press(31.0f, 42.0f);
             s.statusAfterClick = s.status();
             s.release(31.0f, 42.0f);
         },
         {},
         NotTakenText,
         false,
         QString(),
         true},
        {"a let-go while the move before runs, then another tool picked",
         [](PositionLaserSteps &s) {
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.dragTo(58.0f, 61.0f);
             s.release(58.0f, 61.0f);
             s.pickTool("actionSelect");
             ASSERT_TRUE(waitFor([&] { return s.jogCount() >= 2; }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000", "$J=G21 G90 X60 Y60 F6000"},
         QString()},
        {"a let-go with the controller's answers late: the last target, not the first refused",
         [](PositionLaserSteps &s) {
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.dragTo(58.0f, 61.0f);
             s.dragTo(91.0f, 72.0f);
             s.release(91.0f, 72.0f);
             ASSERT_TRUE(waitFor([&] { return s.jogCount() >= 2; }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000", "$J=G21 G90 X90 Y70 F6000"},
         QString()},
        {"a let-go while the move before runs, then Start as it ends",
         [](PositionLaserSteps &s) {
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             clickShown(s.window, "pbStart");
             s.statusAfterClick = s.status();
             ASSERT_TRUE(waitFor([&] { return s.status().startsWith(QLatin1String("Stream completed")); }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         cameFirst("a job")},
        {"a let-go while the move before runs, then Frame as it ends",
         [](PositionLaserSteps &s) {
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             clickShown(s.window, "pbFrame");
             s.statusAfterClick = s.status();
             ASSERT_TRUE(waitFor([&] {
                 for (const QByteArray &line : s.grbl.jobLines())
                     if (line.startsWith("G00 G17"))
                         return true;
                 return false;
             }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         cameFirst("a frame")},
        // The Start's checklist is up while the window would send its target: the job's start
        // would be the head's new place. Yes streams the job; the target never goes.
        {"a let-go while the move before runs, then Start with a checklist, answered Yes",
         [](PositionLaserSteps &s) {
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             s.acceptNextBox();
             s.giveTheUsersCommand([&] { clickShown(s.window, "pbStart"); });
             EXPECT_EQ(s.boxTitle, QStringLiteral("Confirm Start"));
             ASSERT_TRUE(waitFor([&] { return s.status().startsWith(QLatin1String("Stream completed")); }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         // Not the status line: while the box is up the move before's end is reported there.
         {"$J=G21 G90 X30 Y40 F6000"},
         QString(),
         true,
         QStringLiteral(R"(, "Checklist": true)")},
        // The outline frame finds nothing selected and says so; the target waits no longer.
        {"a let-go while the move before runs, then an outline frame of nothing selected",
         [](PositionLaserSteps &s) {
             auto *cutSelected = s.window.findChild<QCheckBox *>(QStringLiteral("cbCutSelected"));
             ASSERT_NE(cutSelected, nullptr);
             cutSelected->setChecked(true);
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             s.acceptNextBox();
             s.giveTheUsersCommand([&] { clickShown(s.window, "pbOFrame"); });
             EXPECT_EQ(s.boxTitle, QStringLiteral("Nothing Selected"));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         QString(),
         true},
        {"a let-go while the move before runs, then a Move dock jog as it ends",
         [](PositionLaserSteps &s) {
             auto *xPlus = s.shownInDock<QPushButton>("dwMove", "pbJogXPos");
             ASSERT_NE(xPlus, nullptr);
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             s.giveTheUsersCommand([&] { QTest::mouseClick(xPlus, Qt::LeftButton); });
             ASSERT_TRUE(waitFor([&] { return s.jogCount() >= 2; }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         // The dock's 10 mm to the right, relative, at 100 mm/s.
         {"$J=G21 G90 X30 Y40 F6000", "$J=G21 G91 X10 F6000"},
         cameFirst("a jog")},
        {"a let-go while the move before runs, then the jog-right shortcut as it ends",
         [](PositionLaserSteps &s) {
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             auto *jogRight = s.window.findChild<QAction *>(QStringLiteral("actionJog_Laser_Right"));
             ASSERT_NE(jogRight, nullptr);
             s.giveTheUsersCommand([&] { jogRight->trigger(); });
             ASSERT_TRUE(waitFor([&] { return s.jogCount() >= 2; }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         // 10 mm right of where the controller says the head is, (0, 0), absolute.
         {"$J=G21 G90 X30 Y40 F6000", "$J=G21 G90 X10 Y0 F6000"},
         cameFirst("a jog")},
        {"a let-go while the move before runs, then Home as it ends",
         [](PositionLaserSteps &s) {
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             const bool homeShown = s.window.findChild<QPushButton *>(QStringLiteral("pbHome"))->isVisible();
             s.giveTheUsersCommand([&] { clickShown(s.window, homeShown ? "pbHome" : "pbHomeAlternate"); });
             ASSERT_TRUE(waitFor([&] { return s.received("$H"); }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         cameFirst("Home")},
        // Home refused while the move before still runs is still the user's last word.
        {"a let-go while the move before runs, then Home refused as busy",
         [](PositionLaserSteps &s) {
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(1500);
             s.dragTo(58.0f, 61.0f);
             s.release(58.0f, 61.0f);
             const bool homeShown = s.window.findChild<QPushButton *>(QStringLiteral("pbHome"))->isVisible();
             clickShown(s.window, homeShown ? "pbHome" : "pbHomeAlternate");
             s.statusAfterClick = s.status();
             // The move before ends with the event loop running: a target still kept goes now.
             auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
             ASSERT_NE(gcode, nullptr);
             ASSERT_TRUE(waitFor([&] { return gcode->transferDone && !gcode->IsBusy(); }));
             ASSERT_TRUE(waitForIdleGrbl());
             EXPECT_FALSE(s.received("$H"));
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         QStringLiteral("The machine is busy and did not take this command: wait until it is done, or press Stop")},
        {"a let-go while the move before runs, then a console command as it ends",
         [](PositionLaserSteps &s) {
             auto *entry = s.shownInDock<QLineEdit>("dwConsole", "leCommand");
             ASSERT_NE(entry, nullptr);
             entry->setText(QStringLiteral("G0 X5 Y5"));
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             s.giveTheUsersCommand([&] { QTest::keyClick(entry, Qt::Key_Return); });
             ASSERT_TRUE(waitFor([&] { return s.received("G0 X5 Y5"); }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         cameFirst("a console line")},
        {"a let-go while the move before runs, then Stop",
         [](PositionLaserSteps &s) {
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(2000);
             s.dragTo(58.0f, 61.0f);
             s.release(58.0f, 61.0f);
             clickShown(s.window, "pbStop");
             s.statusAfterClick = s.status();
             ASSERT_TRUE(waitFor([&] { return s.grbl.realtimeBytes().contains('\x18'); }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         cameFirst("Stop")},
    };
    runPositionLaserRows(rows);
}

// Every other command the user can give as the move before ends drops the waiting target and is
// named in the words (Pause and Resume swapped once said "Resume came first" for a Pause).
TEST(InProcessCanvasJog, APositionLaserTargetIsDroppedNamingTheCommandThatCameFirst)
{
    const QList<PositionLaserRow> rows = {
        // Each command the Move dock, the console and the job buttons give names itself.
        {"a let-go while the move before runs, then Go to a position as it ends",
         [](PositionLaserSteps &s) {
             auto *go = s.shownInDock<QPushButton>("dwMove", "pbGoToPos");
             ASSERT_NE(go, nullptr);
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             s.giveTheUsersCommand([&] { QTest::mouseClick(go, Qt::LeftButton); });
             ASSERT_TRUE(waitFor([&] { return s.jogCount() >= 2; }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         // The dock's target, (0, 0), absolute, at its 100 mm/s.
         {"$J=G21 G90 X30 Y40 F6000", "$J=G21 G90 X0 Y0 F6000"},
         cameFirst("a move")},
        {"a let-go while the move before runs, then Set Origin as it ends",
         [](PositionLaserSteps &s) {
             auto *origin = s.shownInDock<QPushButton>("dwMove", "pbSetOrigin");
             ASSERT_NE(origin, nullptr);
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             s.giveTheUsersCommand([&] { QTest::mouseClick(origin, Qt::LeftButton); });
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         cameFirst("an origin")},
        {"a let-go while the move before runs, then Set Finish Position as it ends",
         [](PositionLaserSteps &s) {
             auto *finish = s.shownInDock<QPushButton>("dwMove", "pbSetFinishPos");
             ASSERT_NE(finish, nullptr);
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             s.giveTheUsersCommand([&] { QTest::mouseClick(finish, Qt::LeftButton); });
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         cameFirst("a finish position")},
        {"a let-go while the move before runs, then Fire as it ends",
         [](PositionLaserSteps &s) {
             auto *fire = s.shownInDock<QPushButton>("dwMove", "pbFire");
             ASSERT_NE(fire, nullptr);
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             s.giveTheUsersCommand([&] { QTest::mouseClick(fire, Qt::LeftButton); });
             ASSERT_TRUE(waitForIdleGrbl());
             QTest::mouseClick(fire, Qt::LeftButton); // off again
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         cameFirst("Fire"),
         false,
         QStringLiteral(R"(, "LaserFire_Enable": true)")},
        {"a let-go while the move before runs, then a console macro as it ends",
         [](PositionLaserSteps &s) {
             auto *macro = s.shownInDock<QPushButton>("dwConsole", "pbMacro_0");
             ASSERT_NE(macro, nullptr);
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             s.giveTheUsersCommand([&] { QTest::mouseClick(macro, Qt::LeftButton); });
             ASSERT_TRUE(waitFor([&] { return s.received("G0 Y7"); }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         cameFirst("a console macro"),
         false,
         QStringLiteral(R"(, "Macro0_Label": "Seven", "Macro0_Content": "G0 Y7\n")")},
        {"a let-go while the move before runs, then Pause as it ends",
         [](PositionLaserSteps &s) {
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(700);
             s.letGoAndAwaitTheMoveBefore();
             s.giveTheUsersCommand([&] { clickShown(s.window, "pbPause"); });
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         cameFirst("Pause")},
        // Paused while the move before still runs, the machine takes no target at all (the
        // busy words): Resume never comes between a target and its move.
        {"a click while the move before runs paused",
         [](PositionLaserSteps &s) {
             s.pickTool("actionPosition_Laser");
             s.pressTheMoveThatAnswersLate(2000);
             clickShown(s.window, "pbPause");
             auto *pause = s.window.findChild<QPushButton *>(QStringLiteral("pbPause"));
             ASSERT_EQ(pause->text(), QStringLiteral("Resume"));
             s.dragTo(58.0f, 61.0f);
             s.release(58.0f, 61.0f);
             s.statusAfterClick = s.status();
             clickShown(s.window, "pbPause");
             EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
             auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
             ASSERT_NE(gcode, nullptr);
             ASSERT_TRUE(waitFor([&] { return gcode->transferDone && !gcode->IsBusy(); }));
             ASSERT_TRUE(waitForIdleGrbl());
         },
         {"$J=G21 G90 X30 Y40 F6000"},
         BusyText},
    };
    runPositionLaserRows(rows);
}

// The Move dock in the whole program: a GRBL device chosen at start-up on a pseudo-terminal,
// jogged one step with the pad and asked for its position.
#include "ClickShown.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "EditWindow.h"
#include "GrblResponder.h"
#include "FrameContinuous.h"
#include "NextModal.h"
#include "PlayedGrbl.h"
#include "PressAtReading.h"
#include "KeyboardModifiers.h"
#include "MainWindow.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Protocol.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "RectShape.h"
#include "Startup.h"
#include "UndoImportShape.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"
#include "connection/PtyPair.h"
#include "WaitFor.h"
#include "UnexpectedQuestions.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>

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


// Runs the program with the preferences file, its "%PORT%" the pseudo-terminal of an in-test
// GRBL set up by prepare before it starts, and with the project when one is given; once the
// project is open and the controller connected and idle, runs the test's steps, then quits.
// The controller is a GrblResponder or a subclass of it.
template <class Controller = GrblResponder>
void runWithGrbl(const QByteArray &prefsFile,
                 const std::function<void(MainWindow &, std::common_type_t<Controller> &)> &steps,
                 const std::function<void(std::common_type_t<Controller> &)> &prepare = {},
                 const QByteArray &project = {})
{
    ProgramSandbox box;
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    Controller grbl(pty.master);
    if (prepare)
        prepare(grbl);
    grbl.start();
    const QString prefs = box.path(QStringLiteral("prefs"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"),
                              QString::fromUtf8(prefsFile).replace(QStringLiteral("%PORT%"), pty.path).toUtf8()));
    QStringList args{QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs};
    if (!project.isEmpty()) {
        ASSERT_TRUE(box.writeFile(QStringLiteral("Square.ztrl2"), project));
        args << box.path(QStringLiteral("Square.ztrl2"));
    }
    char **argv = box.argv(args);
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([&] {
                auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
                return (project.isEmpty() || window.windowTitle().startsWith(QLatin1String("Square"))) && g
                       && g->IsConnected() && !g->IsBusy() && g->streamThread
                       && g->streamThread->connectProbeStage == 2
                       && g->streamThread->state == Protocol_GCode_Thread::Ready;
            }));
            steps(window, grbl);
        }();
        QCoreApplication::quit();
    });
    grbl.stop();
}

} // namespace

TEST(InProcessMoveDock, PadStepSendsOneJogLineAndGetPositionShowsTheController)
{
    QList<QByteArray> jogs;
    QString xAfterJog, xShown, yShown;
    runWithGrbl(
        prefsWithOneJoggingGrbl(QStringLiteral("%PORT%")),
        [&](MainWindow &window, GrblResponder &grbl) {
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
        },
        [](GrblResponder &grbl) { grbl.setPosition(20.0f, 30.0f); });
    // 10 mm to the right of (20, 30) at 100 mm/s, that is 6000 mm/min, relative.
    EXPECT_EQ(jogs, QList<QByteArray>{"$J=G21 G91 X10 F6000"});
    EXPECT_EQ(xAfterJog, QLatin1String("X: 30.00"));
    EXPECT_EQ(xShown, QLatin1String("X: 123.45"));
    EXPECT_EQ(yShown, QLatin1String("Y: 67.80"));
}

// A controller that reports only its machine position, never a work offset: Get Position shows
// that position and a pad step starts from it. The position stayed at 0,0 before, so the dock
// showed 0,0 and each step was marked at home plus one step.
TEST(InProcessMoveDock, AControllerWithoutAWorkOffsetShowsItsMachinePosition)
{
    QString xShown, yShown, xAfterJog;
    QList<QByteArray> jogs;
    runWithGrbl(
        prefsWithOneJoggingGrbl(QStringLiteral("%PORT%")),
        [&](MainWindow &window, GrblResponder &grbl) {
            auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwMove"));
            ASSERT_NE(dock, nullptr);
            dock->show();
            dock->raise();
            auto *xPlus = dock->findChild<QPushButton *>(QStringLiteral("pbJogXPos"));
            auto *query = dock->findChild<QPushButton *>(QStringLiteral("pbQueryPos"));
            auto *xLabel = dock->findChild<QLabel *>(QStringLiteral("lblXPos"));
            auto *yLabel = dock->findChild<QLabel *>(QStringLiteral("lblYPos"));
            ASSERT_TRUE(xPlus && query && xLabel && yLabel);
            ASSERT_TRUE(waitFor([&] { return query->isVisible() && query->isEnabled(); }));
            QTest::mouseClick(query, Qt::LeftButton);
            waitFor([&] { return xLabel->text() == QLatin1String("X: 20.00"); });
            xShown = xLabel->text();
            yShown = yLabel->text();

            grbl.resetJob();
            QTest::mouseClick(xPlus, Qt::LeftButton);
            waitFor([&] { return !jogLines(grbl).isEmpty(); });
            jogs = jogLines(grbl);
            xAfterJog = xLabel->text();
        },
        [](GrblResponder &grbl) { grbl.setStatusReport("<Idle|MPos:20.000,30.000,0.000|FS:0,0>"); });
    EXPECT_EQ(xShown, QLatin1String("X: 20.00"));
    EXPECT_EQ(yShown, QLatin1String("Y: 30.00"));
    EXPECT_EQ(jogs, QList<QByteArray>{"$J=G21 G91 X10 F6000"});
    EXPECT_EQ(xAfterJog, QLatin1String("X: 30.00"));
}

namespace {

// A GRBL whose Move dock can test-fire; a 50 x 50 mm square with its corner at (10, 10).
QByteArray prefsWithOneFiringGrbl(const QString &port)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1", "LaserFire_Enable": true,
         "LaserFire_Power": 1, "LaserFrame_Enable": false}}]})")
        .arg(port)
        .toUtf8();
}

const QByteArray FramedSquare = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                 "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
                                 "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n";

// The G1 lines of the frame the controller took.
QList<QByteArray> frameMoves(GrblResponder &grbl)
{
    QList<QByteArray> out;
    for (const QByteArray &line : grbl.jobLines())
        if (line.startsWith("G1 "))
            out << line;
    return out;
}

} // namespace

// The Frame button traces at the Move dock's speed and fires at its power only when asked: the
// device's "LaserFrame_Enable" or Shift held, and only on a device that can test-fire. A fixed
// 50 mm/s with the fire power 0 ignored what the user set.
TEST(InProcessMoveDock, FrameRunsAtTheDockSpeedAndFiresOnlyWhenAsked)
{
    struct Case
    {
        const char *name;
        bool fireEnabled, frameEnabled, shift;
        QByteArray power; // S of 1000 for 100 %
    } cases[] = {
        {"frame with the laser off", true, false, false, "S0"},
        {"LaserFrame_Enable", true, true, false, "S35"},
        {"Shift held", true, false, true, "S35"},
        {"Shift on a device that cannot test-fire", false, false, true, "S0"},
    };
    std::vector<QList<QByteArray>> moves;
    runWithGrbl(
        prefsWithOneFiringGrbl(QStringLiteral("%PORT%")),
        [&](MainWindow &window, GrblResponder &grbl) {
            auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwMove"));
            ASSERT_NE(dock, nullptr);
            dock->show();
            auto *speed = dock->findChild<QDoubleSpinBox *>(QStringLiteral("sbJogSpeed"));
            auto *power = dock->findChild<QDoubleSpinBox *>(QStringLiteral("sbFirePower"));
            ASSERT_TRUE(speed && power);
            ASSERT_TRUE(waitFor([&] { return power->isVisible(); })) << "the device can test-fire";
            // The user types 25 mm/s and 3.5 %.
            speed->setValue(25.0);
            power->setValue(3.5);
            ASSERT_NE(CurrentDevice, nullptr);
            for (const Case &c : cases) {
                CurrentDevice->SetBool("LaserFire_Enable", c.fireEnabled);
                CurrentDevice->SetBool("LaserFrame_Enable", c.frameEnabled);
                if (c.shift)
                    KeyboardModifiers::hold(Qt::ShiftModifier);
                grbl.resetJob();
                clickShown(window, "pbFrame");
                KeyboardModifiers::release();
                ASSERT_TRUE(waitFor([&] { return frameMoves(grbl).size() >= 4 && !CurrentProtocol->IsBusy(); }))
                    << c.name;
                moves.push_back(frameMoves(grbl));
            }
        },
        {}, FramedSquare);
    ASSERT_EQ(moves.size(), std::size(cases));
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        // 25 mm/s is 1500 mm/min; the first side carries the speed and the power.
        ASSERT_FALSE(moves[i].isEmpty());
        EXPECT_TRUE(moves[i].first().contains("F1500")) << moves[i].first().toStdString();
        EXPECT_TRUE(moves[i].first().contains(c.power)) << moves[i].first().toStdString();
        for (const QByteArray &m : moves[i])
            EXPECT_FALSE(m.contains('S') && !m.contains(c.power)) << m.toStdString();
    }
}


// Frame Continuously on a GRBL whose head runs the frame: "Framing" hands over a pass only when
// the controller reports itself idle, so no pass waits in its planner behind the one traced
// (they were queued whenever two readings, a few milliseconds apart, agreed within 0.1 mm, and
// ran on after OK). OK pressed as the head comes to rest starts no further pass; OK pressed
// while a pass is traced lets that pass end and starts none after it.
TEST(InProcessMoveDock, ContinuousFramingEndsAtOKAtRestOrWhileMoving)
{
    const QByteArray prefsFile = R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%PORT%", "ContinuousFrame": true}}]})";
    const PressMoment moments[] = {
        {"at the first reading at rest", 2, PressMoment::FirstAtRest},
        {"as two readings at rest agree", 2, PressMoment::SettledAtRest},
        {"while the pass is traced", 2, PressMoment::Moving, 20},
    };
    struct Seen
    {
        bool pressed = false;
        int passesAtOK = 0, passes = 0, aheadAtOK = 0, passLines = 0, endedPasses = 0;
    };
    std::vector<Seen> seen;
    int mostAhead = 0, fullReports = 0, reports = 0;
    runWithGrbl<PlayedGrbl>(
        prefsFile,
        [&](MainWindow &window, PlayedGrbl &grbl) {
            auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwMove"));
            ASSERT_NE(dock, nullptr);
            dock->show();
            // 200 mm/s: a pass of the 50 mm square takes a second.
            dock->findChild<QDoubleSpinBox *>(QStringLiteral("sbJogSpeed"))->setValue(200.0);
            for (const PressMoment &m : moments) {
                SCOPED_TRACE(m.name);
                grbl.resetJob();
                std::shared_ptr<PressAtReading::Seen> press;
                onNextModal<FrameContinuous>([&](FrameContinuous *dialog) {
                    auto *ok = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
                    press = PressAtReading::arm(grbl.head, m, ok);
                    if (!waitFor([&] { return !dialog->isVisible(); }))
                        ok->click();
                });
                clickShown(window, "pbFrame");
                grbl.head.setOnReading({});
                ASSERT_TRUE(waitFor([&] { return !grbl.head.now().moving && !CurrentProtocol->IsBusy(); }));
                Seen s;
                s.pressed = press && press->pressed;
                s.passesAtOK = press ? press->passes.load() : 0;
                s.aheadAtOK = press ? press->movesAhead.load() : 0;
                s.passes = grbl.head.passes();
                // A pass opens with "G00 G17 ..." and ends with "G90"; the empty lines are the
                // status queries'.
                QByteArray last;
                for (const QByteArray &line : grbl.jobLines()) {
                    if (line.isEmpty())
                        continue;
                    if (line.startsWith("G00 G17")) {
                        s.endedPasses += s.passLines > 0 && last == "G90" ? 1 : 0;
                        ++s.passLines;
                    }
                    last = line;
                }
                s.endedPasses += s.passLines > 0 && last == "G90" ? 1 : 0;
                seen.push_back(s);
            }
            mostAhead = grbl.head.mostMovesAhead();
            fullReports = grbl.fullPlannerReports;
            reports = grbl.reports;
        },
        {}, FramedSquare);
    ASSERT_EQ(seen.size(), std::size(moments));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(moments[i].name);
        const Seen &s = seen[i];
        EXPECT_TRUE(s.pressed) << "the head came to rest in the second pass";
        if (!s.pressed)
            continue;
        EXPECT_EQ(s.passes, s.passesAtOK) << "no pass after OK";
        if (moments[i].atRest())
            EXPECT_EQ(s.aheadAtOK, 0) << "nothing queued behind the rest";
        EXPECT_EQ(s.endedPasses, s.passLines) << "the pass under way ran to its end";
    }
    // A pass is 6 moves: to the first corner, four sides, back to the start.
    EXPECT_LE(mostAhead, 6) << "no pass queued behind one traced";
    EXPECT_EQ(fullReports, 0) << "of " << reports << " status reports";
}

// Frame Continuously on a GRBL-like controller slow to answer (300 ms a line): OK pressed after a
// pass, by mouse or by Return, ends the framing before any new pass reaches the controller. The
// pass was decided before a wait for the controller in which the OK was not read, and a whole
// further pass went out after it. Checked at the bytes the controller takes after OK, and at a
// 100 ms timer of the window, which runs on time while the controller is waited for.
TEST(InProcessMoveDock, ContinuousFramingOnASlowControllerEndsAtOKBeforeAnyNewPass)
{
    const QByteArray prefsFile = R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%PORT%", "ContinuousFrame": true}}]})";
    // Each after the first pass: the closing line taken and its answer owed, the readings as the
    // head comes to rest and agrees, and the reading the pass takes of the head before it goes out.
    struct Row
    {
        const char *name;
        bool atClosingLine;
        PressMoment moment;
    };
    std::vector<Row> rows;
    for (bool byKey : {false, true}) {
        const Row some[] = {
            {"while the closing line's answer is awaited", true, {"", 0, PressMoment::FirstAtRest}},
            {"at the first reading at rest", false, {"", 0, PressMoment::FirstAtRest}},
            {"as two readings at rest agree", false, {"", 0, PressMoment::SettledAtRest}},
            {"just before the next pass", false, {"", 0, PressMoment::SettledAtRest, 2}},
        };
        for (Row r : some) {
            r.moment.byKey = byKey;
            rows.push_back(r);
        }
    }
    struct Seen
    {
        bool pressed = false;
        int passesAtOK = 0, passes = 0;
        QList<QByteArray> linesAfterOK;
        qint64 mostLateMs = 0;
    };
    std::vector<Seen> seen;
    runWithGrbl<PlayedGrbl>(
        prefsFile,
        [&](MainWindow &window, PlayedGrbl &grbl) {
            auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwMove"));
            ASSERT_NE(dock, nullptr);
            dock->show();
            dock->findChild<QDoubleSpinBox *>(QStringLiteral("sbJogSpeed"))->setValue(200.0);
            grbl.answerMs = 300;
            for (const Row &row : rows) {
                SCOPED_TRACE(std::string(row.name) + (row.moment.byKey ? ", by Return" : ", by click"));
                grbl.resetJob();
                std::atomic<int> linesAtOK{-1};
                const auto atPress = [&] { linesAtOK = grbl.jobLines().size(); };
                std::shared_ptr<PressAtReading::Seen> press;
                QElapsedTimer since;
                qint64 mostLate = 0;
                QTimer clock;
                clock.setInterval(100);
                QObject::connect(&clock, &QTimer::timeout, [&] {
                    mostLate = std::max(mostLate, since.restart() - 100);
                });
                onNextModal<FrameContinuous>([&](FrameContinuous *dialog) {
                    auto *ok = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
                    since.start();
                    clock.start();
                    if (row.atClosingLine) {
                        press = std::make_shared<PressAtReading::Seen>();
                        const int from = std::max(1, grbl.head.passes());
                        auto moved = std::make_shared<bool>(false);
                        // The pass's closing line is its "G90" after the moves.
                        grbl.setOnLine([&, ok, from, moved](const QByteArray &line, int) {
                            if (line.startsWith("G00 G17"))
                                *moved = false;
                            else if (line.startsWith("G0 ") || line.startsWith("G1 "))
                                *moved = true;
                            if (press->due || line != "G90" || !*moved || grbl.head.passes() < from)
                                return;
                            press->due = true;
                            atPress();
                            PressAtReading::press(*press, grbl.head.passes(), grbl.head.movesAhead(), ok,
                                                  row.moment.byKey);
                        });
                    } else {
                        press = PressAtReading::arm(grbl.head, row.moment, ok, atPress);
                    }
                    if (!waitFor([&] { return !dialog->isVisible(); }))
                        ok->click();
                    clock.stop();
                });
                clickShown(window, "pbFrame");
                grbl.head.setOnReading({});
                grbl.setOnLine({});
                // A pass handed over keeps the link's transfer open until its last line's answer.
                auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
                ASSERT_NE(g, nullptr);
                ASSERT_TRUE(waitFor([&] {
                    return !grbl.head.now().moving && !g->IsBusy() && g->transferDone && !g->sendRequested;
                }));
                Seen s;
                s.pressed = press && press->pressed;
                s.passesAtOK = press ? press->passes.load() : 0;
                s.passes = grbl.head.passes();
                if (linesAtOK >= 0)
                    s.linesAfterOK = grbl.jobLines().mid(linesAtOK);
                s.mostLateMs = mostLate;
                seen.push_back(s);
            }
        },
        {}, FramedSquare);
    ASSERT_EQ(seen.size(), rows.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(std::string(rows[i].name) + (rows[i].moment.byKey ? ", by Return" : ", by click"));
        const Seen &s = seen[i];
        EXPECT_TRUE(s.pressed) << "the moment came after the first pass";
        if (!s.pressed)
            continue;
        EXPECT_EQ(s.passes, s.passesAtOK) << "no pass after OK";
        // The status queries' empty lines aside, the controller takes nothing after OK.
        int bytes = 0;
        for (const QByteArray &line : s.linesAfterOK)
            bytes += line.size();
        EXPECT_EQ(bytes, 0) << "bytes of G-code after OK, from: "
                            << (s.linesAfterOK.isEmpty() ? QByteArray() : s.linesAfterOK.first()).constData();
        EXPECT_LE(s.mostLateMs, 250) << "the window's timer, while the controller was waited for";
    }
}

// A saved position chosen in the Move dock sends the head there at the dock's jog speed, held to
// the 600 x 400 bed: (900, -5) goes to (600, 0), (120, 80) as it is.
TEST(InProcessMoveDock, ChosenSavedPositionMovesTheHeadHeldToTheBed)
{
    const QByteArray prefsFile = R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%PORT%", "EnableGrblJCommand": true},
         "UserCoords": [{"Name": "Corner", "XPos": 120, "YPos": 80}, {"Name": "Far", "XPos": 900, "YPos": -5}]}]})";
    QList<QByteArray> far, corner;
    QString farShown;
    QStringList entries;
    runWithGrbl(prefsFile, [&](MainWindow &window, GrblResponder &grbl) {
        auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwMove"));
        ASSERT_NE(dock, nullptr);
        dock->show();
        dock->raise();
        auto *saved = dock->findChild<QComboBox *>(QStringLiteral("cbSavedPositions"));
        auto *xLabel = dock->findChild<QLabel *>(QStringLiteral("lblXPos"));
        ASSERT_TRUE(saved && xLabel);
        ASSERT_TRUE(waitFor([&] { return saved->isVisible() && saved->isEnabled(); }));
        for (int k = 0; k < saved->count(); ++k)
            entries << saved->itemText(k);
        ASSERT_EQ(saved->currentIndex(), 0);
        saved->setFocus();
        grbl.resetJob();
        QTest::keyClick(saved, Qt::Key_Down); // the user picks "Far"
        waitFor([&] { return !jogLines(grbl).isEmpty(); });
        far = jogLines(grbl);
        farShown = xLabel->text();
        // The next choice comes once the controller has answered the jog, as a user's would: a
        // fast build reached the second key while the first line still waited for its "ok".
        waitFor([] { return CurrentProtocol && !CurrentProtocol->IsBusy(); });
        grbl.resetJob();
        QTest::keyClick(saved, Qt::Key_Up); // and "Corner"
        waitFor([&] { return !jogLines(grbl).isEmpty(); });
        corner = jogLines(grbl);
    });
    EXPECT_EQ(entries, (QStringList{"Corner", "Far"}));
    // At the dock's 100 mm/s, 6000 mm/min, in absolute coordinates.
    EXPECT_EQ(far, QList<QByteArray>{"$J=G21 G90 X600 Y0 F6000"});
    EXPECT_EQ(farShown, QLatin1String("X: 600.00"));
    EXPECT_EQ(corner, QList<QByteArray>{"$J=G21 G90 X120 Y80 F6000"});
}

namespace {

// The window as a user works the Move dock's roads to a move.
struct MoveRoads
{
    MoveRoads(MainWindow &w)
        : window(w), dock(w.findChild<QDockWidget *>(QStringLiteral("dwMove"))),
          canvas(w.findChild<EditWindow *>(QStringLiteral("ewEdit")))
    {
    }
    template <class T> T *inDock(const char *name) { return dock->findChild<T *>(QLatin1String(name)); }

    MainWindow &window;
    QDockWidget *dock;
    EditWindow *canvas;
};

} // namespace

// A move asked for on any of the Move dock's roads while the last jog still waits for its "ok" is
// refused by the machine: the dock keeps showing the head where the taken move put it, the canvas
// marker stays there, nothing is sent then or later, and the status line says the move was not
// taken. The dock once showed the refused target and moved the marker there although the head
// never went; a step silently did nothing.
TEST(InProcessMoveDock, AMoveTheBusyMachineRefusesLeavesTheHeadShownWhereItIs)
{
    struct Road
    {
        const char *name;
        std::function<void(MoveRoads &)> ask;
    };
    const Road roads[] = {
        {"saved position", [](MoveRoads &r) { QTest::keyClick(r.inDock<QComboBox>("cbSavedPositions"), Qt::Key_Up); }},
        {"Go",
         [](MoveRoads &r) {
             r.inDock<QDoubleSpinBox>("sbXCoord")->setValue(250.0);
             r.inDock<QDoubleSpinBox>("sbYCoord")->setValue(150.0);
             QTest::mouseClick(r.inDock<QPushButton>("pbGoToPos"), Qt::LeftButton);
         }},
        {"pad step Y+", [](MoveRoads &r) { QTest::mouseClick(r.inDock<QPushButton>("pbJogYPos"), Qt::LeftButton); }},
        {"keypad 8 over the canvas",
         [](MoveRoads &r) {
             r.canvas->setFocus();
             QTest::keyClick(r.canvas, Qt::Key_8, Qt::KeypadModifier);
         }},
        {"Jog Laser Up command",
         [](MoveRoads &r) { r.window.findChild<QAction *>(QStringLiteral("actionJog_Laser_Up"))->trigger(); }},
    };
    const QByteArray prefsFile = R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%PORT%", "EnableGrblJCommand": true},
         "UserCoords": [{"Name": "Corner", "XPos": 120, "YPos": 80}, {"Name": "Far", "XPos": 900, "YPos": -5}]}]})";
    struct Seen
    {
        bool busy = false;
        QList<QByteArray> whileBusy, afterwards;
        QString xShown, yShown, status;
        Point2 marker;
    };
    std::vector<Seen> seen;
    runWithGrbl(prefsFile, [&](MainWindow &window, GrblResponder &grbl) {
        MoveRoads r(window);
        auto *messages = window.findChild<QLabel *>(QStringLiteral("messageLabel"));
        ASSERT_TRUE(r.dock && r.canvas && messages);
        r.dock->show();
        r.dock->raise();
        auto *saved = r.inDock<QComboBox>("cbSavedPositions");
        auto *xLabel = r.inDock<QLabel>("lblXPos");
        auto *yLabel = r.inDock<QLabel>("lblYPos");
        ASSERT_TRUE(saved && xLabel && yLabel && r.inDock<QPushButton>("pbGoToPos") && r.inDock<QPushButton>("pbJogYPos")
                    && window.findChild<QAction *>(QStringLiteral("actionJog_Laser_Up")));
        ASSERT_TRUE(waitFor([&] { return saved->isVisible() && saved->isEnabled(); }));
        for (const Road &road : roads) {
            SCOPED_TRACE(road.name);
            Seen s;
            ASSERT_TRUE(waitFor([] { return CurrentProtocol && !CurrentProtocol->IsBusy(); }));
            saved->setCurrentIndex(0);
            // The controller takes its time over each jog before it answers "ok".
            grbl.okDelayMs = 1500;
            saved->setFocus();
            grbl.resetJob();
            messages->clear();
            QTest::keyClick(saved, Qt::Key_Down); // "Far": to (600, 0), taken
            waitFor([&] { return !jogLines(grbl).isEmpty(); });
            s.busy = CurrentProtocol && CurrentProtocol->IsBusy();
            road.ask(r); // while the jog waits
            s.whileBusy = jogLines(grbl);
            s.xShown = xLabel->text();
            s.yShown = yLabel->text();
            s.marker = r.canvas->laserPosition();
            s.status = messages->text();
            waitFor([] { return CurrentProtocol && !CurrentProtocol->IsBusy(); });
            QTest::qWait(300); // a queued move would have followed by now
            s.afterwards = jogLines(grbl);
            grbl.okDelayMs = 0;
            seen.push_back(s);
        }
    });
    ASSERT_EQ(seen.size(), std::size(roads));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Seen &s = seen[i];
        SCOPED_TRACE(roads[i].name);
        ASSERT_TRUE(s.busy) << "the road was taken while the jog waited for its ok";
        EXPECT_EQ(s.whileBusy, QList<QByteArray>{"$J=G21 G90 X600 Y0 F6000"});
        EXPECT_EQ(s.afterwards, s.whileBusy) << "the refused move is not sent later";
        EXPECT_EQ(s.xShown, QLatin1String("X: 600.00"));
        EXPECT_EQ(s.yShown, QLatin1String("Y: 0.00"));
        EXPECT_FLOAT_EQ(s.marker.x, 600.0f);
        EXPECT_FLOAT_EQ(s.marker.y, 0.0f);
        EXPECT_EQ(s.status, QLatin1String("The machine is busy and did not take this move: wait until it is done, or "
                                          "press Stop"));
    }
}

// The Laser window's Home button homes a GRBL controller: "$H" reaches it once.
TEST(InProcessMoveDock, HomeButtonHomesTheController)
{
    QList<QByteArray> lines;
    runWithGrbl(prefsWithOneJoggingGrbl(QStringLiteral("%PORT%")), [&](MainWindow &window, GrblResponder &grbl) {
        auto *home = window.findChild<QPushButton *>(QStringLiteral("pbHome"));
        ASSERT_TRUE(home && home->isVisible() && home->isEnabled());
        grbl.resetJob();
        QTest::mouseClick(home, Qt::LeftButton);
        waitFor([&] { return grbl.jobLines().contains("$H"); });
        QTest::qWait(300); // a second line would have arrived by now
        lines = grbl.jobLines();
    });
    EXPECT_EQ(lines.count("$H"), 1) << lines.join('\n').toStdString();
}

// Ctrl with Move to Upper Left sends the laser to the selection's upper left corner; the shape
// stays where it is.
TEST(InProcessMoveDock, CtrlWithAMoveToCommandMovesTheLaser)
{
    QList<QByteArray> moves;
    Rect2 bounds;
    bool stepAdded = true;
    runWithGrbl(prefsWithOneJoggingGrbl(QStringLiteral("%PORT%")), [&](MainWindow &window, GrblResponder &grbl) {
        // A 40 x 20 mm rectangle from (100, 50) to (140, 70), selected.
        auto *rect = new RectShape(40.0f, 20.0f);
        GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
        const Rect2 b = rect->boundingBox();
        GlobalUndoManager.addUndo(new UndoMoveShapes(rect, Point2(100.0f - b.x, 50.0f - b.y)));
        window.setSelection({rect});
        const UndoNode *newest = GlobalUndoManager.newestUndo();
        auto *moveTo = window.findChild<QAction *>(QStringLiteral("actionMove_to_Upper_Left"));
        ASSERT_NE(moveTo, nullptr);
        grbl.resetJob();
        KeyboardModifiers::hold(Qt::ControlModifier);
        moveTo->trigger();
        KeyboardModifiers::release();
        waitFor([&] { return !jogLines(grbl).isEmpty(); });
        QTest::qWait(300); // a second line would have arrived by now
        moves = jogLines(grbl);
        bounds = rect->boundingBox();
        stepAdded = GlobalUndoManager.newestUndo() != newest;
        window.setSelection({});
    });
    // To (100, 70) at the Move dock's 100 mm/s (6000 mm/min), absolute.
    EXPECT_EQ(moves, QList<QByteArray>{"$J=G21 G90 X100 Y70 F6000"});
    EXPECT_FLOAT_EQ(bounds.x, 100.0f);
    EXPECT_FLOAT_EQ(bounds.y, 50.0f);
    EXPECT_FALSE(stepAdded) << "the shape did not move";
}

// The nine Move Laser commands send the head to their point of the selection's box, the
// 40 x 20 mm rectangle from (100, 50) to (140, 70), at the Move dock's 100 mm/s (6000 mm/min);
// the edge commands keep the coordinate of the head (20, 30) along the other axis. The shape
// stays where it is.
TEST(InProcessMoveDock, MoveLaserCommandsSendTheHeadToTheirPointOfTheSelection)
{
    const struct
    {
        const char *action;
        QByteArray line;
    } rows[] = {
        {"actionMove_Laser_to_Selection_Center", "$J=G21 G90 X120 Y60 F6000"},
        {"actionMove_Laser_to_Upper_Left_of_Selection", "$J=G21 G90 X100 Y70 F6000"},
        {"actionMove_Laser_to_Upper_Right_of_Selection", "$J=G21 G90 X140 Y70 F6000"},
        {"actionMove_Laser_to_Lower_Left_of_Selection", "$J=G21 G90 X100 Y50 F6000"},
        {"actionMove_Laser_to_Lower_Right_of_Selection", "$J=G21 G90 X140 Y50 F6000"},
        {"actionMove_Laser_to_Left_of_Selection", "$J=G21 G90 X100 Y30 F6000"},
        {"actionMove_Laser_to_Right_of_Selection", "$J=G21 G90 X140 Y30 F6000"},
        {"actionMove_Laser_to_Top_of_Selection", "$J=G21 G90 X20 Y70 F6000"},
        {"actionMove_Laser_to_Bottom_of_Selection", "$J=G21 G90 X20 Y50 F6000"},
    };
    std::vector<QList<QByteArray>> sent;
    Rect2 bounds;
    bool enabled = true, stepAdded = false;
    runWithGrbl(
        prefsWithOneJoggingGrbl(QStringLiteral("%PORT%")),
        [&](MainWindow &window, GrblResponder &grbl) {
            auto *rect = new RectShape(40.0f, 20.0f);
            GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
            const Rect2 b = rect->boundingBox();
            GlobalUndoManager.addUndo(new UndoMoveShapes(rect, Point2(100.0f - b.x, 50.0f - b.y)));
            window.findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
            const UndoNode *newest = GlobalUndoManager.newestUndo();
            for (const auto &row : rows) {
                auto *action = window.findChild<QAction *>(QLatin1String(row.action));
                ASSERT_NE(action, nullptr) << row.action;
                enabled = enabled && action->isEnabled();
                grbl.resetJob();
                action->trigger();
                waitFor([&] { return !jogLines(grbl).isEmpty(); });
                // The next command comes once the controller has answered this one.
                waitFor([] { return CurrentProtocol && !CurrentProtocol->IsBusy(); });
                QTest::qWait(100); // a second line would have arrived by now
                sent.push_back(jogLines(grbl));
            }
            bounds = rect->boundingBox();
            stepAdded = GlobalUndoManager.newestUndo() != newest;
            window.setSelection({});
        },
        [](GrblResponder &grbl) { grbl.setPosition(20.0f, 30.0f); });
    EXPECT_TRUE(enabled) << "a connected controller that is no galvo";
    ASSERT_EQ(sent.size(), std::size(rows));
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(QByteArrayList(sent[i]).join('\n').toStdString(), rows[i].line.toStdString()) << rows[i].action;
    EXPECT_FLOAT_EQ(bounds.x, 100.0f);
    EXPECT_FLOAT_EQ(bounds.y, 50.0f);
    EXPECT_FALSE(stepAdded) << "the shape did not move";
}

namespace {

// The G-code lines a controller received since the last reset, without the device's own queries.
QList<QByteArray> gcodeLines(GrblResponder &grbl)
{
    QList<QByteArray> out;
    for (const QByteArray &line : grbl.jobLines())
        if (line.startsWith('G'))
            out << line;
    return out;
}

} // namespace

// A Tivane's Focus button in the Laser window runs the same focus as the Move dock's Focus Z: the
// probe sequence of the first hardware (a probe 48 mm to the right, down at 300 mm/min, back 1 mm,
// down again at 20 mm/min, the surface set to Z-10, up to Z0 and back). The button was shown and
// enabled and sent nothing.
TEST(InProcessMoveDock, TheLaserWindowsFocusRunsTheMoveDocksFocus)
{
    const QList<QByteArray> probe{"G21G91G0X48", "G38.2Z-85F300", "G0Z1", "G38.2Z-2F20",
                                  "G90G92Z-10.0", "G0Z0", "G91G0X-48", "G90"};
    QList<QByteArray> fromLaserWindow, fromMoveDock;
    runWithGrbl(
        QByteArrayLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
            {"Name": "Tivane", "Type": "Serial", "DisplayName": "Shop Tivane", "Width": 400, "Height": 400,
             "HomeOnStartup": false, "Settings": {"CommPort": "%PORT%"}}]})"),
        [&](MainWindow &window, GrblResponder &grbl) {
            auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwMove"));
            ASSERT_NE(dock, nullptr);
            dock->show();
            dock->raise();
            const struct { const char *button; QList<QByteArray> *sent; } clicks[] = {
                {"pbFocus", &fromLaserWindow},
                {"pbFocusZ", &fromMoveDock},
            };
            for (const auto &c : clicks) {
                SCOPED_TRACE(c.button);
                auto *button = window.findChild<QPushButton *>(QLatin1String(c.button));
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(waitFor([&] { return button->isVisible() && button->isEnabled(); }));
                if (c.sent == &fromLaserWindow)
                    ASSERT_EQ(button->text().toStdString(), "Focus");
                grbl.resetJob();
                QTest::mouseClick(button, Qt::LeftButton);
                waitFor([&] { return gcodeLines(grbl).size() >= probe.size(); });
                ASSERT_TRUE(waitFor([&] { return !CurrentProtocol->IsBusy(); }));
                *c.sent = gcodeLines(grbl);
            }
        });
    EXPECT_EQ(fromLaserWindow, probe);
    EXPECT_EQ(fromMoveDock, probe);
}

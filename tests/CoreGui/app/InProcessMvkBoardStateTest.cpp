// An Mvk board whose state is not a job of the program's own, through the real window, the built
// board library and the simulated board on both board protocols: a board busy while nothing of
// ours runs on it, the red light's start on a board that stays busy, and a device with no board.
#include "ClickShown.h"
#include "CloseRoads.h"
#include "DialogScript.h"
#include "FrameAdvanced.h"
#include "Heartbeat.h"
#include "MainWindow.h"
#include "MvkBoardSandbox.h"
#include "MvkWindowRig.h"
#include "NextModal.h"
#include "PortSender.h"
#include "ProgramPointers.h"
#include "Protocol_MvkFiber.h"
#include "SimGalvoBoard.h"
#include "Startup.h"
#include "UsbBackend.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using BoardStateRig = MvkWindowRig;

QString boardStateStatus(MainWindow &window)
{
    auto *label = window.findChild<QLabel *>(QStringLiteral("messageLabel"));
    return label ? label->text() : QString();
}

QString boardStatePanel(MainWindow &window)
{
    auto *panel = window.findChild<QWidget *>(QStringLiteral("lsLaserStatus"));
    auto *line = panel ? panel->findChild<QLabel *>(QStringLiteral("lblStatus")) : nullptr;
    return line ? line->text() : QString();
}

// The square open and selected on a connected board whose records start afresh.
void boardStateSquare(MainWindow &window, BoardStateRig &rig)
{
    ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }))
        << window.windowTitle().toStdString() << " / " << boardStateStatus(window).toStdString();
    ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected(); }));
    window.findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
    rig.board.clearRecords();
}

bool boardStateLightIdle()
{
    auto *mvk = dynamic_cast<Protocol_MvkFiber *>(CurrentProtocol);
    return mvk && !mvk->redLightWorkPending();
}

// Jumps and marks of either board protocol the board took.
int boardStateMoves(BoardStateRig &rig, int protocol)
{
    return rig.count(0x0241) + rig.count(protocol == 0 ? 0x0243 : 0x0245);
}

const char *const BoardStateRefusedWords = "The red light did not start: the laser stayed busy.";

std::string boardStateProtocol(const ::testing::TestParamInfo<int> &info)
{
    return "Protocol" + std::to_string(info.param);
}

} // namespace

class MvkBoardBusyWithNothingOfOurs : public ::testing::TestWithParam<int>
{
};

// A board busy while nothing of the program's own runs on it: Live Framing's red light did not
// start (the board stayed busy after the settings it took) and the dialog is closed, or the board
// turned busy at rest, reporting its list running. The Laser panel reads "Busy", the command
// port's FORCECLOSE ends the program and closing the window asks nothing. Only a job of ours
// holds them: FORCECLOSE is then answered "!" (a forced close would leave the laser burning with
// nobody at the program) and the close asks "Confirm Close". The panel read "Framing", FORCECLOSE
// was answered "!" with the program left running, and the close asked about a stream that did
// not run.
TEST_P(MvkBoardBusyWithNothingOfOurs, HoldsNeitherTheCloseNorThePanel)
{
    const int protocol = GetParam();
    enum State { LightGaveUp, BusyAtRest, JobRuns };
    const struct
    {
        const char *what;
        State state;
        bool forced; // FORCECLOSE, else the window's close
    } rows[] = {
        {"the red light gave up, FORCECLOSE", LightGaveUp, true},
        {"the red light gave up, the window closed", LightGaveUp, false},
        {"busy at rest, FORCECLOSE", BusyAtRest, true},
        {"busy at rest, the window closed", BusyAtRest, false},
        {"a job runs, FORCECLOSE", JobRuns, true},
        {"a job runs, the window closed", JobRuns, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        BoardStateRig rig(mvk_sandbox::squareProject(100));
        rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
        PortSender port;
        ASSERT_TRUE(port.bind());
        qputenv("ZT_COMMAND_PORT", QByteArray::number(port.port));
        bool refused = false, stopped = false;
        QString panel, panelWhileRefused;
        ForceCloseOutcome forced;
        WindowCloseOutcome closed;
        rig.run([&](MainWindow &window) {
            ASSERT_NO_FATAL_FAILURE(boardStateSquare(window, rig));
            if (row.state == LightGaveUp) {
                auto *mvk = dynamic_cast<Protocol_MvkFiber *>(CurrentProtocol);
                ASSERT_TRUE(mvk);
                // The protocol waits 10 s for the board; shortened, the board busy far longer.
                mvk->boardWaitMs = 500;
                rig.board.configure([](SimGalvoBoard::Knobs &k) { k.notReadyAfterDataUs = 600000000; });
                onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
                    auto *refusal = d->findChild<QLabel *>(QStringLiteral("lblRedLightStatus"));
                    refused = refusal && waitFor([&] { return refusal->isVisible(); });
                    if (runEventsPast(2 * Heartbeat::StatusTickMs))
                        panelWhileRefused = boardStatePanel(window);
                    d->reject();
                });
                clickShown(window, "pbFrame");
                ASSERT_TRUE(refused) << "the light did not start";
                ASSERT_TRUE(waitFor(boardStateLightIdle));
            } else if (row.state == BusyAtRest) {
                rig.board.configure([](SimGalvoBoard::Knobs &k) {
                    k.ready = false;
                    k.running = true;
                });
            } else {
                ASSERT_NO_FATAL_FAILURE(rig.startOnAFullBoard([&] { clickShown(window, "pbStart"); }));
            }
            ASSERT_TRUE(CurrentProtocol->IsBusy());
            ASSERT_TRUE(runEventsPast(2 * Heartbeat::StatusTickMs));
            panel = boardStatePanel(window);
            if (row.forced)
                forced = forceClose(port, row.state == JobRuns ? 2000 : 5000);
            else
                closed = closeTheWindow(window);
            if (row.state == JobRuns && window.isVisible()) {
                rig.board.configure([](SimGalvoBoard::Knobs &k) { k.fullAfterCommands = -1; });
                clickShown(window, "pbStop");
                stopped = waitFor([] { return !CurrentProtocol->IsBusy(); });
            }
        });
        qunsetenv("ZT_COMMAND_PORT");
        const bool ours = row.state == JobRuns;
        if (!ours)
            EXPECT_EQ(panel.toStdString(), "Busy") << "the fault: Framing";
        if (row.state == LightGaveUp)
            EXPECT_EQ(panelWhileRefused.toStdString(), "Busy") << "the dialog up, the light off";
        expectCloseHeldOnlyByOurJob(row.forced, ours, forced, closed);
        if (ours)
            EXPECT_TRUE(stopped);
    }
}

INSTANTIATE_TEST_SUITE_P(BoardProtocols, MvkBoardBusyWithNothingOfOurs, ::testing::Values(0, 1), boardStateProtocol);

class MvkBoardBusyWithNothingOfOursFiles : public ::testing::TestWithParam<int>
{
};

// A file handed to the command port ("LOADFILE:") is refused ("!") only while a job of ours runs,
// whose design it would replace: on a board busy at rest it is answered "OK" and opened, where it
// was refused as if a job ran.
TEST_P(MvkBoardBusyWithNothingOfOursFiles, OpenAFileFromTheCommandPort)
{
    const int protocol = GetParam();
    const struct
    {
        const char *what;
        bool jobRuns;
    } rows[] = {{"busy at rest", false}, {"a job runs", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        BoardStateRig rig(mvk_sandbox::squareProject(100));
        rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
        ASSERT_TRUE(rig.box.writeFile(QStringLiteral("Other.ztrl2"), mvk_sandbox::squareProject(1)));
        PortSender port;
        ASSERT_TRUE(port.bind());
        qputenv("ZT_COMMAND_PORT", QByteArray::number(port.port));
        QByteArray answer;
        bool opened = false, stopped = false;
        rig.run([&](MainWindow &window) {
            ASSERT_NO_FATAL_FAILURE(boardStateSquare(window, rig));
            if (row.jobRuns) {
                ASSERT_NO_FATAL_FAILURE(rig.startOnAFullBoard([&] { clickShown(window, "pbStart"); }));
            } else {
                rig.board.configure([](SimGalvoBoard::Knobs &k) {
                    k.ready = false;
                    k.running = true;
                });
            }
            ASSERT_TRUE(CurrentProtocol->IsBusy());
            answer = port.ask("LOADFILE:" + rig.box.path(QStringLiteral("Other.ztrl2")).toUtf8());
            opened = waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Other")); },
                             row.jobRuns ? 2000 : 15000);
            if (row.jobRuns) {
                rig.board.configure([](SimGalvoBoard::Knobs &k) { k.fullAfterCommands = -1; });
                clickShown(window, "pbStop");
                stopped = waitFor([] { return !CurrentProtocol->IsBusy(); });
            }
        });
        qunsetenv("ZT_COMMAND_PORT");
        EXPECT_EQ(answer.toStdString(), row.jobRuns ? "!" : "OK");
        EXPECT_EQ(opened, !row.jobRuns);
        if (row.jobRuns)
            EXPECT_TRUE(stopped);
    }
}

INSTANTIATE_TEST_SUITE_P(BoardProtocols, MvkBoardBusyWithNothingOfOursFiles, ::testing::Values(0, 1),
                         boardStateProtocol);

class MvkLaserPanelWhileTheRedLightTraces : public ::testing::TestWithParam<int>
{
};

// The Laser panel reads "Framing" while Live Framing's red light traces on the board, and "Ready"
// once the dialog is closed and the board idle.
TEST_P(MvkLaserPanelWhileTheRedLightTraces, ReadsFramingThenReady)
{
    const int protocol = GetParam();
    BoardStateRig rig;
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
    bool traced = false;
    QString whileTracing, afterClose;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(boardStateSquare(window, rig));
        onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
            traced = waitFor([&] { return boardStateMoves(rig, protocol) > 0; });
            if (runEventsPast(2 * Heartbeat::StatusTickMs))
                whileTracing = boardStatePanel(window);
            d->reject();
        });
        clickShown(window, "pbFrame");
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
        ASSERT_TRUE(runEventsPast(2 * Heartbeat::StatusTickMs));
        afterClose = boardStatePanel(window);
    });
    ASSERT_TRUE(traced);
    EXPECT_EQ(whileTracing.toStdString(), "Framing");
    EXPECT_EQ(afterClose.toStdString(), "Ready");
}

INSTANTIATE_TEST_SUITE_P(BoardProtocols, MvkLaserPanelWhileTheRedLightTraces, ::testing::Values(0, 1),
                         boardStateProtocol);

class MvkRedLightOnABoardThatStaysBusy : public ::testing::TestWithParam<int>
{
};

// Live Framing opened on a board without room for 8 s, which then takes the red light's settings
// and is busy for 12 s after them: the light's start waits for room and then for the list's start
// within the protocol's one 10 s wait, and the dialog says the light did not start 10 s after it
// opened, nothing traced. The two waits were 10 s each: the words came 18 s after the dialog
// opened (8 s for room, then the list's 10 s).
TEST_P(MvkRedLightOnABoardThatStaysBusy, IsRefusedWithinOneWait)
{
    const int protocol = GetParam();
    BoardStateRig rig;
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
    bool opened = false, refused = false, readied = false;
    qint64 refusedMs = -1;
    QString words;
    int moves = -1;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(boardStateSquare(window, rig));
        // Ready, so the click is taken, but without room.
        rig.board.configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 0; });
        onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
            opened = true;
            QElapsedTimer since;
            since.start();
            auto *refusal = d->findChild<QLabel *>(QStringLiteral("lblRedLightStatus"));
            if (!refusal) {
                d->reject();
                return;
            }
            refused = waitFor([&] {
                if (!readied && since.elapsed() >= 8000) {
                    rig.board.configure([](SimGalvoBoard::Knobs &k) {
                        k.cacheKiB = 1000;
                        k.notReadyAfterDataUs = 12000000;
                    });
                    readied = true;
                }
                return refusal->isVisible();
            });
            refusedMs = since.elapsed();
            words = refusal->text();
            d->reject();
        });
        clickShown(window, "pbFrame");
        ASSERT_TRUE(waitFor(boardStateLightIdle));
        moves = boardStateMoves(rig, protocol);
    });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(readied) << "the board had room before the words";
    ASSERT_TRUE(refused) << "the dialog says the light did not start";
    EXPECT_EQ(words.toStdString(), BoardStateRefusedWords);
    // The protocol's 10 s from the dialog's first tick, and some ticks of a loaded machine.
    EXPECT_GE(refusedMs, 9900);
    EXPECT_LT(refusedMs, 15000) << "the fault: 18 s";
    EXPECT_EQ(moves, 0) << "nothing traced";
}

INSTANTIATE_TEST_SUITE_P(BoardProtocols, MvkRedLightOnABoardThatStaysBusy, ::testing::Values(0, 1), boardStateProtocol);

// An Mvk device with no board on USB: the Laser panel reads "Disconnected", and Frame and the
// outline frame say that no device was found (the first as an error, the second as a warning)
// without opening Live Framing, never that the machine is busy; F1, the galvo key for Live
// Framing, says what Frame says.
TEST(InProcessMvkBoardState, AFrameWithNoBoardOnUsbSaysNoDeviceWasFound)
{
    BoardStateRig rig;
    // The library searches USB alone: with no board behind the backend it finds none.
    UsbBackend::install(std::make_shared<SimUsbBackend>());
    QString panel;
    QVector<DialogScript::Question> asked;
    QStringList shownStatus;
    bool framingOpened = false;
    rig.run([&](MainWindow &window) {
        ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }));
        ASSERT_TRUE(waitFor([&] { return boardStatePanel(window) == QLatin1String("Disconnected"); }))
            << boardStatePanel(window).toStdString();
        panel = boardStatePanel(window);
        window.findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
        // Live Framing, were it opened, is closed at once: the test must not hang in it.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<FrameAdvanced *>(QApplication::activeModalWidget())) {
                framingOpened = true;
                d->reject();
            }
        });
        closer.start(20);
        DialogScript script;
        for (const char *button : {"pbFrame", "pbOFrame"}) {
            clickShown(window, button);
            shownStatus << boardStateStatus(window);
        }
        // F1, Live Framing's key on a galvo device, asks what the Frame button asks.
        window.activateWindow();
        QTest::keyClick(&window, Qt::Key_F1);
        shownStatus << boardStateStatus(window);
        asked = script.questions();
    });
    EXPECT_EQ(panel.toStdString(), "Disconnected");
    EXPECT_FALSE(framingOpened);
    ASSERT_EQ(asked.size(), 3) << "Frame, the outline frame and F1";
    for (const DialogScript::Question &q : asked) {
        EXPECT_EQ(q.title.toStdString(), "No device found");
        EXPECT_EQ(q.text.toStdString(), "The laser does not appear to be connected to your computer");
    }
    EXPECT_NE(asked.at(0).picture, asked.at(1).picture) << "an error, then a warning";
    EXPECT_EQ(asked.at(2).picture, asked.at(0).picture) << "F1 as the Frame button";
    for (const QString &s : shownStatus)
        EXPECT_FALSE(s.startsWith(QLatin1String("The machine is busy"))) << s.toStdString();
}

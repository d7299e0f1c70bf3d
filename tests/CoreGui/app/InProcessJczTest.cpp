// A new user's galvo road, in-process: a JCZFiber device on an in-test JCZ board at the USB
// seam, a drawn 20 mm square, Start: the board gets the layer set-up, one jump and four marks
// and the window reports the job's time.
#include "AnswerQuestion.h"
#include "ClickShown.h"
#include "CloseRoads.h"
#include "DialogScript.h"
#include "DotPictureProject.h"
#include "FakeJczBoard.h"
#include "FrameAdvanced.h"
#include "GalvoCorrectionWizard.h"
#include "Heartbeat.h"
#include "LeftEdgeFraming.h"
#include "MainWindow.h"
#include "NextModal.h"
#include "PortSender.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "ProjectionSetupDialog.h"
#include "Protocol.h"
#include "Startup.h"
#include "UnexpectedQuestions.h"
#include "WaitFor.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMap>
#include <QPair>
#include <QPointF>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace jcz_inprocess {

const QByteArray JczPrefs = R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
    {"Name": "JCZFiber", "Type": "LibUSB", "DisplayName": "Shop fiber", "Width": 110, "Height": 110,
     "HomeOnStartup": false, "isGalvo": true,
     "Settings": {"RequireFrameBeforeStart": false}}]})";

// A 20 x 20 mm square round the field centre on layer C00.
const QByteArray JczSquareProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                 "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"20\" H=\"20\" Cr=\"0\">"
                                 "<XForm>1 0 0 1 55 55</XForm></Shape></ZentrelProject>\n";

// Every text the window shows or has shown in its message views.
QString jczShownTexts(MainWindow &window)
{
    QStringList texts;
    for (QLabel *l : window.findChildren<QLabel *>())
        texts << l->text();
    for (QPlainTextEdit *e : window.findChildren<QPlainTextEdit *>())
        texts << e->toPlainText();
    for (QTextEdit *e : window.findChildren<QTextEdit *>())
        texts << e->toPlainText();
    for (QStatusBar *s : window.findChildren<QStatusBar *>())
        texts << s->currentMessage();
    return texts.join(QLatin1Char('\n'));
}

// Once the project is open and the board idle, clicks Start as the user does and waits for the
// window to report the finished job; the list packets the board got for it go to packets.
void markOnTheBoard(MainWindow &window, FakeJczBoard &board, const QString &title, QVector<QByteArray> &packets)
{
    ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(title); }));
    ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected() && !CurrentProtocol->IsBusy(); }));
    board.clear();
    auto *start = window.findChild<QPushButton *>(QStringLiteral("pbStart"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return jczShownTexts(window).contains(QLatin1String("Job completed in 0:0")); }))
        << jczShownTexts(window).toStdString();
    for (const auto &e : board.events())
        if (e.opcode == 0)
            packets.append(e.packet);
}

} // namespace jcz_inprocess
using namespace jcz_inprocess;

TEST(InProcessJcz, StartMarksTheSquareOnTheBoard)
{
    ProgramSandbox box;
    FakeJczBoard board;
    UsbAccess::setInstance(&board);
    const QString prefs = box.path(QStringLiteral("prefs"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), JczPrefs));
    ASSERT_TRUE(box.writeFile(QStringLiteral("Square.ztrl2"), JczSquareProject));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs,
                            box.path(QStringLiteral("Square.ztrl2"))});
    QVector<QByteArray> packets;
    QString shown;
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            markOnTheBoard(window, board, QStringLiteral("Square"), packets);
            EXPECT_EQ(CurrentProtocol->BoardType(), 4);
            shown = jczShownTexts(window);
        }();
        QCoreApplication::quit();
    });
    UsbAccess::setInstance(nullptr);
    ASSERT_EQ(packets.size(), 1);
    QVector<int> ops;
    QVector<QVector<int>> moves;
    for (int at = 0; at + 12 <= packets[0].size(); at += 12) {
        const int op = FakeJczBoard::word(packets[0], at);
        if (op == 0x8002)
            continue;
        ops.append(op);
        if (op == 0x8001 || op == 0x8005)
            moves.append({op, FakeJczBoard::word(packets[0], at + 2), FakeJczBoard::word(packets[0], at + 4)});
    }
    ASSERT_FALSE(ops.isEmpty());
    EXPECT_EQ(ops.first(), 0x8051);
    // Fiber layer set-up: open-MO wait, the Q-switch period, power, speeds and delays.
    for (int op : {0x801B, 0x8012, 0x8006, 0x800C, 0x8007, 0x8008, 0x800F})
        EXPECT_TRUE(ops.contains(op)) << std::hex << op;
    // One jump, four marks round +-10 mm (6553.5 units on a 110 mm field: 595.77 per mm), back to the centre.
    ASSERT_EQ(moves.size(), 6);
    EXPECT_EQ(moves[0][0], 0x8001);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(moves[i][0], 0x8005) << i;
    EXPECT_EQ(moves[5], (QVector<int>{0x8001, 0x8000, 0x8000}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(std::abs(moves[i][1] - 0x8000), 5958) << i; // round(10 x 65535 / 110)
        EXPECT_EQ(std::abs(moves[i][2] - 0x8000), 5958) << i;
    }
}

namespace {

struct JczLens
{
    const char *name;
    int fieldMm;
    int jumpSpeedValue; // round(2500 mm/s x 65535 / field x 1.278 / 1000)
    int markSpeedValue; // round(500 mm/s x 65535 / field x 1.278 / 1000)
};

class JczFirstJob : public ::testing::TestWithParam<JczLens>
{
};

QByteArray jczPrefsFor(int fieldMm)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
    {"Name": "JCZFiber", "Type": "LibUSB", "DisplayName": "Shop fiber", "Width": %1, "Height": %1,
     "HomeOnStartup": false, "isGalvo": true,
     "Settings": {"RequireFrameBeforeStart": false, "Laser_Type": 1, "Laser_FiberType": 0,
      "Default_JumpSpeed": 2500, "Default_LaserOn_TC": 150, "Default_LaserOff_TC": 170,
      "Default_Polygon_TC": 60, "Default_End_TC": 40, "Default_MinJumpDelay": 210,
      "Default_MaxJumpDelay": 333, "Default_MaxJumpDistance": 10}}]})")
        .arg(fieldMm)
        .toUtf8();
}

} // namespace

// The first JCZ job of a fresh program on both lens sizes, decoded from the list packets: the
// square at +-10 mm of the lens centre, the device's jump speed and delays, the layer's mark
// speed and pulse period. Expected values by hand in the comments.
TEST_P(JczFirstJob, CarriesTheLensGeometryAndTheSettings)
{
    const JczLens lens = GetParam();
    ProgramSandbox box;
    FakeJczBoard board;
    UsbAccess::setInstance(&board);
    const QString prefs = box.path(QStringLiteral("prefs"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), jczPrefsFor(lens.fieldMm)));
    const QByteArray project = QStringLiteral("<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                              "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/>"
                                              "<speed Value=\"500\"/><maxPower Value=\"50\"/>"
                                              "<frequency Value=\"20000\"/></CutSetting>"
                                              "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"20\" H=\"20\" Cr=\"0\">"
                                              "<XForm>1 0 0 1 %1 %1</XForm></Shape></ZentrelProject>\n")
                                   .arg(lens.fieldMm / 2.0)
                                   .toUtf8();
    ASSERT_TRUE(box.writeFile(QStringLiteral("Square.ztrl2"), project));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs,
                            box.path(QStringLiteral("Square.ztrl2"))});
    QVector<QByteArray> packets;
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            markOnTheBoard(window, board, QStringLiteral("Square"), packets);
        }();
        // No box follows a job that ran ("Transfer failed" is a notice and needs no answer).
        for (const DialogScript::Question &q : script.questions())
            ADD_FAILURE() << q.kind.toStdString() << ": " << q.title.toStdString();
        QCoreApplication::quit();
    });
    UsbAccess::setInstance(nullptr);
    ASSERT_FALSE(packets.isEmpty());
    QMap<int, QVector<int>> firstWords; // opcode -> its first parameter, in order
    QVector<QPair<int, QPointF>> moves; // opcode, position in mm from the lens centre
    const double unitsPerMm = 65535.0 / lens.fieldMm;
    for (const QByteArray &packet : qAsConst(packets)) {
        for (int at = 0; at + 12 <= packet.size(); at += 12) {
            const int op = FakeJczBoard::word(packet, at);
            if (op == 0x8002)
                continue;
            firstWords[op].append(FakeJczBoard::word(packet, at + 2));
            if (op == 0x8001 || op == 0x8005)
                moves.append({op, QPointF((FakeJczBoard::word(packet, at + 2) - 0x8000) / unitsPerMm,
                                          (FakeJczBoard::word(packet, at + 4) - 0x8000) / unitsPerMm)});
        }
    }
    // A jump onto a corner, four marks round the square, back to the centre.
    ASSERT_EQ(moves.size(), 6);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(moves[i].first, i == 0 ? 0x8001 : 0x8005);
        // One board unit is under 0.003 mm on a 150 mm lens.
        EXPECT_NEAR(std::abs(moves[i].second.x()), 10.0, 0.005);
        EXPECT_NEAR(std::abs(moves[i].second.y()), 10.0, 0.005);
    }
    EXPECT_EQ(moves[5].second, QPointF(0, 0));
    EXPECT_EQ(firstWords.value(0x8006), QVector<int>{lens.jumpSpeedValue}) << "jump speed 2500 mm/s";
    EXPECT_EQ(firstWords.value(0x800C), QVector<int>{lens.markSpeedValue}) << "mark speed 500 mm/s";
    EXPECT_EQ(firstWords.value(0x8007), QVector<int>{150}) << "laser-on delay, us";
    EXPECT_EQ(firstWords.value(0x8008), QVector<int>{170}) << "laser-off delay, us";
    EXPECT_EQ(firstWords.value(0x800F), QVector<int>{6}) << "polygon delay 60 us in 10 us";
    // The jump from the centre to the corner is 14.1 mm, beyond the 10 mm limit: the maximum
    // delay 333 us, sent in 10 us.
    ASSERT_FALSE(firstWords.value(0x800D).isEmpty());
    EXPECT_EQ(firstWords.value(0x800D).first(), 33);
    // 20 kHz: a 50 us period, round(2e7 / 20000) = 1000.
    EXPECT_EQ(firstWords.value(0x801B), QVector<int>{1000});
}

INSTANTIATE_TEST_SUITE_P(Lenses, JczFirstJob,
                         ::testing::Values(JczLens{"Lens110", 110, 1903, 381}, JczLens{"Lens150", 150, 1396, 279}),
                         [](const ::testing::TestParamInfo<JczLens> &info) { return std::string(info.param.name); });

namespace {

struct JczWizardLens
{
    const char *name;
    int fieldMm;
    int boxMm;          // the proposed box: 10 * round(field * 0.85 / 10 + 0.5)
    int markSpeedValue; // the wizard's 300 mm/s on this lens: round(300 x 65535 / field x 1.278 / 1000)
    int jumpSpeedValue; // the device's 2500 mm/s on this lens: round(2500 x 65535 / field x 1.278 / 1000)
};

class JczWizardOnTheBoard : public ::testing::TestWithParam<JczWizardLens>
{
};

} // namespace

// The correction wizard's pattern on a JCZ board: the proposed box marks at its size in mm on
// the lens, at the speed asked for, and jumps at the device's jump speed in mm on the lens (the
// pattern goes out in a field of its own; a device speed taken as field units would jump at
// 2500 x lens / 100 mm/s).
TEST_P(JczWizardOnTheBoard, MarksTheBoxAtItsSizeInMm)
{
    const JczWizardLens lens = GetParam();
    ProgramSandbox box;
    FakeJczBoard board;
    UsbAccess::setInstance(&board);
    const QString prefs = box.path(QStringLiteral("prefs"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), jczPrefsFor(lens.fieldMm)));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs});
    QVector<QByteArray> packets;
    int proposed = -1;
    bool completed = false;
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected() && !CurrentProtocol->IsBusy(); }));
            onNextModal<GalvoCorrectionWizard>([&](GalvoCorrectionWizard *w) {
                proposed = w->findChild<QSpinBox *>(QStringLiteral("sbBoxSize"))->value();
                w->next();
                board.clear();
                w->findChild<QPushButton *>(QStringLiteral("pbStart"))->click();
                completed = waitFor([&] { return jczShownTexts(window).contains(QLatin1String("Job completed in 0:0")); });
                for (const auto &e : board.events())
                    if (e.opcode == 0)
                        packets.append(e.packet);
                w->reject();
            });
            window.findChild<QAction *>(QStringLiteral("action9_Point_Correction"))->trigger();
        }();
        // No box follows a job that ran ("Transfer failed" is a notice and needs no answer).
        for (const DialogScript::Question &q : script.questions())
            ADD_FAILURE() << q.kind.toStdString() << ": " << q.title.toStdString();
        QCoreApplication::quit();
    });
    UsbAccess::setInstance(nullptr);
    EXPECT_EQ(proposed, lens.boxMm);
    ASSERT_TRUE(completed);
    QVector<QPair<bool, QPointF>> moves; // mark?, position in mm from the lens centre
    QVector<int> markSpeeds, jumpSpeeds;
    const double unitsPerMm = 65535.0 / lens.fieldMm;
    for (const QByteArray &packet : qAsConst(packets)) {
        for (int at = 0; at + 12 <= packet.size(); at += 12) {
            const int op = FakeJczBoard::word(packet, at);
            if (op == 0x800C)
                markSpeeds.append(FakeJczBoard::word(packet, at + 2));
            if (op == 0x8006 && (jumpSpeeds.isEmpty() || jumpSpeeds.last() != FakeJczBoard::word(packet, at + 2)))
                jumpSpeeds.append(FakeJczBoard::word(packet, at + 2));
            if (op == 0x8001 || op == 0x8005)
                moves.append({op == 0x8005, QPointF((FakeJczBoard::word(packet, at + 2) - 0x8000) / unitsPerMm,
                                                    (FakeJczBoard::word(packet, at + 4) - 0x8000) / unitsPerMm)});
        }
    }
    // The box's sides are lines across the field; the glyph lies inside, the cross on 0.
    double top = -1e9, bottom = 1e9, right = -1e9, left = 1e9;
    for (int i = 1; i < moves.size(); ++i) {
        if (!moves[i].first)
            continue;
        const QPointF to = moves[i].second, from = moves[i - 1].second;
        if (std::abs(to.y() - from.y()) < 0.005 && std::abs(to.x() - from.x()) > 0.5 && std::abs(to.y()) > 1.0) {
            top = std::max(top, to.y());
            bottom = std::min(bottom, to.y());
        }
        if (std::abs(to.x() - from.x()) < 0.005 && std::abs(to.y() - from.y()) > 0.5 && std::abs(to.x()) > 1.0) {
            right = std::max(right, to.x());
            left = std::min(left, to.x());
        }
    }
    const double half = lens.boxMm / 2.0;
    EXPECT_NEAR(top, half, 0.01);
    EXPECT_NEAR(bottom, -half, 0.01);
    EXPECT_NEAR(right, half, 0.01);
    EXPECT_NEAR(left, -half, 0.01);
    EXPECT_EQ(markSpeeds, QVector<int>{lens.markSpeedValue});
    EXPECT_EQ(jumpSpeeds, QVector<int>{lens.jumpSpeedValue});
}

INSTANTIATE_TEST_SUITE_P(Lenses, JczWizardOnTheBoard,
                         ::testing::Values(JczWizardLens{"Lens70", 70, 60, 359, 2991},
                                           JczWizardLens{"Lens110", 110, 100, 228, 1903},
                                           JczWizardLens{"Lens150", 150, 130, 168, 1396}),
                         [](const ::testing::TestParamInfo<JczWizardLens> &info) { return std::string(info.param.name); });

// A picture in Dot Mode started from the window burns each dot by its shade on a JCZ board,
// wherever the dot stands in its row and whichever way its row is scanned: the fiber power word
// 0x8012 in force at each dot (percent x 40.95) is Min + (Max - Min) x shade, and the dwell 0x8003
// (10 us) 100 + 400 x shade us. A white dot that opened a row burnt at power 0.
TEST(InProcessJcz, ADotModePictureBurnsEachDotByItsShade)
{
    ProgramSandbox box;
    FakeJczBoard board;
    UsbAccess::setInstance(&board);
    const QString prefs = box.path(QStringLiteral("prefs"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), jczPrefsFor(110)));
    ASSERT_TRUE(box.writeFile(QStringLiteral("Dots.ztrl2"), dotPictureProject(20, 60)));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs,
                            box.path(QStringLiteral("Dots.ztrl2"))});
    QVector<QByteArray> packets;
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            markOnTheBoard(window, board, QStringLiteral("Dots"), packets);
        }();
        QCoreApplication::quit();
    });
    UsbAccess::setInstance(nullptr);
    QMap<QPair<int, int>, int> dots; // (power word, dwell word) -> count
    int power = -1, marks = 0;
    for (const QByteArray &packet : qAsConst(packets)) {
        for (int at = 0; at + 12 <= packet.size(); at += 12) {
            const int op = FakeJczBoard::word(packet, at);
            if (op == 0x8012)
                power = FakeJczBoard::word(packet, at + 2);
            else if (op == 0x8003)
                ++dots[{power, FakeJczBoard::word(packet, at + 2)}];
            marks += op == 0x8005;
        }
    }
    // 60 %: 2457 for 500 us; 40 %: 1638 for 300 us; 20 %: 819 for 100 us.
    const QMap<QPair<int, int>, int> expected{{{2457, 50}, 100}, {{1638, 30}, 100}, {{819, 10}, 100}};
    EXPECT_EQ(dots, expected);
    EXPECT_EQ(marks, 0) << "dots are fired where the beam stands";
}

// A JCZ device whose board is not plugged in tells the user so, in the window, instead of
// waiting for a connection without a word.
TEST(InProcessJcz, AMissingBoardIsNamedInTheWindow)
{
    ProgramSandbox box;
    FakeJczBoard board;
    board.present = false;
    UsbAccess::setInstance(&board);
    const QString prefs = box.path(QStringLiteral("prefs"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), JczPrefs));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs});
    bool shown = false;
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        shown = waitFor([&] {
            return jczShownTexts(window).contains(QLatin1String("No JCZ board found on USB - check that the laser is "
                                                                "switched on and that its USB cable is plugged in."));
        });
        QCoreApplication::quit();
    });
    UsbAccess::setInstance(nullptr);
    EXPECT_TRUE(shown);
}

namespace {

QString jczStatusOf(MainWindow &window)
{
    auto *label = window.findChild<QLabel *>(QStringLiteral("messageLabel"));
    return label ? label->text() : QString();
}

QString jczLaserPanelOf(MainWindow &window)
{
    auto *panel = window.findChild<QWidget *>(QStringLiteral("lsLaserStatus"));
    auto *line = panel ? panel->findChild<QLabel *>(QStringLiteral("lblStatus")) : nullptr;
    return line ? line->text() : QString();
}

// A JCZ device on the board given, the square open unless told not to; body runs in the window,
// the command port on port's number.
template <class Body>
void runJcz(FakeJczBoard &board, PortSender *port, bool withSquare, Body body)
{
    ProgramSandbox box;
    UsbAccess::setInstance(&board);
    if (port)
        qputenv("ZT_COMMAND_PORT", QByteArray::number(port->port));
    const QString prefs = box.path(QStringLiteral("prefs"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), JczPrefs));
    ASSERT_TRUE(box.writeFile(QStringLiteral("Square.ztrl2"), JczSquareProject));
    QStringList args{QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs};
    if (withSquare)
        args << box.path(QStringLiteral("Square.ztrl2"));
    char **argv = box.argv(args);
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            if (withSquare)
                ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }));
            body(window);
        }();
        QCoreApplication::quit();
    });
    if (port)
        qunsetenv("ZT_COMMAND_PORT");
    UsbAccess::setInstance(nullptr);
}

const char *const BusyWords = "The machine is busy and did not take this command: wait until it is done, or press Stop";

} // namespace

// A JCZ device whose board cannot be opened reads busy, yet nothing is busy: Frame, the outline
// frame and Start each say in the status line that the board is missing, in the words the window
// gave when it found it so, with the Laser panel on "Disconnected". They said the machine was
// busy and to wait or press Stop.
TEST(InProcessJcz, AMissingBoardIsSaidWhenAFrameOrAJobIsAsked)
{
    const struct
    {
        const char *what;
        bool present, opens;
        const char *words;
    } rows[] = {
        {"no board on USB", false, true,
         "No JCZ board found on USB - check that the laser is switched on and that its USB cable is plugged in."},
        {"a board another program holds", true, false,
         "A JCZ board was found but could not be opened - is another program using it, or is USB access to it "
         "not permitted?"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        FakeJczBoard board;
        board.present = row.present;
        board.opensOk = row.opens;
        QString panel;
        std::vector<std::pair<std::string, QString>> said;
        runJcz(board, nullptr, true, [&](MainWindow &window) {
            // Once the board thread has found it missing (the project's opening wrote over the
            // words in the status line since).
            ASSERT_TRUE(waitFor([&] { return CurrentProtocol->MissingMachineText() == QLatin1String(row.words); }))
                << jczStatusOf(window).toStdString();
            ASSERT_TRUE(runEventsPast(2 * Heartbeat::StatusTickMs));
            panel = jczLaserPanelOf(window);
            for (const char *button : {"pbFrame", "pbOFrame", "pbStart"}) {
                clickShown(window, button);
                said.emplace_back(button, jczStatusOf(window));
            }
        });
        EXPECT_EQ(panel.toStdString(), "Disconnected");
        ASSERT_EQ(said.size(), 3u);
        for (const auto &s : said)
            EXPECT_EQ(s.second.toStdString(), row.words) << s.first << " (the fault: " << BusyWords << ")";
    }
}

// A JCZ board busy with nothing of the program's own (it turned busy at rest), or none there:
// the Laser panel reads the board's state, the command port's FORCECLOSE ends the program and
// closing the window asks nothing. Only a job of the program's own holds them: FORCECLOSE is
// then answered "!" (a forced close would leave the laser burning with nobody at the program)
// and the close asks "Confirm Close". The busy board read "Framing", FORCECLOSE was answered "!"
// and the close asked about a stream that did not run.
TEST(InProcessJcz, OnlyAJobOfOursHoldsTheProgramsClose)
{
    enum State { BusyAtRest, NoBoard, JobRuns };
    const struct
    {
        const char *what;
        State state;
        bool forced; // FORCECLOSE, else the window's close
    } rows[] = {
        {"busy at rest, FORCECLOSE", BusyAtRest, true},
        {"busy at rest, the window closed", BusyAtRest, false},
        {"no board, FORCECLOSE", NoBoard, true},
        {"a job runs, FORCECLOSE", JobRuns, true},
        {"a job runs, the window closed", JobRuns, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        FakeJczBoard board;
        board.present = row.state != NoBoard;
        PortSender port;
        ASSERT_TRUE(port.bind());
        QString panel;
        ForceCloseOutcome forced;
        WindowCloseOutcome closed;
        bool stopped = false;
        runJcz(board, &port, true, [&](MainWindow &window) {
            if (row.state == NoBoard) {
                ASSERT_TRUE(waitFor([] { return !CurrentProtocol->MissingMachineText().isEmpty(); }));
            } else {
                ASSERT_TRUE(waitFor([] { return CurrentProtocol->IsConnected() && !CurrentProtocol->IsBusy(); }));
            }
            if (row.state == BusyAtRest) {
                board.set([](FakeJczBoard &b) { b.busyAtRest = true; });
                ASSERT_TRUE(waitFor([] { return CurrentProtocol->IsBusy(); }));
            } else if (row.state == JobRuns) {
                // Busy once it starts the list, until a stop.
                board.set([](FakeJczBoard &b) { b.busyPollsAfterStart = 1 << 30; });
                board.clear();
                clickShown(window, "pbStart");
                ASSERT_TRUE(waitFor([&] {
                    for (const auto &e : board.events())
                        if (e.opcode == 0x0005)
                            return true;
                    return false;
                }));
            }
            ASSERT_TRUE(runEventsPast(2 * Heartbeat::StatusTickMs));
            panel = jczLaserPanelOf(window);
            if (row.forced)
                forced = forceClose(port, row.state == JobRuns ? 2000 : 5000);
            else
                closed = closeTheWindow(window);
            if (row.state == JobRuns && window.isVisible()) {
                clickShown(window, "pbStop");
                stopped = waitFor([] { return !CurrentProtocol->IsBusy(); });
            }
            // The program's shut-down waits for a busy board.
            board.set([](FakeJczBoard &b) { b.busyAtRest = false; });
        });
        const bool ours = row.state == JobRuns;
        if (row.state == BusyAtRest)
            EXPECT_EQ(panel.toStdString(), "Busy") << "the fault: Framing";
        expectCloseHeldOnlyByOurJob(row.forced, ours, forced, closed);
        if (ours)
            EXPECT_TRUE(stopped);
    }
}

// The Laser panel reads "Framing" while Live Framing's red light streams to the board, and
// "Ready" once the dialog is closed and the board idle.
TEST(InProcessJcz, TheLaserPanelReadsFramingWhileTheRedLightTraces)
{
    FakeJczBoard board;
    bool traced = false;
    QString whileTracing, afterClose;
    runJcz(board, nullptr, true, [&](MainWindow &window) {
        ASSERT_TRUE(waitFor([] { return CurrentProtocol->IsConnected() && !CurrentProtocol->IsBusy(); }));
        window.findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
        board.clear();
        onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
            traced = waitFor([&] {
                for (const auto &e : board.events())
                    if (e.opcode == 0)
                        return true;
                return false;
            });
            if (runEventsPast(2 * Heartbeat::StatusTickMs))
                whileTracing = jczLaserPanelOf(window);
            d->reject();
        });
        clickShown(window, "pbFrame");
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
        ASSERT_TRUE(runEventsPast(2 * Heartbeat::StatusTickMs));
        afterClose = jczLaserPanelOf(window);
    });
    ASSERT_TRUE(traced);
    EXPECT_EQ(whileTracing.toStdString(), "Framing");
    EXPECT_EQ(afterClose.toStdString(), "Ready");
}

// Live framing of a design on the field's left edge, every frame kind: the red light jumps to the
// real corner of each shape and traces nothing else (the rows and the arithmetic in
// LeftEdgeFraming.h). The board traces with jumps only; with blanking on, the light goes off
// (port word 0 for bit 4, active high) before each contour's first jump.
TEST(InProcessJcz, LiveFramingOfADesignOnTheLeftEdgeJumpsToEveryCorner)
{
    ProgramSandbox box;
    FakeJczBoard board;
    UsbAccess::setInstance(&board);
    const QString prefs = box.path(QStringLiteral("prefs"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"),
                              QByteArray(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "JCZFiber", "Type": "LibUSB", "DisplayName": "Shop fiber", "Width": 110, "Height": 110,
         "HomeOnStartup": false, "isGalvo": true, "Settings": {"RequireFrameBeforeStart": false,
         "RedLightPortBit": 4, "RedLightBlanking": true, )")
                                  + left_edge::RedDotSettings + "}}]}"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("Edge.ztrl2"), left_edge::Project));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs,
                            box.path(QStringLiteral("Edge.ztrl2"))});
    const std::vector<left_edge::Frame> frames = left_edge::frames();
    // The list packets' commands in order: 0x8001 goes to the point at its x and y words (32768
    // the lens centre, 65535 / 110 a mm); 0x8011 sets the port, 0 the light off and 16 on. A
    // contour begins where the light comes on again: the board leaves out a jump to where it
    // stands (a closed job hull's), so the light may go off and on without one. The command
    // 0x001F stops the list in hand: what the board traces next is the list that follows.
    const auto record = [&] {
        const auto mm = [](int word) { return (word - 0x8000) * 110.0 / 65535.0; };
        left_edge::BoardRecord taken;
        left_edge::BoardPoint beam;
        bool placed = false, dark = false;
        for (const FakeJczBoard::Event &e : board.events()) {
            if (e.opcode == 0x001F) {
                ++taken.drops;
                taken.contours.clear();
                placed = dark = false;
            }
            if (e.opcode != 0)
                continue;
            for (int at = 0; at + 12 <= e.packet.size(); at += 12) {
                const int op = FakeJczBoard::word(e.packet, at), value = FakeJczBoard::word(e.packet, at + 2);
                if (op == 0x8001) {
                    beam = {mm(value), mm(FakeJczBoard::word(e.packet, at + 4))};
                    placed = true;
                    if (!dark && !taken.contours.empty())
                        taken.contours.back().push_back(beam);
                } else if (op == 0x8011 && value == 0) {
                    dark = true;
                } else if (op == 0x8011 && value == 16 && dark) {
                    dark = false;
                    if (placed)
                        taken.contours.push_back({beam});
                }
            }
        }
        if (!taken.contours.empty())
            taken.contours.pop_back();
        return taken;
    };
    bool opened = false;
    std::vector<std::vector<left_edge::BoardContour>> seen;
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Edge")); }));
            ASSERT_TRUE(waitFor(
                [] { return CurrentProtocol && CurrentProtocol->IsConnected() && !CurrentProtocol->IsBusy(); }));
            onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
                opened = true;
                seen = left_edge::frameEach(d, frames, [&] { board.clear(); }, record);
                d->reject();
            });
            QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("pbFrame")), Qt::LeftButton);
            ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
        }();
        QCoreApplication::quit();
    });
    UsbAccess::setInstance(nullptr);
    ASSERT_TRUE(opened);
    left_edge::expectTheRounds(frames, seen);
}

namespace {

// A 100 x 12 mm rectangle round the field centre on a fill layer of 0.001 mm rows: 12,000 rows
// of 100 mm, one scan path.
const QByteArray JczFineFillProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                      "<CutSetting type=\"Scan\"><index Value=\"0\"/><name Value=\"Fine\"/>"
                                      "<interval Value=\"0.001\"/><overscan Value=\"0\"/>"
                                      "<scanOpt Value=\"individual\"/></CutSetting>"
                                      "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"100\" H=\"12\" Cr=\"0\">"
                                      "<XForm>1 0 0 1 55 55</XForm></Shape></ZentrelProject>\n";

// Laser Tools > Cylinder Correction Setup: on, an object of the given diameter, the mirrors
// 100 mm above it. True when the correction is on.
bool correctForCylinder(MainWindow &window, double diameter)
{
    onNextModal<ProjectionSetupDialog>([diameter](ProjectionSetupDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("cbEnable"))->setChecked(true);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbDiameter"))->setValue(diameter);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbFocus"))->setValue(100.0);
        d->accept();
    });
    window.findChild<QAction *>(QStringLiteral("actionCylinderProject"))->trigger();
    bool on = false;
    return CurrentProtocol->IsCylinderCorrectionOn(on) && on;
}

} // namespace

// A cylinder job the correction cannot warp says so before it starts: on a 1000 mm cylinder the
// steps along the curved direction are about 1 mm, so the fill's one scan path needs some 1.2
// million points, past the warp's 1,000,000. The user is asked; No sends the board nothing, Yes
// marks the job uncorrected.
TEST(InProcessJcz, ACylinderJobTheCorrectionCannotWarpIsAskedAboutBeforeItStarts)
{
    ProgramSandbox box;
    FakeJczBoard board;
    UsbAccess::setInstance(&board);
    const QString prefs = box.path(QStringLiteral("prefs"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), JczPrefs));
    ASSERT_TRUE(box.writeFile(QStringLiteral("Fine.ztrl2"), JczFineFillProject));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs,
                            box.path(QStringLiteral("Fine.ztrl2"))});
    QVector<DialogScript::Question> questions;
    int listPackets = -1;
    bool corrected = false;
    int lowestX = 0x10000, highestX = -1;
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Fine")); }));
            ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected() && !CurrentProtocol->IsBusy(); }));
            // A 1000 mm object, the mirrors 100 mm above it.
            corrected = correctForCylinder(window, 1000.0);
            board.clear();
            script.answerMessage(false);
            auto *start = window.findChild<QPushButton *>(QStringLiteral("pbStart"));
            ASSERT_NE(start, nullptr);
            QTest::mouseClick(start, Qt::LeftButton);
            waitFor([&] { return !script.questions().isEmpty(); }, 60000);
            QTest::qWait(500);
            questions = script.questions();
            listPackets = 0;
            for (const auto &e : board.events())
                if (e.opcode == 0)
                    ++listPackets;

            // Yes marks the fill as it is drawn, uncorrected.
            board.clear();
            script.answerMessage(true);
            QTest::mouseClick(start, Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return jczShownTexts(window).contains(QLatin1String("Job completed in")); }, 120000))
                << jczShownTexts(window).toStdString();
            questions += script.questions().mid(questions.size());
            for (const auto &e : board.events()) {
                if (e.opcode != 0)
                    continue;
                for (int at = 0; at + 12 <= e.packet.size(); at += 12) {
                    if (FakeJczBoard::word(e.packet, at) != 0x8005)
                        continue;
                    const int x = FakeJczBoard::word(e.packet, at + 2);
                    lowestX = std::min(lowestX, x);
                    highestX = std::max(highestX, x);
                }
            }
        }();
        QCoreApplication::quit();
    });
    UsbAccess::setInstance(nullptr);
    EXPECT_TRUE(corrected);
    ASSERT_EQ(questions.size(), 2);
    for (const DialogScript::Question &q : questions) {
        EXPECT_EQ(q.title, QStringLiteral("Cylinder Correction"));
        EXPECT_EQ(q.text,
                  QStringLiteral("A path would need more than 1000000 points on the cylinder; it is left unwarped.\n"
                                 "That path would be cut without the cylinder correction.\n\nDo you wish to continue?"));
    }
    EXPECT_EQ(listPackets, 0);
    // The rows end 50 mm either side of the centre: round(50 x 65535 / 110) = 29789 units. Warped
    // onto the cylinder they would end near 48.7 mm (29015 units).
    EXPECT_NEAR(lowestX, 0x8000 - 29789, 2);
    EXPECT_NEAR(highestX, 0x8000 + 29789, 2);
}

// The cylinder questions of Start met as the user meets them, the real box answered No by a
// click on its button and by Escape: each comes up alone, holds the mouse and the keys, and the
// board gets nothing. On a 10 mm cylinder the 20 mm square cannot be reached whole (asked
// before planning); on a 1000 mm one the fine fill is past what the warp takes (asked while
// the plan's progress window steps back).
TEST(InProcessJcz, CylinderQuestionsAreAnsweredNoByClickOrEscapeAndTheBoardGetsNothing)
{
    const struct Row
    {
        const char *name;
        QByteArray project;
        double diameter;
        const char *title;
        const char *textStart;
    } rows[] = {
        {"design beyond the reachable span", JczSquareProject, 10.0, "Impossible Cylinder Correction",
         "With the given cylinder correction parameters ("},
        {"path the warp refuses", JczFineFillProject, 1000.0, "Cylinder Correction",
         "A path would need more than 1000000 points on the cylinder; it is left unwarped.\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ProgramSandbox box;
        FakeJczBoard board;
        UsbAccess::setInstance(&board);
        const QString prefs = box.path(QStringLiteral("prefs"));
        ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), JczPrefs));
        ASSERT_TRUE(box.writeFile(QStringLiteral("Cylinder.ztrl2"), row.project));
        char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs,
                                box.path(QStringLiteral("Cylinder.ztrl2"))});
        RunZentrel(box.argc(), argv, [&](MainWindow &window) {
            [&] {
                ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Cylinder")); }));
                ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected() && !CurrentProtocol->IsBusy(); }));
                ASSERT_TRUE(correctForCylinder(window, row.diameter));
                for (bool byEscape : {false, true}) {
                    SCOPED_TRACE(byEscape ? "Escape" : "click");
                    board.clear();
                    MetQuestion met;
                    answerNextQuestion(window, QStringLiteral("&No"), byEscape, met);
                    clickShown(window, "pbStart");
                    expectAnsweredAlone(window, met, QLatin1String(row.title), QLatin1String(row.textStart));
                    // A job's list packets would have reached the board by now.
                    ASSERT_TRUE(runEventsPast(300));
                    int listPackets = 0;
                    for (const auto &e : board.events())
                        if (e.opcode == 0)
                            ++listPackets;
                    EXPECT_EQ(listPackets, 0);
                }
            }();
            QCoreApplication::quit();
        });
        UsbAccess::setInstance(nullptr);
    }
}

// Rotary and repeat marking as a new user meets them, in-process: an Mvk fiber device, the built
// board library beside the program and a simulated board behind the fake USB backend. What is
// checked is what the board took: its decoded list, the external axis moves among the jobs, and
// the job reports the window gets.
#include "DialogScript.h"
#include "EditWindow.h"
#include "FrameAdvanced.h"
#include "FrameOutlines.h"
#include "MainWindow.h"
#include "MvkBoardSandbox.h"
#include "NextModal.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol_MvkFiber.h"
#include "Protocol.h"
#include "RepeatMarking_Galvo.h"
#include "LaserPanel.h"
#include "RotaryRunner_Frame.h"
#include "RotaryRunner_Galvo.h"
#include "RotarySetupDialog_Galvo.h"
#include "Startup.h"
#include "UnexpectedQuestions.h"
#include "WaitFor.h"
#include "WindowTimerWatch.h"
#include "WorkArea.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using mvk_sandbox::MvkRig;

namespace {

constexpr std::uint16_t AxisDistance = 0x0230; // pulses of axes 0 and 1, their directions
constexpr std::uint16_t MoveTo = 0x0241;       // a jump
constexpr std::uint16_t LineTo = 0x0243;       // a mark

quint32 bigEndian32(const std::vector<std::uint8_t> &b, std::size_t at)
{
    return quint32(b[at]) << 24 | quint32(b[at + 1]) << 16 | quint32(b[at + 2]) << 8 | quint32(b[at + 3]);
}
quint16 bigEndian16(const std::vector<std::uint8_t> &b, std::size_t at) { return quint16(b[at] << 8 | b[at + 1]); }

// The board's list read back: the jobs it marked and every move of external axis 0, signed.
// A job's list starts with a jump to the field centre; its points are the x of every later jump
// and mark, up to the next axis move. A list that marks nothing (a closing job) is no job.
struct BoardRun
{
    struct Job
    {
        int axisSteps = 0; // where axis 0 stood: the sum of the moves before
        int centreX = -1;
        int marks = 0;
        std::vector<int> x;
    };
    std::vector<Job> jobs;
    std::vector<int> axisMoves;
    int axisSteps = 0;

    explicit BoardRun(const std::vector<SimGalvoBoard::Command> &list)
    {
        Job job;
        auto close = [&] {
            if (job.marks > 0)
                jobs.push_back(job);
            job = Job();
        };
        for (const SimGalvoBoard::Command &c : list) {
            if (c.bytes.size() < 12)
                continue;
            if (c.code == AxisDistance) {
                close();
                const int pulses = int(bigEndian32(c.bytes, 2));
                const int move = (c.bytes[10] & 0x1) ? -pulses : pulses;
                axisMoves.push_back(move);
                axisSteps += move;
            } else if (c.code == MoveTo || c.code == LineTo) {
                const int x = bigEndian16(c.bytes, 4);
                if (job.centreX < 0) {
                    job.axisSteps = axisSteps;
                    job.centreX = x;
                    continue;
                }
                job.x.push_back(x);
                job.marks += c.code == LineTo;
            }
        }
        close();
    }
};

// Board units a millimetre: the 16-bit field spans the 110 mm lens field.
constexpr double UnitsPerMm = 65536.0 / 110.0;

bool connected()
{
    return CurrentProtocol && CurrentProtocol->IsConnected() && !CurrentProtocol->IsBusy();
}

template <class D> bool runFinished(D *d)
{
    auto *start = d->template findChild<QPushButton *>(QStringLiteral("pbStart"));
    return d->state() == 0 && start && start->isEnabled();
}

// Laser Tools > Rotary Setup, the rotary switched on, OK.
void turnTheRotaryOn(MainWindow &window)
{
    onNextModal<RotarySetupDialog_Galvo>([&](RotarySetupDialog_Galvo *d) {
        if (auto *enable = d->findChild<QCheckBox *>(QStringLiteral("cbEnableRotary")))
            enable->setChecked(true);
        d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    window.findChild<QAction *>(QStringLiteral("actionRotary_Setup"))->trigger();
}

// Runs the program on the rig's board, the square open unless told not; once the window shows
// it and the board is idle, runs the steps with a script that fails on unexpected questions.
void runOnBoard(MvkRig &rig, bool withSquare, const std::function<void(MainWindow &, DialogScript &)> &steps)
{
    char **argv = rig.argv(withSquare);
    RunZentrel(rig.box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            if (withSquare)
                ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }));
            ASSERT_TRUE(waitFor(connected));
            steps(window, script);
        }();
        QCoreApplication::quit();
    });
}

void pressClose(QDialog *d)
{
    auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    QPushButton *close = box->button(QDialogButtonBox::Close);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
}

} // namespace

// Laser Tools › Repeat Marking on the square: the default rotating motor of 5000 steps a turn,
// 90° four times. Each run is the window's Start, so the board marks the square four times, with
// the axis at 0, 1250, 2500 and 3750 steps, and then turns on 1250 to complete the turn.
TEST(InProcessGalvoRotary, RepeatMarkingTurnsTheAxisAQuarterBetweenFourJobs)
{
    MvkRig rig;
    bool opened = false, finished = false;
    int completed = -1, reported = -1;
    std::vector<SimGalvoBoard::Command> list;
    runOnBoard(rig, true, [&](MainWindow &window, DialogScript &) {
        rig.board.clearRecords();
        mvk_sandbox::ReportCounter reports(CurrentProtocol);
        onNextModal<RepeatMarking_Galvo>([&](RepeatMarking_Galvo *d) {
            opened = d->windowTitle() == QLatin1String("Repeat Marking");
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pbStart")), Qt::LeftButton);
            finished = waitFor([&] { return runFinished(d); }, 120000);
            completed = d->findChild<QSpinBox *>(QStringLiteral("sbCompleted"))->value();
            reported = reports.completed;
            list = rig.board.listCommands();
            pressClose(d);
        });
        QAction *repeat = window.findChild<QAction *>(QStringLiteral("actionRepeat_Marking"));
        ASSERT_NE(repeat, nullptr);
        ASSERT_TRUE(repeat->isEnabled());
        repeat->trigger();
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(finished);
    EXPECT_EQ(completed, 4);
    EXPECT_EQ(reported, 1) << "the sequence reports once, at its last job";
    const BoardRun run(list);
    ASSERT_EQ(run.jobs.size(), 4u);
    std::vector<int> at;
    for (const BoardRun::Job &job : run.jobs) {
        at.push_back(job.axisSteps);
        // One mark a side, each 20 mm side cut by the library into ten marks of 2 mm.
        EXPECT_EQ(job.marks, 40);
    }
    EXPECT_EQ(at, (std::vector<int>{0, 1250, 2500, 3750}));
    // Three quarter turns between the jobs, then one more forward instead of 3750 back.
    EXPECT_EQ(run.axisMoves, (std::vector<int>{1250, 1250, 1250, 1250}));
    EXPECT_EQ(run.axisSteps, 5000);
}

// Rotary Setup, rotary on (Repeat Marking now refuses), a line drawn, Start: the "Rotary
// Marking" runner opens; its Start turns the rotary to each 5 mm slice of the 12 mm line and
// marks the slice there, centred on the field, and the run ends with the rotary back at its start.
// Its Frame then steps from segment to segment, turning the rotary to each.
TEST(InProcessGalvoRotary, RotaryMarkingMarksADrawnLineSliceBySlice)
{
    MvkRig rig;
    bool setupOpened = false, runnerOpened = false, finished = false, closed = false;
    // While the runner watches the head's start and frame inputs, the window's poll leaves them.
    bool suspendedDuringRun = false, suspendedAfter = true;
    bool rotaryOn = false, repeatOpened = false;
    int reported = -1;
    QString refusal;
    QString title;
    std::vector<SimGalvoBoard::Command> list;
    bool framed = false;
    std::vector<int> frameMoves;
    runOnBoard(rig, false, [&](MainWindow &window, DialogScript &script) {
        onNextModal<RotarySetupDialog_Galvo>([&](RotarySetupDialog_Galvo *d) {
            auto *enable = d->findChild<QCheckBox *>(QStringLiteral("cbEnableRotary"));
            setupOpened = enable && enable->isVisible();
            if (enable)
                enable->setChecked(true);
            d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        });
        window.findChild<QAction *>(QStringLiteral("actionRotary_Setup"))->trigger();
        ASSERT_TRUE(setupOpened);
        ASSERT_TRUE(CurrentProtocol->GetRotaryEnabled(rotaryOn));
        ASSERT_TRUE(rotaryOn);

        // With rotary mode on, Repeat Marking refuses to open.
        QTimer::singleShot(500, [&] {
            if (auto *d = qobject_cast<RepeatMarking_Galvo *>(QApplication::activeModalWidget())) {
                repeatOpened = true;
                d->reject();
            }
        });
        window.findChild<QAction *>(QStringLiteral("actionRepeat_Marking"))->trigger();
        ASSERT_FALSE(script.questions().isEmpty());
        refusal = script.questions().last().title + QLatin1Char('/') + script.questions().last().text;

        // A 12 mm line across the bed's middle with the line tool: two clicks and Escape.
        auto *canvas = window.findChild<EditWindow *>();
        ASSERT_NE(canvas, nullptr);
        window.findChild<QAction *>(QStringLiteral("actionDraw_Lines"))->trigger();
        auto screen = [&](Point2 world) {
            const Point2 s = canvas->worldToScreen(world);
            return QPoint(qRound(s.x), qRound(s.y));
        };
        QTest::mouseClick(canvas, Qt::LeftButton, {}, screen(Point2(49.0f, 55.0f)));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, screen(Point2(61.0f, 55.0f)));
        QTest::keyClick(canvas, Qt::Key_Escape);

        rig.board.clearRecords();
        mvk_sandbox::ReportCounter reports(CurrentProtocol);
        onNextModal<RotaryRunner_Galvo>([&](RotaryRunner_Galvo *d) {
            runnerOpened = true;
            suspendedDuringRun = window.laserPanel()->triggersSuspended();
            title = d->windowTitle();
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pbStart")), Qt::LeftButton);
            finished = waitFor([&] { return runFinished(d); }, 120000);
            reported = reports.completed;
            list = rig.board.listCommands();

            // Frame on an object of 10 mm typed in: two segments over the line, each framed with
            // the axis turned to that segment's own position.
            auto *diameter = d->findChild<QDoubleSpinBox *>(QStringLiteral("sbObjDiameter"));
            ASSERT_NE(diameter, nullptr);
            diameter->selectAll();
            QTest::keyClicks(diameter, QStringLiteral("10"));
            rig.board.clearRecords();
            onNextModal<RotaryRunner_Frame>([&](RotaryRunner_Frame *f) {
                const auto axisMoves = [&] { return BoardRun(rig.board.listCommands()).axisMoves.size(); };
                framed = waitFor([&] { return axisMoves() == 1; });
                QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("pbNextSlice")), Qt::LeftButton);
                framed = framed && waitFor([&] { return axisMoves() == 2; });
                frameMoves = BoardRun(rig.board.listCommands()).axisMoves;
                f->reject();
            });
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pbFrame")), Qt::LeftButton);
            pressClose(d);
            closed = !d->isVisible();
        });
        auto *start = window.findChild<QPushButton *>(QStringLiteral("pbStart"));
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(start->isVisible() && start->isEnabled());
        QTest::mouseClick(start, Qt::LeftButton);
        suspendedAfter = window.laserPanel()->triggersSuspended();
    });
    EXPECT_TRUE(suspendedDuringRun);
    EXPECT_FALSE(suspendedAfter);
    EXPECT_FALSE(repeatOpened);
    EXPECT_EQ(refusal, QStringLiteral("Rotary mode enabled/You currently have rotary mode enabled.\nPlease disable "
                                      "rotary mode to use Repeat Marking."));
    ASSERT_TRUE(runnerOpened);
    EXPECT_EQ(title, QStringLiteral("Rotary Marking"));
    ASSERT_TRUE(finished);
    EXPECT_TRUE(closed);
    EXPECT_EQ(reported, 1) << "three slices and the closing job report once";
    const BoardRun run(list);
    // 12 mm in slices of 5 mm: three slice jobs, then the closing job, which marks nothing.
    ASSERT_EQ(run.jobs.size(), 3u);
    // One move to each slice and one back to where the run started.
    ASSERT_EQ(run.axisMoves.size(), 4u);
    EXPECT_EQ(run.axisSteps, 0);
    // The line spans 48.975 to 61.025 with its margins, 6.025 mm before the bed's middle to 6.025
    // after. Slice centres, half a 5.1 mm slice past each 5 mm start: -3.475, 1.525 and 6.525 mm,
    // of 157.08 mm a turn of 5000 steps, cut toward zero: -110.6, 48.5, 207.7.
    std::vector<int> at;
    for (const BoardRun::Job &job : run.jobs)
        at.push_back(job.axisSteps);
    EXPECT_EQ(at, (std::vector<int>{-110, 48, 207}));
    EXPECT_EQ(run.axisMoves, (std::vector<int>{-110, 158, 159, -207}));

    // Each slice is marked round the field centre, where the head meets the turned object: the
    // middle slice, 5 mm and the 0.1 mm overlap of the line, stands evenly about it, and no
    // point of any slice lies further from it than half of that.
    const BoardRun::Job &middle = run.jobs[1];
    ASSERT_FALSE(middle.x.empty());
    const auto [lo, hi] = std::minmax_element(middle.x.begin(), middle.x.end());
    EXPECT_NEAR((*hi - *lo) / UnitsPerMm, 5.1, 0.02);
    EXPECT_NEAR((*lo + *hi) / 2.0, middle.centreX, 0.03 * UnitsPerMm);
    for (const BoardRun::Job &job : run.jobs) {
        EXPECT_EQ(job.centreX, middle.centreX);
        for (int x : job.x)
            EXPECT_LE(std::abs(x - job.centreX) / UnitsPerMm, 2.57) << "a point off its slice at " << job.axisSteps;
    }

    // Ø10: 31.416 mm a turn; a chord within 1.5 mm of the surface needs 4 segments a turn, of
    // 7.854 mm, so the 12.05 mm of the line take two, centred 3.927 and 11.781 mm past 48.975,
    // that is at -2.098 and 5.756 mm from the field centre: -333.9 and 916.1 of 5000 steps, cut
    // toward zero. The board is moved to each in turn: -333, then on by 916 + 333.
    EXPECT_TRUE(framed);
    EXPECT_EQ(frameMoves, (std::vector<int>{-333, 1249}));
}

namespace {

// The y of every mark in a list of board protocol 0, mm from the lens centre.
std::vector<double> markYs(const std::vector<SimGalvoBoard::Command> &list, double lensMm)
{
    std::vector<double> out;
    for (const mvk_sandbox::Move &m : mvk_sandbox::movesOf(list, 0, lensMm))
        if (m.mark)
            out.push_back(m.yMm);
    return out;
}

// A 150 mm lens stored with a height of 100 (the device wizard once let one be typed), its rotary
// turning along X, and a 12 x 2 mm bar centred on (75, 90).
const QByteArray WideFieldPrefs = R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
    {"Name": "MvkFiber", "Type": "None", "DisplayName": "Shop galvo", "Width": 150, "Height": 100,
     "HomeOnStartup": false, "Settings": {"RequireFrameBeforeStart": false, "rotaryAxis": 0}}]})";
const QByteArray BarProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                  "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                  "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"12\" H=\"2\" Cr=\"0\">"
                                  "<XForm>1 0 0 1 75 90</XForm></Shape></ZentrelProject>\n";

} // namespace

// On that field the work area is the lens's square, and the rotary's frame of each segment and
// the slices it marks lie across the rotary's axis where the bar is: y 89..91 is 14..16 mm from
// the lens centre (75, 75). Before, the slices centred on half the stored height, (75, 50), and
// were marked at 39..41 mm, 25 mm from the frame, which centred on the lens.
TEST(InProcessGalvoRotary, OnAFieldStoredNonSquareTheFrameAndTheSlicesMeetTheBar)
{
    MvkRig rig(BarProject);
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), WideFieldPrefs));
    bool framed = false, finished = false;
    float bedWidth = 0, bedHeight = 0;
    std::vector<SimGalvoBoard::Command> frameList, sliceList;
    runOnBoard(rig, true, [&](MainWindow &window, DialogScript &) {
        bedWidth = WorkArea::instance().bedWidth;
        bedHeight = WorkArea::instance().bedHeight;
        turnTheRotaryOn(window);

        onNextModal<RotaryRunner_Galvo>([&](RotaryRunner_Galvo *d) {
            rig.board.clearRecords();
            onNextModal<RotaryRunner_Frame>([&](RotaryRunner_Frame *f) {
                framed = waitFor([&] { return markYs(rig.board.listCommands(), 150.0).size() >= 8; });
                frameList = rig.board.listCommands();
                f->reject();
            });
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pbFrame")), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return !CurrentProtocol->IsBusy(); }));
            rig.board.clearRecords();
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pbStart")), Qt::LeftButton);
            finished = waitFor([&] { return runFinished(d); }, 120000);
            sliceList = rig.board.listCommands();
            pressClose(d);
        });
        auto *start = window.findChild<QPushButton *>(QStringLiteral("pbStart"));
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
    });
    EXPECT_EQ(bedWidth, 150.0f);
    EXPECT_EQ(bedHeight, 150.0f);
    ASSERT_TRUE(framed);
    ASSERT_TRUE(finished);
    for (const auto *list : {&frameList, &sliceList}) {
        SCOPED_TRACE(list == &frameList ? "frame" : "slices");
        const std::vector<double> ys = markYs(*list, 150.0);
        ASSERT_FALSE(ys.empty());
        const auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
        // Within the bar's margins of a few hundredths.
        EXPECT_NEAR(*lo, 14.0, 0.06);
        EXPECT_NEAR(*hi, 16.0, 0.06);
    }
}

// Rotary framing on a board that stays busy after each chunk it takes for longer than the
// protocol waits for it: the red light's start for the first segment is refused, the dialog says
// so and nothing is traced. Once the board is ready again, the next step traces its segment and
// the words go. The dialog showed "Framing segment 1 of …" while the board traced nothing.
TEST(InProcessGalvoRotary, FramingOnABoardThatStaysBusySaysTheLightDidNotStart)
{
    MvkRig rig;
    bool opened = false, refusedShown = false, tracedAfter = false, refusalGone = false;
    int marksWhileRefused = -1;
    QString refusalText;
    runOnBoard(rig, true, [&](MainWindow &window, DialogScript &) {
        auto *mvk = dynamic_cast<Protocol_MvkFiber *>(CurrentProtocol);
        ASSERT_TRUE(mvk);
        // The protocol waits 10 s for the board; shortened, the board busy for four times that.
        mvk->boardWaitMs = 500;
        turnTheRotaryOn(window);
        onNextModal<RotaryRunner_Galvo>([&](RotaryRunner_Galvo *d) {
            rig.board.clearRecords();
            rig.board.configure([](SimGalvoBoard::Knobs &k) { k.notReadyAfterDataUs = 2000000; });
            onNextModal<RotaryRunner_Frame>([&](RotaryRunner_Frame *f) {
                opened = true;
                auto *refusal = f->findChild<QLabel *>(QStringLiteral("lblRedLightStatus"));
                if (!refusal) {
                    f->reject();
                    return;
                }
                refusedShown = waitFor([&] { return refusal->isVisible(); });
                refusalText = refusal->text();
                marksWhileRefused = rig.count(LineTo);
                rig.board.configure([](SimGalvoBoard::Knobs &k) { k.notReadyAfterDataUs = 0; });
                QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("pbNextSlice")), Qt::LeftButton);
                tracedAfter = waitFor([&] { return rig.count(LineTo) > 0; });
                refusalGone = waitFor([&] { return !refusal->isVisible(); });
                f->reject();
            });
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pbFrame")), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return !CurrentProtocol->IsBusy(); }));
            pressClose(d);
        });
        auto *start = window.findChild<QPushButton *>(QStringLiteral("pbStart"));
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
    });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(refusedShown) << "the dialog says the light did not start";
    EXPECT_EQ(refusalText.toStdString(), "The red light did not start: the laser stayed busy.");
    EXPECT_EQ(marksWhileRefused, 0) << "nothing traced";
    EXPECT_TRUE(tracedAfter);
    EXPECT_TRUE(refusalGone);
}

namespace {

bool redLightIdle()
{
    auto *mvk = dynamic_cast<Protocol_MvkFiber *>(CurrentProtocol);
    return mvk && !mvk->redLightWorkPending();
}

// The board ready and idle again, then the rotary dialog closed.
void closeOnAReadyBoard(MvkRig &rig, QDialog *d)
{
    rig.board.configure([](SimGalvoBoard::Knobs &k) {
        k.ready = true;
        k.running = false;
    });
    ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
    pressClose(d);
}

void clickStart(MainWindow &window)
{
    auto *start = window.findChild<QPushButton *>(QStringLiteral("pbStart"));
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton);
}

} // namespace

class RotaryFramingOnABusyBoard : public ::testing::TestWithParam<int>
{
};

namespace {

// What Rotary Framing showed on a board made busy by `makeBusy` once the rotary dialog is up:
// the frame dialog's words once the light's refusal is said (40 s at most), when they came and
// what the board's list held then, how long Close took, and the window timer's worst lateness.
struct RefusedFraming
{
    bool opened = false, said = false, idleAfterClose = false;
    qint64 saidMs = -1, closeMs = -1, worstLate = -1;
    int listed = -1;
    QString words, status;
};

RefusedFraming frameOnABusyBoard(int protocol, const std::function<void(SimGalvoBoard::Knobs &)> &makeBusy)
{
    RefusedFraming out;
    MvkRig rig;
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
    runOnBoard(rig, true, [&](MainWindow &window, DialogScript &) {
        turnTheRotaryOn(window);
        onNextModal<RotaryRunner_Galvo>([&](RotaryRunner_Galvo *d) {
            rig.board.clearRecords();
            rig.board.configure(makeBusy);
            WindowTimerWatch watch;
            QElapsedTimer since;
            onNextModal<RotaryRunner_Frame>([&](RotaryRunner_Frame *f) {
                out.opened = true;
                // The dialog's first step waits in the event loop: the checks run from a timer.
                auto *check = new QTimer(f);
                QObject::connect(check, &QTimer::timeout, f, [&, f, check] {
                    auto *refusal = f->findChild<QLabel *>(QStringLiteral("lblRedLightStatus"));
                    out.said = refusal && refusal->isVisible()
                               && refusal->text().contains(QLatin1String("The red light did not start"));
                    if (!out.said && since.elapsed() < 40000)
                        return;
                    check->stop();
                    out.saidMs = since.elapsed();
                    out.words = refusal ? refusal->text() : QString();
                    out.status = f->findChild<QLabel *>(QStringLiteral("lblStatus"))->text();
                    out.listed = int(rig.board.listCommands().size());
                    out.closeMs = msTaken([&] { f->reject(); });
                });
                check->start(50);
            });
            since.start();
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pbFrame")), Qt::LeftButton);
            out.idleAfterClose = waitFor(redLightIdle, 2000);
            out.worstLate = watch.worstLateMs();
            ASSERT_NO_FATAL_FAILURE(closeOnAReadyBoard(rig, d));
        });
        ASSERT_NO_FATAL_FAILURE(clickStart(window));
    });
    return out;
}

// The light's refusal came after the 50 checks of 100 ms of the rotary's turn, then the
// protocol's 10 s, and some ticks; Close returned at once and the window's timer went on.
void expectRefusedInTime(const RefusedFraming &r)
{
    EXPECT_GE(r.saidMs, 14900);
    EXPECT_LT(r.saidMs, 22000);
    EXPECT_LT(r.closeMs, 250);
    EXPECT_TRUE(r.idleAfterClose);
    EXPECT_GE(r.worstLate, 0);
    EXPECT_LT(r.worstLate, 250);
}

} // namespace

// Rotary framing on a board busy for good, reporting its list running: the turn to the first
// segment waits its 50 checks in the event loop, then the board refuses the axis move and the
// dialog says the rotary did not turn, where it said "Framing segment 1 of 2" for a move that never
// ran (the refused list was taken as a move); the light's start waits the protocol's 10 s and the
// dialog says the light did not start. Nothing reaches the board's list, Close returns at once, and
// the window's 100 ms timer is never more than 0.25 s late.
TEST_P(RotaryFramingOnABusyBoard, SaysTheRotaryAndTheLightDidNotStartWhileTheWindowGoesOn)
{
    const RefusedFraming r = frameOnABusyBoard(GetParam(), [](SimGalvoBoard::Knobs &k) {
        k.ready = false;
        k.running = true;
    });
    ASSERT_TRUE(r.opened);
    EXPECT_TRUE(r.said) << r.words.toStdString();
    EXPECT_EQ(r.words.toStdString(), "The rotary did not turn: the laser stayed busy.\n"
                                     "The red light did not start: the laser stayed busy.");
    EXPECT_EQ(r.status.toStdString(), "Framing slice 1 of 5") << "no segment shown as reached";
    EXPECT_EQ(r.listed, 0) << "the board took no list";
    expectRefusedInTime(r);
}

// Rotary framing on a board that turns busy for good with the first turn's list, reporting its
// list running, so the board library's wait for that list's end would last an hour: every read of
// the window answers at once, the wait for the turn ends after its 50 checks, the light's start
// waits the protocol's 10 s and the dialog says the light did not start. Close returns at once
// and the window's 100 ms timer is never more than 0.25 s late. The fault: the window's axis read
// waited for the card, held by that wait, for good: no dialog, no paint.
TEST_P(RotaryFramingOnABusyBoard, TurnedBusyAtTheFirstTurnSaysTheLightDidNotStartWhileTheWindowGoesOn)
{
    const RefusedFraming r = frameOnABusyBoard(GetParam(), [](SimGalvoBoard::Knobs &k) { k.busyAtData = 1; });
    ASSERT_TRUE(r.opened) << "the window went on to show the dialog";
    EXPECT_TRUE(r.said) << r.words.toStdString();
    EXPECT_EQ(r.words.toStdString(), "The red light did not start: the laser stayed busy.");
    EXPECT_TRUE(r.status.startsWith(QLatin1String("Framing segment 1 of "))) << r.status.toStdString();
    EXPECT_GT(r.listed, 0) << "the turn's list reached the board";
    expectRefusedInTime(r);
}

// Rotary framing on a board that turns busy while the light traces, reporting its list running
// (the library's finish wait for the park would then last an hour): Close returns at once, the
// light's stop waits the protocol's 10 s and the window says the light did not stop, and the
// window's 100 ms timer is never more than 0.25 s late meanwhile.
TEST_P(RotaryFramingOnABusyBoard, TurnedBusyMidLoopSaysTheLightDidNotStopWhileTheWindowGoesOn)
{
    const int protocol = GetParam();
    const std::uint16_t mark = protocol == 0 ? LineTo : 0x0245;
    MvkRig rig;
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
    bool opened = false, traced = false, said = false, idleAfter = false;
    qint64 closeMs = -1, saidMs = -1, worstLate = -1;
    QString words;
    runOnBoard(rig, true, [&](MainWindow &window, DialogScript &) {
        turnTheRotaryOn(window);
        auto *message = window.findChild<QLabel *>(QStringLiteral("messageLabel"));
        ASSERT_NE(message, nullptr);
        onNextModal<RotaryRunner_Galvo>([&](RotaryRunner_Galvo *d) {
            rig.board.clearRecords();
            std::optional<WindowTimerWatch> watch;
            QElapsedTimer since;
            onNextModal<RotaryRunner_Frame>([&](RotaryRunner_Frame *f) {
                opened = true;
                traced = waitFor([&] { return rig.count(mark) > 0; });
                rig.board.configure([](SimGalvoBoard::Knobs &k) {
                    k.ready = false;
                    k.running = true;
                });
                watch.emplace();
                since.start();
                closeMs = msTaken([&] { f->reject(); });
            });
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pbFrame")), Qt::LeftButton);
            said = waitFor([&] { return message->text() == Protocol_MvkFiber::redLightStopFailedText(); });
            saidMs = since.elapsed();
            words = message->text();
            idleAfter = waitFor(redLightIdle, 2000);
            worstLate = watch ? watch->worstLateMs() : -1;
            ASSERT_NO_FATAL_FAILURE(closeOnAReadyBoard(rig, d));
        });
        ASSERT_NO_FATAL_FAILURE(clickStart(window));
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(traced);
    EXPECT_LT(closeMs, 250);
    EXPECT_TRUE(said) << words.toStdString();
    // The protocol's 10 s, and some ticks.
    EXPECT_GE(saidMs, 9900);
    EXPECT_LT(saidMs, 16000);
    EXPECT_TRUE(idleAfter);
    EXPECT_GE(worstLate, 0);
    EXPECT_LT(worstLate, 250);
}

INSTANTIATE_TEST_SUITE_P(BoardProtocols, RotaryFramingOnABusyBoard, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "Protocol" + std::to_string(info.param);
                         });

namespace {

QString windowStatus(MainWindow &window)
{
    auto *label = window.findChild<QLabel *>(QStringLiteral("messageLabel"));
    return label ? label->text() : QString();
}

// What the board and the sequence's window hold once a job of the sequence failed.
struct FailedSequence
{
    bool finished = false;
    QString windowStatus, sequenceStatus;
    int marksAtEnd = -1, marksLater = -1;
    std::vector<SimGalvoBoard::Command> list;
};

// Started with the board full once it holds 100 list commands: the job's first chunk is on the
// board and its worker waits for room; then every send of the next chunk is lost (the transfer
// sends a chunk six times), and the job ends failed. Waits for the sequence to end, then half a
// second more, in which the board gets nothing.
template <class D> void failTheFirstJob(MvkRig &rig, MainWindow &window, D *d, FailedSequence &out)
{
    ASSERT_NO_FATAL_FAILURE(rig.startOnAFullBoard([&] {
        QTest::mouseClick(d->template findChild<QPushButton *>(QStringLiteral("pbStart")), Qt::LeftButton);
    }));
    rig.loseTheNextChunk();
    out.finished = waitFor([&] { return runFinished(d); }, 120000);
    out.marksAtEnd = rig.count(LineTo);
    QTest::qWait(500);
    out.marksLater = rig.count(LineTo);
    out.windowStatus = windowStatus(window);
    out.sequenceStatus = d->template findChild<QLabel *>(QStringLiteral("lblStatus"))->text();
    out.list = rig.board.listCommands();
    pressClose(d);
}

} // namespace

// A job of a repeat sequence whose commands the board did not take ends the sequence, as Stop
// would: no move to the next run, no run marked after it, no return to the start, and the
// dialog says the sequence ended on a failure while the window shows the job's report. The
// sequence went on to mark the three runs after the failed one, as if it had been marked.
TEST(InProcessGalvoRotary, AFailedJobEndsRepeatMarkingAtItsRun)
{
    MvkRig rig(mvk_sandbox::squareProject(100));
    FailedSequence seq;
    int completed = -1;
    runOnBoard(rig, true, [&](MainWindow &window, DialogScript &) {
        onNextModal<RepeatMarking_Galvo>([&](RepeatMarking_Galvo *d) {
            failTheFirstJob(rig, window, d, seq);
            completed = d->findChild<QSpinBox *>(QStringLiteral("sbCompleted"))->value();
        });
        window.findChild<QAction *>(QStringLiteral("actionRepeat_Marking"))->trigger();
    });
    ASSERT_TRUE(seq.finished);
    EXPECT_EQ(seq.windowStatus.toStdString(), Protocol_MvkFiber::jobFailedText().toStdString());
    EXPECT_EQ(seq.sequenceStatus.toStdString(),
              "Repeat marking ended on a failure: run 1 of 4 was not marked to its end.");
    EXPECT_EQ(completed, 0);
    // The first chunk of 23040 / 12 = 1920 commands, fewer marks than the 4000 of one run.
    EXPECT_GT(seq.marksAtEnd, 0);
    EXPECT_LT(seq.marksAtEnd, 1920);
    EXPECT_EQ(seq.marksLater, seq.marksAtEnd);
    const BoardRun run(seq.list);
    // Run 1 is marked where the axis stands; the axis never moved.
    EXPECT_TRUE(run.axisMoves.empty());
    EXPECT_EQ(run.jobs.size(), 1u);
}

// The same in rotary marking: the first of the square's slices fails, and the run ends there,
// with the rotary turned to that slice and no later slice, closing job or return sent.
TEST(InProcessGalvoRotary, AFailedSliceEndsRotaryMarkingAtThatSlice)
{
    // 300 passes: each 5 mm slice holds more than one chunk of the list.
    MvkRig rig(mvk_sandbox::squareProject(300));
    FailedSequence seq;
    int slices = -1;
    runOnBoard(rig, true, [&](MainWindow &window, DialogScript &) {
        turnTheRotaryOn(window);
        onNextModal<RotaryRunner_Galvo>([&](RotaryRunner_Galvo *d) {
            failTheFirstJob(rig, window, d, seq);
            slices = d->sliceList().size();
        });
        auto *start = window.findChild<QPushButton *>(QStringLiteral("pbStart"));
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
    });
    ASSERT_TRUE(seq.finished);
    EXPECT_EQ(seq.windowStatus.toStdString(), Protocol_MvkFiber::jobFailedText().toStdString());
    // The 20 mm square and its margins, 20.05 mm, in slices of 5 mm: five.
    EXPECT_EQ(seq.sequenceStatus.toStdString(),
              "Rotary marking ended on a failure: slice 1 of 5 was not marked to its end.");
    EXPECT_EQ(slices, 0) << "the unmarked slices are let go";
    EXPECT_GT(seq.marksAtEnd, 0);
    EXPECT_LT(seq.marksAtEnd, 1920);
    EXPECT_EQ(seq.marksLater, seq.marksAtEnd);
    const BoardRun run(seq.list);
    EXPECT_EQ(run.axisMoves.size(), 1u) << "the move to the first slice only";
    EXPECT_EQ(run.jobs.size(), 1u);
}

namespace {

QStringList titlesOf(const DialogScript &script)
{
    QStringList out;
    for (const DialogScript::Question &q : script.questions())
        out << q.title;
    return out;
}

} // namespace

// With the rotary on, the object turns under the head along X (the rotary settings' default
// axis), so a design longer than the field along X still fits the machine. A 130 mm line on the
// 110 mm field, drawn from x 5 to 135, the out-of-bounds discard on as a user has it: Start
// opens "Rotary Marking" without a question, and Frame from its button, F1 and the menu opens
// the framing dialog over the whole line. Before, the head counted as a 110 mm square: Start
// asked "Shapes crossing machine bounds", then said "No shapes in bounds", and Frame said so too.
TEST(InProcessGalvoRotary, ALineLongerThanTheFieldAlongTheRotaryAxisStartsAndFrames)
{
    MvkRig rig;
    bool runnerOpened = false;
    QString title;
    QStringList asked;
    struct FrameRoad
    {
        const char *what;
        bool opened = false;
        float width = 0.0f;
    } roads[] = {{"Frame Laser menu command"}, {"Frame button"}, {"F1"}};
    runOnBoard(rig, false, [&](MainWindow &window, DialogScript &script) {
        turnTheRotaryOn(window);
        bool rotaryOn = false;
        ASSERT_TRUE(CurrentProtocol->GetRotaryEnabled(rotaryOn) && rotaryOn);

        auto *canvas = window.findChild<EditWindow *>();
        ASSERT_NE(canvas, nullptr);
        canvas->zoomToRect(Point2(-10.0f, -10.0f), Point2(150.0f, 120.0f));
        window.findChild<QAction *>(QStringLiteral("actionDraw_Lines"))->trigger();
        auto screen = [&](Point2 world) {
            const Point2 s = canvas->worldToScreen(world);
            return QPoint(qRound(s.x), qRound(s.y));
        };
        QTest::mouseClick(canvas, Qt::LeftButton, {}, screen(Point2(5.0f, 55.0f)));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, screen(Point2(135.0f, 55.0f)));
        QTest::keyClick(canvas, Qt::Key_Escape);
        window.findChild<QAction *>(QStringLiteral("actionSelect"))->trigger();
        ASSERT_EQ(CurrentDocument->shapeCount(), 1);

        onNextModal<RotaryRunner_Galvo>([&](RotaryRunner_Galvo *d) {
            runnerOpened = true;
            title = d->windowTitle();
            pressClose(d);
        });
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("pbStart")), Qt::LeftButton);

        for (FrameRoad &road : roads) {
            // The key goes to the canvas of the active window, as the user's would.
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            canvas->setFocus();
            onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
                road.opened = true;
                road.width = d->outlines().unionBounds.width;
                d->reject();
            });
            const QLatin1String what(road.what);
            if (what == QLatin1String("Frame button"))
                QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("pbFrame")), Qt::LeftButton);
            else if (what == QLatin1String("F1"))
                QTest::keyClick(canvas, Qt::Key_F1);
            else
                window.findChild<QAction *>(QStringLiteral("actionFrame_Laser"))->trigger();
            ASSERT_TRUE(waitFor([&] { return !CurrentProtocol->IsBusy(); }));
        }
        asked = titlesOf(script);
    });
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1String(" / ")).toStdString();
    EXPECT_TRUE(runnerOpened);
    EXPECT_EQ(title, QStringLiteral("Rotary Marking"));
    for (const FrameRoad &road : roads) {
        SCOPED_TRACE(road.what);
        EXPECT_TRUE(road.opened);
        EXPECT_NEAR(road.width, 130.0f, 0.5f);
    }
}

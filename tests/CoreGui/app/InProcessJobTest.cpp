// The user's main road, in-process: a GRBL device chosen at start-up on a pseudo-terminal, a
// project from the command line, Save writes the machine file and Start streams the same job
// to an in-test GRBL controller.
#include "CanvasDrag.h"
#include "ClickShown.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "EditWindow.h"
#include "FileSizeCap.h"
#include "GCodeBurnMeter.h"
#include "GCodeTrace.h"
#include "GrblProgramRig.h"
#include "GrblResponder.h"
#include "MainWindow.h"
#include "PathShape.h"
#include "PictureProject.h"
#include "MaterialTest_Galvo.h"
#include "NextModal.h"
#include "PreviewDialog.h"
#include "SimulationWidget.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Protocol.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "Rect2.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "Startup.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"
#include "connection/PtyPair.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointF>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

namespace {

QList<QByteArray> jobLinesOf(const QByteArray &job)
{
    QList<QByteArray> lines;
    for (const QByteArray &l : job.split('\n'))
        if (!l.trimmed().isEmpty() && !l.trimmed().startsWith(';'))
            lines.append(l.trimmed());
    return lines;
}

// A 50 x 50 mm square with its corner at (10, 10) on layer C00.
const QByteArray SquareProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                 "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
                                 "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n";

std::string asked(const DialogScript &script)
{
    std::string text;
    for (const DialogScript::Question &q : script.questions())
        text += q.kind.toStdString() + ": " + q.title.toStdString() + " / " + q.text.toStdString() + "\n";
    return text;
}

// Start from the window, until the controller has the line and the protocol has seen the last
// "ok" of the job.
void startAndAwaitTheLine(MainWindow &window, DialogScript &script, GrblResponder &grbl, const char *line)
{
    grbl.resetJob();
    clickShown(window, "pbStart");
    auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
    ASSERT_NE(gcode, nullptr);
    EXPECT_TRUE(waitFor([&] { return grbl.jobLines().contains(line); }, 60000)
                && waitFor([&] { return gcode->transferDone && !CurrentProtocol->IsBusy(); }, 60000))
        << asked(script);
}

} // namespace

TEST(InProcessJob, StartStreamsTheSameBytesSaveWrites)
{
    DeviceOnPty rig;
    ProgramSandbox &box = rig.box;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    const QString saved = box.path(QStringLiteral("out/Square.nc"));
    QDir().mkpath(box.path(QStringLiteral("out")));

    QByteArray fileBytes;
    QList<QByteArray> streamed;
    QList<QByteArray> framed;
    bool streamDone = false;
    int overflows = -1;
    // The device at start-up is the GRBL on the pseudo-terminal, through its connect probe.
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        script.answerFiles({saved});
        clickShown(window, "pbSaveToUFile");
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << asked(script);
        fileBytes = f.readAll();
        grbl.resetJob();
        clickShown(window, "pbStart");
        auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
        ASSERT_NE(gcode, nullptr);
        const int expected = jobLinesOf(fileBytes).size();
        // The controller has taken every line and the protocol saw the last "ok".
        streamDone = waitFor([&] { return grbl.jobLines().size() >= expected; }, 60000)
                     && waitFor([&] { return gcode->transferDone && !CurrentProtocol->IsBusy(); }, 60000)
                     && gcode->transferOk;
        streamed = grbl.jobLines();
        overflows = grbl.overflows;
        EXPECT_TRUE(streamDone) << asked(script);
        // Frame traces the same square at the jog speed, laser off.
        grbl.resetJob();
        clickShown(window, "pbFrame");
        waitFor([&] { return grbl.jobLines().size() >= 8; }, 30000);
        waitFor([&] { return !CurrentProtocol->IsBusy(); }, 30000);
        QTest::qWait(200);
        for (const QByteArray &line : grbl.jobLines())
            if (!line.trimmed().isEmpty())
                framed << line.trimmed();
    });
    grbl.stop();
    ASSERT_FALSE(fileBytes.isEmpty());
    // From absolute coordinates the square stays where it is drawn.
    EXPECT_TRUE(fileBytes.contains("; Bounds: X10.00 Y10.00 to X60.00 Y60.00\n")) << fileBytes.toStdString();
    EXPECT_EQ(overflows, 0) << "never more than 128 bytes unacknowledged";
    EXPECT_LE(grbl.maxBuffered, 128);
    // The connection never read the controller's settings, so the laser-mode check asks first.
    ASSERT_FALSE(streamed.isEmpty());
    EXPECT_EQ(streamed.takeFirst(), QByteArray("$$"));
    EXPECT_EQ(streamed, jobLinesOf(fileBytes)) << "each line once, in order, as the saved file has them";
    EXPECT_GT(streamed.size(), 4);

    // In millimetres and absolute coordinates: from the corner (10, 10) round the square at the
    // Move dock's jog speed, 100 mm/s for a new user (F6000 mm/min), the laser at S0.
    const QByteArray frame = framed.join('\n');
    const QList<QByteArray> trace{"G00 G17 G40 G21 G54", "G90", "G0 X10Y10", "G1 X60S0F6000", "G1 Y60",
                                  "G1 X10", "G1 Y10", "G90"};
    EXPECT_EQ(framed, trace) << frame.toStdString();
    EXPECT_FALSE(frame.contains("M3") || frame.contains("M4")) << "the laser stays off";
}

namespace {

// A generic G-code device of the GRBL flavour: its dwell word takes seconds.
QByteArray prefsWithOneCustomGCode(const QString &port)
{
    return prefsWithOneDevice(QStringLiteral("Custom GCode"), QStringLiteral("Shop custom"), port,
                              QStringLiteral(R"(, "GCodeFlavor": "grbl")"));
}

// The square on a layer that pauses 250 ms before and 500 ms after each shape, as the cut
// settings editor stores its pause fields (milliseconds).
const QByteArray PausedSquareProject =
    "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
    "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/>"
    "<startDelay Value=\"250\"/><endDelay Value=\"500\"/></CutSetting>"
    "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
    "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n";

} // namespace

// A pause typed in milliseconds reaches a custom G-code controller as the same time: 250 ms is
// "G4 P0.25" in seconds, never a 250 s dwell.
TEST(InProcessJob, CustomGCodeDwellIsThePauseTheUserSet)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneCustomGCode(rig.pty.path), QStringLiteral("Paused.ztrl2"), PausedSquareProject));
    QList<QByteArray> streamed;
    char **argv = rig.argv(QStringLiteral("Paused.ztrl2"));
    RunZentrel(rig.box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Paused")); }));
            ASSERT_TRUE(waitFor([] {
                auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
                return g && g->DeviceTypeName() == QLatin1String("Custom GCode") && g->IsConnected()
                       && !g->IsBusy() && g->streamThread && g->streamThread->state == Protocol_GCode_Thread::Ready;
            })) << asked(script);
            ASSERT_NO_FATAL_FAILURE(startAndAwaitTheLine(window, script, grbl, "G4 P0.5"));
            streamed = grbl.jobLines();
        }();
        QCoreApplication::quit();
    });
    grbl.stop();
    EXPECT_EQ(streamed.count("G4 P0.25"), 1) << streamed.join('\n').toStdString();
    EXPECT_EQ(streamed.count("G4 P0.5"), 1) << streamed.join('\n').toStdString();
    for (const QByteArray &line : streamed)
        EXPECT_FALSE(line.startsWith("G4 P250") || line.startsWith("G4 P500")) << line.toStdString();
}

// What a GRBL controller receives for a picture burns the whole picture and nothing else: the
// overscan and the step between rows travel at S0, never at the layer's lowest power, and the
// last row and column are burnt as well (20 mm / 0.1 mm is 199.99999 in binary).
TEST(InProcessJob, APictureBurnsWholeAndItsOverscanAndRowStepsNever)
{
    struct Row
    {
        const char *mode;
        int grey;
        int sizeMm;
        double burntMm;   // rows of 0.1 mm, each the picture's width
        bool asked;       // Grayscale at Min = Max burns its shades flat: the user is asked first
    } rows[] = {{"grayscale", 128, 2, 20 * 2.0, true}, {"threshold", 0, 20, 200 * 20.0, false},
                {"jarvis", 0, 20, 200 * 20.0, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.mode);
        DeviceOnPty rig;
        GrblResponder &grbl = rig.grbl;
        ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Picture.ztrl2"),
                              pictureProject(row.mode, row.grey, row.sizeMm)));
        QList<QByteArray> streamed;
        QStringList titles;
        runOnDevice(rig, QStringLiteral("Picture.ztrl2"), [&](MainWindow &window, DialogScript &script) {
            if (row.asked)
                script.answerMessage(true);
            ASSERT_NO_FATAL_FAILURE(startAndAwaitTheLine(window, script, grbl, "M2"));
            streamed = grbl.jobLines();
            for (const DialogScript::Question &q : script.questions())
                titles << q.title;
        });
        grbl.stop();
        EXPECT_EQ(titles, row.asked ? QStringList{QStringLiteral("Troubleshooting")} : QStringList());
        const QByteArray text = streamed.join('\n');
        BurnMeter meter;
        meter.play(text);
        // At 20 % of the 1000 scale.
        EXPECT_NEAR(meter.burntMm, row.burntMm, 1e-2) << text.left(3000).toStdString();
        EXPECT_DOUBLE_EQ(meter.highestBurnPower, 200.0);
    }
}

namespace {

// Two 10 mm pictures on two Grayscale layers, each a dark left half (grey 64) and a light right
// half (grey 192): "Photo" (layer 0, centred at 40, 40) at 20 = 20 %, the editor's default powers,
// and "Ramp" (layer 1, centred at 60, 40) from 20 to 80 %.
QByteArray twoTonePicturesProject()
{
    QImage halves(20, 20, QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            halves.setPixel(x, y, x < 10 ? qRgb(64, 64, 64) : qRgb(192, 192, 192));
    const QByteArray data = pngBase64(halves);
    auto layer = [](int index, const char *name, int maxPower) {
        return "<CutSetting_Img type=\"Image\"><index Value=\"" + QByteArray::number(index) + "\"/><name Value=\""
            + QByteArray(name) + "\"/><minPower Value=\"20\"/><maxPower Value=\"" + QByteArray::number(maxPower)
            + "\"/><speed Value=\"100\"/><ditherMode Value=\"grayscale\"/><interval Value=\"0.1\"/>"
              "<dpi Value=\"254\"/><scanOpt Value=\"individual\"/></CutSetting_Img>";
    };
    auto picture = [&](int index, int x) {
        return "<Shape Type=\"Bitmap\" CutIndex=\"" + QByteArray::number(index) + "\" W=\"10\" H=\"10\" Data=\""
            + data + "\"><XForm>1 0 0 1 " + QByteArray::number(x) + " 40</XForm></Shape>";
    };
    return "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">" + layer(0, "Photo", 20)
        + layer(1, "Ramp", 80) + picture(0, 40) + picture(1, 60) + "</ZentrelProject>\n";
}

// The darkest grey of the preview's pixels within 1.5 mm of a point of the design.
int darkestNear(const QImage &shot, const QTransform &view, QPointF mm)
{
    const QRectF around = view.mapRect(QRectF(mm - QPointF(1.5, 1.5), QSizeF(3.0, 3.0)));
    int darkest = 255;
    for (int y = int(around.top()); y <= int(around.bottom()); ++y)
        for (int x = int(around.left()); x <= int(around.right()); ++x)
            if (shot.rect().contains(x, y))
                darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    return darkest;
}

} // namespace

// A photo on a Grayscale layer whose Min Power equals its Max (the image layer's 20 = 20) burns
// every shade at one power. Start asks first and No sends nothing; the preview, shaded by power,
// shows that one power, while the layer that spans 20 to 80 % shows its two shades.
TEST(InProcessJob, AGrayscalePictureAtMinEqualToMaxIsNamedAndPreviewedAsItBurns)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Photos.ztrl2"), twoTonePicturesProject()));
    QVector<DialogScript::Question> questions;
    QList<QByteArray> stopped;
    bool previewed = false;
    int photoDark = -1, photoLight = -1, rampDark = -1, rampLight = -1;
    runOnDevice(rig, QStringLiteral("Photos.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        grbl.resetJob();
        script.answerMessage(false);
        clickShown(window, "pbStart");
        waitFor([&] { return !script.questions().isEmpty(); }, 30000);
        QTest::qWait(500);
        stopped = grbl.jobLines();

        script.answerMessage(true);
        onNextModal<PreviewDialog>([&](PreviewDialog *d) {
            previewed = true;
            auto *shade = d->findChild<QCheckBox *>(QStringLiteral("cbShadeByPower"));
            if (!shade->isChecked())
                QTest::mouseClick(shade, Qt::LeftButton, Qt::NoModifier, QPoint(8, shade->height() / 2));
            SimulationWidget *view = d->view();
            QImage shot = view->grab().toImage();
            for (int k = 0; k < 50 && !view->caughtUp(); ++k)
                shot = view->grab().toImage();
            shot = shot.convertToFormat(QImage::Format_ARGB32);
            const QTransform &map = view->viewTransform();
            photoDark = darkestNear(shot, map, QPointF(37.5, 40));
            photoLight = darkestNear(shot, map, QPointF(42.5, 40));
            rampDark = darkestNear(shot, map, QPointF(57.5, 40));
            rampLight = darkestNear(shot, map, QPointF(62.5, 40));
            d->reject();
        });
        window.findChild<QAction *>(QStringLiteral("actionPreview"))->trigger();
        questions = script.questions();
    });
    grbl.stop();
    ASSERT_EQ(questions.size(), 2);
    for (const DialogScript::Question &q : questions) {
        EXPECT_EQ(q.title, QStringLiteral("Troubleshooting"));
        EXPECT_TRUE(q.text.startsWith(QStringLiteral("Shapes on the following layers have power scale applied,\nbut "
                                                     "Min Power is set equal to Max Power:\n  0 : Photo\n")))
            << q.text.toStdString();
        EXPECT_FALSE(q.text.contains(QStringLiteral("Ramp"))) << q.text.toStdString();
    }
    for (const QByteArray &line : stopped)
        EXPECT_FALSE(line.startsWith("G1") || line.startsWith("G0")) << line.toStdString();
    ASSERT_TRUE(previewed);
    // Both halves of the photo burn at 20 %, its layer's Max: one dark grey.
    const std::string greys = "photo " + std::to_string(photoDark) + " / " + std::to_string(photoLight) + ", ramp "
        + std::to_string(rampDark) + " / " + std::to_string(rampLight);
    // A grey is 255 - int(share x 255) of the layer's Max Power; a shade's power fraction is
    // (255 - grey) / 255: 0.749 for the dark half, 0.247 for the light one. Both halves of the
    // photo burn at its 20 %, the Max: black. The ramp burns (20 + 60 x 0.749) / 80 = 0.812 of
    // its Max in the dark half, grey 48, and (20 + 60 x 0.247) / 80 = 0.435 in the light, 144.
    EXPECT_LE(photoDark, 8) << greys;
    EXPECT_LE(photoLight, 8) << greys;
    EXPECT_NEAR(rampDark, 48, 8) << greys;
    EXPECT_NEAR(rampLight, 144, 8) << greys;
}

// A picture in Dot Mode is single points, which a GRBL laser only moves to: the user is asked
// before a job that would burn nothing, and No sends nothing.
TEST(InProcessJob, DotModePictureOnGrblAsksBeforeAJobThatBurnsNothing)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Dots.ztrl2"), pictureProject("dotmode")));
    QVector<DialogScript::Question> questions;
    QList<QByteArray> streamed;
    runOnDevice(rig, QStringLiteral("Dots.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        grbl.resetJob();
        script.answerMessage(false);
        clickShown(window, "pbStart");
        waitFor([&] { return !script.questions().isEmpty(); }, 30000);
        QTest::qWait(500);
        questions = script.questions();
        streamed = grbl.jobLines();
    });
    grbl.stop();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.at(0).title, QStringLiteral("Troubleshooting"));
    EXPECT_TRUE(questions.at(0).text.contains(QStringLiteral("Dot Mode"))) << questions.at(0).text.toStdString();
    EXPECT_TRUE(questions.at(0).text.contains(QStringLiteral("  0 : Photo"))) << questions.at(0).text.toStdString();
    for (const QByteArray &line : streamed)
        EXPECT_FALSE(line.startsWith("G1") || line.startsWith("G0")) << line.toStdString();
}

namespace {

// The 50 mm square of SquareProject on a 30 % layer with four automatic tabs of 2 mm at the
// given tab power.
QByteArray tabbedSquareProject(int tabPower)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                          "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/>"
                          "<maxPower Value=\"30\"/><tabsEnabled Value=\"1\"/><manualTabs Value=\"0\"/><tabsUseSpacing Value=\"0\"/>"
                          "<tabCount Value=\"4\"/><tabSize Value=\"2\"/><tabCutPower Value=\"%1\"/>"
                          "</CutSetting><Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
                          "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n")
        .arg(tabPower)
        .toUtf8();
}

} // namespace

// Tabs reach a GRBL controller as gaps: travel at power 0 without a tab power, and with one a
// train of pulses of the device's pulse width (0.5 mm), off first, lit for the tab power's share.
TEST(InProcessJob, TabsLeaveGapsOrPulsesOnTheWire)
{
    struct Row
    {
        int tabPower;
        double burntMm;   // 200 mm of outline less four 2 mm tabs, plus the lit share of them
    } rows[] = {{0, 192.0}, {50, 196.0}, {25, 194.0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tabPower);
        DeviceOnPty rig;
        GrblResponder &grbl = rig.grbl;
        ASSERT_TRUE(rig.write(prefsWithOneDevice(QStringLiteral("GRBL"), QStringLiteral("Shop GRBL"), rig.pty.path,
                                                 QStringLiteral(R"(, "TabPulseWidth": 0.5)")),
                              QStringLiteral("Tabs.ztrl2"), tabbedSquareProject(row.tabPower)));
        QList<QByteArray> streamed;
        runOnDevice(rig, QStringLiteral("Tabs.ztrl2"), [&](MainWindow &window, DialogScript &script) {
            ASSERT_NO_FATAL_FAILURE(startAndAwaitTheLine(window, script, grbl, "M2"));
            streamed = grbl.jobLines();
        });
        grbl.stop();
        const QByteArray text = streamed.join('\n');
        BurnMeter meter;
        meter.play(text);
        EXPECT_NEAR(meter.burntMm, row.burntMm, 1e-2) << text.toStdString();
        // Pulses burn at the layer's power: 30 % of the 1000 scale.
        EXPECT_DOUBLE_EQ(meter.highestBurnPower, 300.0);
    }
}

namespace {

// The targets of a streamed job's cutting moves, in order, without their power and speed words
// (the first move after a resume carries them again).
QList<QByteArray> cutsOf(const QList<QByteArray> &lines)
{
    static const QRegularExpression axisWord(QStringLiteral("[XY]-?[0-9.]+"));
    QList<QByteArray> cuts;
    for (const QByteArray &l : lines) {
        if (!l.startsWith("G1 "))
            continue;
        QByteArray target;
        for (auto it = axisWord.globalMatch(QString::fromLatin1(l)); it.hasNext();)
            target += it.next().captured().toLatin1();
        if (!target.isEmpty())
            cuts << target;
    }
    return cuts;
}

} // namespace

// A new user previews the square, plays it, stops half-way and starts the job from there: the
// controller receives the rest of the job only, from the move the preview showed.
TEST(InProcessJob, PreviewStartHereSendsTheJobFromTheChosenMove)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QList<QByteArray> whole, resumed;
    bool previewed = false;
    int fromMove = -1;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
        auto streamOf = [&](const std::function<void()> &go) {
            grbl.resetJob();
            go();
            EXPECT_TRUE(waitFor([&] { return gcode->transferDone && !CurrentProtocol->IsBusy(); }, 60000))
                << asked(script);
            return grbl.jobLines();
        };
        whole = streamOf([&] { clickShown(window, "pbStart"); });

        resumed = streamOf([&] {
            onNextModal<PreviewDialog>([&](PreviewDialog *d) {
                previewed = true;
                auto *progress = d->findChild<QSlider *>(QStringLiteral("hsProgress"));
                d->findChild<QSlider *>(QStringLiteral("hsPlaySpeed"))->setValue(5);
                auto *play = d->findChild<QPushButton *>(QStringLiteral("pbPlay"));
                QTest::mouseClick(play, Qt::LeftButton);
                waitFor([&] { return progress->value() > 0; });
                QTest::mouseClick(play, Qt::LeftButton);
                progress->setValue(progress->maximum() / 2);
                d->view()->repaint();
                d->findChild<QAction *>(QStringLiteral("actionStartFromHere"))->trigger();
                fromMove = d->moveId[2];
            });
            window.findChild<QAction *>(QStringLiteral("actionPreview"))->trigger();
        });
    });
    grbl.stop();
    ASSERT_TRUE(previewed);
    const QList<QByteArray> all = cutsOf(whole);
    const QList<QByteArray> rest = cutsOf(resumed);
    ASSERT_EQ(all, (QList<QByteArray>{"X10", "Y60", "X60", "Y10"})) << whole.join('\n').toStdString();
    // Half-way in time the head is past the first side: the job resumes at the move shown.
    EXPECT_GT(fromMove, 0);
    EXPECT_LT(fromMove, 4);
    EXPECT_EQ(rest, all.mid(fromMove)) << resumed.join('\n').toStdString();
}

// Laser Tools > Material Test with the built-in "Diode - Cut test": Start sends every cell at its
// row's speed (2 to 20 mm/s) and its column's power (10 to 100 %).
TEST(InProcessJob, MaterialTestBurnsEachCellAtItsSpeedAndPower)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QList<QByteArray> job;
    bool opened = false;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
        grbl.resetJob();
        onNextModal<MaterialTest_Galvo>([&](MaterialTest_Galvo *d) {
            opened = true;
            auto *presets = d->findChild<QComboBox *>(QStringLiteral("cmbPreset"));
            const int diode = presets->findText(QStringLiteral("Diode - Cut test"));
            presets->setCurrentIndex(diode);
            QMetaObject::invokeMethod(d, "on_cmbPreset_activated", Q_ARG(int, diode));
            // The cells alone: no labels, no border.
            d->findChild<QCheckBox *>(QStringLiteral("cbEnableText"))->setChecked(false);
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pbStart")), Qt::LeftButton);
            EXPECT_TRUE(waitFor([&] { return gcode->transferDone && !CurrentProtocol->IsBusy(); }, 120000))
                << asked(script);
            d->reject();
        });
        window.findChild<QAction *>(QStringLiteral("actionMaterial_Test_Galvo"))->trigger();
        job = grbl.jobLines();
    });
    grbl.stop();
    ASSERT_TRUE(opened);
    static const QRegularExpression feed(QStringLiteral("F([0-9.]+)"));
    static const QRegularExpression power(QStringLiteral("S([0-9.]+)"));
    QList<int> feeds;
    QList<int> powers;
    for (const QByteArray &l : job) {
        const QString line = QString::fromLatin1(l);
        const QRegularExpressionMatch f = feed.match(line);
        if (f.hasMatch() && !feeds.contains(qRound(f.captured(1).toDouble())))
            feeds << qRound(f.captured(1).toDouble());
        const QRegularExpressionMatch p = power.match(line);
        if (p.hasMatch() && p.captured(1).toDouble() > 0 && !powers.contains(qRound(p.captured(1).toDouble())))
            powers << qRound(p.captured(1).toDouble());
    }
    const QByteArray text = job.join('\n');
    // Rows of 2, 4 ... 20 mm/s burn fastest first; the laser's S range is 0-1000.
    EXPECT_EQ(feeds, (QList<int>{1200, 1080, 960, 840, 720, 600, 480, 360, 240, 120})) << text.left(3000).toStdString();
    std::sort(powers.begin(), powers.end());
    EXPECT_EQ(powers, (QList<int>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000})) << text.left(3000).toStdString();
    int cuts = 0;
    for (const QByteArray &l : job)
        cuts += l.startsWith("G1 ") ? 1 : 0;
    EXPECT_GE(cuts, 400) << "four sides of each of the 100 cells";
}

// The Air column of the layer list belongs to every device with air assist; accepting Device
// Settings must not take it away (only a galvo device hides it).
TEST(InProcessJob, DeviceSettingsOkKeepsTheAirColumn)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    bool before = true, after = true, opened = false;
    char **argv = rig.argv(QStringLiteral("Square.ztrl2"));
    RunZentrel(rig.box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }));
            auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("tvCutSettings"));
            ASSERT_NE(tree, nullptr);
            before = tree->isColumnHidden(6);
            onNextModal<QDialog>([&](QDialog *d) {
                opened = d->objectName() == QLatin1String("DeviceSettingsDialog");
                d->accept();
            });
            window.findChild<QAction *>(QStringLiteral("actionDevice_Settings"))->trigger();
            QTest::qWait(200);
            after = tree->isColumnHidden(6);
        }();
        QCoreApplication::quit();
    });
    EXPECT_TRUE(opened);
    EXPECT_FALSE(before);
    EXPECT_FALSE(after);
}

namespace {

// A soft photo: a left-to-right ramp from black to near white, 80 x 60 pixels.
QByteArray rampPng()
{
    QImage ramp(80, 60, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x)
            ramp.setPixel(x, y, qRgb(x * 3, x * 3, x * 3));
    return pngBase64(ramp);
}

// The ramp twice, 40 x 30 mm at 0.5 mm lines: on C01 in Sketch mode, on C02 in Threshold mode.
QByteArray rampProject()
{
    const QByteArray data = rampPng();
    QByteArray project = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">";
    const char *modes[] = {"sketch", "threshold"};
    for (int i = 0; i < 2; ++i) {
        const QByteArray index = QByteArray::number(i + 1);
        project += "<CutSetting_Img type=\"Image\"><index Value=\"" + index + "\"/><name Value=\"C0" + index
                   + "\"/><ditherMode Value=\"" + modes[i] + "\"/><interval Value=\"0.5\"/><dpi Value=\"50.8\"/></CutSetting_Img>";
        project += "<Shape Type=\"Bitmap\" CutIndex=\"" + index + "\" W=\"40\" H=\"30\" Data=\"" + data
                   + "\"><XForm>1 0 0 1 " + QByteArray::number(30 + 50 * i) + " 30</XForm></Shape>";
    }
    return project + "</ZentrelProject>\n";
}

} // namespace

// A picture whose mode burns almost nothing (Sketch finds no edge in a soft ramp) is named
// before Start sends anything and before the preview opens; the same ramp in Threshold mode,
// half of it burnt, is not.
TEST(InProcessJob, APictureThatBurnsAlmostNothingIsNamedBeforeTheJob)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Ramp.ztrl2"), rampProject()));
    QStringList warnings;
    int previews = 0;
    QList<QByteArray> stopped;
    runOnDevice(rig, QStringLiteral("Ramp.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        // Stopped at the question, Start sends nothing.
        grbl.resetJob();
        script.answerMessage(false);
        clickShown(window, "pbStart");
        QTest::qWait(300);
        stopped = grbl.jobLines();
        // Continued, the preview opens.
        script.answerMessage(true);
        onNextModal<PreviewDialog>([&](PreviewDialog *d) {
            ++previews;
            d->reject();
        });
        window.findChild<QAction *>(QStringLiteral("actionPreview"))->trigger();
        for (const DialogScript::Question &q : script.questions())
            warnings << q.title + QStringLiteral(": ") + q.text;
    });
    grbl.stop();
    ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
    for (const QString &w : warnings) {
        EXPECT_TRUE(w.startsWith(QLatin1String("Little to burn: "))) << w.toStdString();
        EXPECT_TRUE(w.contains(QLatin1String("C01 (Sketch): 0.00 %"))) << w.toStdString();
        EXPECT_FALSE(w.contains(QLatin1String("C02"))) << "half of the Threshold ramp burns";
    }
    EXPECT_TRUE(stopped.isEmpty()) << stopped.join('\n').toStdString();
    EXPECT_EQ(previews, 1);
}

namespace {

// The machine file the Save button writes, or nothing when the road stops before its dialog.
QByteArray savedJob(MainWindow &window, DialogScript &script, const QString &path, bool dialogExpected)
{
    QFile::remove(path);
    if (dialogExpected)
        script.answerFiles({path});
    clickShown(window, "pbSaveToUFile");
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray commentLine(const QByteArray &job, const QByteArray &prefix)
{
    for (const QByteArray &line : job.split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QByteArray();
}

// Clicks a button without text where the user does: on its indicator.
void clickIndicator(QAbstractButton *button, QStyle::SubElement indicator)
{
    QStyleOptionButton option;
    option.initFrom(button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                      button->style()->subElementRect(indicator, &option, button).center());
}

// Chooses a start-from entry and, where it is enabled, an anchor of the job origin, as a user
// clicks them in the Laser window.
void chooseStartFrom(MainWindow &window, const char *startFrom, const char *anchor)
{
    auto *box = window.findChild<QComboBox *>(QStringLiteral("cbCutOrigin"));
    ASSERT_NE(box, nullptr);
    const int index = box->findText(QLatin1String(startFrom));
    ASSERT_GE(index, 0) << startFrom;
    box->setCurrentIndex(index);
    if (!anchor)
        return;
    auto *button = window.findChild<QWidget *>(QStringLiteral("owJobOrigin"))->findChild<QRadioButton *>(QLatin1String(anchor));
    ASSERT_NE(button, nullptr) << anchor;
    clickIndicator(button, QStyle::SE_RadioButtonIndicator);
    ASSERT_TRUE(button->isChecked()) << anchor;
}

} // namespace

// The Laser window's start-from choice and job origin place the job: from the current position the
// saved job moves relative (G91) with the chosen anchor of the square at 0, 0; in absolute
// coordinates it stays where it is drawn, (10, 10) to (60, 60).
TEST(InProcessJob, StartFromAndJobOriginChoicesPlaceTheSavedJob)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    struct Row
    {
        const char *startFrom;
        const char *anchor; // radio button of the job origin, none where it is disabled
        QByteArray originText;
        QByteArray bounds;
        bool relative;
    };
    const Row rows[] = {
        {"Current Position", "rb_MM", "current position", "X-25.00 Y-25.00 to X25.00 Y25.00", true},
        {"Current Position", "rb_BL", "current position", "X0.00 Y0.00 to X50.00 Y50.00", true},
        {"Current Position", "rb_UR", "current position", "X-50.00 Y-50.00 to X0.00 Y0.00", true},
        {"Absolute Coords", nullptr, "absolute coords", "X10.00 Y10.00 to X60.00 Y60.00", false},
    };
    QList<QByteArray> jobs;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        auto *jobOrigin = window.findChild<QWidget *>(QStringLiteral("owJobOrigin"));
        ASSERT_NE(jobOrigin, nullptr);
        for (const Row &row : rows) {
            SCOPED_TRACE(row.startFrom);
            chooseStartFrom(window, row.startFrom, row.anchor);
            EXPECT_EQ(jobOrigin->isEnabled(), row.anchor != nullptr) << "no job origin in absolute coordinates";
            jobs << savedJob(window, script, rig.box.path(QStringLiteral("Square.nc")), true);
        }
    });
    ASSERT_EQ(jobs.size(), int(std::size(rows)));
    for (size_t k = 0; k < std::size(rows); ++k) {
        const Row &row = rows[k];
        const QByteArray &job = jobs[int(k)];
        SCOPED_TRACE(std::string(row.startFrom) + " " + (row.anchor ? row.anchor : ""));
        EXPECT_EQ(commentLine(job, "; GRBL device profile, "), row.originText) << job.toStdString();
        EXPECT_EQ(commentLine(job, "; Bounds: "), row.bounds) << job.toStdString();
        EXPECT_EQ(jobLinesOf(job).contains("G91"), row.relative) << job.toStdString();
    }
}

namespace {

// The pixels of a shown widget whose colour leans clearly to green or to red, as the eye sees it.
struct ColourLean
{
    int greener = 0;
    int redder = 0;
};

ColourLean leanOfShownPixels(QWidget *w)
{
    const QImage image = w->grab().toImage();
    ColourLean lean;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() - c.red() > 24 && c.green() - c.blue() > 24)
                ++lean.greener;
            else if (c.red() - c.green() > 24 && c.red() - c.blue() > 24)
                ++lean.redder;
        }
    return lean;
}

} // namespace

// The start-from cue is what the user sees: the shown text of the list is painted greener for
// absolute coordinates and redder for the modes that start from the head. A list that cannot be
// typed into paints its text in the button's text colour, so a cue set only as the text colour
// left the text black in every mode.
TEST(InProcessJob, StartFromCueIsPaintedInTheShownText)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    const struct { const char *startFrom; bool greener; } rows[] = {
        {"Absolute Coords", true},
        {"Current Position", false},
        {"User Origin", false},
        {"Absolute Coords", true},
    };
    std::vector<ColourLean> leans;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &) {
        auto *box = window.findChild<QComboBox *>(QStringLiteral("cbCutOrigin"));
        ASSERT_TRUE(box && box->isVisible());
        ASSERT_FALSE(box->isEditable());
        for (const auto &row : rows) {
            chooseStartFrom(window, row.startFrom, nullptr);
            ASSERT_EQ(box->currentText(), QLatin1String(row.startFrom));
            leans.push_back(leanOfShownPixels(box));
        }
    });
    ASSERT_EQ(leans.size(), std::size(rows));
    for (size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(rows[k].startFrom);
        const ColourLean &lean = leans[k];
        // A dozen pixels at least: the strokes of the shown words, not a stray pixel.
        EXPECT_GT(rows[k].greener ? lean.greener : lean.redder, 12)
            << "greener " << lean.greener << ", redder " << lean.redder;
        EXPECT_EQ(rows[k].greener ? lean.redder : lean.greener, 0)
            << "greener " << lean.greener << ", redder " << lean.redder;
    }
}

namespace {

// SquareProject's square, a 20 x 20 mm square with its corner at (100, 100), and a 40 x 40 mm
// square across the right edge of the 600 mm bed (570 to 610), all on the output layer C00.
const QByteArray ThreeSquaresProject =
    "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
    "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
    "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\"><XForm>1 0 0 1 35 35</XForm></Shape>"
    "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"20\" H=\"20\" Cr=\"0\"><XForm>1 0 0 1 110 110</XForm></Shape>"
    "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"40\" H=\"40\" Cr=\"0\"><XForm>1 0 0 1 590 200</XForm></Shape>"
    "</ZentrelProject>\n";

} // namespace

// What the job holds, as the window decides it: a shape across the bed's edge is named and left
// out (or the job stops on No), "Cut Selected Graphics" sends only the selection, and with nothing
// selected the user may turn that choice off from the question.
TEST(InProcessJob, SavedJobHoldsWhatIsSelectedAndInsideTheBed)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Three.ztrl2"), ThreeSquaresProject));
    const QString path = rig.box.path(QStringLiteral("Three.nc"));
    QByteArray all, refused, selected, nothingSelected;
    QStringList asks[4];
    bool cutSelectedAfter = true;
    runOnDevice(rig, QStringLiteral("Three.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        auto titlesSince = [&](int from) {
            QStringList titles;
            for (int k = from; k < script.questions().size(); ++k)
                if (script.questions()[k].kind != QLatin1String("file"))
                    titles << script.questions()[k].title;
            return titles;
        };
        chooseStartFrom(window, "Absolute Coords", nullptr);
        int mark = script.questions().size();
        script.answerMessage(true);
        all = savedJob(window, script, path, true);
        asks[0] = titlesSince(mark);
        mark = script.questions().size();
        script.answerMessage(false);
        refused = savedJob(window, script, path, false);
        asks[1] = titlesSince(mark);

        auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
        ASSERT_NE(canvas, nullptr);
        dragOnCanvas(canvas, {95.0f, 95.0f}, {125.0f, 125.0f});
        ASSERT_EQ(window.selection()->count(), 1);
        auto *cutSelected = window.findChild<QCheckBox *>(QStringLiteral("cbCutSelected"));
        ASSERT_TRUE(cutSelected && cutSelected->isVisible());
        QTest::mouseClick(cutSelected, Qt::LeftButton);
        ASSERT_TRUE(cutSelected->isChecked());
        mark = script.questions().size();
        selected = savedJob(window, script, path, true);
        asks[2] = titlesSince(mark);

        dragOnCanvas(canvas, {300.0f, 300.0f}, {310.0f, 310.0f});
        ASSERT_EQ(window.selection()->count(), 0);
        mark = script.questions().size();
        script.answerMessage(false); // "Turn off Cut Selected"
        nothingSelected = savedJob(window, script, path, false);
        asks[3] = titlesSince(mark);
        cutSelectedAfter = cutSelected->isChecked();
    });
    EXPECT_EQ(asks[0], QStringList{"Shapes crossing machine bounds"});
    EXPECT_EQ(commentLine(all, "; Bounds: "), QByteArray("X10.00 Y10.00 to X120.00 Y120.00")) << all.toStdString();
    EXPECT_EQ(asks[1], QStringList{"Shapes crossing machine bounds"});
    EXPECT_TRUE(refused.isEmpty()) << "No stops the job before the file is chosen";
    EXPECT_TRUE(asks[2].isEmpty()) << asks[2].join(", ").toStdString();
    EXPECT_EQ(commentLine(selected, "; Bounds: "), QByteArray("X100.00 Y100.00 to X120.00 Y120.00"))
        << selected.toStdString();
    EXPECT_EQ(asks[3], QStringList{"Nothing Selected"});
    EXPECT_TRUE(nothingSelected.isEmpty());
    EXPECT_FALSE(cutSelectedAfter) << "the question's second button turns the choice off";
}

// The material height typed in the Laser window, with the device's Z calibration offset, is the
// height the job starts at: 5.5 mm + 1.25 mm is Z6.75.
TEST(InProcessJob, TypedMaterialHeightIsTheJobsStartHeight)
{
    DeviceOnPty rig;
    const QString extra = QStringLiteral(R"(, "EnableZ": true, "RelativeZOnly": false, "CalibrationZOffset": 1.25)");
    ASSERT_TRUE(rig.write(prefsWithOneDevice(QStringLiteral("GRBL"), QStringLiteral("Shop GRBL"), rig.pty.path, extra),
                          QStringLiteral("Square.ztrl2"), SquareProject));
    QByteArray job;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        chooseStartFrom(window, "Absolute Coords", nullptr);
        auto *material = window.findChild<QDoubleSpinBox *>(QStringLiteral("sbMaterialHeight"));
        ASSERT_NE(material, nullptr);
        ASSERT_TRUE(material->isVisible()) << "Z on, absolute heights";
        material->setFocus();
        material->selectAll();
        QTest::keyClicks(material, QStringLiteral("5.5"));
        QTest::keyClick(material, Qt::Key_Return);
        job = savedJob(window, script, rig.box.path(QStringLiteral("Square.nc")), true);
    });
    QByteArray firstZ;
    for (const QByteArray &line : jobLinesOf(job))
        if (line.startsWith("G0 Z")) {
            firstZ = line;
            break;
        }
    EXPECT_TRUE(job.contains("G21")) << job.toStdString();
    EXPECT_EQ(firstZ, QByteArray("G0 Z6.75")) << job.toStdString();
}

// With the device's display units in inches the typed material height is inches: the job goes
// out in G20 and its start height is the typed length plus the millimetre Z offset, written back
// in inches (0.5 in = 12.7 mm, + 1.25 mm = 13.95 mm = 0.5492 in; 1 in + 1.25 mm = 1.0492 in).
TEST(InProcessJob, TypedMaterialHeightInInchesReachesTheJobInInches)
{
    const struct { int units; const char *typed; const char *label; const char *firstZ; } rows[] = {
        {3, "0.5", "Material (in)", "G0 Z0.5492"},
        {2, "1", "Material (in)", "G0 Z1.0492"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.units);
        DeviceOnPty rig;
        const QString extra =
            QStringLiteral(R"(, "EnableZ": true, "RelativeZOnly": false, "CalibrationZOffset": 1.25, "Units": %1)")
                .arg(r.units);
        ASSERT_TRUE(rig.write(prefsWithOneDevice(QStringLiteral("GRBL"), QStringLiteral("Shop GRBL"), rig.pty.path, extra),
                              QStringLiteral("Square.ztrl2"), SquareProject));
        QByteArray job;
        QString label;
        runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
            chooseStartFrom(window, "Absolute Coords", nullptr);
            auto *material = window.findChild<QDoubleSpinBox *>(QStringLiteral("sbMaterialHeight"));
            ASSERT_NE(material, nullptr);
            ASSERT_TRUE(material->isVisible());
            if (auto *l = window.findChild<QLabel *>(QStringLiteral("lblMaterialHeight")))
                label = l->text();
            material->setFocus();
            material->selectAll();
            QTest::keyClicks(material, QLatin1String(r.typed));
            QTest::keyClick(material, Qt::Key_Return);
            job = savedJob(window, script, rig.box.path(QStringLiteral("Square.nc")), true);
        });
        QByteArray firstZ;
        for (const QByteArray &line : jobLinesOf(job))
            if (line.startsWith("G0 Z")) {
                firstZ = line;
                break;
            }
        EXPECT_EQ(label, QLatin1String(r.label));
        EXPECT_TRUE(job.contains("G20")) << job.toStdString();
        EXPECT_FALSE(job.contains("G21")) << job.toStdString();
        EXPECT_EQ(firstZ, QByteArray(r.firstZ)) << job.toStdString();
    }
}

namespace {

// Two 10 mm squares on layer C00, centred at (20, 20) and (120, 20).
const QByteArray TwoTargetsProject =
    "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
    "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
    "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"10\" H=\"10\" Cr=\"0\"><XForm>1 0 0 1 20 20</XForm></Shape>"
    "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"10\" H=\"10\" Cr=\"0\"><XForm>1 0 0 1 120 20</XForm></Shape>"
    "</ZentrelProject>\n";

} // namespace

// Print and Cut: each square is chosen on the canvas as a target while the controller reports the
// head over it; the aligned job is the design turned so that the first target lands on the first
// head position and the second on the line to the second. Design (20, 20) -> (120, 20), heads
// (50, 50) -> (50, 250): a quarter turn, twice the length when scaled. Scaled the squares become
// 20 mm wide, X40..60, Y40..60 and Y240..260; unscaled 10 mm, the second at (50, 150).
// The start-from choice goes to absolute coordinates with the alignment.
TEST(InProcessJob, PrintAndCutTargetsTurnAndScaleTheSavedJob)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Targets.ztrl2"), TwoTargetsProject));
    const struct { const char *action; const char *bounds; } rows[] = {
        {"actionAlign_Output_to_Targets", "X40.00 Y40.00 to X60.00 Y260.00"},
        {"actionAlign_Output_to_Targets_no_scaling", "X45.00 Y45.00 to X55.00 Y155.00"},
    };
    QByteArray jobs[2], plain;
    QString startFrom[2];
    runOnDevice(rig, QStringLiteral("Targets.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
        auto *origin = window.findChild<QComboBox *>(QStringLiteral("cbCutOrigin"));
        ASSERT_TRUE(canvas && origin);
        chooseStartFrom(window, "Current Position", nullptr);
        const struct { Point2 from, to, head; const char *action; } targets[] = {
            {{5, 5}, {30, 30}, {50, 50}, "actionSet_First_Target_Position"},
            {{105, 5}, {130, 30}, {50, 250}, "actionSet_Second_Target_Position"},
        };
        for (const auto &t : targets) {
            dragOnCanvas(canvas, t.from, t.to);
            ASSERT_EQ(window.selection()->count(), 1) << t.action;
            grbl.setPosition(t.head.x, t.head.y);
            auto *set = window.findChild<QAction *>(QLatin1String(t.action));
            ASSERT_TRUE(set && set->isEnabled()) << t.action;
            set->trigger();
            ASSERT_TRUE(set->isChecked()) << t.action << " " << asked(script);
        }
        dragOnCanvas(canvas, {300.0f, 300.0f}, {310.0f, 310.0f});
        ASSERT_EQ(window.selection()->count(), 0);
        const QString path = rig.box.path(QStringLiteral("Targets.nc"));
        for (int k = 0; k < 2; ++k) {
            auto *align = window.findChild<QAction *>(QLatin1String(rows[k].action));
            ASSERT_NE(align, nullptr);
            align->trigger();
            ASSERT_TRUE(align->isChecked()) << rows[k].action;
            startFrom[k] = origin->currentText();
            jobs[k] = savedJob(window, script, path, true);
            align->trigger();
            ASSERT_FALSE(align->isChecked()) << rows[k].action;
        }
        plain = savedJob(window, script, path, true);
    });
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(rows[k].action);
        EXPECT_EQ(startFrom[k], QStringLiteral("Absolute Coords"));
        EXPECT_EQ(commentLine(jobs[k], "; Bounds: "), QByteArray(rows[k].bounds)) << jobs[k].toStdString();
    }
    EXPECT_EQ(commentLine(plain, "; Bounds: "), QByteArray("X15.00 Y15.00 to X125.00 Y25.00"))
        << "unchecked, the job is the design again: " << plain.toStdString();
}

// Save writes the current device's name into the project; opening a project made for another
// configured device asks to switch to it: No keeps the device, Yes switches, and the window's
// title names the device in use. Both devices are GRBL controllers on pseudo-terminals.
TEST(InProcessJob, AProjectNamesItsDeviceAndOpeningOneOfAnotherOffersIt)
{
    DeviceOnPty rig;
    PtyPair otherPty;
    ASSERT_TRUE(otherPty.valid());
    GrblResponder other(otherPty.master, 128);
    other.start();
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop A", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1"}},
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop B", "Width": 300, "Height": 200,
         "HomeOnStartup": false, "Settings": {"CommPort": "%2"}}]})")
                                 .arg(rig.pty.path, otherPty.path)
                                 .toUtf8();
    ASSERT_TRUE(rig.write(prefs, QStringLiteral("Mine.ztrl2"), SquareProject));
    QByteArray forB = SquareProject;
    forB.replace("FormatVersion=\"1\"", "FormatVersion=\"1\" DeviceName=\"Shop B\"");
    const QString projectB = rig.box.path(QStringLiteral("ForB.ztrl2"));
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("ForB.ztrl2"), forB));
    QByteArray saved;
    QString titleA, deviceAfterNo, titleAfterYes, deviceAfterYes;
    QVector<DialogScript::Question> asked;
    bool bConnected = false;
    runOnDevice(rig, QStringLiteral("Mine.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        titleA = window.windowTitle();
        window.findChild<QAction *>(QStringLiteral("action_Save"))->trigger();
        QFile f(rig.box.path(QStringLiteral("Mine.ztrl2")));
        if (f.open(QIODevice::ReadOnly))
            saved = f.readAll();
        for (bool yes : {false, true}) {
            script.answerFiles({projectB});
            script.answerMessage(yes);
            window.findChild<QAction *>(QStringLiteral("action_Open"))->trigger();
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("ForB")); }));
            if (!yes) {
                deviceAfterNo = CurrentDevice ? CurrentDevice->DisplayName : QString();
                continue;
            }
            ASSERT_TRUE(waitFor([] { return CurrentDevice && CurrentDevice->DisplayName == QLatin1String("Shop B"); }));
            bConnected = waitForIdleGrbl();
            deviceAfterYes = CurrentDevice->DisplayName;
            titleAfterYes = window.windowTitle();
        }
        for (const DialogScript::Question &q : script.questions())
            if (q.kind != QLatin1String("file"))
                asked << q;
    });
    other.stop();
    EXPECT_TRUE(titleA.startsWith(QLatin1String("Mine - Shop A"))) << titleA.toStdString();
    EXPECT_TRUE(saved.contains("DeviceName=\"Shop A\"")) << saved.left(300).toStdString();
    ASSERT_EQ(asked.size(), 2);
    for (const DialogScript::Question &q : asked) {
        EXPECT_EQ(q.title, QStringLiteral("Switch devices?"));
        EXPECT_EQ(q.text, QStringLiteral("This file was created for the device called Shop B\nWould you like to switch to "
                                         "that device?"));
    }
    EXPECT_EQ(deviceAfterNo, QStringLiteral("Shop A"));
    EXPECT_EQ(deviceAfterYes, QStringLiteral("Shop B"));
    EXPECT_TRUE(titleAfterYes.startsWith(QLatin1String("ForB - Shop B"))) << titleAfterYes.toStdString();
    EXPECT_TRUE(bConnected) << "the second controller answers the connection";
}

namespace {

QByteArray prefsWithAChecklist(const QString &port)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Checklist": "Lid closed?", "Settings": {"CommPort": "%1", "Checklist": true}}]})")
        .arg(port)
        .toUtf8();
}

} // namespace

// A device with a checklist shows it before Start: No hands nothing to the controller, Yes
// streams the job.
TEST(InProcessJob, ChecklistIsAskedBeforeStartAndNoSendsNothing)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithAChecklist(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QList<QByteArray> refused, accepted;
    QVector<DialogScript::Question> asked;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        grbl.resetJob();
        script.answerMessage(false);
        clickShown(window, "pbStart");
        EXPECT_FALSE(CurrentProtocol->IsBusy());
        QTest::qWait(300); // a streamed line would have arrived by now
        refused = grbl.jobLines();
        script.answerMessage(true);
        clickShown(window, "pbStart");
        auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
        EXPECT_TRUE(waitFor([&] { return grbl.jobLines().contains("M2"); }, 60000)
                    && waitFor([&] { return gcode->transferDone && !CurrentProtocol->IsBusy(); }, 60000));
        accepted = grbl.jobLines();
        asked = script.questions();
    });
    grbl.stop();
    ASSERT_EQ(asked.size(), 2);
    for (const DialogScript::Question &q : asked) {
        EXPECT_EQ(q.title, QStringLiteral("Confirm Start"));
        EXPECT_EQ(q.text, QStringLiteral("Lid closed?"));
    }
    EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
    EXPECT_TRUE(accepted.contains("M2")) << accepted.join('\n').toStdString();
}


// From the current position the bounds check places the job at the head the controller reports:
// the 50 mm square from a head at X580 would end at X630 on the 600 mm bed and is asked about
// (No sends nothing); from X100 it fits and streams without a question.
TEST(InProcessJob, BoundsCheckFromTheCurrentPositionUsesTheReportedHead)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QStringList refusedAsks, acceptedAsks;
    QList<QByteArray> refused, accepted;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        auto titles = [&] {
            QStringList t;
            for (const DialogScript::Question &q : script.questions())
                t << q.title + QStringLiteral(" / ") + q.text;
            return t;
        };
        chooseStartFrom(window, "Current Position", "rb_BL");
        grbl.setPosition(580.0f, 10.0f);
        grbl.resetJob();
        script.answerMessage(false);
        clickShown(window, "pbStart");
        EXPECT_FALSE(CurrentProtocol->IsBusy());
        QTest::qWait(300); // a streamed line would have arrived by now
        refused = grbl.jobLines();
        refusedAsks = titles();

        grbl.setPosition(100.0f, 100.0f);
        grbl.resetJob();
        clickShown(window, "pbStart");
        auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
        EXPECT_TRUE(waitFor([&] { return grbl.jobLines().contains("M2"); }, 60000)
                    && waitFor([&] { return gcode->transferDone && !CurrentProtocol->IsBusy(); }, 60000));
        accepted = grbl.jobLines();
        acceptedAsks = titles();
    });
    grbl.stop();
    EXPECT_EQ(refusedAsks, QStringList{"Cut out of bounds / Cut might be out of bounds - Continue anyway?"});
    // The position query may leave an empty line; no job line goes out.
    EXPECT_TRUE(jobLinesOf(refused.join('\n')).isEmpty()) << refused.join('\n').toStdString();
    EXPECT_EQ(acceptedAsks, refusedAsks) << "no second question";
    EXPECT_TRUE(accepted.contains("G91")) << accepted.join('\n').toStdString();
}

// Move to Laser Position puts the selection's job-origin point under the head the controller
// reports, as one step that undoes: with the lower-left origin and the head at (200, 150) the
// square lies from (200, 150) to (250, 200).
TEST(InProcessJob, MoveToLaserPositionPutsTheJobOriginUnderTheHead)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    Rect2 moved, undone;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &) {
        chooseStartFrom(window, "Current Position", "rb_BL");
        auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
        dragOnCanvas(canvas, {0.0f, 0.0f}, {70.0f, 70.0f});
        ASSERT_EQ(window.selection()->count(), 1);
        grbl.setPosition(200.0f, 150.0f);
        auto *command = window.findChild<QAction *>(QStringLiteral("actionMove_to_Laser_Position"));
        ASSERT_TRUE(command && command->isEnabled());
        command->trigger();
        moved = window.selection()->bounds();
        window.findChild<QAction *>(QStringLiteral("actionUndo"))->trigger();
        undone = window.selection()->bounds();
    });
    grbl.stop();
    EXPECT_NEAR(moved.x, 200.0f, 1e-3);
    EXPECT_NEAR(moved.y, 150.0f, 1e-3);
    EXPECT_NEAR(moved.width, 50.0f, 1e-3);
    EXPECT_NEAR(undone.x, 10.0f, 1e-3);
    EXPECT_NEAR(undone.y, 10.0f, 1e-3);
}

// A controller that does not answer the position query with a position leaves the selection
// where it is and the user is told: sent to the bed's centre, as with no device, the design would
// land away from the head with no word of why. A controller that does not know "?" answers its
// line "ok" and sends no report: the square once went onto the position stored from before, its
// corner at (-50, -50), with no word.
TEST(InProcessJob, MoveToLaserPositionWithoutAFreshPositionMovesNothingAndSaysSo)
{
    const struct
    {
        const char *name;
        std::function<void(DeviceOnPty &)> silence;
    } rows[] = {
        // The report comes long after the command's one-second wait has given up.
        {"the report late", [](DeviceOnPty &rig) { rig.grbl.statusDelayMs = 3000; }},
        {"\"ok\" and no report",
         [](DeviceOnPty &rig) {
             rig.grbl.queryInLine = true;
         }},
        {"no answer at all",
         [](DeviceOnPty &rig) {
             rig.grbl.queryInLine = true;
             rig.grbl.setSilentPrefix("?");
         }},
        {"an error",
         [](DeviceOnPty &rig) {
             rig.grbl.queryInLine = true;
             rig.grbl.errorAtLine = 1;
         }},
        {"the port gone",
         [](DeviceOnPty &rig) {
             rig.grbl.stop();
             rig.pty.closeMaster();
             ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsConnected(); }));
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        DeviceOnPty rig;
        GrblResponder &grbl = rig.grbl;
        ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
        Rect2 before, after;
        QStringList told;
        runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
            chooseStartFrom(window, "Current Position", "rb_BL");
            auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
            dragOnCanvas(canvas, {0.0f, 0.0f}, {70.0f, 70.0f});
            ASSERT_EQ(window.selection()->count(), 1);
            before = window.selection()->bounds();
            auto *command = window.findChild<QAction *>(QStringLiteral("actionMove_to_Laser_Position"));
            ASSERT_TRUE(command && command->isEnabled());
            // The head was at (-50, -50) when the controller last said where it was.
            grbl.setPosition(-50.0f, -50.0f);
            auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
            float x = 0, y = 0, z = 0, u = 0;
            ASSERT_TRUE(gcode && gcode->GetPosition(x, y, z, u));
            ASSERT_EQ(x, -50.0f);
            grbl.resetJob();
            row.silence(rig);
            const int asked = script.questions().size();
            command->trigger();
            grbl.statusDelayMs = 0;
            after = window.selection()->bounds();
            for (int i = asked; i < script.questions().size(); ++i)
                told << script.questions().at(i).title + QLatin1Char('|') + script.questions().at(i).text;
        });
        grbl.stop();
        EXPECT_EQ(told,
                  QStringList{QStringLiteral("Communication failed|Unable to query the current position of the laser")});
        EXPECT_NEAR(after.x, before.x, 1e-3);
        EXPECT_NEAR(after.y, before.y, 1e-3);
        EXPECT_NEAR(after.x, 10.0f, 1e-3);
    }
}

// Pause, Resume and Stop of the Laser window reach a GRBL controller while it works through the
// job: a feed hold ("!"), a cycle start ("~") with the button's text following, and a soft reset
// (0x18) that ends the job before its last line.
TEST(InProcessJob, PauseResumeAndStopReachTheControllerDuringTheJob)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QString pausedText, resumedText;
    QByteArray afterPause, afterResume, afterStop;
    QList<QByteArray> lines;
    bool ended = false;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &) {
        auto *pause = window.findChild<QPushButton *>(QStringLiteral("pbPause"));
        ASSERT_NE(pause, nullptr);
        grbl.lineMicros = 300000; // a slow job: every line keeps the controller busy
        grbl.resetJob();
        clickShown(window, "pbStart");
        ASSERT_TRUE(waitFor([&] { return grbl.jobLines().size() >= 2; }, 30000));
        clickShown(window, "pbPause");
        waitFor([&] { return grbl.realtimeBytes().contains('!'); }, 30000);
        afterPause = grbl.realtimeBytes();
        pausedText = pause->text();
        clickShown(window, "pbPause");
        waitFor([&] { return grbl.realtimeBytes().contains('~'); }, 30000);
        afterResume = grbl.realtimeBytes();
        resumedText = pause->text();
        clickShown(window, "pbStop");
        ended = waitFor([&] { return !CurrentProtocol->IsBusy(); }, 60000);
        waitFor([&] { return grbl.realtimeBytes().contains('\x18'); }, 30000);
        afterStop = grbl.realtimeBytes();
        lines = grbl.jobLines();
    });
    grbl.stop();
    EXPECT_TRUE(afterPause.contains('!')) << afterPause.toHex().toStdString();
    EXPECT_EQ(pausedText, QStringLiteral("Resume"));
    EXPECT_TRUE(afterResume.contains('~')) << afterResume.toHex().toStdString();
    EXPECT_EQ(resumedText, QStringLiteral("Pause"));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(afterStop.contains('\x18')) << afterStop.toHex().toStdString();
    EXPECT_FALSE(lines.contains("M2")) << "the job ends before its last line";
}

namespace {

// The square on a layer typed at 40 % and 20 mm/s, thirty passes: a job long enough to stop in.
const QByteArray PoweredSquareProject = QByteArray(SquareProject)
        .replace("<name Value=\"C00\"/>",
                 "<name Value=\"C00\"/><speed Value=\"20\"/><maxPower Value=\"40\"/><numPasses Value=\"30\"/>");

// The lines the controller took, without their blanks.
QList<QByteArray> trimmedLines(GrblResponder &grbl)
{
    return jobLinesOf(grbl.jobLines().join('\n'));
}

} // namespace

// A Marlin device switches its laser in the words of the form its settings choose, wherever it
// does: the job's cuts, the job's end, the Move dock's Fire pressed and released, and the
// laser-off after a Stop. The layer's 40 % of Marlin's 255 is S102, its 20 mm/s F1200, the dock's
// 20 % S51. With the power inline the cuts carry it ("I S102", once: it never changes) and
// the laser-off is "M05": no fan command goes out at all.
TEST(InProcessJob, MarlinSwitchesItsLaserInTheWordsOfItsForm)
{
    const struct
    {
        const char *name;
        const char *settings;
        QByteArray powerLine; // before the first cut; empty for none
        QByteArray firstCutEnd;
        QByteArray fireOn, laserOff;
    } rows[] = {
        {"fan form", "", "M106 S102", "F1200", "M106 S51", "M106 S0"},
        {"inline power", R"(, "MarlinUseInlinePower": true)", "", "F1200 I S102", "M03 S51", "M05"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        DeviceOnPty rig;
        GrblResponder &grbl = rig.grbl;
        const QString settings = QStringLiteral(R"(, "LaserFire_Enable": true, "LaserFire_Power": 20)")
                                 + QLatin1String(row.settings);
        ASSERT_TRUE(rig.write(prefsWithOneDevice(QStringLiteral("Marlin"), QStringLiteral("Shop Marlin"), rig.pty.path,
                                                 settings),
                              QStringLiteral("Square.ztrl2"), PoweredSquareProject));
        QList<QByteArray> job, fire, stopped;
        bool jobDone = false, fired = false, released = false, stopDone = false;
        runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
            auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
            ASSERT_NE(gcode, nullptr);
            ASSERT_EQ(gcode->DeviceTypeName(), QStringLiteral("Marlin"));
            grbl.resetJob();
            clickShown(window, "pbStart");
            jobDone = waitFor([&] { return grbl.jobLines().size() > 4 && gcode->transferDone && !gcode->IsBusy(); },
                              60000);
            job = trimmedLines(grbl);
            EXPECT_TRUE(jobDone) << asked(script);

            window.findChild<QDockWidget *>(QStringLiteral("dwMove"))->show();
            ASSERT_TRUE(waitFor([&] { return window.findChild<QPushButton *>(QStringLiteral("pbFire"))->isVisible(); }));
            grbl.resetJob();
            clickShown(window, "pbFire");
            fired = waitFor([&] { return grbl.jobLines().size() == 1 && !gcode->IsBusy(); });
            clickShown(window, "pbFire");
            released = waitFor([&] { return grbl.jobLines().size() == 2 && !gcode->IsBusy(); });
            fire = trimmedLines(grbl);

            grbl.lineMicros = 100000; // a slow job: every line keeps the controller busy
            grbl.resetJob();
            clickShown(window, "pbStart");
            // Stopped once the first cut is taken, after the job's own laser-off at its start.
            ASSERT_TRUE(waitFor([&] {
                const QList<QByteArray> lines = trimmedLines(grbl);
                return std::any_of(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("G1 "); });
            }, 30000));
            clickShown(window, "pbStop");
            stopDone = waitFor([&] { return !gcode->IsBusy() && trimmedLines(grbl).count(row.laserOff) == 2; }, 60000);
            stopped = trimmedLines(grbl);
        });
        grbl.stop();
        const std::string shown = job.join('\n').toStdString();
        ASSERT_TRUE(jobDone) << shown;
        const auto firstCut = std::find_if(job.begin(), job.end(), [](const QByteArray &l) { return l.startsWith("G1 "); });
        ASSERT_NE(firstCut, job.end()) << shown;
        EXPECT_TRUE(firstCut->endsWith(row.firstCutEnd)) << shown;
        EXPECT_EQ(row.powerLine.isEmpty() ? 0 : 1, job.count(row.powerLine)) << shown;
        if (!row.powerLine.isEmpty()) {
            EXPECT_LT(job.indexOf(row.powerLine), int(firstCut - job.begin())) << shown;
        }
        int cuts = 0, powered = 0;
        for (const QByteArray &l : job) {
            cuts += l.startsWith("G1 ");
            powered += l.contains(" I S");
        }
        EXPECT_EQ(cuts, 120) << "four sides thirty times: " << shown;
        EXPECT_EQ(powered, row.powerLine.isEmpty() ? 1 : 0) << shown;
        // The job's end switches the laser off after the last cut.
        int lastCut = -1;
        for (int i = 0; i < job.size(); ++i)
            if (job[i].startsWith("G1 "))
                lastCut = i;
        EXPECT_TRUE(job.mid(lastCut + 1).contains(row.laserOff)) << shown;

        EXPECT_TRUE(fired && released) << fire.join('\n').toStdString();
        EXPECT_EQ(fire, (QList<QByteArray>{row.fireOn, row.laserOff}));

        // The job's start switches off once; the second laser-off is the stop's, before the job's
        // end (whose air-off comes first) and last of all.
        EXPECT_TRUE(stopDone) << stopped.join('\n').toStdString();
        ASSERT_FALSE(stopped.isEmpty());
        EXPECT_EQ(stopped.last(), row.laserOff) << stopped.join('\n').toStdString();
        EXPECT_FALSE(stopped.contains("M9")) << stopped.join('\n').toStdString();
        if (row.powerLine.isEmpty()) {
            for (const QList<QByteArray> *lines : {&job, &fire, &stopped})
                for (const QByteArray &l : *lines)
                    EXPECT_FALSE(l.startsWith("M106")) << l.toStdString();
        }
    }
}

// The job origin the user chose for the open project stays the job's origin when another device
// is chosen, whatever that device last used: the 50 mm square from the current position with its
// lower left corner as origin runs from X0 Y0 to X50 Y50 on device B too, whose own last origin
// was the centre (which would place it at X-25 Y-25).
TEST(InProcessJob, TheProjectsJobOriginGoesWithItToAnotherDevice)
{
    DeviceOnPty rig;
    PtyPair otherPty;
    ASSERT_TRUE(otherPty.valid());
    GrblResponder other(otherPty.master, 128);
    other.start();
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop A", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1"}},
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop B", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%2", "AlignH": 1, "AlignV": 1}}]})")
                                 .arg(rig.pty.path, otherPty.path)
                                 .toUtf8();
    ASSERT_TRUE(rig.write(prefs, QStringLiteral("Square.ztrl2"), SquareProject));
    QByteArray onA, onB;
    QString device;
    bool anchorShown = false;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        chooseStartFrom(window, "Current Position", "rb_BL");
        const QString path = rig.box.path(QStringLiteral("Square.nc"));
        onA = savedJob(window, script, path, true);
        auto *devices = window.findChild<QComboBox *>(QStringLiteral("cbDeviceList"));
        ASSERT_NE(devices, nullptr);
        const int b = devices->findData(1);
        ASSERT_GE(b, 0);
        devices->setCurrentIndex(b);
        ASSERT_TRUE(waitFor([] { return CurrentDevice && CurrentDevice->DisplayName == QLatin1String("Shop B"); }));
        ASSERT_TRUE(waitForIdleGrbl());
        device = CurrentDevice->DisplayName;
        auto *origin = window.findChild<QWidget *>(QStringLiteral("owJobOrigin"));
        auto *bl = origin ? origin->findChild<QRadioButton *>(QStringLiteral("rb_BL")) : nullptr;
        anchorShown = bl && bl->isChecked();
        onB = savedJob(window, script, path, true);
    });
    other.stop();
    EXPECT_EQ(device, QStringLiteral("Shop B"));
    EXPECT_EQ(commentLine(onA, "; Bounds: "), QByteArray("X0.00 Y0.00 to X50.00 Y50.00")) << onA.toStdString();
    EXPECT_TRUE(anchorShown) << "the project's origin is the one shown";
    EXPECT_EQ(commentLine(onB, "; Bounds: "), QByteArray("X0.00 Y0.00 to X50.00 Y50.00")) << onB.toStdString();
}

// Closing the window while a job streams asks first; No keeps the window and the job goes on.
TEST(InProcessJob, ClosingWhileTheJobStreamsAsksAndNoKeepsStreaming)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QVector<DialogScript::Question> asked;
    bool stillShown = false, stillBusy = false, wentOn = false;
    QByteArray realtimeBeforeStop;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        grbl.lineMicros = 300000; // a slow job: every line keeps the controller busy
        grbl.resetJob();
        clickShown(window, "pbStart");
        ASSERT_TRUE(waitFor([&] { return grbl.jobLines().size() >= 2; }, 30000));
        script.answerMessage(false);
        window.close();
        asked = script.questions();
        stillShown = window.isVisible();
        stillBusy = CurrentProtocol && CurrentProtocol->IsBusy();
        const int seen = grbl.jobLines().size();
        wentOn = waitFor([&] { return grbl.jobLines().size() > seen; }, 30000);
        realtimeBeforeStop = grbl.realtimeBytes();
        clickShown(window, "pbStop");
        waitFor([&] { return !CurrentProtocol->IsBusy(); }, 60000);
    });
    grbl.stop();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().title, QStringLiteral("Confirm Close"));
    EXPECT_EQ(asked.first().text, QStringLiteral("You are currently streaming to your device. Are you sure you want "
                                                 "to close? The job will be stopped."));
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(stillBusy);
    EXPECT_TRUE(wentOn) << "the controller keeps getting lines";
    EXPECT_FALSE(realtimeBeforeStop.contains('\x18')) << "No sends no stop";
}

// Closing while the job streams and answering Yes stops the machine the way Stop does before the
// program lets the port go: a controller left with a burning move in its buffer would go on
// with nobody at the program. The controller gets the soft reset (0x18) and the laser-off (M5)
// after the last job line; they reach it although the port is closed once the program ends.
TEST(InProcessJob, ClosingWhileTheJobStreamsAndYesStopsTheMachineBeforeThePortCloses)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QVector<DialogScript::Question> asked;
    bool closed = false, idleWhenClosed = false;
    QList<QByteArray> beforeClose;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        grbl.lineMicros = 300000; // a slow job: every line keeps the controller busy
        grbl.resetJob();
        clickShown(window, "pbStart");
        ASSERT_TRUE(waitFor([&] { return grbl.jobLines().size() >= 2; }, 30000));
        beforeClose = grbl.jobLines();
        script.answerMessage(true);
        window.close();
        asked = script.questions();
        closed = !window.isVisible();
        // The close handler came back only once the machine had taken the stop.
        idleWhenClosed = CurrentProtocol && !CurrentProtocol->IsBusy();
    });
    // The program has ended and its port is closed: what was not written before is lost.
    const bool stopSeen = waitUntil([&] { return grbl.realtimeBytes().contains('\x18') && grbl.jobLines().contains("M5"); });
    const QList<QByteArray> lines = grbl.jobLines();
    grbl.stop();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().title, QStringLiteral("Confirm Close"));
    EXPECT_EQ(asked.first().text, QStringLiteral("You are currently streaming to your device. Are you sure you want "
                                                 "to close? The job will be stopped."));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(idleWhenClosed);
    EXPECT_TRUE(stopSeen) << grbl.realtimeBytes().toHex().toStdString();
    ASSERT_TRUE(lines.contains("M5")) << lines.join('\n').toStdString();
    // Nothing of the job after the laser-off, and the job ended before its last line.
    const QList<QByteArray> after = lines.mid(lines.lastIndexOf("M5") + 1);
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), [](const QByteArray &l) { return l.startsWith("G1"); }))
        << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains("M2")) << lines.join('\n').toStdString();
    EXPECT_GE(lines.size(), beforeClose.size());
}

// Closing during the job with a modified project: Yes to "Confirm Close" stops the job then, not
// once "Save Project?" is answered, which may take the user a long while with the laser burning.
// The controller has the soft reset (0x18) and the laser-off (M5) while that question is still
// up; Cancel there keeps the window, with the machine stopped and no further job line sent.
TEST(InProcessJob, ClosingWhileTheJobStreamsYesStopsItBeforeTheSaveQuestion)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QStringList asked;
    bool stoppedWhileAsked = false, stillShown = false, idleAfter = false, quietAfter = false;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        // The project is modified by the user: the square nudged with an arrow key.
        auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
        dragOnCanvas(canvas, {0.0f, 0.0f}, {70.0f, 70.0f});
        ASSERT_EQ(window.selection()->count(), 1);
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_Up);
        ASSERT_TRUE(CurrentDocument->modified);
        grbl.lineMicros = 300000; // a slow job: every line keeps the controller busy
        grbl.resetJob();
        clickShown(window, "pbStart");
        ASSERT_TRUE(waitFor([&] { return grbl.jobLines().size() >= 2; }, 30000));
        script.answerMessage(true);
        // "Save Project?" has no answer queued: it is the cautious Cancel, after a look at the
        // controller while the question is up.
        script.onUnexpected = [&](const DialogScript::Question &q) {
            if (q.title != QLatin1String("Save Project?") || !asked.isEmpty())
                ADD_FAILURE() << "unexpected question: " << q.title.toStdString();
            stoppedWhileAsked = waitFor([&] {
                return grbl.realtimeBytes().contains('\x18') && grbl.jobLines().contains("M5");
            }, 10000);
        };
        window.close();
        for (const DialogScript::Question &q : script.questions())
            asked << q.title;
        stillShown = window.isVisible();
        idleAfter = waitFor([&] { return !CurrentProtocol->IsBusy(); }, 30000);
        const int seen = grbl.jobLines().size();
        quietAfter = runEventsPast(1000) && grbl.jobLines().size() == seen;
        script.onUnexpected = nullptr;
    });
    const QList<QByteArray> lines = grbl.jobLines();
    grbl.stop();
    EXPECT_EQ(asked, (QStringList{"Confirm Close", "Save Project?"}));
    EXPECT_TRUE(stoppedWhileAsked) << grbl.realtimeBytes().toHex().toStdString();
    EXPECT_TRUE(stillShown) << "Cancel keeps the window";
    EXPECT_TRUE(idleAfter);
    EXPECT_TRUE(quietAfter) << "no job line after the stop";
    EXPECT_FALSE(lines.contains("M2")) << lines.join('\n').toStdString();
}

namespace {

// A 50 x 50 mm square at (700, 10) to (750, 60), beyond the right edge of the 600 mm bed.
const QByteArray OffBedProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                 "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
                                 "<XForm>1 0 0 1 725 35</XForm></Shape></ZentrelProject>\n";

} // namespace

// The outline frame traces the design's hull, here the square's four corners, with the laser
// off.
TEST(InProcessJob, OutlineFrameTracesTheSquaresCornersWithTheLaserOff)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QList<QByteArray> traced;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &) {
        chooseStartFrom(window, "Absolute Coords", nullptr);
        grbl.resetJob();
        clickShown(window, "pbOFrame");
        waitFor([&] { return grbl.jobLines().size() >= 5; }, 30000);
        waitFor([&] { return !CurrentProtocol->IsBusy(); }, 30000);
        traced = grbl.jobLines();
    });
    grbl.stop();
    const QByteArray text = traced.join('\n');
    QList<QPointF> corners = visitedPoints(traced);
    std::sort(corners.begin(), corners.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    EXPECT_EQ(corners, (QList<QPointF>{{10, 10}, {10, 60}, {60, 10}, {60, 60}})) << text.toStdString();
    EXPECT_FALSE(text.contains("M3") || text.contains("M4")) << text.toStdString();
}

// Frame names why it has nothing to trace and moves nothing: the only shape is off the bed, and
// with "Cut Selected Graphics" the selection is empty as well.
TEST(InProcessJob, FrameNamesWhyNothingIsTraced)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("OffBed.ztrl2"), OffBedProject));
    QStringList titles;
    QList<QByteArray> sent;
    runOnDevice(rig, QStringLiteral("OffBed.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        chooseStartFrom(window, "Absolute Coords", nullptr);
        grbl.resetJob();
        clickShown(window, "pbFrame");
        auto *cutSelected = window.findChild<QCheckBox *>(QStringLiteral("cbCutSelected"));
        ASSERT_NE(cutSelected, nullptr);
        QTest::mouseClick(cutSelected, Qt::LeftButton);
        ASSERT_TRUE(cutSelected->isChecked());
        clickShown(window, "pbFrame");
        QTest::qWait(300); // a traced line would have arrived by now
        sent = grbl.jobLines();
        for (const DialogScript::Question &q : script.questions())
            titles << q.title;
    });
    grbl.stop();
    EXPECT_EQ(titles, (QStringList{"No Layers set to Output within bounds", "Nothing Selected within bounds"}));
    EXPECT_TRUE(jobLinesOf(sent.join('\n')).isEmpty()) << sent.join('\n').toStdString();
}

// What the user types into the Laser window's quick settings of the layer is what the job
// burns: 25 mm/s is F1500 in mm/min, 35 % is S350 of the 1000 scale, and two passes trace the
// square twice.
TEST(InProcessJob, QuickSettingsTypedForTheLayerReachTheSavedJob)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QByteArray job;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        chooseStartFrom(window, "Absolute Coords", nullptr);
        auto *layers = window.findChild<QTreeWidget *>(QStringLiteral("tvCutSettings"));
        ASSERT_TRUE(layers && layers->topLevelItemCount() == 1);
        QTest::mouseClick(layers->viewport(), Qt::LeftButton, Qt::NoModifier,
                          layers->visualItemRect(layers->topLevelItem(0)).center());
        ASSERT_TRUE(layers->topLevelItem(0)->isSelected());
        auto type = [&](const char *name, const char *text) {
            auto *box = window.findChild<QAbstractSpinBox *>(QLatin1String(name));
            ASSERT_TRUE(box && box->isVisible() && box->isEnabled()) << name;
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QLatin1String(text));
            QTest::keyClick(box, Qt::Key_Return);
        };
        type("sbSpeed", "25");
        type("sbMaxPower", "35");
        type("sbNumberOfPasses", "2");
        job = savedJob(window, script, rig.box.path(QStringLiteral("Square.nc")), true);
    });
    const QList<QByteArray> lines = jobLinesOf(job);
    QList<QByteArray> burns;
    for (const QByteArray &line : lines)
        if (line.startsWith("G1 ") && line.contains('S') && !line.contains("S0"))
            burns << line;
    ASSERT_FALSE(burns.isEmpty()) << job.toStdString();
    for (const QByteArray &burn : burns) {
        EXPECT_TRUE(burn.contains("S350")) << burn.toStdString();
        EXPECT_TRUE(burn.contains("F1500")) << burn.toStdString();
    }
    EXPECT_EQ(lines.count("G1 Y60"), 2) << job.toStdString();
}

// The cut-layer list's boxes decide the job: with the layer's Air box off the job never turns
// the air on (M8), and with its Output box off nothing goes out and the user is told why.
TEST(InProcessJob, LayerListBoxesDecideAirAndOutput)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QByteArray withAir, withoutAir, withoutOutput;
    QStringList asks;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        chooseStartFrom(window, "Absolute Coords", nullptr);
        auto *layers = window.findChild<QTreeWidget *>(QStringLiteral("tvCutSettings"));
        ASSERT_TRUE(layers && layers->topLevelItemCount() == 1);
        auto box = [&](int column) {
            QWidget *cell = layers->itemWidget(layers->topLevelItem(0), column);
            return cell ? cell->findChild<QCheckBox *>() : nullptr;
        };
        const QString path = rig.box.path(QStringLiteral("Square.nc"));
        withAir = savedJob(window, script, path, true);
        ASSERT_TRUE(box(6) && box(6)->isChecked());
        clickIndicator(box(6), QStyle::SE_CheckBoxIndicator);
        ASSERT_FALSE(box(6)->isChecked());
        withoutAir = savedJob(window, script, path, true);
        ASSERT_TRUE(box(4) && box(4)->isChecked());
        clickIndicator(box(4), QStyle::SE_CheckBoxIndicator);
        ASSERT_FALSE(box(4)->isChecked());
        withoutOutput = savedJob(window, script, path, false);
        for (const DialogScript::Question &q : script.questions())
            if (q.kind != QLatin1String("file"))
                asks << q.title + QStringLiteral(" / ") + q.text;
    });
    EXPECT_TRUE(jobLinesOf(withAir).contains("M8")) << withAir.toStdString();
    EXPECT_FALSE(withoutAir.isEmpty());
    EXPECT_FALSE(jobLinesOf(withoutAir).contains("M8")) << withoutAir.toStdString();
    EXPECT_TRUE(withoutOutput.isEmpty());
    EXPECT_EQ(asks, QStringList{"No Layers set to Output / You have no layers in your project set to output."});
}

// A machine file that cannot be written is reported with its path and the system's reason, and
// the window goes on: the next Save to a writable folder writes the job.
TEST(InProcessJob, AMachineFileThatCannotBeWrittenIsReported)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    const QString refused = rig.box.path(QStringLiteral("missing-folder/Square.nc"));
    QStringList asks;
    QByteArray written;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        EXPECT_TRUE(savedJob(window, script, refused, true).isEmpty());
        for (const DialogScript::Question &q : script.questions())
            if (q.kind != QLatin1String("file"))
                asks << q.title + QStringLiteral(" / ") + q.text;
        written = savedJob(window, script, rig.box.path(QStringLiteral("Square.nc")), true);
    });
    EXPECT_EQ(asks, QStringList{QStringLiteral("Save failed / Zentrel was unable to write to '%1'\n"
                                               "No such file or directory")
                                    .arg(refused)});
    EXPECT_FALSE(QFile::exists(refused));
    EXPECT_TRUE(jobLinesOf(written).contains("M2"));
}

// A disk that fills while Save writes the machine file over an earlier one (a file size cap of
// 64 bytes, below the job's): "Save failed" with the path and the system's reason (EFBIG), the
// earlier file keeps its bytes and no part file is left beside it. The job that comes out once
// there is room is longer than the cap.
TEST(InProcessJob, AMachineFileCutOffByAFullDiskIsReportedAndTheOldOneKept)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    const QString folder = rig.box.path(QStringLiteral("jobs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Square.nc");
    const QByteArray old = "; the job saved before\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    QStringList asks;
    QByteArray kept, written;
    QStringList files;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        script.answerFiles({path});
        {
            FileSizeCap cap(64);
            ASSERT_TRUE(cap.isSet());
            clickShown(window, "pbSaveToUFile");
        }
        for (const DialogScript::Question &q : script.questions())
            if (q.kind != QLatin1String("file"))
                asks << q.title + QStringLiteral(" / ") + q.text;
        QFile f(path);
        kept = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        written = savedJob(window, script, rig.box.path(QStringLiteral("Square.nc")), true);
    });
    EXPECT_EQ(asks,
              QStringList{QStringLiteral("Save failed / Zentrel was unable to write to '%1'\nFile too large").arg(path)});
    EXPECT_EQ(kept, old);
    EXPECT_EQ(files, QStringList{QStringLiteral("Square.nc")});
    EXPECT_GT(written.size(), 64);
}

namespace {

// SquareProject's square and a 20 x 20 mm square with its corner at (100, 100), both output.
const QByteArray TwoSquaresProject =
    "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
    "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
    "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\"><XForm>1 0 0 1 35 35</XForm></Shape>"
    "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"20\" H=\"20\" Cr=\"0\"><XForm>1 0 0 1 110 110</XForm></Shape>"
    "</ZentrelProject>\n";

} // namespace

// From the current position with "Cut Selected Graphics", the job origin is the lower-left corner
// of the whole design, (10, 10), so the selected small square lies at (90, 90) to (110, 110);
// with "Use Selection Origin" it is the selection's own corner, (0, 0) to (20, 20).
TEST(InProcessJob, UseSelectionOriginPlacesTheJobAtTheSelection)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Two.ztrl2"), TwoSquaresProject));
    QByteArray designOrigin, selectionOrigin;
    bool originBoxEnabled = false;
    runOnDevice(rig, QStringLiteral("Two.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        chooseStartFrom(window, "Current Position", "rb_BL");
        dragOnCanvas(window.findChild<EditWindow *>(QStringLiteral("ewEdit")), {95.0f, 95.0f}, {125.0f, 125.0f});
        ASSERT_EQ(window.selection()->count(), 1);
        auto *cutSelected = window.findChild<QCheckBox *>(QStringLiteral("cbCutSelected"));
        auto *selectionBox = window.findChild<QCheckBox *>(QStringLiteral("cbSelectionOrigin"));
        ASSERT_TRUE(cutSelected && selectionBox);
        QTest::mouseClick(cutSelected, Qt::LeftButton);
        ASSERT_TRUE(cutSelected->isChecked());
        const QString path = rig.box.path(QStringLiteral("Two.nc"));
        designOrigin = savedJob(window, script, path, true);
        originBoxEnabled = selectionBox->isEnabled();
        ASSERT_TRUE(selectionBox->isVisible());
        clickIndicator(selectionBox, QStyle::SE_CheckBoxIndicator);
        ASSERT_TRUE(selectionBox->isChecked());
        selectionOrigin = savedJob(window, script, path, true);
    });
    EXPECT_TRUE(originBoxEnabled) << "offered with Cut Selected outside absolute coordinates";
    EXPECT_EQ(commentLine(designOrigin, "; Bounds: "), QByteArray("X90.00 Y90.00 to X110.00 Y110.00"))
        << designOrigin.toStdString();
    EXPECT_EQ(commentLine(selectionOrigin, "; Bounds: "), QByteArray("X0.00 Y0.00 to X20.00 Y20.00"))
        << selectionOrigin.toStdString();
}

// On a device whose Y axis is mirrored the window acts as the screen shows it: the Up arrow moves
// the selection up on the screen (world y down by the 5 mm step), and Move to Laser Position with
// the job origin at the screen's lower left puts that corner, the world's upper left, under the
// head at (200, 150).
TEST(InProcessJob, MirroredDeviceKeysAndMovesActAsSeen)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400, "MirrorY": true,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1"}}]})")
                                 .arg(rig.pty.path)
                                 .toUtf8();
    ASSERT_TRUE(rig.write(prefs, QStringLiteral("Square.ztrl2"), SquareProject));
    Rect2 nudged, moved;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &) {
        auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
        dragOnCanvas(canvas, {0.0f, 0.0f}, {70.0f, 70.0f});
        ASSERT_EQ(window.selection()->count(), 1);
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_Up);
        nudged = window.selection()->bounds();
        window.findChild<QAction *>(QStringLiteral("actionUndo"))->trigger();
        chooseStartFrom(window, "Current Position", "rb_BL");
        grbl.setPosition(200.0f, 150.0f);
        window.findChild<QAction *>(QStringLiteral("actionMove_to_Laser_Position"))->trigger();
        moved = window.selection()->bounds();
    });
    grbl.stop();
    EXPECT_NEAR(nudged.x, 10.0f, 1e-3f);
    EXPECT_NEAR(nudged.y, 5.0f, 1e-3f);
    EXPECT_NEAR(moved.x, 200.0f, 1e-3f);
    EXPECT_NEAR(moved.y + moved.height, 150.0f, 1e-3f);
}

// On the same Y-mirrored device the node tool's arrow keys move a picked node as the screen shows
// it: Up moves it towards -y in the world, Right towards +x, by the preferences' step.
TEST(InProcessJob, MirroredDeviceNodeNudgeMovesAsSeen)
{
    DeviceOnPty rig;
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400, "MirrorY": true,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1"}}]})")
                                 .arg(rig.pty.path)
                                 .toUtf8();
    ASSERT_TRUE(rig.write(prefs, QStringLiteral("Square.ztrl2"), SquareProject));
    Point2 up, right;
    bool picked = false;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &) {
        auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
        dragOnCanvas(canvas, {0.0f, 0.0f}, {70.0f, 70.0f});
        ASSERT_EQ(window.selection()->count(), 1);
        window.findChild<QAction *>(QStringLiteral("actionConvert_to_Path"))->trigger();
        auto *path = dynamic_cast<PathShape *>(CurrentDocument->lastShape());
        ASSERT_NE(path, nullptr);
        window.findChild<QAction *>(QStringLiteral("actionEditNodes"))->trigger();
        const Point2 corner = canvas->worldToScreen({60.0f, 60.0f});
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(qRound(corner.x), qRound(corner.y)));
        int vertex = -1;
        for (int i = 0; i < path->verts.size(); ++i)
            if ((path->worldTransform().map(path->verts.at(i).pos) - Point2(60.0f, 60.0f)).length() < 1e-3f)
                vertex = i;
        ASSERT_GE(vertex, 0);
        picked = true;
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_Up);
        up = path->worldTransform().map(path->verts.at(vertex).pos);
        QTest::keyClick(canvas, Qt::Key_Right);
        right = path->worldTransform().map(path->verts.at(vertex).pos);
    });
    rig.grbl.stop();
    ASSERT_TRUE(picked);
    EXPECT_NEAR(up.x, 60.0f, 1e-3f);
    EXPECT_NEAR(up.y, 55.0f, 1e-3f);
    EXPECT_NEAR(right.x, 65.0f, 1e-3f);
    EXPECT_NEAR(right.y, 55.0f, 1e-3f);
}

// A start point set with the Start Points tool is where the job starts the shape: picking the
// square's corner at (10, 60) makes the job travel there first, not to its usual corner.
TEST(InProcessJob, StartPointPickedWithTheToolIsWhereTheJobStarts)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QByteArray before, after;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        chooseStartFrom(window, "Absolute Coords", nullptr);
        const QString path = rig.box.path(QStringLiteral("Square.nc"));
        before = savedJob(window, script, path, true);
        auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
        dragOnCanvas(canvas, {0.0f, 0.0f}, {70.0f, 70.0f});
        ASSERT_EQ(window.selection()->count(), 1);
        auto *tool = window.findChild<QAction *>(QStringLiteral("actionStart_Points"));
        ASSERT_TRUE(tool && tool->isEnabled());
        tool->trigger();
        const Point2 corner = canvas->worldToScreen({10.0f, 60.0f});
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(qRound(corner.x), qRound(corner.y)));
        window.findChild<QAction *>(QStringLiteral("actionSelect"))->trigger();
        after = savedJob(window, script, path, true);
    });
    auto firstTravel = [](const QByteArray &job) {
        for (const QByteArray &line : jobLinesOf(job))
            if (line.startsWith("G0 X"))
                return line;
        return QByteArray();
    };
    EXPECT_NE(firstTravel(before), QByteArray("G0 X10Y60")) << before.toStdString();
    EXPECT_EQ(firstTravel(after), QByteArray("G0 X10Y60")) << after.toStdString();
}

// A tab placed with the Add Tabs tool on a layer of manual 2 mm tabs leaves that gap in the job:
// the 200 mm outline burns 198 mm afterwards, and Undo gives the whole outline back.
TEST(InProcessJob, TabPlacedWithTheToolLeavesItsGapInTheJob)
{
    DeviceOnPty rig;
    QByteArray project = tabbedSquareProject(0);
    project.replace("<manualTabs Value=\"0\"/>", "<manualTabs Value=\"1\"/>");
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Tabs.ztrl2"), project));
    QByteArray before, tabbed, undone;
    runOnDevice(rig, QStringLiteral("Tabs.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        chooseStartFrom(window, "Absolute Coords", nullptr);
        const QString path = rig.box.path(QStringLiteral("Tabs.nc"));
        before = savedJob(window, script, path, true);
        auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
        dragOnCanvas(canvas, {0.0f, 0.0f}, {70.0f, 70.0f}); // the tool edits the selected shapes
        ASSERT_EQ(window.selection()->count(), 1);
        auto *tool = window.findChild<QAction *>(QStringLiteral("actionAddTabs"));
        ASSERT_TRUE(tool && tool->isEnabled());
        tool->trigger();
        const Point2 edge = canvas->worldToScreen({35.0f, 10.0f}); // the middle of the bottom side
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(qRound(edge.x), qRound(edge.y)));
        window.findChild<QAction *>(QStringLiteral("actionSelect"))->trigger();
        tabbed = savedJob(window, script, path, true);
        window.findChild<QAction *>(QStringLiteral("actionUndo"))->trigger();
        undone = savedJob(window, script, path, true);
    });
    auto burnt = [](const QByteArray &job) {
        BurnMeter meter;
        meter.play(job);
        return meter.burntMm;
    };
    EXPECT_NEAR(burnt(before), 200.0, 1e-2) << before.toStdString();
    EXPECT_NEAR(burnt(tabbed), 198.0, 1e-2) << tabbed.toStdString();
    EXPECT_NEAR(burnt(undone), 200.0, 1e-2) << undone.toStdString();
}

// A line drawn with the Line tool through (10, 10), (60, 10) and (60, 40) and ended with Escape is
// one open path on the current layer; the job burns its 50 + 30 mm.
TEST(InProcessJob, LineDrawnWithTheToolIsWhatTheJobBurns)
{
    DeviceOnPty rig;
    const QByteArray layerOnly = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                 "</ZentrelProject>\n";
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Lines.ztrl2"), layerOnly));
    QByteArray job;
    int shapes = -1;
    runOnDevice(rig, QStringLiteral("Lines.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        chooseStartFrom(window, "Absolute Coords", nullptr);
        auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
        canvas->zoomToRect({0.0f, 0.0f}, {100.0f, 100.0f}); // a pixel well below the 1 mm grid
        window.findChild<QAction *>(QStringLiteral("actionDraw_Lines"))->trigger();
        for (const Point2 p : {Point2(10.0f, 10.0f), Point2(60.0f, 10.0f), Point2(60.0f, 40.0f)}) {
            const Point2 s = canvas->worldToScreen(p);
            QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(qRound(s.x), qRound(s.y)));
        }
        QTest::keyClick(canvas, Qt::Key_Escape);
        window.findChild<QAction *>(QStringLiteral("actionSelect"))->trigger();
        shapes = CurrentDocument->shapeCount();
        job = savedJob(window, script, rig.box.path(QStringLiteral("Lines.nc")), true);
    });
    EXPECT_EQ(shapes, 1);
    BurnMeter meter;
    meter.play(job);
    EXPECT_NEAR(meter.burntMm, 80.0, 1e-2) << job.toStdString();
}

// A corner rounded with the Round Corners tool at the radius typed in its tool bar box is the
// arc the job burns: the 50 mm square with one corner of 5 mm is 200 - 2 x 5 + 2.5 pi mm long.
TEST(InProcessJob, CornerRoundedWithTheToolIsWhatTheJobBurns)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    QByteArray job;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        chooseStartFrom(window, "Absolute Coords", nullptr);
        auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
        canvas->zoomToRect({0.0f, 0.0f}, {100.0f, 100.0f});
        dragOnCanvas(canvas, {0.0f, 0.0f}, {70.0f, 70.0f});
        ASSERT_EQ(window.selection()->count(), 1);
        window.findChild<QAction *>(QStringLiteral("actionRound_Corners"))->trigger();
        // The radius box of the tool bar beside the Boolean tools.
        auto *radius = window.findChild<QWidget *>(QStringLiteral("tbBoolTools"))->findChild<QAbstractSpinBox *>();
        ASSERT_TRUE(radius && radius->isEnabled());
        radius->setFocus();
        radius->selectAll();
        QTest::keyClicks(radius, QStringLiteral("5"));
        QTest::keyClick(radius, Qt::Key_Return);
        const Point2 s = canvas->worldToScreen({60.0f, 60.0f});
        const QPoint corner(qRound(s.x), qRound(s.y));
        QMouseEvent hover(QEvent::MouseMove, corner, canvas->mapToGlobal(corner), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &hover);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, corner);
        window.findChild<QAction *>(QStringLiteral("actionSelect"))->trigger();
        job = savedJob(window, script, rig.box.path(QStringLiteral("Square.nc")), true);
    });
    BurnMeter meter;
    meter.play(job);
    EXPECT_NEAR(meter.burntMm, 190.0 + 2.5 * M_PI, 0.05) << job.toStdString();
}

namespace {

// A 20 x 20 mm square from (25, 25) to (45, 45) on a fill layer scanned every 0.5 mm at 20 %.
const QByteArray FillSquareProject =
    "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
    "<CutSetting type=\"Scan\"><index Value=\"0\"/><name Value=\"C00\"/><interval Value=\"0.5\"/>"
    "<maxPower Value=\"20\"/></CutSetting>"
    "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"20\" H=\"20\" Cr=\"0\"><XForm>1 0 0 1 35 35</XForm></Shape>"
    "</ZentrelProject>\n";

} // namespace

// A value typed into a layer box and not confirmed is the one the job burns, however the job is
// started: the job road never moves the focus, so from a key or a menu command the box would
// otherwise still hold it uncommitted. The 20 mm square is scanned on lines half an interval inside
// its edges: at 0.5 mm 20 / 0.5 = 40 lines from Y25.25, at "2" typed over it 20 / 2 = 10 lines
// from Y26; 20 % power is S200 of the 1000 scale, "35" typed over it S350.
TEST(InProcessJob, AValueBeingTypedReachesTheJobFromEveryStart)
{
    enum Road { AltS, StartMenu, SaveKey };
    const struct {
        const char *what;
        Road road;
        const char *box;
        const char *typed;
        int scans;
        const char *firstTravel, *step, *burn;
    } rows[] = {
        {"interval, Alt+S", AltS, "sbInterval", "2", 10, "G0 X22.5Y26", "G1 Y2", "S350"},
        {"interval, Start Laser menu command", StartMenu, "sbInterval", "2", 10, "G0 X22.5Y26", "G1 Y2", "S350"},
        {"power, Alt+S", AltS, "sbMaxPower", "35", 40, "G0 X22.5Y25.25", "G1 Y0.5", "S350"},
        {"interval, Save cut file key", SaveKey, "sbInterval", "2", 10, "G0 X22.5Y26", "G1 Y2", "S350"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        DeviceOnPty rig;
        GrblResponder &grbl = rig.grbl;
        ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Fill.ztrl2"), FillSquareProject));
        const QString saved = rig.box.path(QStringLiteral("Fill.nc"));
        QList<QByteArray> job;
        bool done = false, focusKept = false;
        runOnDevice(rig, QStringLiteral("Fill.ztrl2"), [&](MainWindow &window, DialogScript &script) {
            chooseStartFrom(window, "Absolute Coords", nullptr);
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            auto *layers = window.findChild<QTreeWidget *>(QStringLiteral("tvCutSettings"));
            ASSERT_TRUE(layers && layers->topLevelItemCount() == 1);
            QTest::mouseClick(layers->viewport(), Qt::LeftButton, Qt::NoModifier,
                              layers->visualItemRect(layers->topLevelItem(0)).center());
            // The power goes up in every row, confirmed with Return where it is not the box
            // under test; the box under test is typed into as the user types, and left as it is.
            auto type = [&](const char *name, const char *text, bool confirm) {
                auto *box = window.findChild<QAbstractSpinBox *>(QLatin1String(name));
                ASSERT_TRUE(box && box->isVisible() && box->isEnabled()) << name;
                box->setFocus();
                ASSERT_TRUE(box->hasFocus()) << name;
                box->selectAll();
                QTest::keyClicks(box, QLatin1String(text));
                if (confirm)
                    QTest::keyClick(box, Qt::Key_Return);
            };
            if (QLatin1String(r.box) != QLatin1String("sbMaxPower"))
                type("sbMaxPower", "35", true);
            type(r.box, r.typed, false);
            auto *box = window.findChild<QAbstractSpinBox *>(QLatin1String(r.box));
            grbl.resetJob();
            if (r.road == SaveKey) {
                QFile::remove(saved);
                script.answerFiles({saved});
                QTest::keyClick(box, Qt::Key_L, Qt::AltModifier | Qt::ShiftModifier);
                QFile f(saved);
                done = f.open(QIODevice::ReadOnly);
                job = jobLinesOf(f.readAll());
            } else {
                if (r.road == AltS)
                    QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
                else
                    window.findChild<QAction *>(QStringLiteral("actionStartLaser"))->trigger();
                auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
                done = waitFor([&] { return grbl.jobLines().contains("M2"); }, 60000)
                       && waitFor([&] { return gcode->transferDone && !CurrentProtocol->IsBusy(); }, 60000);
                job = grbl.jobLines();
            }
            focusKept = box->hasFocus();
        });
        grbl.stop();
        ASSERT_TRUE(done);
        const QByteArray text = job.join('\n');
        int burns = 0;
        for (const QByteArray &line : job)
            if (line.startsWith("G1 ") && line.contains('S') && !line.endsWith("S0")) {
                ++burns;
                EXPECT_TRUE(line.endsWith(r.burn)) << line.toStdString();
            }
        EXPECT_EQ(burns, r.scans) << text.toStdString();
        EXPECT_TRUE(job.contains(r.firstTravel)) << text.toStdString();
        EXPECT_EQ(job.count(r.step), r.scans - 1) << text.toStdString();
        EXPECT_TRUE(focusKept) << "the box being typed in keeps the focus";
    }
}

namespace {

// A 20 x 20 mm square from (1, 25) to (21, 45) on a fill layer at 100 mm/s with 2.5 % of the
// speed, 2.5 mm, of overscan: its scan lines start at X-1.5, past the bed's left edge.
const QByteArray FillAtTheEdgeProject =
    "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
    "<CutSetting type=\"Scan\"><index Value=\"0\"/><name Value=\"C00\"/><interval Value=\"0.5\"/>"
    "<speed Value=\"100\"/><overscan Value=\"1\"/><overscanPercent Value=\"2.5\"/>"
    "<maxPower Value=\"20\"/></CutSetting>"
    "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"20\" H=\"20\" Cr=\"0\"><XForm>1 0 0 1 11 35</XForm></Shape>"
    "</ZentrelProject>\n";

} // namespace

// A fill whose shape lies on the bed but whose overscan runs past its edge is asked about before
// it starts: No sends nothing, Yes streams it. Moved 9 mm to the right, the overscan starts at
// X7.5 and the job starts without a question.
TEST(InProcessJob, AFillWhoseOverscanRunsPastTheBedIsAskedAbout)
{
    const QString overscan = QStringLiteral(
        "Cut out of bounds / Cut might be out of bounds due to overscan settings - Continue anyway?");
    const struct
    {
        const char *name;
        float moveMm;
        bool answer;
        QStringList asked;
        bool streamed;
    } rows[] = {
        {"past the edge, No", 0.0f, false, {overscan}, false},
        {"past the edge, Yes", 0.0f, true, {overscan}, true},
        {"room for the overscan", 9.0f, false, {}, true},
    };
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Fill.ztrl2"), FillAtTheEdgeProject));
    struct Seen
    {
        QStringList asked;
        QList<QByteArray> lines;
    };
    std::vector<Seen> seen;
    runOnDevice(rig, QStringLiteral("Fill.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        chooseStartFrom(window, "Absolute Coords", nullptr);
        auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
        ASSERT_NE(gcode, nullptr);
        for (const auto &row : rows) {
            if (row.moveMm != 0.0f) {
                QVector<Shape *> all;
                for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
                    all << s;
                GlobalUndoManager.addUndo(new UndoMoveShapes(all, Point2(row.moveMm, 0.0f)));
            }
            const int before = script.questions().size();
            grbl.resetJob();
            if (!row.asked.isEmpty())
                script.answerMessage(row.answer);
            clickShown(window, "pbStart");
            if (row.streamed)
                EXPECT_TRUE(waitFor([&] { return grbl.jobLines().contains("M2"); }, 60000)
                            && waitFor([&] { return gcode->transferDone && !CurrentProtocol->IsBusy(); }, 60000))
                    << row.name;
            else
                QTest::qWait(300); // a streamed line would have arrived by now
            Seen s;
            for (int i = before; i < script.questions().size(); ++i)
                s.asked << script.questions().at(i).title + QStringLiteral(" / ") + script.questions().at(i).text;
            s.lines = jobLinesOf(grbl.jobLines().join('\n'));
            seen.push_back(s);
        }
    });
    grbl.stop();
    ASSERT_EQ(seen.size(), std::size(rows));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(seen[i].asked.join('\n').toStdString(), rows[i].asked.join('\n').toStdString());
        EXPECT_EQ(seen[i].lines.contains("M2"), rows[i].streamed) << seen[i].lines.join('\n').toStdString();
        if (!rows[i].streamed)
            EXPECT_TRUE(seen[i].lines.isEmpty()) << seen[i].lines.join('\n').toStdString();
    }
}

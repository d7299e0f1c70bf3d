// Raster clustering as a GRBL user meets it with "GCodeClustering" on: Save GCode writes the
// clustered file the device asks for, with or without a controller and without a warning, while
// Start streams plain lines to a controller that never announced clustering (stock firmware
// answers "error:1" to a clustered line) and says so.
#include "ClickShown.h"
#include "DialogScript.h"
#include "GrblProgramRig.h"
#include "GrblResponder.h"
#include "MainWindow.h"
#include "PictureProject.h"
#include "ProgramPointers.h"
#include "Protocol_GCode_Base.h"
#include "Startup.h"
#include "UnexpectedQuestions.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const char NotAnnounced[] =
    "G-code clustering is on, but the controller has not announced it; raster lines are sent unclustered";

// A picture of 15 x 2 pixels, black and white by turns along each row (black at both ends),
// 1.5 x 0.2 mm at 0.1 mm a pixel, on a threshold layer at 20 % and 100 mm/s, rows 0.1 mm apart,
// no overscan. Each row is fifteen 0.1 mm steps: 20 % on black, nothing on white.
QByteArray stripesProject()
{
    QImage stripes(15, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 15; ++x)
            stripes.setPixel(x, y, x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
           "<CutSetting_Img type=\"Image\"><index Value=\"0\"/><name Value=\"Stripes\"/>"
           "<minPower Value=\"20\"/><maxPower Value=\"20\"/><speed Value=\"100\"/>"
           "<ditherMode Value=\"threshold\"/><interval Value=\"0.1\"/><dpi Value=\"254\"/>"
           "<overscan Value=\"0\"/><scanOpt Value=\"individual\"/></CutSetting_Img>"
           "<Shape Type=\"Bitmap\" CutIndex=\"0\" W=\"1.5\" H=\"0.2\" Data=\""
        + pngBase64(stripes) + "\"><XForm>1 0 0 1 40 40</XForm></Shape></ZentrelProject>\n";
}

QByteArray prefsWithClusteringGrbl(const QString &port)
{
    return prefsWithOneDevice(QStringLiteral("GRBL"), QStringLiteral("Shop GRBL"), port,
                              QStringLiteral(R"(, "GCodeClustering": true)"));
}

// The raster pass of the job: from the layer comment to the end of its relative block.
QByteArray rasterBlock(const QByteArray &job)
{
    const int from = job.indexOf("; Layer Stripes\n");
    const int to = job.indexOf("G90\n", from);
    return from < 0 || to < 0 ? QByteArray() : job.mid(from, to + 4 - from);
}

// Saves the open project through the window's Save GCode button; the file's bytes.
QByteArray saveGCode(MainWindow &window, DialogScript &script, const QString &path)
{
    script.answerFiles({path});
    clickShown(window, "pbSaveToUFile");
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The clustered rows by hand: a row is 1.5 mm of 0.1 mm steps, eight values then seven; black
// is S200 (20 % of the 1000 scale), white S0. The first move carries the feed, 100 mm/s = F6000;
// the step to the second row travels at S0 and that row runs back.
const QByteArray ClusteredBlock = "; Layer Stripes\nG91\n"
                                  "G1 X0.8F6000S200:0:200:0:200:0:200:0\nG1 X0.7S200:0:200:0:200:0:200\n"
                                  "G1 Y0.1S0\n"
                                  "G1 X-0.8S200:0:200:0:200:0:200:0\nG1 X-0.7S200:0:200:0:200:0:200\n"
                                  "G90\n";

// The same rows plain: one move a pixel, the power at each change.
QByteArray plainBlock()
{
    QByteArray block = "; Layer Stripes\nG91\n";
    for (int row = 0; row < 2; ++row) {
        if (row == 1)
            block += "G1 Y0.1S0\n";
        for (int x = 0; x < 15; ++x) {
            block += row == 0 ? "G1 X0.1" : "G1 X-0.1";
            if (row == 0 && x == 0)
                block += "F6000";
            block += x % 2 == 0 ? "S200\n" : "S0\n";
        }
    }
    return block + "G90\n";
}

} // namespace

TEST(InProcessClustering, ASavedFileIsClusteredWithoutAControllerAndWithoutAWarning)
{
    ProgramSandbox box;
    // The device's port is a path where nothing is: the laser is not connected.
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"),
                              prefsWithClusteringGrbl(box.path(QStringLiteral("no-such-port")))));
    ASSERT_TRUE(box.writeFile(QStringLiteral("Stripes.ztrl2"), stripesProject()));
    QDir().mkpath(box.path(QStringLiteral("out")));
    const QString saved = box.path(QStringLiteral("out/Stripes.nc"));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), box.path(QStringLiteral("prefs")),
                            box.path(QStringLiteral("Stripes.ztrl2"))});
    QByteArray file;
    QString console;
    bool connected = true;
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Stripes")); }));
            ASSERT_TRUE(waitFor([] { return qobject_cast<Protocol_GCode_Base *>(CurrentProtocol) != nullptr; }));
            connected = CurrentProtocol->IsConnected();
            file = saveGCode(window, script, saved);
            console = consoleAfterQueuedLines(window);
        }();
        QCoreApplication::quit();
    });
    EXPECT_FALSE(connected);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.contains("; GCode clustering enabled (max 8)\nG4 P1\n")) << file.toStdString();
    EXPECT_EQ(rasterBlock(file), ClusteredBlock) << file.toStdString();
    EXPECT_FALSE(console.contains(QLatin1String(NotAnnounced))) << console.toStdString();
}

// On a controller that did not announce clustering: the saved file is clustered all the same (it
// may go to another machine's card), the streamed job is one plain move a pixel, and only the
// stream says why.
TEST(InProcessClustering, AStreamToAControllerThatDidNotAnnounceItGetsPlainLines)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithClusteringGrbl(rig.pty.path), QStringLiteral("Stripes.ztrl2"), stripesProject()));
    QDir().mkpath(rig.box.path(QStringLiteral("out")));
    const QString saved = rig.box.path(QStringLiteral("out/Stripes.nc"));
    QByteArray file;
    QString consoleAfterSave;
    QString consoleAfterStart;
    QList<QByteArray> streamed;
    runOnDevice(rig, QStringLiteral("Stripes.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        file = saveGCode(window, script, saved);
        consoleAfterSave = consoleAfterQueuedLines(window);
        grbl.resetJob();
        clickShown(window, "pbStart");
        auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
        ASSERT_NE(gcode, nullptr);
        EXPECT_TRUE(waitFor([&] { return grbl.jobLines().contains("M2"); }, 30000)
                    && waitFor([&] { return gcode->transferDone && !CurrentProtocol->IsBusy(); }, 30000));
        streamed = grbl.jobLines();
        consoleAfterStart = consoleAfterQueuedLines(window);
    });
    grbl.stop();
    EXPECT_TRUE(file.contains("; GCode clustering enabled (max 8)\nG4 P1\n")) << file.toStdString();
    EXPECT_EQ(rasterBlock(file), ClusteredBlock) << file.toStdString();
    EXPECT_FALSE(consoleAfterSave.contains(QLatin1String(NotAnnounced))) << consoleAfterSave.toStdString();

    // Plain: a move and a power for each 0.1 mm pixel, none clustered.
    const QByteArray job = streamed.join('\n') + '\n';
    EXPECT_FALSE(job.contains("clustering")) << job.toStdString();
    // The stream carries no comments: its relative block stands in the layer comment's place.
    const int from = job.indexOf("G91\n");
    const int to = job.indexOf("G90\n", from);
    ASSERT_TRUE(from >= 0 && to > from) << job.toStdString();
    EXPECT_EQ("; Layer Stripes\n" + job.mid(from, to + 4 - from), plainBlock()) << job.toStdString();
    EXPECT_EQ(consoleAfterStart.count(QLatin1String(NotAnnounced)), 1) << consoleAfterStart.toStdString();
}

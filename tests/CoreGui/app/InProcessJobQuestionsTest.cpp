// The questions Start asks on the way to a GRBL controller, met as the user meets them: the real
// box comes up above any progress window, holds the mouse and the keys at once, and No (its
// button clicked, or Escape) ends the job with nothing sent.
#include "AnswerQuestion.h"
#include "ClickShown.h"
#include "GrblProgramRig.h"
#include "MainWindow.h"
#include "PictureProject.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

namespace {

// A 50 x 20 mm rectangle from X565 to X615 on the 600 mm bed, on layer C00.
const QByteArray CrossingProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                   "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                   "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"20\" Cr=\"0\">"
                                   "<XForm>1 0 0 1 590 40</XForm></Shape></ZentrelProject>\n";

// An open path of two lines on a fill layer.
const QByteArray OpenFillProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                   "<CutSetting type=\"Scan\"><index Value=\"0\"/><name Value=\"F00\"/></CutSetting>"
                                   "<Shape Type=\"Path\" CutIndex=\"0\"><VertList>V10 10V30 10V30 30</VertList>"
                                   "<PrimList>L0 1L1 2</PrimList></Shape></ZentrelProject>\n";

} // namespace

// Every question of the road: the layer check (asked while the plan's progress window is
// pending, which used to come up over it and take its input), the open fill paths, the shapes
// crossing the bed's edge, and the bounds and overscan checks of the built plan.
TEST(InProcessJobQuestions, EachIsAnsweredNoByClickOrEscapeAndNothingIsSent)
{
    const QByteArray keepOutside = "\"AutoCheckForUpdates\": false, \"DiscardOutOfBoundsShapes\": false";
    const struct Row
    {
        const char *name;
        QByteArray project;
        bool keepShapesOutside; // the preference that drops shapes outside the bed is off
        const char *title;
        const char *textStart;
        const char *no; // the button that refuses
    } rows[] = {
        {"Grayscale picture at Min = Max", pictureProject("grayscale", 128, 2), false, "Troubleshooting",
         "Shapes on the following layers have power scale applied,\nbut Min Power is set equal to Max Power:\n"
         "  0 : Photo\n",
         "&No"},
        {"open path on a fill layer", OpenFillProject, false, "Open shapes skipped",
         "1 shape(s) were set to fill, but weren't closed.", "Cancel"},
        {"shape crossing the bed's edge", CrossingProject, false, "Shapes crossing machine bounds",
         "One or more shapes are crossing the edge of the machine workspace\nand will not be sent. Continue?", "&No"},
        {"job outside the bed", CrossingProject, true, "Cut out of bounds",
         "Cut might be out of bounds - Continue anyway?", "&No"},
        // A picture from X596 to X598 whose 2.5 mm of overscan reaches X600.5.
        {"overscan outside the bed", pictureProject("threshold", 0, 2, 597), false, "Cut out of bounds",
         "Cut might be out of bounds due to overscan settings - Continue anyway?", "&No"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DeviceOnPty rig;
        QByteArray prefs = prefsWithOneGrbl(rig.pty.path);
        if (row.keepShapesOutside)
            prefs.replace("\"AutoCheckForUpdates\": false", keepOutside);
        ASSERT_TRUE(rig.write(prefs, QStringLiteral("Asked.ztrl2"), row.project));
        runOnDeviceAsking(rig, QStringLiteral("Asked.ztrl2"), [&](MainWindow &window) {
            for (bool byEscape : {false, true}) {
                SCOPED_TRACE(byEscape ? "Escape" : "click");
                rig.grbl.resetJob();
                MetQuestion met;
                answerNextQuestion(window, QLatin1String(row.no), byEscape, met);
                clickShown(window, "pbStart");
                expectAnsweredAlone(window, met, QLatin1String(row.title), QLatin1String(row.textStart));
                // A streamed line would have reached the controller by now.
                ASSERT_TRUE(runEventsPast(300));
                for (const QByteArray &line : rig.grbl.jobLines())
                    EXPECT_TRUE(line.trimmed().isEmpty()) << line.toStdString();
            }
        });
    }
}

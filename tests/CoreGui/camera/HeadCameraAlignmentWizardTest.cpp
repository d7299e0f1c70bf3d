// The head camera alignment wizard: its target pattern, the measurements of its steps and what
// it stores on Finish and on Cancel.
#include "HeadCameraAlignmentWizard.h"

#include "BitmapInteractionWidget.h"
#include "CameraDockRig.h"
#include "CameraWizardHost.h"
#include "DialogScript.h"
#include "EllipseShape.h"
#include "PathShape.h"
#include "TextShape.h"

#include <QStackedWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct HeadWizardRig
{
    // A bed of 400 x 300 mm, so its centre is (200, 150), which the pattern test subtracts. The
    // wizard works on the dock's camera object and device profile, so what it stores can be read
    // back from dock.device.
    HeadWizardRig() : dock(400, 300)
    {
        wizard = std::make_unique<HeadCameraAlignmentWizard>(nullptr, nullptr, &dock.rig.cap);
        wizard->deviceProfile = &dock.device;
    }
    // On the alignment page at a step, with a 1280 x 960 picture.
    void atStep(int step)
    {
        // Jumps over the earlier page and any real capture. The image's pixels are not
        // initialised, so expectations may rest on its size but not on its content.
        wizard->swPages->setCurrentIndex(1);
        wizard->capturedImage = QImage(1280, 960, QImage::Format_Grayscale8);
        wizard->alignStep = step;
    }
    // Declared before the wizard and therefore destroyed after it, because the wizard holds
    // pointers into it.
    CameraDockRig dock;
    std::unique_ptr<HeadCameraAlignmentWizard> wizard;
};

// The pattern centre at the picture's centre, view coordinates (y up).
const QPointF Centre(640, -480);

} // namespace

TEST(HeadCameraAlignmentWizard, TheTargetPattern)
{
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "X mirrored" : "plain");
        HeadWizardRig r;
        r.dock.prefs.mirrorX = mirrored;
        r.wizard->buildTargetPattern();
        QVector<float> radii;
        QMap<QString, Point2> labels;
        int lines = 0;
        for (Shape *s : r.wizard->patternShapes) {
            // Positions are compared relative to the bed centre.
            const Point2 at(s->transform.dx - 200.0f, s->transform.dy - 150.0f);
            if (s->type() == Shape::Kind_Ellipse)
                radii << std::abs(static_cast<EllipseShape *>(s)->radiusX);
            else if (s->type() == Shape::Kind_Text)
                labels.insert(static_cast<TextShape *>(s)->text, at);
            else if (s->type() == Shape::Kind_Path) {
                auto *p = static_cast<PathShape *>(s);
                // Lines are counted by primitive, so it does not matter how many path shapes share
                // them. Each must be 50 mm long, the diameter of the largest circle.
                lines += p->prims.size();
                for (const PathPrim &prim : p->prims.items())
                    EXPECT_NEAR((p->verts[prim.end].pos - p->verts[prim.start].pos).length(), 50.0f, 1e-4);
            }
        }
        // The order counts too: the circles must come from the smallest to the largest, in steps
        // of 3.125 mm.
        EXPECT_EQ(radii, (QVector<float>{3.125f, 6.25f, 9.375f, 12.5f, 15.625f, 18.75f, 21.875f, 25.0f}));
        EXPECT_EQ(lines, 30) << "15 vertical and 15 horizontal";
        EXPECT_NEAR(labels.value("0").x, 0.0f, 1e-5);
        EXPECT_NEAR(labels.value("0").y, 1.0f, 1e-5);
        // The 0.75 offset changes sign with the mirroring while the 3.125 does not: 3.875 plain,
        // 2.375 mirrored.
        EXPECT_NEAR(labels.value("1").x, mirrored ? 2.375f : 3.875f, 1e-5) << "3.125 + 0.75 x fx";
        EXPECT_NEAR(labels.value("2").y, -2.625f, 1e-5);
        EXPECT_EQ(r.wizard->patternSettings.size(), 2);
        EXPECT_NEAR(r.wizard->targetRect.width, 50.0f, 0.01f);
    }
}

TEST(HeadCameraAlignmentWizard, ScaleAndRotationFromTheFarPoints)
{
    struct Case
    {
        const char *name;
        QPointF f1, f2;
        float scaleX, rotation;
    };
    // The turned case has a far distance of hypot(100, 10) = 100.5 pixels, which over 6.25 mm is
    // 16.08 per mm, and an angle of atan(10 / 100) = 5.71 degrees. Its second point is turned by
    // the same angle, so the two arms stay square.
    const Case cases[] = {
        // 6.25 mm (two cells) = 125 pixels at 20 pixels per mm.
        {"square to the picture", Centre + QPointF(125, 0), Centre + QPointF(0, -125), 20.0f, 0.0f},
        {"turned", Centre + QPointF(100, 10), Centre + QPointF(10, -100), float(std::hypot(100, 10) / 6.25), 5.7106f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(HeadCameraAlignmentWizard::rotationFrom(Centre, c.f1, c.f2), c.rotation, 1e-3);
        HeadWizardRig r;
        r.atStep(5);
        r.wizard->c = Centre;
        // The near points are one cell from the centre and the far ones two, so each near point is
        // a midpoint.
        r.wizard->p1 = (Centre + c.f1) / 2;
        r.wizard->p2 = (Centre + c.f2) / 2;
        r.wizard->f1 = c.f1;
        r.wizard->f2 = c.f2;
        // The preview shows the second far point as its mark, as it would at step 5, before Next
        // is clicked.
        r.wizard->bmPreview->marks = {c.f2};
        r.wizard->on_pbNext_clicked();
        EXPECT_EQ(r.wizard->alignStep, 6);
        EXPECT_NEAR(r.wizard->cameraScaleX, c.scaleX, 1e-4);
        EXPECT_NEAR(r.wizard->cameraRotation, c.rotation, 1e-3);
        EXPECT_EQ(r.wizard->bmPreview->marks.size(), 4);
    }
}

TEST(HeadCameraAlignmentWizard, TheLargestGridRectangleThatFits)
{
    struct Case
    {
        const char *name;
        float s;
        QSize picture;
        bool fits;
        float hw, hh;
    };
    // The results are half sizes in mm, held against half the picture. At 640 x 480, a sixth cell
    // across would need 375 of 320 pixels and a fourth down 250 of 240. At 200 per mm a single
    // cell already takes 625. The 7 x 7 case stays square although ten cells across, 625 of 640
    // pixels, would fit.
    const Case cases[] = {
        // 7 cells = 21.875 mm = 437.5 pixels at 20 per mm: inside 1280 x 960.
        {"7 x 7 preferred", 20, QSize(1280, 960), true, 21.875f, 21.875f},
        // 640 x 480: at most 5 cells across (312.5 < 320) and 3 down (187.5 < 240).
        {"the largest diagonal", 20, QSize(640, 480), true, 15.625f, 9.375f},
        {"nothing fits", 200, QSize(640, 480), false, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The -1 values show that a failed fit leaves both outputs alone.
        float hw = -1, hh = -1;
        EXPECT_EQ(HeadCameraAlignmentWizard::fitRectangle(c.s, 0.0f, c.picture, hw, hh), c.fits);
        EXPECT_FLOAT_EQ(hw, c.hw);
        EXPECT_FLOAT_EQ(hh, c.hh);
    }
}

TEST(HeadCameraAlignmentWizard, AFarPointOutsideThePictureSkipsItsStep)
{
    HeadWizardRig r;
    r.atStep(0);
    r.wizard->bmPreview->marks = {Centre};
    r.wizard->on_pbNext_clicked();
    EXPECT_EQ(r.wizard->c, Centre);
    // The far point is predicted by doubling the distance from the centre: 640 + 2 x 460 = 1560.
    r.wizard->bmPreview->marks = {QPointF(1100, -480)}; // twice as far is x 1560, past 1280
    r.wizard->on_pbNext_clicked();
    EXPECT_EQ(r.wizard->alignStep, 2);
    r.wizard->on_pbNext_clicked();
    EXPECT_EQ(r.wizard->alignStep, 4) << "step 3 skipped";
    EXPECT_EQ(r.wizard->f1, QPointF(1560, -480)) << "the prediction stands";
    // This point is set by a double click instead of through the marks. Doubled, it gives y = -480
    // - 2 x 120 = -720, which is inside the 960 rows, so the step is not skipped.
    QPointF below(640, -600);
    r.wizard->on_image_doubleClicked(below);
    EXPECT_EQ(r.wizard->p2, below);
    r.wizard->on_pbNext_clicked();
    EXPECT_EQ(r.wizard->alignStep, 5) << "inside: shown";
    EXPECT_EQ(r.wizard->bmPreview->marks, QVector<QPointF>{QPointF(640, -720)});
}

TEST(HeadCameraAlignmentWizard, FinishStoresEightKeysAndCancelAfterStepSevenTwo)
{
    const QStringList eight = {"isHeadCamera", "cameraScale", "cameraOffsetX", "cameraOffsetY",
                               "cameraResolutionX", "cameraResolutionY", "inversePerspective", "mapScale"};
    for (bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "Finish" : "Cancel after step 7");
        HeadWizardRig r;
        r.atStep(5);
        r.wizard->c = Centre;
        r.wizard->f1 = Centre + QPointF(125, 0);
        r.wizard->f2 = Centre + QPointF(0, -125);
        // atStep does not set the resolution, and Finish is expected to store it.
        r.wizard->cameraResolutionX = 1280;
        r.wizard->cameraResolutionY = 960;
        r.wizard->on_pbNext_clicked(); // 6: the estimate
        r.wizard->on_pbNext_clicked(); // 7: the perspective
        ASSERT_EQ(r.wizard->alignStep, 7);
        EXPECT_TRUE(r.wizard->perspectiveActive);
        float mapScale = 0;
        // The perspective is in the profile as soon as step 7 is reached, before Finish. That is
        // why Cancel from there leaves two keys behind.
        EXPECT_TRUE(r.dock.device.GetFloat("mapScale", mapScale));
        EXPECT_EQ(mapScale, 1.0f);
        if (finish)
            r.wizard->on_pbNext_clicked();
        else
            r.wizard->reject();
        // Collected in the order of the list above, so the comparison tests which keys exist, not
        // the order in which they were stored.
        QStringList stored;
        for (const QString &k : eight)
            if (r.dock.device.HasSetting(k.toLatin1().constData()))
                stored << k;
        EXPECT_EQ(stored, finish ? eight : QStringList({"inversePerspective", "mapScale"}));
        if (finish) {
            float scale = 0;
            r.dock.device.GetFloat("cameraScale", scale);
            // 125 pixels over 6.25 mm.
            EXPECT_FLOAT_EQ(scale, 20.0f);
            EXPECT_EQ(r.wizard->result(), QDialog::Accepted);
        }
    }
}

TEST(HeadCameraAlignmentWizard, NoGridRectangleMeansNoPerspective)
{
    HeadWizardRig r;
    r.atStep(5);
    // 200 pixels per mm: not one cell of the grid fits; the markers all fall on the centre.
    r.wizard->c = Centre;
    // 1250 pixels over 6.25 mm give the 200 per mm. One cell is then 625 pixels, which is within
    // the 640 on either side of the centre but past the 480 above and below it.
    r.wizard->f1 = Centre + QPointF(1250, 0);
    r.wizard->f2 = Centre + QPointF(0, -1250);
    r.wizard->on_pbNext_clicked();
    ASSERT_EQ(r.wizard->alignStep, 6);
    // Has to exist before the click, which brings up the message that it records.
    DialogScript script;
    r.wizard->on_pbNext_clicked();
    EXPECT_EQ(r.wizard->alignStep, 6) << "the wizard stays on the markers";
    EXPECT_FALSE(r.wizard->perspectiveActive);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Alignment failed"));
    // Neither key may be left behind, unlike a cancel after step 7, where the perspective had been
    // found.
    EXPECT_FALSE(r.dock.device.HasSetting("inversePerspective"));
    EXPECT_FALSE(r.dock.device.HasSetting("mapScale"));
}

// The overhead camera alignment wizard: its pages, the marks, the measurement it stores, the
// job it runs with the window's options restored, and the target it loads and discards.
#include "CameraAlignmentWizard.h"

#include "BitmapInteractionWidget.h"
#include "CameraDockRig.h"
#include "CameraOverlayGeometry.h"
#include "CameraWizardHost.h"
#include "CutSetting.h"
#include "DialogScript.h"
#include "GroupShape.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "Rect2.h"
#include "WaitFor.h"

#include <QFile>
#include "JsonNumbers.h"

#include <QJsonArray>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records what the wizard asks of the window; opens the target as the window would.
class RecordingWizardHost : public CameraWizardHost
{
public:
    // A refused or failed open leaves the earlier document in place: a false allowClose returns
    // right after the call is logged, and an unreadable project is dropped with its local pointer.
    // Only a project read to the end replaces document, and CurrentDocument is then pointed at it,
    // since the global is a bare pointer that owns nothing.
    bool openTargetProject(const QString &path) override
    {
        calls << QStringLiteral("open ") + path;
        if (!allowClose)
            return false;
        auto doc = std::make_unique<ProjectDocument>();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || !ProjectFile::readProject(*doc, &file))
            return false;
        document = std::move(doc);
        CurrentDocument = document.get();
        return true;
    }
    // Clears the global before reset() frees what it points to, and only when it is this host's
    // own document, so a document set by someone else stays current.
    void discardTargetProject() override
    {
        calls << QStringLiteral("discard");
        if (CurrentDocument == document.get())
            CurrentDocument = nullptr;
        document.reset();
    }
    void setStartFrom(int mode, bool) override { origin = mode; }
    int startFrom() const override { return origin; }
    void frame() override { calls << QStringLiteral("frame"); }
    void start() override
    {
        calls << QStringLiteral("start");
        if (onStart)
            onStart();
    }
    void stop() override { calls << QStringLiteral("stop"); }
    bool cutSelected() const override { return cutSel; }
    void setCutSelected(bool on) override { cutSel = on; }
    bool optimize() const override { return opt; }
    void setOptimize(bool on) override { opt = on; }
    double supportHeightBox() const override { return support; }
    void setSupportHeightBox(double value) override { support = value; }
    void syncHeightSpinBoxes() override {}
    // Slot 0 is the fill setting and slot 1 the line setting; any other index gives null. The
    // pointers go to the host's own members, so what the wizard sets can be read back after a run.
    CutSetting *layerCutSetting(int index) override { return index == 0 ? &fill : index == 1 ? &line : nullptr; }
    bool outputShapes(const QVector<Shape *> &, const Rect2 &, int mode) override
    {
        calls << QStringLiteral("output %1").arg(mode);
        return true;
    }
    void frameBounds(const Rect2 &) override { calls << QStringLiteral("frameBounds"); }
    Core_MachineControl *machineControl() override { return nullptr; }

    QStringList calls;
    bool allowClose = true;
    int origin = 0;
    bool cutSel = true;
    bool opt = false;
    double support = 12.5;
    CutSetting fill;
    CutSetting line;
    // Runs inside start(), so a test can look at the options in force at that moment, before the
    // wizard puts the old ones back.
    std::function<void()> onStart;
    std::unique_ptr<ProjectDocument> document;
};

struct WizardRig
{
    // Builds the wizard without showing it, because the page it opens on depends on the lens keys,
    // which have to be in the profile by then. The matrix is listed column by column, so 648 and
    // 486 are the principal point and the two values of 1000 the focal lengths.
    explicit WizardRig(float w = 600, float h = 400, bool calibrated = true) : dock(w, h)
    {
        if (calibrated) {
            dock.device.Settings.insert("cameraMatrix", numbers({1000, 0, 0, 0, 1000, 0, 648, 486, 1}));
            dock.device.Settings.insert("distortionMatrix", numbers({0, 0, 0, 0, 0}));
        }
        wizard = std::make_unique<CameraAlignmentWizard>(nullptr, &host, &dock.rig.cap);
        wizard->deviceProfile = &dock.device;
    }
    // The wizard goes first, while the host it calls from its destructor still lives. If the host
    // still holds a document after that, the global must let go of it before the host's members
    // are freed.
    ~WizardRig()
    {
        wizard.reset();
        if (CurrentDocument == host.document.get())
            CurrentDocument = nullptr;
    }
    void show()
    {
        wizard->show();
        QCoreApplication::processEvents();
    }
    int page() const { return wizard->stackedWidget->currentIndex(); }
    // Jumps straight to a page without the checks Next makes on the way. Changing the index alone
    // is not enough: SetupPage() is called as well to prepare the page, such as the pattern scale
    // on page 2.
    void goTo(int page)
    {
        wizard->stackedWidget->setCurrentIndex(page);
        wizard->SetupPage();
    }
    void doubleClick(QPointF view)
    {
        wizard->on_image_doubleClicked(view);
    }

    CameraDockRig dock;
    RecordingWizardHost host;
    std::unique_ptr<CameraAlignmentWizard> wizard;
};

// Marks at the corners of a 400-pixel square around (640, 480), in view coordinates (y up).
const QPointF Corner1(440, -280), Corner2(840, -280), Corner3(840, -680), Corner4(440, -680);

} // namespace

TEST(CameraAlignmentWizard, OpensOnTheLensPageWithoutACalibration)
{
    WizardRig r(600, 400, false);
    r.show();
    EXPECT_EQ(r.page(), 0);
    EXPECT_FALSE(r.wizard->pbNext->isVisible());
    EXPECT_FALSE(r.wizard->pbBack->isVisible());

    WizardRig calibrated;
    calibrated.show();
    EXPECT_EQ(calibrated.page(), 1);
}

TEST(CameraAlignmentWizard, PatternScaleFitsTheBedOnceAndIsKeptForTheRun)
{
    // The scale and this flag are static and outlive a wizard, so a test that ran earlier in the
    // same process could have set them. Clearing the flag makes the next wizard work the scale out
    // from its bed.
    CameraAlignmentWizard::alignmentPatternScaleSet = false;
    {
        WizardRig r(300, 200);
        r.show();
        r.goTo(2);
        EXPECT_FLOAT_EQ(CameraAlignmentWizard::AlignmentPatternScale, 0.91f) << "round(200 / 220 x 100) / 100";
        EXPECT_EQ(r.wizard->sbScale->value(), 91);
        r.wizard->sbScale->setValue(120);
    }
    // The first rig is gone by now, so the 120 found below can only have come through the static
    // scale, not from a widget.
    WizardRig later(300, 200);
    later.show();
    later.goTo(2);
    EXPECT_EQ(later.wizard->sbScale->value(), 120) << "a later wizard keeps the scale last chosen";
    later.wizard->on_pbScale100_clicked();
    EXPECT_FLOAT_EQ(CameraAlignmentWizard::AlignmentPatternScale, 1.0f);
    // Fill works from the bed again whatever the scale was: 200 / 220 gives 91 once more, although
    // 100 was set just before.
    later.wizard->on_pbScaleFill_clicked();
    EXPECT_EQ(later.wizard->sbScale->value(), 91);
}

TEST(CameraAlignmentWizard, MarksMoveWhenNearAndMustBeInOrder)
{
    WizardRig r;
    r.show();
    r.wizard->capturedImage = QImage(1280, 960, QImage::Format_Grayscale8);
    r.goTo(5);
    r.doubleClick(Corner1);
    r.doubleClick(QPointF(Corner1.x() + 39, Corner1.y()));
    ASSERT_EQ(r.wizard->bmPreview->marks.size(), 1) << "within 1280 / 32 = 40 pixels: moved";
    EXPECT_EQ(r.wizard->bmPreview->marks.first(), QPointF(479, -280));
    // The mark stands at x = 479, again 39 pixels from Corner1, so this moves it back to 440
    // instead of adding one. With Corner2 and Corner3 there are then three marks, one short of
    // what Next needs.
    r.doubleClick(Corner1);
    r.doubleClick(Corner2);
    r.doubleClick(Corner3);
    EXPECT_FALSE(r.wizard->pbNext->isEnabled());
    r.doubleClick(Corner4);
    EXPECT_TRUE(r.wizard->pbNext->isEnabled());
    // This point is about 385 pixels from Corner1, the closest mark, so it cannot count as a move
    // and has to be dropped as a fifth.
    r.doubleClick(QPointF(100, -100));
    EXPECT_EQ(r.wizard->bmPreview->marks.size(), 4) << "a fifth mark is ignored";
    r.wizard->on_pbUndoLast_clicked();
    EXPECT_FALSE(r.wizard->pbNext->isEnabled());
    r.doubleClick(Corner4);
    EXPECT_TRUE(r.wizard->pbNext->isEnabled());

    SCOPED_TRACE("1, 3, 2, 4");
    r.wizard->bmPreview->marks.clear();
    DialogScript script;
    // This order crosses over itself: going round the closed path 1, 3, 2, 4, two of the turns go
    // one way and two the other. A proper square turns the same way at its four corners, in
    // whichever direction it is walked, which is why the reversed order further down passes.
    for (const QPointF &p : {Corner1, Corner3, Corner2, Corner4})
        r.doubleClick(p);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Marker order incorrect?"));
    EXPECT_TRUE(r.wizard->bmPreview->marks.isEmpty());

    SCOPED_TRACE("the other way round is accepted");
    for (const QPointF &p : {Corner4, Corner3, Corner2, Corner1})
        r.doubleClick(p);
    EXPECT_EQ(r.wizard->bmPreview->marks.size(), 4);
    EXPECT_EQ(script.questions().size(), 1);
}

TEST(CameraAlignmentWizard, BackFromTheMarksGoesToTheCapture)
{
    // Page 5 has two ways back: an automatic capture returns to page 2, a manual one to page 3,
    // where its picture was taken.
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic" : "manual");
        WizardRig r;
        r.show();
        r.wizard->autoCapture = automatic;
        r.goTo(5);
        r.wizard->on_pbBack_clicked();
        EXPECT_EQ(r.page(), automatic ? 2 : 3);
    }
}

TEST(CameraAlignmentWizard, TheMeasurementAndWhatIsStored)
{
    // Marks 400 pixels apart at 100 %: 180 mm / 400 = 0.45 mm a pixel; a 2592 x 1944 picture is
    // 1166 x 875 mm, not over 1.1 times a 1200 x 1000 bed, so K = 1 / 0.45.
    const QVector<QPointF> q = {{1096, 772}, {1496, 772}, {1496, 1172}, {1096, 1172}};
    const auto result = CameraAlignmentWizard::computeAlignment(q, QSize(2592, 1944), 1200, 1000, 1.0f, false);
    const float k = 400.0f / 180.0f;
    EXPECT_NEAR(result.pixelsPerMm, k, 1e-4);
    EXPECT_NEAR(result.mapScale, k * 1000.0f / 5800.0f, 1e-5);
    ASSERT_TRUE(HomographyUsable(result.homography));
    // The marks go to the square of 180 mm about the picture's centre.
    std::vector<cv::Point2f> in{{1096, 772}}, out;
    cv::perspectiveTransform(in, out, result.homography);
    // The marks already form the wanted square: 180 mm is 400 pixels, so its corners lie 200 from
    // the centre (1296, 972). The first mark therefore maps onto itself, 1096 and 772.
    EXPECT_NEAR(out[0].x, 1296 - 200, 1e-2);
    EXPECT_NEAR(out[0].y, 972 - 200, 1e-2);

    SCOPED_TRACE("a picture larger than 1.1 times the bed");
    const auto big = CameraAlignmentWizard::computeAlignment(q, QSize(2592, 1944), 600, 400, 1.0f, false);
    // xs = 1166.4 / 660 = 1.767, ys = 874.8 / 440 = 1.988: the smaller becomes 1.
    EXPECT_NEAR(big.pixelsPerMm, k * (2592 * 0.45f / 660.0f), 1e-3);

    SCOPED_TRACE("Finish stores it");
    // The scale is static and may hold what another test left, such as 0.91. It has to be 1 here
    // for the stored mapScale to match the one computed directly above, and the bed is again 1200
    // x 1000 for the same reason.
    CameraAlignmentWizard::AlignmentPatternScale = 1.0f;
    WizardRig r(1200, 1000);
    r.show();
    r.wizard->capturedImage = QImage(2592, 1944, QImage::Format_Grayscale8);
    r.goTo(5);
    // The marks are listed with y down, as in the picture, while the view has y up, so the sign is
    // turned.
    for (const QPointF &p : q)
        r.doubleClick(QPointF(p.x(), -p.y()));
    // The first Next measures and moves on to page 6; the profile is checked only after the
    // second, which finishes.
    r.wizard->on_pbNext_clicked();
    ASSERT_EQ(r.page(), 6);
    r.wizard->on_pbNext_clicked();
    float mapScale = 0;
    EXPECT_TRUE(r.dock.device.GetFloat("mapScale", mapScale));
    EXPECT_NEAR(mapScale, k * 1000.0f / 5800.0f, 1e-5);
    // Starts as the opposite of the expected value, so a getter that wrote nothing would be
    // noticed.
    bool head = true;
    EXPECT_TRUE(r.dock.device.GetBool("isHeadCamera", head));
    EXPECT_FALSE(head);
    EXPECT_TRUE(r.dock.device.HasSetting("inversePerspective"));
    EXPECT_TRUE(r.dock.events.types.contains(LE_DeviceChanged));
    EXPECT_TRUE(r.dock.events.types.contains(LE_CameraCalibrationChanged));
}

TEST(CameraAlignmentWizard, MarksThatCannotStraightenThePictureAreNotStored)
{
    WizardRig r;
    r.show();
    r.wizard->capturedImage = QImage(1280, 960, QImage::Format_Grayscale8);
    r.goTo(5);
    // Three on one line turn the same way as the fourth, yet no perspective maps them to a square.
    for (const QPointF &p : {QPointF(200, -400), QPointF(500, -400), QPointF(800, -400), QPointF(500, -100)})
        r.doubleClick(p);
    // Four marks still present means the order check let them through: their turns are zero or of
    // one sign, never mixed. The refusal below therefore comes from the measurement itself.
    ASSERT_EQ(r.wizard->bmPreview->marks.size(), 4);
    DialogScript script;
    r.wizard->on_pbNext_clicked();
    EXPECT_EQ(r.page(), 5) << "the wizard stays";
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Alignment failed"));
    EXPECT_FALSE(r.dock.device.HasSetting("inversePerspective"));
}

TEST(CameraAlignmentWizard, StartRunsTheTargetAndRestoresEveryOption)
{
    WizardRig r;
    r.show();
    r.goTo(2);
    Prefs &prefs = r.dock.prefs;
    // These values and the host's origin 1, cutSel true and opt false are the opposite of, or at
    // least different from, what the run uses. An option that was not changed, or not put back,
    // then shows up.
    prefs.optimizeOptimizeCuts = false;
    prefs.optimizeCutPriority = true;
    prefs.showLaserPosition = true;
    prefs.simpleMode = true;
    r.host.origin = 1;
    r.wizard->on_pbScale100_clicked();
    r.wizard->sbFillPower->setValue(35);
    r.wizard->sbLineSpeed->setValue(80);
    r.wizard->sbMatThickness->setValue(3);
    OptimizeSettings during;
    float materialDuring = -1;
    QStringList seen;
    // Called from within start(), when the target is already the current document. It copies the
    // values out, since they are back to the old ones by the time the click returns.
    r.host.onStart = [&] {
        during = CurrentDocument->options;
        materialDuring = CurrentDocument->materialHeight;
        seen << QString::number(prefs.optimizeOptimizeCuts) + QString::number(prefs.optimizeCutPriority)
                    + QString::number(prefs.showLaserPosition) + QString::number(prefs.simpleMode)
                    + QString::number(r.host.origin) + QString::number(r.host.cutSel) + QString::number(r.host.opt);
    };
    r.wizard->on_pbStart_clicked();
    ASSERT_NE(r.host.document, nullptr);
    EXPECT_TRUE(r.host.calls.contains(QStringLiteral("start")));
    // Digit by digit: optimizeOptimizeCuts 1, optimizeCutPriority 0, showLaserPosition 0,
    // simpleMode 0, origin 2, cutSel 0, opt 1. Before the click the same seven read 0111110 with
    // origin 1, so every one of them differs.
    EXPECT_EQ(seen, QStringList{QStringLiteral("1000201")}) << "optimised, absolute, the whole design";
    EXPECT_EQ(during.byLayer, -1);
    EXPECT_EQ(during.byPriority, 0);
    EXPECT_TRUE(during.optimalEntryPoint);
    EXPECT_FLOAT_EQ(materialDuring, 3.0f);
    EXPECT_FLOAT_EQ(r.host.fill.subLayers.first().maxPower, 35.0f);
    EXPECT_FLOAT_EQ(r.host.line.subLayers.first().speed, 80.0f);

    // From here on the state after start() has returned is compared with the one set up above;
    // 12.5 is the host's initial support height.
    EXPECT_FALSE(prefs.optimizeOptimizeCuts);
    EXPECT_TRUE(prefs.optimizeCutPriority);
    EXPECT_TRUE(prefs.showLaserPosition);
    EXPECT_TRUE(prefs.simpleMode);
    EXPECT_EQ(r.host.origin, 1);
    EXPECT_TRUE(r.host.cutSel);
    EXPECT_FALSE(r.host.opt);
    EXPECT_DOUBLE_EQ(r.host.support, 12.5);
    EXPECT_EQ(CurrentDocument->options.byLayer, OptimizeSettings().byLayer);
    EXPECT_FALSE(CurrentDocument->options.optimalEntryPoint);
    EXPECT_FLOAT_EQ(CurrentDocument->materialHeight, 0.0f);

    SCOPED_TRACE("the target at the bed's centre");
    Shape *group = CurrentDocument->firstShape();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type(), Shape::Kind_Group);
    // Half of the rig's default 600 x 400 bed.
    EXPECT_FLOAT_EQ(group->transform.dx, 300.0f);
    EXPECT_FLOAT_EQ(group->transform.dy, 200.0f);
    EXPECT_GT(static_cast<GroupShape *>(group)->leafShapes().size(), 10) << "rings, discs, crosses and numerals";

    SCOPED_TRACE("the target goes unasked with the wizard");
    // Destroying the wizard is what sends the discard; no button is pressed. The calls can still
    // be read because the host outlives it.
    r.wizard.reset();
    EXPECT_TRUE(r.host.calls.contains(QStringLiteral("discard")));
    EXPECT_EQ(r.host.calls.filter(QStringLiteral("open")).size(), 1) << "loaded once";
}

TEST(CameraAlignmentWizard, NoTargetWhenTheProjectStaysOpen)
{
    WizardRig r;
    r.show();
    r.goTo(2);
    // The host now logs the open and returns false, as when the user keeps the open project.
    // targetLoaded must then stay false, or the wizard's destructor would discard a project that
    // is not its own.
    r.host.allowClose = false;
    r.wizard->on_pbFrame_clicked();
    EXPECT_FALSE(r.wizard->targetLoaded);
    r.wizard.reset();
    EXPECT_FALSE(r.host.calls.contains(QStringLiteral("discard")));
}

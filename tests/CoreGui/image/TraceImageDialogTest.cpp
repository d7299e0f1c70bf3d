// The Trace Image dialog offscreen, driven through its widgets by name: the threshold and
// cutoff pairs, the sketch row, what retraces and what only repaints, the boundary dragged in
// the preview, the fit of the first trace, OK and the F1 help page.
#include "RasterFixture.h"

#include "BitmapShape.h"
#include "PreviewWidget.h"
#include "TraceImageDialog.h"
#include "mainwindow/UrlRecorder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

// The constructor waits for the dialog's first trace, so a test on this fixture starts with one
// trace run and both squares found. Tests then change a widget, call settle() and look at the
// dialog's tracer.
class TraceImageDialogTest : public RasterFixture
{
protected:
    TraceImageDialogTest()
    {
        // Two black squares of 16 pixels, left and right, on a white 64 x 32 picture.
        QImage picture(64, 32, QImage::Format_Grayscale8);
        picture.fill(255);
        // Grayscale8 has one byte per pixel, so a column is a plain index into the scan line. The
        // squares cover columns 8 to 23 and 40 to 55 of rows 8 to 23, which leaves 16 white
        // columns between them.
        for (int y = 8; y < 24; ++y)
            for (int x = 0; x < 16; ++x) {
                picture.scanLine(y)[8 + x] = 0;
                picture.scanLine(y)[40 + x] = 0;
            }
        bitmap = keep(new BitmapShape);
        EXPECT_TRUE(bitmap->setImage(picture, false, false, false));
        // The shape is half the size of its pixel grid and placed at (100, 100), so a mix-up of
        // shape units and picture pixels shows in the checks.
        bitmap->width = 32;
        bitmap->height = 16;
        bitmap->halfWidth = 16;
        bitmap->halfHeight = 8;
        bitmap->cutSetting = &image.setting;
        bitmap->setTransform(Transform2(1, 0, 0, 1, 100, 100));
        bitmap->invalidate();
        dialog = std::make_unique<TraceImageDialog>();
        // The scheduled trace runs from the event loop, so a bitmap set after construction is
        // still in time for it.
        dialog->sourceBitmap = bitmap;
        dialog->resize(820, 640);
        dialog->show();
        // The trace scheduled by the constructor.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->tracesRun(), 1, 10000);
    }
    ~TraceImageDialogTest() override
    {
        // The dialog is destroyed while the base fixture still exists; the list is empty unless a
        // test took the shapes over.
        dialog.reset();
        qDeleteAll(taken);
    }

    template <typename W>
    W *child(const char *name)
    {
        W *w = dialog->findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Lets the scheduled trace run; the count of traces it made.
    int settle()
    {
        // The count is a difference, so earlier traces do not matter. A second pass picks up what
        // the first may have left queued, and a result of 1 after several linked widgets moved
        // means their changes were folded into one trace.
        const int before = dialog->tracesRun();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return dialog->tracesRun() - before;
    }
    int paths() const { return dialog->currentTracer().results.size(); }
    void drag(Point2 from, Point2 to)
    {
        // Both points are in picture pixels and go through the preview's current centre and zoom,
        // so a drag hits the same pixels whatever the view.
        auto *preview = child<PreviewWidget>("pwPreview");
        const QPoint a = preview->toWidget(from).toPoint(), b = preview->toWidget(to).toPoint();
        QTest::mousePress(preview, Qt::LeftButton, {}, a);
        // A move has no button of its own; the held left button is passed in the buttons argument,
        // which is what makes this a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(b), preview->mapToGlobal(b), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(preview, &move);
        QTest::mouseRelease(preview, Qt::LeftButton, {}, b);
    }

    BitmapShape *bitmap = nullptr;
    std::unique_ptr<TraceImageDialog> dialog;
    QList<Shape *> taken;
};

TEST_F(TraceImageDialogTest, TheFirstTraceFindsBothSquaresWithTheDefaults)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Trace Image"));
    EXPECT_EQ(child<QSpinBox>("sbThreshold")->value(), 128);
    EXPECT_EQ(child<QSpinBox>("sbTurdSize")->value(), 2);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbCurveOpt")->value(), 0.2);
    EXPECT_EQ(paths(), 2);
    EXPECT_EQ(dialog->currentTracer().turdSize, 2);
    EXPECT_FLOAT_EQ(dialog->currentTracer().curveOpt, 0.2f);
}

TEST_F(TraceImageDialogTest, TheCutoffNeverExceedsTheThreshold)
{
    auto *sbThreshold = child<QSpinBox>("sbThreshold");
    auto *hsThreshold = child<QSlider>("hsThreshold");
    auto *sbCutoff = child<QSpinBox>("sbCutoff");
    auto *hsCutoff = child<QSlider>("hsCutoff");
    // 60 is below the threshold of 128, so only the paired slider follows.
    sbCutoff->setValue(60);
    EXPECT_EQ(hsCutoff->value(), 60);
    EXPECT_EQ(sbThreshold->value(), 128);
    EXPECT_EQ(settle(), 1);

    // Lowering the threshold to 40 pulls the cutoff down from 60 to 40, and the four widgets that
    // move still cost one trace.
    hsThreshold->setValue(40);
    EXPECT_EQ(sbThreshold->value(), 40);
    EXPECT_EQ(sbCutoff->value(), 40);
    EXPECT_EQ(hsCutoff->value(), 40);
    EXPECT_EQ(settle(), 1);

    sbThreshold->setValue(128);
    // In the other direction the cutoff wins: 200 is above 128, so the threshold is pushed up to
    // 200.
    hsCutoff->setValue(200);
    EXPECT_EQ(sbCutoff->value(), 200);
    EXPECT_EQ(sbThreshold->value(), 200);
    EXPECT_EQ(hsThreshold->value(), 200);
    settle();
    EXPECT_EQ(dialog->currentTracer().cutoff, 200);
    EXPECT_EQ(dialog->currentTracer().threshold, 200);
    // Black lies below the band: nothing to trace.
    EXPECT_EQ(paths(), 0);
}

TEST_F(TraceImageDialogTest, SketchTraceDisablesTheCutoffRow)
{
    auto *sketch = child<QCheckBox>("cbSketchTrace");
    sketch->setChecked(true);
    for (const char *name : {"lblCutoff", "sbCutoff", "hsCutoff"})
        EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
    // The check box itself causes a retrace, besides switching the row off.
    EXPECT_EQ(settle(), 1);
    EXPECT_TRUE(dialog->currentTracer().sketchTrace);
    sketch->setChecked(false);
    for (const char *name : {"lblCutoff", "sbCutoff", "hsCutoff"})
        EXPECT_TRUE(child<QWidget>(name)->isEnabled()) << name;
}

TEST_F(TraceImageDialogTest, FadeAndShowPointsRepaintWithoutTracing)
{
    auto *preview = child<PreviewWidget>("pwPreview");
    // The button toggles: the first click dims the picture to an alpha of 96, the later one
    // restores 255.
    QTest::mouseClick(child<QPushButton>("pbFade"), Qt::LeftButton);
    EXPECT_EQ(preview->bitmapAlpha, 96);
    QTest::mouseClick(child<QPushButton>("pbShowPoints"), Qt::LeftButton);
    EXPECT_TRUE(preview->showPoints);
    EXPECT_EQ(settle(), 0);
    QTest::mouseClick(child<QPushButton>("pbFade"), Qt::LeftButton);
    EXPECT_EQ(preview->bitmapAlpha, 255);
    EXPECT_EQ(settle(), 0);
}

TEST_F(TraceImageDialogTest, ABoundaryLimitsTheTraceAndClearBoundaryDropsIt)
{
    // Around the left square, in the picture's pixels.
    drag(Point2(2, 2), Point2(28, 30));
    EXPECT_EQ(settle(), 1);
    ASSERT_TRUE(dialog->hasBoundary());
    EXPECT_TRUE(dialog->currentTracer().cropEnabled);
    ASSERT_EQ(paths(), 1);
    // The left square ends at column 24 and the right one begins at 40, so 32 tells which of them
    // was traced.
    EXPECT_LT(dialog->currentTracer().results.first()->boundingBox().right(), 32);

    QTest::mouseClick(child<QPushButton>("pbClearBoundary"), Qt::LeftButton);
    EXPECT_EQ(settle(), 1);
    EXPECT_FALSE(dialog->hasBoundary());
    // The preview keeps its own drag rectangle, which has to go together with the dialog's
    // boundary.
    EXPECT_FALSE(child<PreviewWidget>("pwPreview")->hasDragRect);
    EXPECT_EQ(paths(), 2);

    // A plain click in the preview drops a boundary as well.
    drag(Point2(2, 2), Point2(28, 30));
    settle();
    ASSERT_EQ(paths(), 1);
    auto *preview = child<PreviewWidget>("pwPreview");
    // Press and release fall on one point, so no new rectangle arises from this click.
    QTest::mouseClick(preview, Qt::LeftButton, {}, preview->toWidget(Point2(30, 4)).toPoint());
    settle();
    EXPECT_FALSE(dialog->hasBoundary());
    EXPECT_EQ(paths(), 2);
}

TEST_F(TraceImageDialogTest, OnlyTheFirstTraceFitsTheView)
{
    auto *preview = child<PreviewWidget>("pwPreview");
    // Fitted to the picture's pixels.
    EXPECT_EQ(preview->viewCenter, Point2(32, 16));
    // The fit gave half of 64 x 32. A view the user has moved since must survive the retrace that
    // the new turd size causes.
    preview->viewCenter = Point2(10, 10);
    preview->zoom = 3.0f;
    child<QSpinBox>("sbTurdSize")->setValue(4);
    EXPECT_EQ(settle(), 1);
    EXPECT_EQ(preview->viewCenter, Point2(10, 10));
    EXPECT_FLOAT_EQ(preview->zoom, 3.0f);
}

TEST_F(TraceImageDialogTest, OkHandsOverTheShapesAndRemembersDeleteAfterTrace)
{
    prefs.deleteAfterTrace = false;
    auto *remember = child<QCheckBox>("cbDeleteImageAfterTrace");
    EXPECT_FALSE(remember->isChecked());
    remember->setChecked(true);
    child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The shapes are taken before the checks, so the fixture deletes them even when an expectation
    // fails. The tracer's list must be empty by then, as these shapes now belong to the caller.
    taken = dialog->tracedShapes;
    EXPECT_EQ(taken.size(), 2);
    EXPECT_TRUE(dialog->currentTracer().results.isEmpty());
    EXPECT_TRUE(dialog->deleteImageAfterTrace);
    EXPECT_TRUE(prefs.deleteAfterTrace);
    // A second dialog shows that the choice is read back from the preferences and not just kept in
    // the first one.
    TraceImageDialog next;
    EXPECT_TRUE(next.findChild<QCheckBox *>(QStringLiteral("cbDeleteImageAfterTrace"))->isChecked());
}

TEST_F(TraceImageDialogTest, F1OpensTheTracingPageAndEscapeStillCancels)
{
    // The recorder collects the opened address, so the test can compare the base address joined
    // with the page's path.
    UrlRecorder urls;
    prefs.helpBaseUrl = QStringLiteral("https://docs.invalid/manual/");
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.first(), QUrl(QStringLiteral("https://docs.invalid/manual/Tools/TracingImages.html")));
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->tracedShapes.isEmpty());
}

// No fixture here: sourceBitmap stays unset, so the scheduled trace is not counted and accept()
// has no shapes to give.
TEST(TraceImageDialog, WithoutABitmapNothingIsTracedAndOkGivesNothing)
{
    TraceImageDialog dialog;
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.tracesRun(), 0);
    dialog.accept();
    EXPECT_TRUE(dialog.tracedShapes.isEmpty());
}

} // namespace

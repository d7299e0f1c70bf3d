// As a new user would, with fresh preferences: a PNG logo imported, adjusted with Alt+I and
// cancelled, adjusted and accepted as one undo group, then replaced with another picture.
#include "LayerWindowFixture.h"
#include "NextModal.h"

#include "AdjustImageDialog.h"
#include "DocumentFixtures.h"

#include <QAction>
#include <QKeySequence>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Draws concentric ellipses around the middle of a 120 x 80 picture, so the ring count is what
// tells two logos apart. The radii grow by 8 and 6 per ring: three rings end at 26 x 20 and five
// at 42 x 32, both well inside the picture. The path comes back even if saving fails, in which
// case the expectation marks the test as failed.
QString writeLogo(const QString &path, int rings)
{
    QImage logo(120, 80, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setPen(QPen(Qt::black, 4));
    for (int i = 0; i < rings; ++i)
        p.drawEllipse(QPoint(60, 40), 10 + 8 * i, 8 + 6 * i);
    // The painter has to let go of the image before it is saved.
    p.end();
    EXPECT_TRUE(logo.save(path));
    return path;
}

} // namespace

TEST_F(LayerWindowTest, AdjustImageCancelChangesNothingAndOkIsOneUndoGroup)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    script.answerFiles({writeLogo(dir.filePath(QStringLiteral("logo.png")), 3)});
    child<QAction>("actionImport")->trigger();
    child<QAction>("actionSelect_All")->trigger();
    ASSERT_EQ(CurrentSelection->count(), 1);
    ASSERT_EQ(CurrentSelection->shapes.first()->type(), Shape::Kind_Bitmap);
    auto *bitmap = static_cast<BitmapShape *>(CurrentSelection->shapes.first());
    // Taken after the import, so the later counts measure the adjustments alone and not the step
    // the import itself made.
    const int stepsAfterImport = undoCount();

    QAction *adjust = child<QAction>("actionAdjust_Image");
    EXPECT_EQ(adjust->shortcut(), QKeySequence(QStringLiteral("Alt+I")));
    window->updateActionStates();
    ASSERT_TRUE(adjust->isEnabled());

    const QStringList before = documentState(*CurrentDocument);
    // A copy rather than a pointer, because the dialog works on the live setting and a pointer
    // would compare it with itself.
    const CutSetting layerBefore(*bitmap->cutSetting);
    bool ran = false;
    // Registered before the trigger, since a modal dialog keeps the trigger from returning until
    // it is closed. The flag proves that the dialog opened; without it, the cancel checks would
    // also pass if nothing had happened.
    onNextModal<AdjustImageDialog>([&ran](AdjustImageDialog *d) {
        namedChild<QSlider>(d, "hsGamma")->setValue(60);
        namedChild<QSlider>(d, "hsContrast")->setValue(25);
        ran = true;
        d->reject();
    });
    adjust->trigger();
    ASSERT_TRUE(ran);
    EXPECT_EQ(undoCount(), stepsAfterImport);
    EXPECT_EQ(documentState(*CurrentDocument), before);
    EXPECT_FLOAT_EQ(bitmap->gamma, 1.0f);
    EXPECT_FLOAT_EQ(bitmap->contrast, 0.0f);
    EXPECT_TRUE(bitmap->cutSetting->diff(layerBefore).isEmpty());

    ran = false;
    onNextModal<AdjustImageDialog>([&ran](AdjustImageDialog *d) {
        namedChild<QSlider>(d, "hsGamma")->setValue(60);
        namedChild<QSlider>(d, "hsContrast")->setValue(25);
        ran = true;
        d->accept();
    });
    adjust->trigger();
    ASSERT_TRUE(ran);
    // Two sliders moved, yet one step is expected: a single undo has to take back gamma 2.0 and
    // contrast 0.25 together.
    EXPECT_EQ(undoCount(), stepsAfterImport + 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Adjust Image"));
    EXPECT_FLOAT_EQ(bitmap->gamma, 2.0f);
    EXPECT_FLOAT_EQ(bitmap->contrast, 0.25f);
    GlobalUndoManager.undo();
    EXPECT_FLOAT_EQ(bitmap->gamma, 1.0f);
    EXPECT_FLOAT_EQ(bitmap->contrast, 0.0f);
    GlobalUndoManager.redo();
    EXPECT_FLOAT_EQ(bitmap->gamma, 2.0f);

    // Replace Image: Cancel changes nothing, a file is one step.
    const int stepsBeforeReplace = undoCount();
    script.answerFiles({});
    child<QAction>("actionReplace_Image")->trigger();
    EXPECT_EQ(undoCount(), stepsBeforeReplace);
    EXPECT_EQ(bitmap->sourceImage->size(), QSize(120, 80));
    // The same size as the first logo, so the file name is what shows that the picture was
    // replaced.
    const QString other = writeLogo(dir.filePath(QStringLiteral("other.png")), 5);
    script.answerFiles({other});
    child<QAction>("actionReplace_Image_To_Fit")->trigger();
    EXPECT_EQ(undoCount(), stepsBeforeReplace + 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Replace Image"));
    EXPECT_EQ(bitmap->fileName, other);
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Import an image"));
}

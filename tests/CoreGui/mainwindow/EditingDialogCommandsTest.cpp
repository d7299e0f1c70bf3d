// The window's editing dialogs as a user meets them: Copy Along Path on a drawn circle, the
// Offset command's modeless preview, the cut optimisation settings button, the shape
// properties dock and the measure dialog closed by hand.
#include "CanvasDrag.h"
#include "EditWindow.h"
#include "LayerWindowFixture.h"

#include "CopyAlongPathDialog.h"
#include "EllipseShape.h"
#include "KeyboardModifiers.h"
#include "MeasureTool.h"
#include "MeasureToolDialog.h"
#include "NextModal.h"
#include "OffsetDialog.h"
#include "OptimizationSettingsDialog2.h"
#include "Prefs.h"
#include "ShapePropertiesWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// Only the tests that need a window on screen call showWindow(). shapes() lets a test compare the
// whole document with an expected list.
class EditingDialogCommands : public LayerWindowTest
{
protected:
    void showWindow()
    {
        window->resize(1200, 800);
        window->show();
        // A fatal assertion leaves only the function it stands in: if the window is not exposed
        // the failure is recorded, and the calling test still runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QVector<Shape *> shapes() const
    {
        // A copy of the document's linked list, in list order. Comparing two such lists checks
        // identity and order, not just the count; the pointers stay the document's.
        QVector<Shape *> out;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            out << s;
        return out;
    }
};

} // namespace

TEST_F(EditingDialogCommands, CopyAlongACircleIsOneStepThatUndoes)
{
    showWindow();
    auto *canvas = child<EditWindow>("ewEdit");
    child<QAction>("actionEllipse")->trigger();
    // A 40 by 40 drag, so the ellipse is a circle about (70, 70) with radius 20.
    dragOnCanvas(canvas, Point2(50, 50), Point2(90, 90));
    child<QAction>("actionRectangle")->trigger();
    // A 6 by 6 square about (50, 70), which is the circle's leftmost point, so it starts on the
    // path.
    dragOnCanvas(canvas, Point2(47, 67), Point2(53, 73));
    child<QAction>("actionSelect")->trigger();
    ASSERT_EQ(CurrentDocument->shapeCount(), 2);
    Shape *circle = nullptr, *square = nullptr;
    for (Shape *s : shapes())
        (s->type() == Shape::Kind_Ellipse ? circle : square) = s;
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(square, nullptr);

    QAction *copy = child<QAction>("actionCopy_Along_Path");
    window->setSelection({square});
    EXPECT_FALSE(copy->isEnabled()) << "one shape";
    window->setSelection({square, circle});
    ASSERT_TRUE(copy->isEnabled());

    bool sawDialog = false;
    // Registered ahead of the trigger, because the modal dialog is opened and answered before
    // trigger() returns. That is also why capturing a local by reference works.
    onNextModal<CopyAlongPathDialog>([&](CopyAlongPathDialog *d) {
        sawDialog = true;
        d->findChild<QSpinBox *>(QStringLiteral("sbCopies"))->setValue(6);
        // click() flips the box rather than setting it, so the turned copies expected below depend
        // on the state the dialog opens with.
        d->findChild<QCheckBox *>(QStringLiteral("cbRotateCopies"))->click();
        d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    copy->trigger();
    ASSERT_TRUE(sawDialog);
    // Six copies count the drawn square as the first: 2 shapes and 5 new ones make 7.
    ASSERT_EQ(CurrentDocument->shapeCount(), 7);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Copy along path"));
    // Every copy sits on the circle, turned with it.
    const Point2 centre = circle->boundingBox().center();
    const float radius = circle->boundingBox().width / 2;
    for (Shape *s : shapes()) {
        if (s == circle || s == square)
            continue;
        // A square is symmetric about its centre, so the centre of its bounding box stays put
        // however it is turned, and the distance can be measured from the box.
        EXPECT_NEAR((s->boundingBox().center() - centre).length(), radius, 0.05f);
        EXPECT_FALSE(s->transform.isTranslationOnly()) << "turned";
    }

    GlobalUndoManager.undo();
    // One undo takes all five new shapes away and leaves the same two objects, in the order they
    // were drawn.
    EXPECT_EQ(shapes(), (QVector<Shape *>{circle, square}));
}

TEST_F(EditingDialogCommands, OffsetPreviewsModelessAndAppliesOnOk)
{
    showWindow();
    Shape *rect = addRect(0);
    window->setSelection({rect});
    GlobalPrefs->offsetDistance = 2;
    child<QAction>("actionOffset")->trigger();
    // A QPointer turns null when its object is destroyed, so the checks further down prove that
    // the dialog was deleted and not merely hidden.
    QPointer<OffsetDialog> dialog = window->findChild<OffsetDialog *>();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    // The preview may come only once events have run, so the test spins the event loop until it is
    // there. It is a real shape of the document, hence the count of 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->firstPreview() != nullptr; }));
    EXPECT_EQ(CurrentDocument->shapeCount(), 2);

    dialog->reject();
    // A deferred delete waits for control to return to an event loop, which a test body does not
    // do, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(shapes(), QVector<Shape *>{rect});
    // This also needs addRect() to record no undo step; a step found here would otherwise say
    // nothing about the preview.
    EXPECT_FALSE(GlobalUndoManager.canUndo());

    child<QAction>("actionOffset")->trigger();
    dialog = window->findChild<OffsetDialog *>();
    ASSERT_FALSE(dialog.isNull());
    dialog->findChild<QAbstractButton *>(QStringLiteral("rbBoth"))->click();
    dialog->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GlobalPrefs->offsetDirection, 2) << "stored before the offset is built";
    // The two results and the original; no preview left behind.
    EXPECT_EQ(CurrentDocument->shapeCount(), 3);
    // One step in the group: the group takes its name.
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Offset"));
    GlobalUndoManager.undo();
    EXPECT_EQ(shapes(), QVector<Shape *>{rect});

    // Ctrl applies the stored choices without the dialog.
    window->setSelection({rect});
    // The key must be down while the command runs and released straight after, or later commands
    // would see it too.
    KeyboardModifiers::hold(Qt::ControlModifier);
    child<QAction>("actionOffset")->trigger();
    KeyboardModifiers::release();
    EXPECT_EQ(window->findChild<OffsetDialog *>(), nullptr);
    // The direction stored by the earlier OK still holds: one rectangle and two results make 3.
    EXPECT_EQ(CurrentDocument->shapeCount(), 3);
}

TEST_F(EditingDialogCommands, TheOptimisationButtonEditsTheProjectsRecord)
{
    bool sawDialog = false;
    onNextModal<OptimizationSettingsDialog2>([&](OptimizationSettingsDialog2 *d) {
        sawDialog = true;
        d->findChild<QPushButton *>(QStringLiteral("pbOrderByGroup"))->click();
        d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    // The button waits for a device; its slot is what it runs.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "on_pbOptimizationSettings_clicked"));
    ASSERT_TRUE(sawDialog);
    EXPECT_EQ(CurrentDocument->options.byLayer, 0);
    EXPECT_EQ(CurrentDocument->options.byPriority, 1);
    EXPECT_EQ(CurrentDocument->options.byGroup, 2);
}

TEST_F(EditingDialogCommands, ThePropertiesDockFollowsTheSelection)
{
    auto *dock = child<ShapePropertiesWidget>("dwShapeProperties");
    ASSERT_NE(dock, nullptr);
    Shape *rect = addRect(0);
    window->setSelection({rect});
    EXPECT_EQ(dock->editedShapes(), QVector<Shape *>{rect});
    EXPECT_NE(dock->editorFor(3), nullptr) << "the rectangle's width row";
    window->setSelection({});
    // With nothing selected even the first row has no editor, so no row of the rectangle is left
    // to edit.
    EXPECT_EQ(dock->editorFor(0), nullptr);
}

TEST_F(EditingDialogCommands, ClosingTheMeasureDialogReturnsTheSelectionTool)
{
    showWindow();
    window->setTool(20);
    QPointer<MeasureToolDialog> dialog = window->findChild<MeasureToolDialog *>();
    ASSERT_FALSE(dialog.isNull());
    auto *measure = dynamic_cast<MeasureTool *>(child<EditWindow>("ewEdit")->tool());
    ASSERT_NE(measure, nullptr);
    dialog->reject();
    // Checked before any event runs: the tool has to drop its pointer during reject(), not when
    // the dialog is deleted later.
    EXPECT_EQ(measure->dialog(), nullptr) << "the tool no longer points at a dialog on its way out";
    // The change of tool may arrive through the event loop, so it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->currentTool() == 1; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

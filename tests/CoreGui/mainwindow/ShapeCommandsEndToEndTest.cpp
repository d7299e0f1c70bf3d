// As a new user would: two rectangles dragged out on the canvas, selected, converted to
// paths, aligned and grouped from the menu actions, then undone step by step to the drawing;
// a rectangle repeated and edited as a virtual array, repeated about a centre; a slot resized.
#include "CanvasDrag.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "Prefs.h"
#include "LayerWindowFixture.h"

#include "ArrayShape.h"
#include "ConvertToBitmapDialog.h"
#include "DocumentFixtures.h"
#include "GridArrayDialog.h"
#include "RadialArrayDialog.h"
#include "SlotResizerDialog.h"
#include "SlotResizerTool.h"
#include "UndoManager.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QMouseEvent>
#include <QTest>

#include <cmath>

namespace {

// Shows the window, drags a rectangle out on its canvas and selects it, as each road starts.
void drawAndSelectRectangle(MainWindow &window, Point2 from, Point2 to)
{
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
    ASSERT_NE(canvas, nullptr);
    window.findChild<QAction *>(QStringLiteral("actionRectangle"))->trigger();
    dragOnCanvas(canvas, from, to);
    window.findChild<QAction *>(QStringLiteral("actionSelect"))->trigger();
    window.findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
    ASSERT_EQ(CurrentSelection->count(), 1);
}

} // namespace

TEST_F(LayerWindowTest, DrawConvertAlignGroupAndUndoToTheDrawing)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *canvas = child<EditWindow>("ewEdit");
    auto trigger = [&](const char *name) {
        QAction *action = child<QAction>(name);
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    };
    trigger("actionRectangle");
    dragOnCanvas(canvas, Point2(20, 20), Point2(40, 30));
    trigger("actionRectangle");
    dragOnCanvas(canvas, Point2(60, 50), Point2(90, 80));
    ASSERT_EQ(CurrentDocument->shapeCount(), 2);
    trigger("actionSelect");
    trigger("actionSelect_All");
    ASSERT_EQ(CurrentSelection->count(), 2);
    const QStringList drawn = documentState(*CurrentDocument);

    trigger("actionConvert_to_Path");
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
        EXPECT_EQ(s->type(), Shape::Kind_Path);
    trigger("actionAlign_Left");
    float left = -1;
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape()) {
        if (left < 0)
            left = s->boundingBox().x;
        EXPECT_NEAR(s->boundingBox().x, left, 0.01);
    }
    trigger("actionGroup");
    ASSERT_EQ(CurrentDocument->firstShape()->type(), Shape::Kind_Group);
    EXPECT_EQ(CurrentDocument->firstShape()->nextShape(), nullptr);

    for (int k = 0; k < 3; ++k)
        trigger("actionUndo");
    EXPECT_EQ(documentState(*CurrentDocument), drawn);
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
        EXPECT_EQ(s->type(), Shape::Kind_Rect);
}

// A dragged rectangle turned into a bitmap through the dialog, where it was, and back by undo.
TEST_F(LayerWindowTest, ConvertToBitmapReplacesTheDrawingWithItsPicture)
{
    ASSERT_NO_FATAL_FAILURE(drawAndSelectRectangle(*window, Point2(20, 20), Point2(40, 30)));
    const Rect2 drawn = CurrentSelection->bounds();
    const QStringList before = documentState(*CurrentDocument);
    QAction *convert = child<QAction>("actionConvert_to_Bitmap");
    ASSERT_TRUE(convert->isEnabled());

    // The dialog runs modally: answered from the event loop it starts.
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        auto *dialog = qobject_cast<ConvertToBitmapDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        answered = true;
        dialog->findChild<QRadioButton *>(QStringLiteral("rbRender_FillAll"))->click();
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    answer.start(10);
    convert->trigger();
    answer.stop();
    ASSERT_TRUE(answered);
    Shape *bitmap = CurrentDocument->firstShape();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->type(), Shape::Kind_Bitmap);
    EXPECT_EQ(bitmap->nextShape(), nullptr);
    const Rect2 box = bitmap->boundingBox();
    EXPECT_NEAR(box.x, drawn.x, 0.05);
    EXPECT_NEAR(box.y, drawn.y, 0.05);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Convert shapes to bitmap"));
    child<QAction>("actionUndo")->trigger();
    EXPECT_EQ(documentState(*CurrentDocument), before);
}

// A dragged rectangle repeated as a virtual array from Grid Array, then edited through the same
// action with one of its shapes selected: the window is usable again after each dialog.
TEST_F(LayerWindowTest, GridArrayCreatesAndThenEditsAVirtualArray)
{
    ASSERT_NO_FATAL_FAILURE(drawAndSelectRectangle(*window, Point2(20, 20), Point2(40, 30)));
    Shape *rect = CurrentSelection->shapes.first();
    QAction *gridArray = child<QAction>("actionGrid_Array");
    ASSERT_TRUE(gridArray->isEnabled());
    const int entries = GlobalUndoManager.undoList.count;

    gridArray->trigger();
    auto *dialog = window->findChild<GridArrayDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window->currentTool(), 10);
    EXPECT_FALSE(window->menuBar()->isEnabled());
    dialog->findChild<QCheckBox *>(QStringLiteral("cbVirtualArray"))->click();
    dialog->findChild<QSpinBox *>(QStringLiteral("sbCols"))->setValue(3);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<GridArrayDialog *>(), nullptr);
    EXPECT_EQ(window->currentTool(), 1);
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_EQ(GlobalUndoManager.undoList.count, entries + 1);
    ASSERT_NE(rect->ownerArray, nullptr);
    auto *array = static_cast<ArrayShape *>(rect->ownerArray);
    EXPECT_EQ(array->params.numCols, 3);

    // The rectangle belongs to the array: the same action edits it.
    CurrentSelection->clear();
    CurrentSelection->add(rect);
    gridArray->trigger();
    dialog = window->findChild<GridArrayDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isEditing());
    dialog->findChild<QSpinBox *>(QStringLiteral("sbRows"))->setValue(2);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GlobalUndoManager.undoList.count, entries + 2);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit Grid Array"));
    EXPECT_EQ(array->params.numRows, 2);
    GlobalUndoManager.undo();
    EXPECT_EQ(array->params.numRows, 1);
    GlobalUndoManager.undo();
    EXPECT_EQ(rect->ownerArray, nullptr);
}

// A 2 mm slot drawn on the canvas widened to 3 mm by Resize Slots, with the slot resizer tool
// showing it while the dialog is open.
TEST_F(LayerWindowTest, ResizeSlotsWidensADrawnSlotInOneStep)
{
    ASSERT_NO_FATAL_FAILURE(drawAndSelectRectangle(*window, Point2(20, 20), Point2(22, 30)));
    ASSERT_NEAR(CurrentSelection->shapes.first()->boundingBox().width, 2.0f, 0.05f);
    QAction *resize = child<QAction>("actionResize_Slots");
    ASSERT_TRUE(resize->isEnabled());
    const int entries = GlobalUndoManager.undoList.count;

    resize->trigger();
    auto *dialog = window->findChild<SlotResizerDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window->currentTool(), 21);
    auto *tool = dynamic_cast<SlotResizerTool *>(child<EditWindow>("ewEdit")->tool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->resizer(), &dialog->resizer());
    dialog->findChild<QDoubleSpinBox *>(QStringLiteral("sbTolerance"))->setValue(0.2);
    dialog->findChild<QRadioButton *>(QStringLiteral("rbSlotWidth"))->click();
    EXPECT_EQ(dialog->resizer().foundSlots.size(), 1);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<SlotResizerDialog *>(), nullptr);
    EXPECT_EQ(window->currentTool(), 1);
    EXPECT_EQ(GlobalUndoManager.undoList.count, entries + 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Resize Slots"));
    ASSERT_EQ(CurrentSelection->count(), 1);
    EXPECT_NEAR(CurrentSelection->shapes.first()->boundingBox().width, 3.0f, 0.05f);
    GlobalUndoManager.undo();
    EXPECT_NEAR(CurrentDocument->firstShape()->boundingBox().width, 2.0f, 0.05f);
}

// A drawn rectangle repeated by Circular Array beside the still usable canvas and laser dock;
// once it belongs to a virtual array the same action edits that array in the grid dialog.
TEST_F(LayerWindowTest, CircularArrayRepeatsTheSelectionOrEditsItsVirtualArray)
{
    ASSERT_NO_FATAL_FAILURE(drawAndSelectRectangle(*window, Point2(20, 20), Point2(40, 30)));
    Shape *rect = CurrentSelection->shapes.first();
    QAction *circular = child<QAction>("actionCircularArray");
    ASSERT_TRUE(circular->isEnabled());
    const int entries = GlobalUndoManager.undoList.count;

    circular->trigger();
    auto *dialog = window->findChild<RadialArrayDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(window->findChild<GridArrayDialog *>(), nullptr);
    EXPECT_EQ(window->currentTool(), 10);
    EXPECT_FALSE(window->menuBar()->isEnabled());
    EXPECT_TRUE(window->centralWidget()->isEnabled());
    EXPECT_TRUE(child<QWidget>("dwLaser")->isEnabled());
    dialog->findChild<QSpinBox *>(QStringLiteral("sbCopies"))->setValue(4);
    EXPECT_EQ(CurrentDocument->shapeCount(), 4);
    // Delete on the canvas would take the rectangle from under the preview; only zoom passes.
    auto *canvas = child<EditWindow>("ewEdit");
    EXPECT_TRUE(canvas->viewLocked());
    const float zoom = canvas->zoom();
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(CurrentDocument->shapeCount(), 4);
    QTest::keyClick(canvas, Qt::Key_Plus);
    EXPECT_GT(canvas->zoom(), zoom);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<RadialArrayDialog *>(), nullptr);
    EXPECT_EQ(window->currentTool(), 1);
    EXPECT_FALSE(canvas->viewLocked());
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_EQ(GlobalUndoManager.undoList.count, entries + 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Circular Array"));
    EXPECT_EQ(CurrentDocument->shapeCount(), 4);
    EXPECT_EQ(CurrentSelection->count(), 4);
    GlobalUndoManager.undo();
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);

    auto *array = new ArrayShape;
    array->params.numCols = 3;
    CurrentDocument->addShape(array, true);
    array->addSources({rect});
    CurrentSelection->clear();
    CurrentSelection->add(rect);
    circular->trigger();
    EXPECT_EQ(window->findChild<RadialArrayDialog *>(), nullptr);
    auto *grid = window->findChild<GridArrayDialog *>();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isEditing());
    EXPECT_EQ(grid->editedArray(), array);
    grid->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<GridArrayDialog *>(), nullptr);
    EXPECT_EQ(array->params.numCols, 3);
    EXPECT_EQ(window->currentTool(), 1);
}

// The creation tools through the window's tool actions: a drag from (20, 20) to (60, 40) makes
// the box from the start point towards the pointer, Shift makes it square with the longer side,
// Ctrl centres it on the start point; the shape lands on the current palette layer, selected,
// as one undo entry.
TEST_F(LayerWindowTest, CreationToolsMakeTheDraggedBoxOnTheCurrentLayer)
{
    struct Row
    {
        const char *action;
        Qt::KeyboardModifiers held;
        int kind;
        float x, y, width, height;
    } rows[] = {
        {"actionRectangle", Qt::NoModifier, Shape::Kind_Rect, 20, 20, 40, 20},
        {"actionRectangle", Qt::ShiftModifier, Shape::Kind_Rect, 20, 20, 40, 40},
        {"actionRectangle", Qt::ControlModifier, Shape::Kind_Rect, -20, 0, 80, 40},
        {"actionEllipse", Qt::NoModifier, Shape::Kind_Ellipse, 20, 20, 40, 20},
        {"actionEllipse", Qt::ControlModifier, Shape::Kind_Ellipse, -20, 0, 80, 40},
    };
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *canvas = child<EditWindow>("ewEdit");
    canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
    child<QAction>("actionCut_3")->trigger(); // the user picks palette colour 3 first
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.action) + " " + std::to_string(int(row.held)));
        child<QAction>(row.action)->trigger();
        const int shapes = CurrentDocument->shapeCount();
        KeyboardModifiers::hold(row.held);
        dragOnCanvas(canvas, {20.0f, 20.0f}, {60.0f, 40.0f});
        KeyboardModifiers::release();
        Shape *made = CurrentDocument->lastShape();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(int(made->type()), row.kind);
        const Rect2 b = made->boundingBox();
        // The drag's ends are whole pixels: each lies within half a pixel of its world point
        // (the canvas's size, and so its scale, is the window layout's).
        const float pixel = std::fabs(canvas->screenToWorld(QPoint(1, 0)).x - canvas->screenToWorld(QPoint(0, 0)).x);
        // Drawn about the press (Ctrl): a corner is 2 x press - release, the size twice the drag.
        const bool centred = row.held == Qt::ControlModifier;
        const float corner = pixel * (centred ? 1.5f : 0.5f) + 0.01f;
        const float size = pixel * (centred ? 2.0f : 1.0f) + 0.01f;
        EXPECT_NEAR(b.x, row.x, corner);
        EXPECT_NEAR(b.y, row.y, corner);
        EXPECT_NEAR(b.width, row.width, size);
        EXPECT_NEAR(b.height, row.height, size);
        ASSERT_NE(made->cutSetting, nullptr);
        EXPECT_EQ(made->cutSetting->name, QStringLiteral("C03"));
        EXPECT_EQ(CurrentSelection->count(), 1);
        EXPECT_TRUE(CurrentSelection->contains(made));
        child<QAction>("actionUndo")->trigger();
        EXPECT_EQ(CurrentDocument->shapeCount(), shapes) << "one entry undoes the creation";
    }
}

// Keys on the canvas act on the window's selection: the arrows nudge it by the preferences'
// steps (none, Shift, Ctrl, Ctrl with Shift a tenth of Ctrl's), Escape deselects, Delete takes
// the selected shape out as a step that undoes.
TEST_F(LayerWindowTest, CanvasKeysNudgeDeselectAndDeleteTheSelection)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    GlobalPrefs->normalMoveIncrement = 3.0f;
    GlobalPrefs->shiftMoveIncrement = 7.0f;
    GlobalPrefs->controlMoveIncrement = 0.5f;
    auto *canvas = child<EditWindow>("ewEdit");
    canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
    child<QAction>("actionRectangle")->trigger();
    dragOnCanvas(canvas, {20.0f, 20.0f}, {60.0f, 40.0f});
    child<QAction>("actionSelect")->trigger();
    Shape *made = CurrentDocument->lastShape();
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(CurrentSelection->contains(made));
    canvas->setFocus();
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers held;
        float x, y; // the corner after the key
    } rows[] = {{Qt::Key_Right, Qt::NoModifier, 23.0f, 20.0f},
                {Qt::Key_Up, Qt::ShiftModifier, 23.0f, 27.0f},
                {Qt::Key_Down, Qt::ControlModifier, 23.0f, 26.5f},
                {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 22.95f, 26.5f}};
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.key));
        KeyboardModifiers::hold(row.held);
        QTest::keyClick(canvas, row.key, row.held);
        KeyboardModifiers::release();
        EXPECT_NEAR(made->boundingBox().x, row.x, 1e-3f);
        EXPECT_NEAR(made->boundingBox().y, row.y, 1e-3f);
    }
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_EQ(CurrentSelection->count(), 0);
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(CurrentDocument->shapeCount(), 1) << "nothing selected, nothing deleted";
    dragOnCanvas(canvas, {10.0f, 10.0f}, {70.0f, 70.0f});
    ASSERT_EQ(CurrentSelection->count(), 1);
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(CurrentDocument->shapeCount(), 0);
    child<QAction>("actionUndo")->trigger();
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
}

// The selection tool through the window: a click on a shape's outline selects it, Shift adds the
// next one, and a drag from a selected outline moves the whole selection by the drag, as one step
// that undoes (snapping off for the drag, so the move is the pointer's, to a pixel).
TEST_F(LayerWindowTest, SelectionToolClicksAndDragsMoveTheSelectionInOneStep)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *canvas = child<EditWindow>("ewEdit");
    canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
    for (const auto &box : {std::pair<Point2, Point2>{{20, 20}, {60, 40}}, {{80, 60}, {100, 90}}}) {
        child<QAction>("actionRectangle")->trigger();
        dragOnCanvas(canvas, box.first, box.second);
    }
    ASSERT_EQ(CurrentDocument->shapeCount(), 2);
    Shape *first = CurrentDocument->firstShape();
    Shape *second = CurrentDocument->lastShape();
    const Rect2 firstBefore = first->boundingBox(), secondBefore = second->boundingBox();
    GlobalPrefs->setObjSnapEnabled(false);
    GlobalPrefs->setGridSnapEnabled(false);
    const float pixel = canvas->screenToWorld(Point2(1.0f, 0.0f)).x - canvas->screenToWorld(Point2(0.0f, 0.0f)).x;
    child<QAction>("actionSelect")->trigger();
    QTest::keyClick(canvas, Qt::Key_Escape); // nothing selected to begin with
    ASSERT_EQ(CurrentSelection->count(), 0);
    auto click = [&](Point2 p, Qt::KeyboardModifiers held) {
        const Point2 s = canvas->worldToScreen(p);
        KeyboardModifiers::hold(held);
        QTest::mouseClick(canvas, Qt::LeftButton, held, QPoint(qRound(s.x), qRound(s.y)));
        KeyboardModifiers::release();
    };
    click({20.0f, 30.0f}, Qt::NoModifier); // the first one's left edge
    EXPECT_EQ(CurrentSelection->count(), 1);
    EXPECT_TRUE(CurrentSelection->contains(first));
    click({100.0f, 75.0f}, Qt::ShiftModifier); // the second one's right edge
    EXPECT_EQ(CurrentSelection->count(), 2);
    EXPECT_TRUE(CurrentSelection->contains(second));
    const UndoNode *before = GlobalUndoManager.newestUndo();
    dragOnCanvas(canvas, {20.0f, 30.0f}, {30.0f, 35.0f});
    const Rect2 firstAfter = first->boundingBox(), secondAfter = second->boundingBox();
    EXPECT_NEAR(firstAfter.x - firstBefore.x, 10.0f, 1.5f * std::fabs(pixel));
    EXPECT_NEAR(firstAfter.y - firstBefore.y, 5.0f, 1.5f * std::fabs(pixel));
    EXPECT_NEAR(secondAfter.x - secondBefore.x, firstAfter.x - firstBefore.x, 1e-3f) << "one move for both";
    EXPECT_NEAR(secondAfter.y - secondBefore.y, firstAfter.y - firstBefore.y, 1e-3f);
    child<QAction>("actionUndo")->trigger();
    EXPECT_EQ(GlobalUndoManager.newestUndo(), before) << "the drag was one step";
    EXPECT_NEAR(first->boundingBox().x, firstBefore.x, 1e-3f);
    EXPECT_NEAR(second->boundingBox().y, secondBefore.y, 1e-3f);
}

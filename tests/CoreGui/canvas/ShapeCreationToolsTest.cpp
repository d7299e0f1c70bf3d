// The rectangle, ellipse, polygon and bar code tools: the dragged box, its modifiers, the one
// undo entry that creates and selects the shape, and the read-out.
#include "CanvasFixture.h"
#include "EllipseShape.h"
#include "KeyboardModifiers.h"
#include "Palette.h"
#include "PolygonShape.h"
#include "RectShape.h"
#include "ShapeCreationTool.h"
#include "ToolFactory.h"

#include <QKeyEvent>

#include <cmath>

namespace {

class ShapeTools : public CanvasTest
{
protected:
    void TearDown() override
    {
        KeyboardModifiers::release();
        CanvasTest::TearDown();
    }
    // Whether a pixel near p (screen) has the colour, give or take the rounding of a line.
    bool colourNear(const QImage &image, QPoint p, QColor colour) const
    {
        for (int y = p.y() - 2; y <= p.y() + 2; ++y)
            for (int x = p.x() - 2; x <= p.x() + 2; ++x)
                if (image.valid(x, y) && QColor(image.pixel(x, y)) == colour)
                    return true;
        return false;
    }
    ShapeCreationTool *tool() const { return dynamic_cast<ShapeCreationTool *>(canvas->tool()); }
    int shapeCount() const { return doc.shapeCount(); }
};

TEST_F(ShapeTools, ARectangleDragMakesOneSelectedRectangleAndUndoRemovesIt)
{
    canvas->setTool(ToolId_Rectangle);
    ASSERT_NE(tool(), nullptr);
    EXPECT_STREQ(tool()->name(), "Rectangle");
    press(Point2(100, 100));
    dragTo(Point2(120, 110));
    dragTo(Point2(140, 120));
    release(Point2(140, 120));

    ASSERT_EQ(shapeCount(), 1);
    auto *rect = dynamic_cast<RectShape *>(doc.firstShape());
    ASSERT_NE(rect, nullptr);
    EXPECT_FLOAT_EQ(rect->halfWidth, 20);
    EXPECT_FLOAT_EQ(rect->halfHeight, 10);
    EXPECT_FLOAT_EQ(rect->cornerRadius, 0);
    const Rect2 box = rect->boundingBox();
    EXPECT_NEAR(box.x, 100, 1e-4);
    EXPECT_NEAR(box.y, 100, 1e-4);
    EXPECT_EQ(selection.shapes, QVector<Shape *>{rect});
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Rect"));

    GlobalUndoManager.undo();
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_TRUE(selection.shapes.isEmpty());
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    GlobalUndoManager.redo();
    ASSERT_EQ(shapeCount(), 1);
    EXPECT_EQ(selection.shapes, QVector<Shape *>{doc.firstShape()});
}

TEST_F(ShapeTools, TheDraggedBoxIsPaintedInTheLayerColour)
{
    prefs.antialiasing = false;
    canvas->setTool(ToolId_Rectangle);
    press(Point2(100, 100));
    dragTo(Point2(160, 140));
    const QImage image = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor colour = defaultPaletteColour(0);
    // The middle of the box's left edge, and the middle of the box, which stays unpainted.
    EXPECT_TRUE(colourNear(image, screenOf(Point2(100, 120)), colour));
    EXPECT_FALSE(colourNear(image, screenOf(Point2(130, 120)), colour));
    release(Point2(160, 140));
}

TEST_F(ShapeTools, EllipseAndPolygonTakeTheBoxAndTheDefaults)
{
    canvas->setTool(ToolId_Ellipse);
    press(Point2(100, 100));
    dragTo(Point2(160, 140));
    release(Point2(160, 140));
    canvas->setTool(ToolId_Polygon);
    press(Point2(200, 100));
    dragTo(Point2(240, 120));
    release(Point2(240, 120));

    ASSERT_EQ(shapeCount(), 2);
    auto *ellipse = dynamic_cast<EllipseShape *>(doc.firstShape());
    auto *polygon = dynamic_cast<PolygonShape *>(doc.lastShape());
    ASSERT_TRUE(ellipse && polygon);
    EXPECT_FLOAT_EQ(ellipse->radiusX, 30);
    EXPECT_FLOAT_EQ(ellipse->radiusY, 20);
    EXPECT_EQ(polygon->sides, 6);
    EXPECT_EQ(selection.shapes, QVector<Shape *>{polygon});
    GlobalUndoManager.undo();
    EXPECT_EQ(selection.shapes, QVector<Shape *>{ellipse});
    GlobalUndoManager.undo();
    EXPECT_EQ(shapeCount(), 0);
}

TEST_F(ShapeTools, AClickOrAShortDragMakesNothing)
{
    canvas->setTool(ToolId_Rectangle);
    click(Point2(100, 100));
    // One pixel: below the two-pixel threshold.
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(300, 300));
    move(QPoint(301, 300), Qt::LeftButton);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(301, 300));
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

struct BoxCase
{
    const char *name;
    Qt::KeyboardModifiers held;
    Point2 pointer;
    Point2 centre;
    Point2 size;
};

TEST_F(ShapeTools, ShiftMakesASquareTowardsThePointerAndCtrlCentresOnThePress)
{
    const BoxCase cases[] = {
        {"plain", Qt::NoModifier, Point2(130, 110), Point2(115, 105), Point2(30, 10)},
        {"shift", Qt::ShiftModifier, Point2(130, 110), Point2(115, 115), Point2(30, 30)},
        {"shift, pointer left and below", Qt::ShiftModifier, Point2(80, 90), Point2(90, 90),
         Point2(20, 20)},
        {"ctrl", Qt::ControlModifier, Point2(130, 110), Point2(100, 100), Point2(60, 20)},
        {"both", Qt::ShiftModifier | Qt::ControlModifier, Point2(130, 110), Point2(100, 100),
         Point2(60, 60)},
    };
    canvas->setTool(ToolId_Rectangle);
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardModifiers::hold(c.held);
        press(Point2(100, 100));
        dragTo(c.pointer);
        EXPECT_NEAR(tool()->centre.x, c.centre.x, 1e-4);
        EXPECT_NEAR(tool()->centre.y, c.centre.y, 1e-4);
        EXPECT_NEAR(tool()->size.x, c.size.x, 1e-4);
        EXPECT_NEAR(tool()->size.y, c.size.y, 1e-4);
        // Letting go of the keys during the drag changes the box at once.
        KeyboardModifiers::release();
        tool()->refresh();
        EXPECT_NEAR(tool()->size.x, std::fabs(c.pointer.x - 100), 1e-4);
        release(c.pointer);
    }
}

struct ReadoutCase
{
    const char *name;
    int tool;
    bool square;
    int units;
    const char *text;
};

TEST_F(ShapeTools, TheReadOutFollowsTheToolTheSquareAndTheUnits)
{
    // A box of 30 × 10 mm, or a square of 30 mm.
    const ReadoutCase cases[] = {
        {"rectangle", ToolId_Rectangle, false, 0, "w: 30.00,  h: 10.00"},
        {"rectangle square", ToolId_Rectangle, true, 0, "s: 30.00"},
        {"rectangle inches", ToolId_Rectangle, false, 2, "w: 1.18,  h: 0.39"},
        {"polygon square inches", ToolId_Polygon, true, 2, "s: 1.18"},
        {"ellipse", ToolId_Ellipse, false, 0, "rx: 15.00,  ry: 5.00"},
        {"ellipse square", ToolId_Ellipse, true, 1, "r: 15.00"},
        {"ellipse inches", ToolId_Ellipse, false, 2, "rx: 0.591,  ry: 0.197"},
        {"ellipse square inches", ToolId_Ellipse, true, 3, "r: 0.591"},
        {"bar code", ToolId_BarCode, false, 0, "s: 30.00"},
    };
    for (const ReadoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        prefs.unitsValue = c.units;
        canvas->setTool(c.tool);
        KeyboardModifiers::hold(c.square ? Qt::ShiftModifier : Qt::NoModifier);
        press(Point2(100, 100));
        dragTo(Point2(130, 110));
        QString text;
        EXPECT_TRUE(tool()->statusText(text));
        EXPECT_EQ(text.toStdString(), c.text);
        KeyboardModifiers::release();
        release(Point2(130, 110));
    }
}

TEST_F(ShapeTools, TheBarCodeBoxIsSquareAndEndsAtTheWindow)
{
    canvas->setTool(ToolId_BarCode);
    const QString hint = QStringLiteral("hint Click and drag to create and size a new bar code 1");
    EXPECT_EQ(host.take(), QStringList{hint});
    press(Point2(100, 100));
    dragTo(Point2(130, 110));
    release(Point2(130, 110));
    EXPECT_EQ(host.take(), (QStringList{QStringLiteral("clearHint"),
                                        QStringLiteral("createBarCode 115 115 30 30"), hint}));
    // The new bar code waits in the document for the window's dialog, without a step.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    ASSERT_NE(host.newBarCode, nullptr);
    EXPECT_EQ(doc.firstShape(), static_cast<Shape *>(host.newBarCode));
    EXPECT_TRUE(host.newBarCode->content.isEmpty());
    EXPECT_EQ(host.newBarCode->symbology, 58);
    doc.removeShape(host.newBarCode, true);
    delete host.newBarCode;
    host.newBarCode = nullptr;

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(canvas->tool()->keyPress(&escape));
    EXPECT_EQ(canvas->toolId(), ToolId_Selection);
    QStringList calls = host.take();
    EXPECT_TRUE(calls.contains(QStringLiteral("setTool 1")));
    EXPECT_TRUE(calls.contains(QStringLiteral("clearHint")));
}

TEST_F(ShapeTools, ANewBarCodeTakesTheLastBarCodesSettings)
{
    prefs.lastBarCodeEvalType = 3;
    prefs.lastBarCodeVarOffset = 7;
    prefs.lastBarCodeCodeType = 20; // Code 128
    prefs.lastBarCodeOpt1 = 2;
    prefs.lastBarCodeOpt2 = 4;
    prefs.lastBarCodeOpt3 = 5;
    prefs.lastBarCodeShowText = false;
    prefs.lastBarCodeProcessControlChars = true;
    canvas->setTool(ToolId_BarCode);
    press(Point2(100, 100));
    dragTo(Point2(140, 120));
    release(Point2(140, 120));
    BarCodeShape *code = host.newBarCode;
    ASSERT_NE(code, nullptr);
    EXPECT_FLOAT_EQ(code->halfWidth, 20);
    EXPECT_EQ(code->contentMode, 3);
    EXPECT_EQ(code->variableOffset, 7);
    const BarCodeSettings expected{20, 2, 4, 5, false, true};
    EXPECT_TRUE(code->settings() == expected);
    EXPECT_EQ(code->cutSetting, currentLayerCutSetting(false));
    doc.removeShape(code, true);
    delete code;
}

TEST_F(ShapeTools, ABarCodeTheWindowDoesNotTakeLeavesTheDocument)
{
    host.takeBarCode = false;
    canvas->setTool(ToolId_BarCode);
    press(Point2(100, 100));
    dragTo(Point2(130, 110));
    release(Point2(130, 110));
    EXPECT_NE(host.newBarCode, nullptr);
    EXPECT_EQ(doc.shapeCount(), 0);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

} // namespace

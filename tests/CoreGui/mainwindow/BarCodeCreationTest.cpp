// The bar code tool's new bar code after its dialog: kept as one "Create Bar Code" step that
// selects it, or gone without a trace.
#include "BarCodeCreation.h"
#include "BarCodeShape.h"
#include "ShapeStepFixture.h"

namespace {

class BarCodeCreationTest : public ShapeStepFixture
{
protected:
    // As the tool leaves it: in the document, without a step.
    BarCodeShape *waiting()
    {
        auto *code = new BarCodeShape;
        code->halfWidth = 10;
        code->halfHeight = 10;
        code->cutSetting = &layer.setting;
        doc.addShape(code, true);
        names.insert(code, QStringLiteral("code"));
        return code;
    }

    BarCodeCreation creation;
};

TEST_F(BarCodeCreationTest, AcceptedItIsOneStepThatSelectsIt)
{
    place(QStringLiteral("a"));
    selection.add(doc.firstShape());
    const std::string before = state();
    BarCodeShape *code = waiting();
    creation.begin(&doc, code);
    EXPECT_EQ(creation.pending(), code);
    creation.finish(1);
    EXPECT_EQ(creation.pending(), nullptr);
    EXPECT_EQ(order(), QStringLiteral("a code*"));
    EXPECT_EQ(selected(), QStringLiteral("code"));
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Bar Code"));
    const std::string after = state();

    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
    GlobalUndoManager.redo();
    EXPECT_EQ(state(), after);
}

TEST_F(BarCodeCreationTest, CancelledItLeavesNoShapeNoStepAndNoUse)
{
    const int uses = layer.setting.refCount;
    creation.begin(&doc, waiting());
    creation.finish(0);
    EXPECT_EQ(doc.shapeCount(), 0);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    EXPECT_EQ(layer.setting.refCount, uses);
    // Nothing waiting: nothing happens.
    creation.finish(1);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(BarCodeCreationTest, ASecondBarCodeKeepsTheOneStillWaiting)
{
    BarCodeShape *first = waiting();
    creation.begin(&doc, first);
    BarCodeShape *second = waiting();
    creation.begin(&doc, second);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    creation.finish(0);
    EXPECT_EQ(doc.shapeCount(), 1);
    EXPECT_EQ(doc.firstShape(), static_cast<Shape *>(first));
}

} // namespace

// The close-paths dialog: the threshold from the slider, one "Close Shapes" step at a time on
// behalf of the dialog, and the document as it was after Cancel.
#include "CloseShapesWidget.h"

#include "DisplayUnits.h"
#include "NamedChild.h"
#include "PathFixtures.h"
#include "ShapeStepFixture.h"

#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <memory>

namespace {

class CloseShapesWidgetTest : public ShapeStepFixture
{
protected:
    // The display unit is global. Setting it back here, and not at the end of the one test that
    // changes it, also covers a test that stops early.
    ~CloseShapesWidgetTest() override { SetDisplayUnits(0); }

    // A square outline from (0, 0.6) round to (0, 0): its ends are 0.6 mm apart.
    PathShape *openSquare()
    {
        // Five points but only four lines: the missing one from point 4 back to point 0 is the
        // gap.
        PathShape *p = makePath({Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10), Point2(0, 0.6f)},
                                {line(0, 1), line(1, 2), line(2, 3), line(3, 4)})
                               .release();
        p->cutSetting = &layer.setting;
        doc.addShape(p, true);
        selection.add(p);
        return p;
    }
    template<class T>
    T *child(const char *name)
    {
        return namedChild<T>(dialog.get(), name);
    }

    std::unique_ptr<CloseShapesWidget> dialog;
};

TEST(CloseShapesThreshold, GrowsWithTheSquareOfTheSlider)
{
    // The threshold is (slider / 20) squared, in mm: 10 gives 0.25, 16 gives 0.64 and the last
    // row's 200 gives 100. Small gaps thus get the finer steps.
    const struct
    {
        int slider;
        float mm;
    } cases[] = {{0, 0}, {10, 0.25f}, {15, 0.5625f}, {16, 0.64f}, {20, 1}, {100, 25}, {200, 100}};
    for (const auto &c : cases)
        EXPECT_NEAR(CloseShapesWidget::thresholdFor(c.slider), c.mm, 1e-5) << c.slider;
}

TEST_F(CloseShapesWidgetTest, AGapClosesOnceTheThresholdReachesIt)
{
    PathShape *path = openSquare();
    dialog = std::make_unique<CloseShapesWidget>();
    EXPECT_FALSE(dialog->applied());
    EXPECT_EQ(child<QLabel>("lblResults")->text(), QStringLiteral("Found 1 open shapes, closed 0 shapes, 1 remain"));
    EXPECT_EQ(child<QLabel>("lblTolerance")->text(), QStringLiteral("0.000 mm"));
    // 15 gives 0.5625 mm, just short of the 0.6 mm gap, and 16 gives 0.64 mm, the first slider
    // value to reach it.
    child<QSlider>("hsTolerance")->setValue(15);
    EXPECT_FALSE(dialog->applied());
    EXPECT_EQ(doc.firstShape(), path);
    child<QSlider>("hsTolerance")->setValue(16);
    EXPECT_EQ(child<QLabel>("lblTolerance")->text(), QStringLiteral("0.640 mm"));
    EXPECT_TRUE(dialog->applied());
    EXPECT_EQ(child<QLabel>("lblResults")->text(), QStringLiteral("Found 1 open shapes, closed 1 shapes, 0 remain"));
    // The closed outline is a new shape that takes the place of the open one, so the old pointer
    // no longer stands for what the document shows.
    EXPECT_NE(doc.firstShape(), path);
    EXPECT_TRUE(doc.firstShape()->isClosed());
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Close Shapes"));

    // Another method at the same threshold replaces the result.
    child<QRadioButton>("rbJoinWithLine")->click();
    EXPECT_TRUE(dialog->applied());
    // Still one step: the dialog takes its earlier result back before it records the next.
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    dialog->accept();
    dialog.reset();
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_TRUE(doc.firstShape()->isClosed());
}

TEST_F(CloseShapesWidgetTest, CancelAfterSeveralAttemptsLeavesTheDocumentAsItWas)
{
    openSquare();
    const std::string before = state();
    dialog = std::make_unique<CloseShapesWidget>();
    // These are thresholds of 1, 4 and 0.64 mm, all above the gap, so each value closes the path
    // anew and has to replace the result before it.
    for (int value : {20, 40, 16})
        child<QSlider>("hsTolerance")->setValue(value);
    child<QRadioButton>("rbJoinWithLine")->click();
    ASSERT_TRUE(dialog->applied());
    dialog->reject();
    EXPECT_FALSE(dialog->applied());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(CloseShapesWidgetTest, NoOpenPathRecordsNothing)
{
    // The rectangle is already closed, so even the 25 mm threshold set below finds nothing to do.
    selection.add(place(QStringLiteral("rect")));
    dialog = std::make_unique<CloseShapesWidget>();
    child<QSlider>("hsTolerance")->setValue(100);
    EXPECT_EQ(child<QLabel>("lblResults")->text(), QStringLiteral("Found 0 open shapes, closed 0 shapes, 0 remain"));
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(CloseShapesWidgetTest, InchesShowFiveDecimals)
{
    // Set before the dialog is built. Slider 20 is 1 mm, and 1 / 25.4 gives the 0.03937 in
    // expected below.
    SetDisplayUnits(2);
    dialog = std::make_unique<CloseShapesWidget>();
    child<QSlider>("hsTolerance")->setValue(20);
    EXPECT_EQ(child<QLabel>("lblTolerance")->text(), QStringLiteral("0.03937 in"));
}

} // namespace

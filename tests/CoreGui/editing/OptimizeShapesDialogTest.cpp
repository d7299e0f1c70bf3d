// The optimise-shapes dialog: only selected paths are worked on, one undo group at a time on
// behalf of the dialog, the counts before and after, and Cancel taking the last group back.
#include "OptimizeShapesDialog.h"

#include "DisplayUnits.h"
#include "NamedChild.h"
#include "PathFixtures.h"
#include "ShapeStepFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <memory>

namespace {

// Checks the dialog against the document and the undo history. The dialog takes the selection and
// optimises it while it is being constructed, so shapes must be selected and the unit set before
// it is made. Each later change of a slider or box replaces the one undo group already there;
// accept() keeps that group and reject() takes it back. Tests compare undoList.count and state()
// to see this.
class OptimizeShapesDialogTest : public ShapeStepFixture
{
protected:
    ~OptimizeShapesDialogTest() override
    {
        // The dialog goes first, while the document and selection of the base fixture still exist.
        dialog.reset();
        SetDisplayUnits(0);
    }

    // Four points on one straight line: three lines.
    PathShape *straight(float y)
    {
        // release() ends the smart pointer's ownership, because the path has to live on in the
        // document after this method returns.
        PathShape *p = makePath({Point2(0, y), Point2(1, y), Point2(2, y), Point2(3, y)},
                                {line(0, 1), line(1, 2), line(2, 3)})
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

    std::unique_ptr<OptimizeShapesDialog> dialog;
};

TEST_F(OptimizeShapesDialogTest, OnlySelectedPathsAreCountedAndOptimised)
{
    straight(0);
    straight(5);
    Shape *rect = place(QStringLiteral("rect"), 20);
    selection.add(rect);
    dialog = std::make_unique<OptimizeShapesDialog>();
    // Two paths of four points and three lines give 8 points and 6 lines. The selected rectangle
    // is not a path and adds nothing.
    EXPECT_EQ(dialog->sourceCounts().points, 8);
    EXPECT_EQ(dialog->sourceCounts().lines, 6);
    EXPECT_EQ(dialog->sourceCounts().curves, 0);
    EXPECT_TRUE(dialog->applied());
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Smooth / Optimize shapes"));
    // Only the source side is compared; the counts after the arrow depend on the fit.
    EXPECT_TRUE(child<QLabel>("lblResults")->text().startsWith(QStringLiteral("8 points  -=>  ")));
    EXPECT_TRUE(child<QLabel>("lblResults_stats")->text().startsWith(QStringLiteral("6 lines / 0 curves -=>  ")));
    // The rectangle stays in the document as it was.
    bool found = false;
    // Compares pointers along the document's list, so a rectangle swapped for an equal copy would
    // fail.
    for (Shape *s = doc.firstShape(); s; s = s->nextShape())
        found = found || s == rect;
    EXPECT_TRUE(found);
}

TEST_F(OptimizeShapesDialogTest, EachChangeReplacesTheDialogsOneStep)
{
    straight(0);
    const std::string before = state();
    dialog = std::make_unique<OptimizeShapesDialog>();
    // Four changes follow the run made on opening, and the count must still be 1: a new group for
    // each would leave several steps to undo.
    child<QSlider>("hsLineFit")->setValue(50);
    child<QCheckBox>("cbSmoothShapes")->click();
    child<QSlider>("hsSmoothDist")->setValue(20);
    child<QCheckBox>("cbArcFit")->click();
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    // Not accepted: the last group is taken back.
    dialog->reject();
    // Destroyed before the comparison, so that it covers the destructor as well as reject().
    dialog.reset();
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(OptimizeShapesDialogTest, OkAtOnceKeepsOneStep)
{
    straight(0);
    dialog = std::make_unique<OptimizeShapesDialog>();
    EXPECT_EQ(child<QLabel>("lblSmoothDistance")->text(), QStringLiteral("0.000 mm"));
    // Nothing was changed, so the step that stays is the one made on opening.
    dialog->accept();
    dialog.reset();
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Smooth / Optimize shapes"));
}

TEST_F(OptimizeShapesDialogTest, NoPathRecordsNothing)
{
    selection.add(place(QStringLiteral("rect")));
    dialog = std::make_unique<OptimizeShapesDialog>();
    // Without a path no group is opened, so reject() has nothing of its own to take back and must
    // not undo anything else.
    EXPECT_FALSE(dialog->applied());
    EXPECT_EQ(child<QLabel>("lblResults")->text(), QStringLiteral("0 points  -=>  0 points"));
    EXPECT_EQ(child<QLabel>("lblResults_stats")->text(), QStringLiteral("0 lines / 0 curves -=>  0 lines / 0 curves"));
    dialog->reject();
    dialog.reset();
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(OptimizeShapesDialogTest, ValuesShowInTheDisplayUnit)
{
    SetDisplayUnits(2);
    straight(0);
    dialog = std::make_unique<OptimizeShapesDialog>();
    // Unchecked: the stage passes 0 however far the slider is.
    child<QSlider>("hsSmoothDist")->setValue(200);
    EXPECT_EQ(child<QLabel>("lblSmoothDistance")->text(), QStringLiteral("0.00000 in"));
    child<QCheckBox>("cbSmoothShapes")->click();
    // The slider's 200 stands for 5 mm, and 5 / 25.4 = 0.19685. Inches show five decimals here
    // where millimetres show three.
    EXPECT_EQ(child<QLabel>("lblSmoothDistance")->text(), QStringLiteral("0.19685 in"));
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
}

} // namespace

// The slot resizer dialog: which selected shapes it works on and what it reports, the values
// it remembers for the program run, and the resize recorded by Apply and OK.
#include "SlotResizerDialog.h"

#include "DisplayUnits.h"
#include "EllipseShape.h"
#include "NamedChild.h"
#include "PathFixtures.h"
#include "ShapeStepFixture.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

// The base fixture supplies the document, layer and selection. Tests select shapes, call open(),
// and then look at the dialog's working list, its resizer and the undo history.
class SlotResizerDialogTest : public ShapeStepFixture
{
protected:
    // The remembered values outlive each dialog and would carry over from one test to the next, so
    // every test starts from the defaults.
    SlotResizerDialogTest() { SlotResizerDialog::remembered() = {}; }
    ~SlotResizerDialogTest() override
    {
        // The dialog goes while the unit it was opened in still applies; only then is the unit set
        // back to millimetres.
        dialog.reset();
        SetDisplayUnits(0);
    }

    SlotResizerDialog *open()
    {
        dialog = std::make_unique<SlotResizerDialog>();
        // The dialog is handed the selection explicitly, so shapes selected after open() do not
        // reach it.
        dialog->setSelection(selection.shapes);
        dialog->show();
        return dialog.get();
    }
    template<class T>
    T *child(const char *name)
    {
        return namedChild<T>(dialog.get(), name);
    }
    // A 2 mm wide slot rectangle, selected.
    Shape *slot(float x = 0)
    {
        // The width of 2 equals the default old size, so the resizer finds this shape without any
        // box being changed.
        Shape *s = rectOn(&layer, x, 0, 2, 10);
        doc.addShape(s, true);
        selection.add(s);
        return s;
    }
    // The extent along x, which is the thickness of the upright slots made above.
    static float widthOf(Shape *s) { return s->boundingBox().width; }

    std::unique_ptr<SlotResizerDialog> dialog;
};

TEST_F(SlotResizerDialogTest, UnsupportedShapesAreReportedAndLeftOut)
{
    GroupShape *group = groupOf({make(QStringLiteral("inner"))});
    doc.addShape(group, true);
    auto *ellipse = new EllipseShape(5, 5);
    ellipse->cutSetting = &layer.setting;
    doc.addShape(ellipse, true);
    Shape *locked = place(QStringLiteral("locked"), 30);
    locked->setUser(Shape::locked, true);
    // A single segment between two points does not return to its start, which makes this the path
    // that is not closed.
    PathShape *open = makePath({Point2(0, 0), Point2(10, 0)}, {line(0, 1)}).release();
    open->cutSetting = &layer.setting;
    doc.addShape(open, true);
    Shape *closed = place(QStringLiteral("closed"), 50);
    // The casts give the list one element type, without which the loop could not deduce it.
    for (Shape *s : {static_cast<Shape *>(open), static_cast<Shape *>(group), static_cast<Shape *>(ellipse), locked,
                     closed})
        selection.add(s);
    // The local path named open hides the method, so the call needs this.
    this->open();
    EXPECT_EQ(child<QLabel>("lblStatus")->text(),
              QStringLiteral("Your selection contains the following unsupported items:\n- Grouped shapes\n- Shapes "
                             "that are not paths or rectangles\n- Shapes that are not closed\n"));
    // Being reported and being left out are separate: the open path is named in the status yet
    // stays in the list, while the locked square is dropped without a line of its own. The list
    // keeps the selection order.
    EXPECT_EQ(dialog->workingList(), (QVector<Shape *>{open, closed}));
}

TEST_F(SlotResizerDialogTest, ASupportedSelectionLeavesTheStatusEmpty)
{
    slot();
    open();
    EXPECT_TRUE(child<QLabel>("lblStatus")->text().isEmpty());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Resize Slots"));
    // Depth is the default mode, and the button and the resizer must agree on it; tests that
    // change a thickness click rbSlotWidth first.
    EXPECT_TRUE(child<QRadioButton>("rbSlotDepth")->isChecked());
    EXPECT_EQ(dialog->resizer().mode, int(SlotResizer::Mode_SlotDepth));
}

TEST_F(SlotResizerDialogTest, TheValuesAreRememberedForTheProgramRun)
{
    open();
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbOldSize")->value(), 2.0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbNewSize")->value(), 3.0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbTolerance")->value(), 0.1);
    EXPECT_EQ(child<QLabel>("lblNewUnits")->text(), QStringLiteral("mm"));
    child<QDoubleSpinBox>("sbOldSize")->setValue(4);
    child<QDoubleSpinBox>("sbNewSize")->setValue(6);
    // An edit reaches the resizer at once, without Apply.
    EXPECT_FLOAT_EQ(dialog->resizer().oldSize, 4.0f);
    EXPECT_FLOAT_EQ(dialog->resizer().newSize, 6.0f);
    // Closed before the next one opens, so the second dialog can take its values only from what
    // was remembered.
    dialog.reset();

    open();
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbOldSize")->value(), 4.0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbNewSize")->value(), 6.0);
    EXPECT_FLOAT_EQ(dialog->resizer().oldSize, 4.0f);
    dialog.reset();

    // In inches the remembered millimetres are converted, and stored back as millimetres.
    SlotResizerDialog::remembered() = {};
    SetDisplayUnits(2);
    open();
    // 3 / 25.4 = 0.1181102, which the box rounds to five decimals.
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbNewSize")->value(), 0.11811);
    EXPECT_EQ(child<QLabel>("lblNewUnits")->text(), QStringLiteral("in"));
    // The resizer must hold the unrounded size: 0.11811 * 25.4 is about 2.999994, which this
    // comparison would reject.
    EXPECT_FLOAT_EQ(dialog->resizer().newSize, 3.0f);
    dialog.reset();
    // The wider tolerance allows for a value that went through the rounded box.
    EXPECT_NEAR(SlotResizerDialog::remembered().newSize, 3.0f, 1e-4);
}

TEST_F(SlotResizerDialogTest, CommitIsOneResizeSlotsStep)
{
    Shape *s = slot();
    const std::string before = state();
    open();
    child<QRadioButton>("rbSlotWidth")->click();
    // The slot is 2 mm wide, which matches the default old size.
    EXPECT_EQ(dialog->resizer().foundSlots.size(), 1);
    const QVector<Shape *> result = dialog->commit();
    ASSERT_EQ(result.size(), 1);
    // The resize puts a new shape in place of the old one, so callers must go on with the returned
    // list and not with the pointers they had.
    EXPECT_NE(result.first(), s);
    EXPECT_NEAR(widthOf(result.first()), 3.0f, 1e-4);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Resize Slots"));
    EXPECT_EQ(doc.firstShape(), result.first());
    // The selection moves on to the replacement, so it does not keep pointing at the shape that
    // was taken out.
    EXPECT_EQ(selection.shapes, result);
    const std::string after = state();
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
    GlobalUndoManager.redo();
    EXPECT_EQ(state(), after);
}

TEST_F(SlotResizerDialogTest, ApplyTwiceRecordsOneStepAndKeepsWorkingOnTheResult)
{
    slot();
    slot(20);
    open();
    child<QRadioButton>("rbSlotWidth")->click();
    child<QPushButton>("pbApply")->click();
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    ASSERT_EQ(dialog->workingList().size(), 2);
    for (Shape *s : dialog->workingList())
        EXPECT_NEAR(widthOf(s), 3.0f, 1e-4);
    // Nothing of the old thickness is left.
    EXPECT_TRUE(dialog->resizer().foundSlots.isEmpty());
    // The slots are now 3 mm wide, 1 mm off the old size and far outside the 0.1 tolerance, so a
    // second Apply finds nothing and adds no step.
    child<QPushButton>("pbApply")->click();
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    // Cancel keeps what was applied.
    dialog->reject();
    dialog.reset();
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_NEAR(widthOf(doc.firstShape()), 3.0f, 1e-4);
}

TEST_F(SlotResizerDialogTest, NothingFoundRecordsNothing)
{
    Shape *s = place(QStringLiteral("wide"));
    selection.add(s);
    open();
    child<QRadioButton>("rbSlotWidth")->click();
    // A 10 mm square is not 2 mm wide within 0.1, so commit() returns the very shape it was given
    // and the history stays empty.
    EXPECT_EQ(dialog->commit(), QVector<Shape *>{s});
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

} // namespace

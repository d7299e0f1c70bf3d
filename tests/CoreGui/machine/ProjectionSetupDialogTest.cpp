/*
 * Checks the cylinder correction dialog against a protocol that records corrections and a small
 * canvas with a real undo history. The opener's side is played by callbacks: they say whether
 * there are shapes, compute the valid area and put a rectangle on the canvas. Showing the area
 * sends the edited values to the machine first, so the tests count those writes to tell a preview
 * from a cancel. Accepting just fills the dialog's public fields, and storing them is left to the
 * caller.
 */
#include "ProjectionSetupDialog.h"

#include "DialogDriving.h"
#include "DisplayUnits.h"
#include "Protocol_Dummy.h"
#include "Rect2.h"
#include "UndoManager.h"
#include "UndoNode.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using DialogDriving::w;

namespace {

// Keeps every correction handed to it.
class CorrectionProtocol : public Protocol_Dummy
{
public:
    struct Values
    {
        bool enabled;
        int axis;
        float diameter, focus;
        bool convex;
    };
    bool SetCylinderCorrection(bool e, int a, float d, float f, bool c) override
    {
        writes.append({e, a, d, f, c});
        return true;
    }
    QVector<Values> writes;
};

// A shown rectangle, as a step of the history: the list holds the rectangles on the canvas.
class ShowRect : public UndoNode
{
public:
    // Building the node already shows the rectangle, so redo() is needed just after an undo().
    // undo() removes one entry of the same width, which is enough because the tests use distinct
    // widths.
    ShowRect(QVector<float> &canvas, float width) : m_canvas(canvas), m_width(width) { m_canvas.append(width); }
    QString name() const override { return QStringLiteral("Show Valid Correction Area"); }
    void undo() override { m_canvas.removeOne(m_width); }
    void redo() override { m_canvas.append(m_width); }

private:
    QVector<float> &m_canvas;
    float m_width;
};

struct Projection
{
    // Display units are global. Resetting them before and after keeps a test in inches from
    // changing the ones that follow.
    Projection() { SetDisplayUnits(0); }
    ~Projection() { SetDisplayUnits(0); }
    std::unique_ptr<ProjectionSetupDialog> open(bool enabled = true, int axis = 1, bool convex = false)
    {
        // The fields are filled before show(), since the form takes its starting values from them.
        auto d = std::make_unique<ProjectionSetupDialog>(&protocol);
        d->enabled = enabled;
        d->axis = axis;
        d->diameter = 60.0f;
        d->mirrorDistance = 120.0f;
        d->convex = convex;
        d->undoManager = &undo;
        d->collectOutputShapes = [this](QVector<Shape *> &) { return haveShapes; };
        // The valid area here is as wide as the diameter asked for.
        d->checkCylinderCorrection = [this](QVector<Shape *>, Rect2 &valid) {
            // last() needs at least one recorded write, so the dialog has to send its correction
            // before it asks for this check. With diameter 70 sent, the area comes back 70 wide.
            valid = Rect2(0, 0, protocol.writes.last().diameter, 10);
            return checkResult;
        };
        d->showValidCorrectionArea = [this](const Rect2 &area) {
            undo.addUndo(new ShowRect(canvas, area.width));
            // The dialog receives the new node, by which it can recognise its own rectangle on the
            // next press and take it back.
            return undo.newestUndo();
        };
        d->show();
        return d;
    }
    CorrectionProtocol protocol;
    UndoManager undo;
    QVector<float> canvas;
    bool haveShapes = true;
    int checkResult = 1;
};

} // namespace

TEST(ProjectionSetupDialog, TheFormShowsTheValuesAndOffDisablesEverything)
{
    Projection f;
    auto d = f.open(true, 1, false);
    EXPECT_TRUE(w<QRadioButton>(*d, "rbUseY")->isChecked());
    EXPECT_TRUE(w<QRadioButton>(*d, "rbConcave")->isChecked());
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbDiameter")->value(), 60.0);
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbFocus")->value(), 120.0);
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbFocus")->decimals(), 1);
    EXPECT_EQ(w<QLabel>(*d, "lblDiameter")->text(), QStringLiteral("Object Diameter (mm)"));
    // The enable box itself is not in the list, because it has to stay usable to turn the
    // correction on again.
    const char *controls[] = {"rbUseX", "rbUseY", "pbUseX", "pbUseY", "sbDiameter", "sbFocus", "lblDiameter",
                              "lblFocus", "pbShowValid", "rbConvex", "rbConcave", "pbConvex", "pbConcave"};
    for (const char *name : controls)
        EXPECT_TRUE(w<QWidget>(*d, name)->isEnabled()) << name;
    w<QCheckBox>(*d, "cbEnable")->setChecked(false);
    for (const char *name : controls)
        EXPECT_FALSE(w<QWidget>(*d, name)->isEnabled()) << name;
}

TEST(ProjectionSetupDialog, PictureButtonsSelectQuietlyAndOkCollects)
{
    Projection f;
    auto d = f.open(true, 1, false);
    // The spy is attached before the click. The picture button has to move the selection with the
    // radio button's signals held back, hence the count of 0.
    QSignalSpy toggled(w<QRadioButton>(*d, "rbUseX"), &QRadioButton::toggled);
    w<QPushButton>(*d, "pbUseX")->click();
    EXPECT_TRUE(w<QRadioButton>(*d, "rbUseX")->isChecked());
    EXPECT_EQ(toggled.count(), 0) << "no radio-button signal";
    w<QPushButton>(*d, "pbConvex")->click();
    EXPECT_TRUE(w<QRadioButton>(*d, "rbConvex")->isChecked());
    w<QDoubleSpinBox>(*d, "sbDiameter")->setValue(80.0);
    DialogDriving::ok(*d);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // Axis 0 is X and axis 1 is Y, so choosing the X picture changes the 1 given at opening to 0.
    EXPECT_EQ(d->axis, 0);
    EXPECT_TRUE(d->convex);
    EXPECT_EQ(d->diameter, 80.0f);
    EXPECT_TRUE(f.protocol.writes.isEmpty()) << "storing is the opener's";
}

TEST(ProjectionSetupDialog, InchesShowThreeDecimalsOverTheMillimetreRange)
{
    Projection f;
    SetDisplayUnits(2);
    auto d = f.open();
    auto *box = w<QDoubleSpinBox>(*d, "sbDiameter");
    EXPECT_EQ(box->decimals(), 3);
    // The range is 1 to 1000 mm, which reads as about 0.039 to 39.370 inches.
    EXPECT_NEAR(box->minimum(), 1.0 / 25.4, 1e-3);
    EXPECT_NEAR(box->maximum(), 1000.0 / 25.4, 1e-3);
    EXPECT_NEAR(box->value(), 60.0 / 25.4, 1e-3);
    DialogDriving::ok(*d);
    // Three decimals cost a little precision: 60 mm shows as 2.362 inches, which is 59.995 mm. The
    // rounding is at most 0.0005 inch, or 0.0127 mm, and stays within the tolerance of 0.02.
    EXPECT_NEAR(d->diameter, 60.0f, 0.02f);
}

TEST(ProjectionSetupDialog, TwoValidBoundaryPressesLeaveOneRectangleThatUndoesOnce)
{
    Projection f;
    auto d = f.open();
    w<QDoubleSpinBox>(*d, "sbDiameter")->setValue(70.0);
    w<QPushButton>(*d, "pbShowValid")->click();
    w<QDoubleSpinBox>(*d, "sbDiameter")->setValue(90.0);
    // The dialog first takes back its rectangle of 70 and then adds the one of 90, so the canvas
    // never collects old areas.
    w<QPushButton>(*d, "pbShowValid")->click();
    EXPECT_EQ(f.canvas, QVector<float>{90.0f}) << "the second press replaces the first";
    ASSERT_EQ(f.protocol.writes.size(), 2) << "each press hands the edited values to the machine";
    EXPECT_EQ(f.protocol.writes.last().diameter, 90.0f);
    // The replaced rectangle is gone from the history too: one undo empties the canvas and
    // nothing is left to take back twice.
    f.undo.undo();
    EXPECT_TRUE(f.canvas.isEmpty());
    EXPECT_FALSE(f.undo.canUndo());
}

TEST(ProjectionSetupDialog, ValidBoundaryShowsNothingWithoutShapesOrAProblem)
{
    for (bool shapes : {false, true}) {
        Projection f;
        f.haveShapes = shapes;
        f.checkResult = 0;
        auto d = f.open();
        w<QPushButton>(*d, "pbShowValid")->click();
        EXPECT_TRUE(f.canvas.isEmpty());
        // Without shapes the press ends before anything is sent. With shapes the correction is
        // written once, and the check result of 0 then stops the rectangle from being shown.
        EXPECT_EQ(f.protocol.writes.size(), shapes ? 1 : 0);
    }
}

TEST(ProjectionSetupDialog, CancelRestoresWhatValidBoundaryPushed)
{
    Projection f;
    auto d = f.open(true, 1, false);
    w<QPushButton>(*d, "pbUseX")->click();
    w<QDoubleSpinBox>(*d, "sbDiameter")->setValue(75.0);
    w<QPushButton>(*d, "pbShowValid")->click();
    d->reject();
    // The first write is the press with axis X and diameter 75; the second comes from the cancel
    // and carries the values the dialog was opened with. Without it the machine would keep the
    // rejected correction.
    ASSERT_EQ(f.protocol.writes.size(), 2);
    const CorrectionProtocol::Values &back = f.protocol.writes.last();
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.axis, 1);
    EXPECT_EQ(back.diameter, 60.0f);
    EXPECT_EQ(back.focus, 120.0f);
    EXPECT_FALSE(back.convex);
    EXPECT_EQ(d->diameter, 60.0f);
    EXPECT_EQ(f.canvas, QVector<float>{75.0f}) << "the rectangle stays for the user to undo";
}

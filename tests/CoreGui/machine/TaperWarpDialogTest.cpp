/*
 * Opens the taper warp dialog on one selected rectangle and checks its correction factor, the quad
 * it aims for and what happens to the document. The fixture's open() fills the fields and shows
 * the dialog, and the warp is already applied to the document at that point. From there a test
 * either rejects the dialog and compares state() with the text taken beforehand, or accepts it and
 * takes over the undo group.
 */
#include "TaperWarpDialog.h"

#include "DialogDriving.h"
#include "ShapeStepFixture.h"
#include "UndoGroup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

using DialogDriving::w;

namespace {

// An 80 x 50 rectangle at (10, 20), selected, as the window hands it to the dialog.
class TaperWarp : public ShapeStepFixture
{
protected:
    void SetUp() override
    {
        rect = rectOn(&layer, 10, 20, 80, 50);
        names.insert(rect, QStringLiteral("r"));
        doc.addShape(rect, true);
        selection.assign({rect});
    }
    // Sets the four fields explicitly, because a new dialog starts from the values of the last one
    // and a test would otherwise depend on its predecessor. The defaults give for Top (100 / 90 -
    // 1) x (50 / 150) + 1 = 1.03704.
    std::unique_ptr<TaperWarpDialog> open(int orientation, double top = 100, double length = 150,
                                          double bottom = 90)
    {
        auto d = std::make_unique<TaperWarpDialog>();
        d->setMirror(false, false);
        d->setShapes(CurrentSelectionShapes().toList());
        w<QComboBox>(*d, "cbOrientation")->setCurrentIndex(orientation);
        w<QDoubleSpinBox>(*d, "sbTopDiam")->setValue(top);
        w<QDoubleSpinBox>(*d, "sbLength")->setValue(length);
        w<QDoubleSpinBox>(*d, "sbBotDiam")->setValue(bottom);
        d->show();
        return d;
    }
    // Null for an empty document and also for two or more shapes, so a non-null result proves that
    // exactly one shape is left.
    Shape *only() const
    {
        return doc.firstShape() && !doc.firstShape()->nextShape() ? doc.firstShape() : nullptr;
    }

    Shape *rect = nullptr;
};

} // namespace

// Traced for Left: (100 / 90 - 1) x (80 / 150) + 1 = 1.05926, so the 50 mm edge becomes 52.963 mm.
TEST_F(TaperWarp, TheCorrectionShortensOrLengthensTheBottomEdge)
{
    // c = (T / B - 1) * (b / L) + 1, by hand: Top b = 50, Left and Right b = 80.
    const struct
    {
        const char *name;
        int orientation;
        bool mirrorX, mirrorY;
        const char *label;
        int lo, hi;     // the corners of the changed edge, in the warper's order
        bool alongX;    // which coordinate they change
        float length;   // its new length
    } cases[] = {
            {"Top", 0, false, false, "Correction: 103.704", 0, 2, true, 82.963f},
            {"Top, Y mirrored", 0, false, true, "Correction: 103.704", 1, 3, true, 82.963f},
            {"Left", 1, false, false, "Correction: 105.926", 2, 3, false, 52.963f},
            {"Left, X mirrored", 1, true, false, "Correction: 105.926", 0, 1, false, 52.963f},
            {"Right", 2, false, false, "Correction: 105.926", 0, 1, false, 52.963f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = open(c.orientation);
        // The mirror flags change while the dialog is open, so the quad read below has to follow
        // them without reopening.
        d->setMirror(c.mirrorX, c.mirrorY);
        EXPECT_EQ(w<QLabel>(*d, "lblCorrection")->text(), QLatin1String(c.label));
        const QVector<Point2> q = d->targetQuad(d->correction());
        // The order is column by column: 0 and 1 lie at x 10, 2 and 3 at x 90, with the lower y
        // first. Corners 0 and 2 are therefore the edge at y 20, and 2 and 3 the edge at x 90.
        const QVector<Point2> box{{10, 20}, {10, 70}, {90, 20}, {90, 70}};
        for (int i = 0; i < 4; ++i) {
            if (i == c.lo || i == c.hi)
                continue;
            EXPECT_EQ(q[i], box[i]) << "corner " << i << " stays";
        }
        // The difference is signed, so lo must name the corner with the smaller coordinate; a
        // flipped edge would give a negative length and fail.
        const float from = c.alongX ? q[c.lo].x : q[c.lo].y;
        const float to = c.alongX ? q[c.hi].x : q[c.hi].y;
        EXPECT_NEAR(to - from, c.length, 0.001f);
        EXPECT_NEAR((from + to) / 2, c.alongX ? 50.0f : 45.0f, 1e-4f) << "centred on the selection";
        d->reject();
    }
}

TEST_F(TaperWarp, OkKeepsOneUndoStepAndCancelPutsEverythingBack)
{
    const std::string before = state();
    {
        // The warp from open() is in the document before the bottom diameter changes. If the
        // second warp were added to the first instead of replacing it, only() would return null or
        // the reject would not get back to the starting state.
        auto d = open(0);
        w<QDoubleSpinBox>(*d, "sbBotDiam")->setValue(80); // a second change replaces the first
        ASSERT_TRUE(d->warpGroup());
        Shape *result = only();
        ASSERT_TRUE(result && result != rect) << "the selection is replaced by one warped shape";
        EXPECT_EQ(selection.shapes, QVector<Shape *>{result});
        d->reject();
    }
    EXPECT_EQ(state(), before) << "cancelled: the rectangle is back, selected";
    EXPECT_EQ(selection.shapes, QVector<Shape *>{rect});

    auto d = open(1);
    DialogDriving::ok(*d);
    // The group passes to the caller, which hands it to the undo manager.
    UndoGroup *group = d->takeWarpGroup();
    ASSERT_TRUE(group);
    GlobalUndoManager.addUndo(group);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Warp shapes"));
    // The dialog is destroyed before the check, to show that its end does not roll back a step
    // that was taken from it.
    d.reset();
    EXPECT_NE(only(), rect) << "the opener's step stays applied";
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
}

// With T equal to B the factor is (1 - 1) x (50 / 150) + 1 = 1, so the warped shape must have the
// box of the rectangle.
TEST_F(TaperWarp, EqualDiametersKeepTheGeometry)
{
    auto d = open(0, 90, 150, 90);
    EXPECT_EQ(w<QLabel>(*d, "lblCorrection")->text(), QStringLiteral("Correction: 100"));
    Shape *result = only();
    ASSERT_TRUE(result);
    const Rect2 b = result->boundingBox();
    EXPECT_NEAR(b.x, 10.0f, 1e-3f);
    EXPECT_NEAR(b.y, 20.0f, 1e-3f);
    EXPECT_NEAR(b.width, 80.0f, 1e-3f);
    EXPECT_NEAR(b.height, 50.0f, 1e-3f);
    d->reject();
}

TEST_F(TaperWarp, AFactorOfZeroOrLessWarpsNothingAndOffersNoOk)
{
    const std::string before = state();
    // T far below B over a long side: c = (0.25 / 300 - 1) * (50 / 0.25) + 1 < 0.
    auto d = open(0, 0.25, 0.25, 300);
    // Here c is about -198.8, and an edge of zero or negative length cannot be a target.
    EXPECT_LE(d->correction(), 0.0f);
    EXPECT_FALSE(d->warpGroup());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(w<QDialogButtonBox>(*d, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
    // Back to a usable factor: the warp returns and so does OK.
    w<QDoubleSpinBox>(*d, "sbBotDiam")->setValue(90);
    // The factor passes through an odd value on the way: with the length still 0.25 it is (100 /
    // 90 - 1) x 200 + 1, about 23.2. Only the length of 150 brings it to 1.037.
    w<QDoubleSpinBox>(*d, "sbTopDiam")->setValue(100);
    w<QDoubleSpinBox>(*d, "sbLength")->setValue(150);
    EXPECT_TRUE(d->warpGroup());
    EXPECT_TRUE(w<QDialogButtonBox>(*d, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
    d->reject();
}

TEST_F(TaperWarp, ASelectionWithoutAreaIsKept)
{
    // One straight line: its box has no height, so nothing can be warped, and nothing is deleted.
    selection.assign({});
    // The selection is emptied first, so that it holds no pointer to the rectangle deleted below;
    // names is cleared for the same reason, being keyed by that pointer.
    doc.removeShape(rect, true);
    delete rect;
    names.clear();
    Shape *line = rectOn(&layer, 10, 20, 80, 0);
    doc.addShape(line, true);
    selection.assign({line});
    const std::string before = state();
    auto d = open(0);
    EXPECT_FALSE(d->warpGroup());
    EXPECT_EQ(state(), before);
    d->reject();
}

TEST_F(TaperWarp, TheLastValuesOpenTheNextDialog)
{
    {
        auto d = open(2, 120, 200, 110);
        d->reject();
    }
    // The first dialog was cancelled and is already destroyed, so the values have to outlive the
    // instance and are kept without an OK.
    TaperWarpDialog again;
    EXPECT_EQ(w<QComboBox>(again, "cbOrientation")->currentIndex(), 2);
    EXPECT_EQ(w<QDoubleSpinBox>(again, "sbTopDiam")->value(), 120.0);
    EXPECT_EQ(w<QDoubleSpinBox>(again, "sbLength")->value(), 200.0);
    EXPECT_EQ(w<QDoubleSpinBox>(again, "sbBotDiam")->value(), 110.0);
}

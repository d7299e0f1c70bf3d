// Copy along path: where the copies land for a count and for a spacing, on open and closed
// paths, forwards, backwards and wrapped; scaling and turning them; the preview copies in the
// document and what acceptance hands over.
#include "CopyAlongPathDialog.h"

#include "GeometryExpect.h"
#include "NamedChild.h"
#include "PolylineFixtures.h"
#include "ShapeStepFixture.h"
#include "TextShape.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>
#include <memory>

namespace {

class CopyAlongPathDialogTest : public ShapeStepFixture
{
protected:
    ~CopyAlongPathDialogTest() override { dialog.reset(); }

    // A 2 x 2 mm square centred on centre, in the document; the dialog set up over it and path.
    void open(Point2 centre, PathShape *pathShape, float w = 2, float h = 2)
    {
        path.reset(pathShape);
        object = rectOn(&layer, centre.x - w / 2, centre.y - h / 2, w, h);
        doc.addShape(object, true);
        dialog = std::make_unique<CopyAlongPathDialog>();
        dialog->setShapes(object, path.get());
        dialog->updatePreview();
    }
    template<class T>
    T *child(const char *name)
    {
        return namedChild<T>(dialog.get(), name);
    }
    // The centres of the copies' boxes, rounded to 0.01 mm.
    QStringList centres() const
    {
        QStringList out;
        for (Shape *s : dialog->copies()) {
            const Point2 c = s->boundingBox().center();
            // Adding 0 turns a rounded -0 into 0.
            out << QStringLiteral("%1,%2").arg(std::round(c.x * 100) / 100 + 0.0).arg(std::round(c.y * 100) / 100 + 0.0);
        }
        return out;
    }

    std::unique_ptr<PathShape> path;
    Shape *object = nullptr;
    std::unique_ptr<CopyAlongPathDialog> dialog;
};

PathShape *closedSquare25()
{
    return makeSquare(0, 0, 25);
}

TEST_F(CopyAlongPathDialogTest, CopiesLandEvenlyOrAtTheSpacing)
{
    const struct
    {
        const char *what;
        Point2 at;
        bool closed;
        bool spacingMode;
        double value;
        QStringList centres;
        double otherBox;   // what the other box then shows
    } cases[] = {
            {"4 copies, open 90", {0, 0}, false, false, 4, {"30,0", "60,0", "90,0"}, 30},
            {"4 copies, closed 100", {0, 0}, true, false, 4, {"25,0", "25,25", "0,25"}, 25},
            {"1 copy, open", {0, 0}, false, false, 1, {}, 30},
            {"1 copy, closed", {0, 0}, true, false, 1, {}, 100},
            {"spacing 10, open 95", {0, 0}, false, true, 10, {"10,0", "20,0", "30,0", "40,0", "50,0", "60,0",
                                                            "70,0", "80,0", "90,0"}, 10},
            // The count stays as the 30 mm spacing that the count mode left showed it.
            {"spacing 0", {0, 0}, false, true, 0, {}, 4},
            // Past 90 % of the last primitive the path is walked from its end.
            {"4 copies from the end", {90, 1}, false, false, 4, {"60,1", "30,1", "0,1"}, 30},
            // From the middle the walk runs to the end and goes on from the beginning.
            {"spacing 20 from the middle", {45, 0}, false, true, 20, {"65,0", "85,0", "15,0", "35,0"}, 5},
    };
    for (const auto &c : cases) {
        PathShape *p = c.closed ? closedSquare25()
                                : makePolyline({{0, 0}, {c.spacingMode && c.value == 10 ? 95.0f : 90.0f, 0}});
        open(c.at, p);
        if (c.spacingMode) {
            child<QRadioButton>("rbSpacing")->click();
            child<QDoubleSpinBox>("sbSpacing")->setValue(c.value);
        } else
            child<QSpinBox>("sbCopies")->setValue(int(c.value));
        EXPECT_EQ(centres(), c.centres) << c.what << ": " << centres().join(' ').toStdString();
        if (c.spacingMode)
            EXPECT_EQ(child<QSpinBox>("sbCopies")->value(), int(c.otherBox)) << c.what;
        else
            EXPECT_NEAR(child<QDoubleSpinBox>("sbSpacing")->value(), c.otherBox, 0.005) << c.what;
    }
}

TEST_F(CopyAlongPathDialogTest, EachBoxSwitchesToItsModeWithoutLoopingBack)
{
    open({0, 0}, makePolyline({{0, 0}, {90, 0}}));
    child<QDoubleSpinBox>("sbSpacing")->setValue(45);
    EXPECT_TRUE(child<QRadioButton>("rbSpacing")->isChecked());
    EXPECT_EQ(child<QSpinBox>("sbCopies")->value(), 3);
    EXPECT_FALSE(child<QCheckBox>("cbScaleCopies")->isEnabled());
    EXPECT_EQ(centres(), (QStringList{"45,0", "90,0"}));
    child<QSpinBox>("sbCopies")->setValue(7);
    EXPECT_TRUE(child<QRadioButton>("rbCopies")->isChecked());
    EXPECT_NEAR(child<QDoubleSpinBox>("sbSpacing")->value(), 15, 0.005);
    EXPECT_TRUE(child<QCheckBox>("cbScaleCopies")->isEnabled());
    EXPECT_EQ(dialog->copies().size(), 6);
}

TEST_F(CopyAlongPathDialogTest, ScaledCopiesGrowAndTheLastStillEndsThePath)
{
    open({0, 0}, makePolyline({{0, 0}, {90, 0}}));
    child<QCheckBox>("cbScaleCopies")->click();
    child<QDoubleSpinBox>("sbScale")->setValue(200);
    ASSERT_EQ(dialog->copyScales().size(), 3);
    EXPECT_FLOAT_EQ(dialog->copyScales().at(0), 1.25f);
    EXPECT_FLOAT_EQ(dialog->copyScales().at(1), 1.5f);
    EXPECT_FLOAT_EQ(dialog->copyScales().at(2), 1.75f);
    // k = 90 / (30 x (1 + 1.25 + 1.5)) = 0.8: steps of 24, 30 and 36.
    EXPECT_EQ(centres(), (QStringList{"24,0", "54,0", "90,0"}));
    expectRect(dialog->copies().at(2)->boundingBox(), 90 - 1.75f, -1.75f, 3.5f, 3.5f, 1e-3f);

    // Spacing mode never scales; the box shows 30 already.
    child<QRadioButton>("rbSpacing")->click();
    for (float b : dialog->copyScales())
        EXPECT_FLOAT_EQ(b, 1.0f);
    expectRect(dialog->copies().at(0)->boundingBox(), 29, -1, 2, 2, 1e-3f);
}

// The last copy of a spacing that divides an open path sits on its end, not back on the start.
TEST_F(CopyAlongPathDialogTest, RotatedCopiesTurnWithThePathCounterClockwise)
{
    // A 4 x 2 box along an L: right 50, then up 50.
    open({0, 0}, makePolyline({{0, 0}, {50, 0}, {50, 50}}), 4, 2);
    child<QDoubleSpinBox>("sbSpacing")->setValue(25);
    ASSERT_EQ(centres(), (QStringList{"25,0", "50,0", "50,25", "50,50"}));
    expectRect(dialog->copies().at(2)->boundingBox(), 48, 24, 4, 2, 1e-3f);

    child<QCheckBox>("cbRotateCopies")->click();
    ASSERT_EQ(centres(), (QStringList{"25,0", "50,0", "50,25", "50,50"}));
    expectRect(dialog->copies().at(0)->boundingBox(), 23, -1, 4, 2, 1e-3f);
    expectRect(dialog->copies().at(2)->boundingBox(), 49, 23, 2, 4, 1e-3f);
    const Transform2 &t = dialog->copies().at(2)->transform;
    EXPECT_NEAR(t.m11, 0.0f, 1e-5f);
    EXPECT_NEAR(t.m12, 1.0f, 1e-5f) << "the x axis turns to +y";
}

TEST_F(CopyAlongPathDialogTest, AShapeBesideThePathKeepsItsOffsetTurned)
{
    // The centre lies 5 above the start; without turning the copy still lands where the
    // turned offset would put it.
    open({0, 5}, makePolyline({{0, 0}, {50, 0}, {50, 50}}));
    child<QDoubleSpinBox>("sbSpacing")->setValue(75);
    ASSERT_EQ(dialog->copies().size(), 1);
    // P = (50, 25), d = (0, -5) turned by 90 degrees is (5, 0): the centre at (45, 25).
    expectNear(dialog->copies().at(0)->boundingBox().center(), Point2(45, 25), 1e-3f);
    expectRect(dialog->copies().at(0)->boundingBox(), 44, 24, 2, 2, 1e-3f);
}

TEST_F(CopyAlongPathDialogTest, ATinySpacingStopsAtTheCountLimitAndSaysSo)
{
    open({0, 0}, makePolyline({{0, 0}, {100, 0}}));
    EXPECT_TRUE(child<QLabel>("lblLimit")->isHidden());
    child<QDoubleSpinBox>("sbSpacing")->setValue(0.01);
    EXPECT_EQ(dialog->copies().size(), CopyAlongPathDialog::MaxCopies);
    EXPECT_FALSE(child<QLabel>("lblLimit")->isHidden());
    EXPECT_EQ(child<QSpinBox>("sbCopies")->value(), CopyAlongPathDialog::MaxCopies);
    child<QDoubleSpinBox>("sbSpacing")->setValue(10);
    EXPECT_EQ(dialog->copies().size(), 10);
    EXPECT_TRUE(child<QLabel>("lblLimit")->isHidden());
}

TEST_F(CopyAlongPathDialogTest, PreviewCopiesLiveInTheDocumentUntilAcceptedOrDropped)
{
    open({0, 0}, makePolyline({{0, 0}, {90, 0}}));
    child<QSpinBox>("sbCopies")->setValue(1);
    const int withSource = doc.shapeCount();
    const std::string before = state();
    child<QSpinBox>("sbCopies")->setValue(5);
    EXPECT_EQ(doc.shapeCount(), withSource + 4);
    child<QSpinBox>("sbCopies")->setValue(3);
    EXPECT_EQ(doc.shapeCount(), withSource + 2);
    dialog.reset();
    EXPECT_EQ(state(), before) << "a dropped dialog takes its copies with it";

    open({0, 0}, makePolyline({{0, 0}, {90, 0}}));
    child<QSpinBox>("sbCopies")->setValue(1);
    const std::string second = state();
    child<QSpinBox>("sbCopies")->setValue(4);
    dialog->accept();
    EXPECT_EQ(state(), second) << "accepted copies leave the document for the caller";
    const QVector<Shape *> taken = dialog->takeCopies();
    EXPECT_EQ(taken.size(), 3);
    EXPECT_TRUE(dialog->copies().isEmpty());
    dialog.reset();
    qDeleteAll(taken);
}

TEST_F(CopyAlongPathDialogTest, StartPointOnACurveMeasuresAlongIt)
{
    // The shape sits at the top of the arch, which is half way along it.
    PathShape *arch = makeArch().release();
    open({5, 7.5f}, arch);
    EXPECT_EQ(dialog->startPrimitive(), 0);
    EXPECT_NEAR(dialog->startOffset(), float(arch->length()) / 2, 0.01f);
    EXPECT_FALSE(dialog->walksReversedPath());
}

TEST_F(CopyAlongPathDialogTest, CopyNumberAdvancesTheVariableText)
{
    path.reset(makePolyline({{0, 0}, {90, 0}}));
    auto *text = new TextShape;
    text->variableOffset = 10;
    doc.addShape(text, true);
    dialog = std::make_unique<CopyAlongPathDialog>();
    dialog->setShapes(text, path.get());
    dialog->updatePreview();
    const auto offsets = [&] {
        QVector<int> out;
        for (Shape *s : dialog->copies())
            out << static_cast<TextShape *>(s)->variableOffset;
        return out;
    };
    EXPECT_EQ(offsets(), (QVector<int>{11, 12, 13}));
    child<QCheckBox>("cbIncVariableText")->click();
    EXPECT_EQ(offsets(), (QVector<int>{10, 10, 10}));
}

} // namespace

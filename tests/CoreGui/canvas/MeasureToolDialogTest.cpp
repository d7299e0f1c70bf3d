// The measurement dialog: whole-shape, segment and ruler values in millimetres and inches, the
// direction as the machine sees it, arcs of circles, and the remembered window position.
#include "MeasureToolDialog.h"

#include "DisplayUnits.h"
#include "EllipseShape.h"
#include "KeyboardModifiers.h"
#include "NamedChild.h"
#include "PolylineFixtures.h"
#include "Prefs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Works on the dialog through its child widgets, found by object name, and compares the text a
// user would read. Renaming a label in the dialog therefore breaks these tests.
class MeasureToolDialogTest : public testing::Test
{
protected:
    MeasureToolDialogTest() { dialog = std::make_unique<MeasureToolDialog>(nullptr, &prefs); }
    // The display units are global, so they are put back for the next test after one has chosen
    // inches.
    ~MeasureToolDialogTest() override { SetDisplayUnits(0); }

    QString text(const char *name) { return namedChild<QLabel>(dialog.get(), name)->text(); }
    void switchUnits() { namedChild<QPushButton>(dialog.get(), "pbUnits")->click(); }

    // The dialog keeps a pointer to these preferences. Declared first, they are built before it
    // and destroyed after it.
    Prefs prefs;
    std::unique_ptr<MeasureToolDialog> dialog;
};

TEST_F(MeasureToolDialogTest, AClosedRectangleInBothUnits)
{
    std::unique_ptr<PathShape> rect(makePolyline({{0, 0}, {10, 0}, {10, 20}, {0, 20}}, true));
    dialog->setShape(rect.get());
    const struct
    {
        const char *label;
        const char *metric;
        const char *inches;
    } rows[] = {
            {"lblArea", "200.00 mm^2", "0.3100 in^2"},  {"lblPerimeter", "60.00 mm", "2.3622 in"},
            {"lblWidth", "10.00 mm", "0.3937 in"},      {"lblHeight", "20.00 mm", "0.7874 in"},
            {"lblNodes", "4", "4"},                     {"lblLines", "4", "4"},
            {"lblCurves", "0", "0"},                    {"lblClosedOpen", "Closed", "Closed"},
    };
    // Sides of 10 and 20 mm give 200 mm² and 60 mm; in inches that is 200 / 645.16 = 0.3100 and 60
    // / 25.4 = 2.3622. The counts have no unit and stay the same.
    for (const auto &r : rows)
        EXPECT_EQ(text(r.label), QLatin1String(r.metric)) << r.label;
    // The shape is not set again: switching the unit has to rewrite the values already on show.
    switchUnits();
    EXPECT_EQ(namedChild<QPushButton>(dialog.get(), "pbUnits")->text(), QStringLiteral("in"));
    for (const auto &r : rows)
        EXPECT_EQ(text(r.label), QString::fromUtf8(r.inches)) << r.label;
}

// Every caption reads like the others, "Width:" and "Height:" too.
TEST_F(MeasureToolDialogTest, EveryCaptionEndsInAColon)
{
    int captions = 0;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        // Captions have object names starting with "label", values start with "lbl", so this
        // leaves the values out.
        if (!label->objectName().startsWith(QLatin1String("label")))
            continue;
        ++captions;
        EXPECT_TRUE(label->text().endsWith(QLatin1Char(':'))) << label->objectName().toStdString() << ": "
                                                              << label->text().toStdString();
    }
    // Without this check the test would pass on a dialog in which no caption was found.
    EXPECT_GT(captions, 0);
}

TEST_F(MeasureToolDialogTest, AnOpenPathHasNoArea)
{
    std::unique_ptr<PathShape> open(makePolyline({{0, 0}, {10, 0}, {10, 20}}));
    dialog->setShape(open.get());
    // An open path shows a zero area, while no shape at all leaves the field blank. The perimeter
    // is just the drawn length, 10 + 20 = 30, without a closing side.
    EXPECT_EQ(text("lblArea"), QStringLiteral("0.00 mm^2"));
    EXPECT_EQ(text("lblClosedOpen"), QStringLiteral("Open"));
    EXPECT_EQ(text("lblPerimeter"), QStringLiteral("30.00 mm"));
    dialog->setShape(nullptr);
    EXPECT_TRUE(text("lblArea").isEmpty());
    EXPECT_TRUE(text("lblLength").isEmpty());
}

TEST_F(MeasureToolDialogTest, LineSegmentDirectionAsTheMachineSeesIt)
{
    const struct
    {
        Point2 from, to;
        bool mirrorX;
        const char *angle;
    } cases[] = {
            {{0, 0}, {10, 0}, false, "0.0°"},    {{10, 0}, {0, 0}, false, "180.0°"},
            {{0, 0}, {10, 0}, true, "180.0°"},   {{10, 0}, {0, 0}, true, "0.0°"},
            {{0, 0}, {0, 10}, false, "90.0°"},   {{0, 0}, {0.0005f, 0}, false, ""},
    };
    for (const auto &c : cases) {
        // Mirroring in x swaps 0° and 180°, as the machine then runs the other way. A segment of
        // 0.0005 mm is too short to have a direction, so its angle stays blank.
        prefs.mirrorX = c.mirrorX;
        std::unique_ptr<PathShape> line(makePolyline({c.from, c.to}));
        dialog->setSegment(line.get(), 0);
        EXPECT_EQ(text("lblAngle"), QString::fromUtf8(c.angle)) << c.from.x << " to " << c.to.x << " mirror "
                                                                << c.mirrorX;
    }
    std::unique_ptr<PathShape> line(makePolyline({{10, 0}, {0, 0}}));
    prefs.mirrorX = false;
    dialog->setSegment(line.get(), 0);
    EXPECT_EQ(text("lblLength"), QStringLiteral("10.00 mm"));
    EXPECT_EQ(text("lblStartPt"), QStringLiteral("10.00x, 0.00y"));
    EXPECT_EQ(text("lblEndPt"), QStringLiteral("0.00x, 0.00y"));
    // The difference is end minus start, 0 − 10 = −10, so it keeps its sign while the length does
    // not.
    EXPECT_EQ(text("lblDifference"), QStringLiteral("-10.00x, 0.00y"));
    EXPECT_TRUE(text("lblArcRadius").isEmpty());

    // An index past the primitives leaves the segment values on show.
    dialog->setSegment(line.get(), 5);
    EXPECT_EQ(text("lblLength"), QStringLiteral("10.00 mm"));
    EXPECT_EQ(text("lblAngle"), QStringLiteral("180.0°"));
}

TEST_F(MeasureToolDialogTest, AQuarterOfACircleIsAnArc)
{
    EllipseShape circle(5, 5);
    // The circle is moved after it is built, so the centre must come out in world coordinates,
    // (20, 10), and not in the shape's own.
    circle.translate(Point2(20, 10));
    dialog->setSegment(&circle, 0);
    EXPECT_EQ(text("lblArcRadius"), QStringLiteral("5.00 mm"));
    EXPECT_EQ(text("lblArcCenter"), QStringLiteral("20.00x, 10.00y"));
    EXPECT_EQ(text("lblAngle"), QStringLiteral("90.0°"));
    // A quarter of 2 pi 5, to the hundredth.
    EXPECT_EQ(text("lblLength"), QStringLiteral("7.85 mm"));

    // An S-shaped cubic is no circular arc.
    std::unique_ptr<PathShape> s(makeCubic({0, 0}, {10, 10}, {20, -10}, {30, 0}));
    dialog->setSegment(s.get(), 0);
    EXPECT_TRUE(text("lblArcRadius").isEmpty());
    EXPECT_TRUE(text("lblArcCenter").isEmpty());
    EXPECT_TRUE(text("lblAngle").isEmpty());
    // The length applies to a curve of whatever form, so it is still filled in when radius, centre
    // and angle are blank.
    EXPECT_FALSE(text("lblLength").isEmpty());
}

TEST_F(MeasureToolDialogTest, TheRulerBetweenTwoPoints)
{
    dialog->setPoints(Point2(0, 0), Point2(3, 4));
    EXPECT_EQ(text("lblLength"), QStringLiteral("5.00 mm"));
    EXPECT_EQ(text("lblDifference"), QStringLiteral("3.00x, 4.00y"));
    // The angle is atan(4 / 3) = 53.13°, and the length in inches is 5 / 25.4 = 0.1969. Two equal
    // points have no direction, so the angle goes blank.
    EXPECT_EQ(text("lblAngle"), QStringLiteral("53.1°"));
    EXPECT_TRUE(text("lblArea").isEmpty());
    switchUnits();
    EXPECT_EQ(text("lblLength"), QStringLiteral("0.1969 in"));
    dialog->setPoints(Point2(1, 1), Point2(1, 1));
    EXPECT_TRUE(text("lblAngle").isEmpty());
}

TEST_F(MeasureToolDialogTest, InchDisplayUnitsStartInInches)
{
    SetDisplayUnits(3);
    // The unit is picked up on construction. The fixture's dialog was built before the change, so
    // a second one is needed here.
    MeasureToolDialog inches(nullptr, &prefs);
    EXPECT_FALSE(inches.isMetric());
    EXPECT_EQ(namedChild<QPushButton>(&inches, "pbUnits")->text(), QStringLiteral("in"));
}

TEST_F(MeasureToolDialogTest, ThePositionIsKeptUnlessShiftIsHeldOrItIsOffScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A spot inside the primary screen, with uneven offsets that a default placement is unlikely
    // to hit by chance.
    const QPoint stored = screen.topLeft() + QPoint(37, 41);
    dialog->show();
    dialog->move(stored);
    // Closing the dialog is what writes the position into the preferences, where the next dialog
    // finds it.
    dialog->done(1);
    EXPECT_EQ(prefs.measurePosX, float(stored.x()));
    EXPECT_EQ(prefs.measurePosY, float(stored.y()));

    MeasureToolDialog restored(nullptr, &prefs);
    restored.show();
    EXPECT_EQ(restored.pos(), stored);

    // Shift stays down from construction until after show, so the check covers a read of the key
    // at either moment.
    KeyboardModifiers::hold(Qt::ShiftModifier);
    MeasureToolDialog shifted(nullptr, &prefs);
    shifted.show();
    KeyboardModifiers::release();
    EXPECT_NE(shifted.pos(), stored);

    // Far beyond the screen, as after a monitor has been unplugged: the stored position must be
    // passed over or the window could not be reached.
    prefs.measurePosX = 100000;
    prefs.measurePosY = 100000;
    MeasureToolDialog away(nullptr, &prefs);
    away.show();
    EXPECT_NE(away.pos(), QPoint(100000, 100000));
}

} // namespace

// The lens calibration wizard driven page by page: proposals, the solved results, what Done
// writes, the pattern it sends, and the calibration pattern resource itself.
#include "GalvoCorrectionWizard.h"

#include "CutSetting.h"
#include "GalvoDialogRig.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "PatternTestRig.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "Rect2.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class Wizard : public PatternDialogTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the field is then made a 300 mm square, the size on
        // which the expected numbers below are based.
        PatternDialogTest::SetUp();
        device.Name = QStringLiteral("JCZFiber");
        device.Width = 300;
        device.Height = 300;
        protocol.profile = &device;
    }
    // Construction already puts a neutral correction in place and destruction reloads the stored
    // one. Returning a unique_ptr lets a test choose when that reload happens, through reset().
    std::unique_ptr<GalvoCorrectionWizard> make()
    {
        auto w = std::make_unique<GalvoCorrectionWizard>(&protocol, &device);
        w->setHost(&host);
        w->setPrefs(&prefs);
        return w;
    }
    // Enters the measurement pages with every horizontal distance h and vertical distance v.
    void measure(GalvoCorrectionWizard &w, double h, double v)
    {
        // The distances have to be typed after page 1 has been entered, since entering it sets
        // them back to their defaults. The last next() leaves the wizard on the results page.
        w.next(); // page 1 resets the measurements
        w.next();
        w.next();
        for (int i = 1; i <= 6; ++i)
            child<QDoubleSpinBox>(&w, qPrintable(QStringLiteral("sb_HPoint%1").arg(i)))->setValue(h);
        w.next();
        for (int i = 1; i <= 6; ++i)
            child<QDoubleSpinBox>(&w, qPrintable(QStringLiteral("sb_VPoint%1").arg(i)))->setValue(v);
        w.next();
    }
    QString text(QWidget *w, const char *name) { return child<QLabel>(w, name)->text(); }
    float key(const char *name)
    {
        // No test expects -99, so a value that was never filled in cannot pass for a real one.
        float v = -99;
        device.GetFloat(name, v);
        return v;
    }

    // As a fixture member it outlives the wizards made in the test bodies, which still call it
    // while being destroyed.
    FakeGalvoProtocol protocol;
};

} // namespace

TEST_F(Wizard, ProposesABoxFromTheField)
{
    auto w = make();
    EXPECT_EQ(child<QSpinBox>(w.get(), "sbFieldSize")->value(), 300);
    EXPECT_EQ(child<QSpinBox>(w.get(), "sbBoxSize")->value(), 260);
    // 260 ÷ 300 = 0.8667, shown with one decimal.
    EXPECT_EQ(text(w.get(), "lblBoxPercent"), QStringLiteral("86.7% of field.  (About 85% to 90% is ideal)"));
    // A new field size proposes a new box at once: 100 in 110 is 90.9%.
    child<QSpinBox>(w.get(), "sbFieldSize")->setValue(110);
    EXPECT_EQ(child<QSpinBox>(w.get(), "sbBoxSize")->value(), 100);
    EXPECT_EQ(protocol.resets, 1) << "marks with a neutral correction while open";
}

TEST_F(Wizard, PageOneResetsTheMeasurements)
{
    auto w = make();
    w->show();
    w->next();
    w->next();
    w->next();
    child<QDoubleSpinBox>(w.get(), "sb_HPoint3")->setValue(77);
    w->back();
    w->back();
    // The third back() returns to the opening page, so the next() after it enters page 1 afresh
    // and the 77 is lost.
    w->back();
    w->next();
    // The default of 130 is half of the proposed 260 box, because each distance runs from the
    // centre line to an edge.
    for (const char *name : {"sb_HPoint3", "sb_VPoint6"})
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(w.get(), name)->value(), 130.0) << name;
}

TEST_F(Wizard, ResultsAndWhatDoneWrites)
{
    struct Case
    {
        const char *name;
        const char *button;
        // Half widths: 132.653 stands for a measured box of 265.306, and 134.021 for one of
        // 268.042.
        double h, v;
        bool maximise;
        QString g1Axis, g2Axis;
        double g1Scale, g2Scale; // percent
        // The scale keys follow the galvo and the sign keys follow the axis. In the exchanged case
        // Galvo_1_Scale is the vertical 0.97, while the reversed X, driven by galvo 2, gives
        // Galvo_1_Sign = -1.
        float width, scale1, scale2, sign1, sign2;
        bool galvo1IsX;
    };
    // Scale = box ÷ measured width: 260 ÷ 265.306 = 0.98, 260 ÷ 268.042 = 0.97; maximised,
    // 300 ÷ 0.98 = 306.12 gives 306 and both scales × 1.02.
    const Case cases[] = {
        {"perfect", "pb_Orient_000", 130, 130, true, "X axis", "Y axis", 100, 100, 300, 1, 1, 1, 1, true},
        {"maximised", "pb_Orient_000", 132.653, 134.021, true, "X axis", "Y axis", 99.96, 98.94, 306, 0.98f * 1.02f,
         0.97f * 1.02f, 1, 1, true},
        {"recommended", "pb_Orient_000", 132.653, 134.021, false, "X axis", "Y axis", 98, 97, 300, 0.98f, 0.97f, 1,
         1, true},
        {"exchanged and X reversed", "pb_Orient_101", 132.653, 134.021, false, "Y axis", "X axis (reversed)", 97, 98,
         300, 0.97f, 0.98f, -1, 1, false},
        {"Y reversed", "pb_Orient_010", 130, 130, false, "X axis", "Y axis (reversed)", 100, 100, 300, 1, 1, 1, -1,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // accept() writes into the shared profile, so the keys and the size, 306 after the
        // maximised case, must be put back before the next wizard reads its field from them.
        device.Settings = QJsonObject();
        device.Width = device.Height = 300;
        // Destroying the previous case's wizard also counted as a reload, so the counter starts
        // again here.
        protocol.reloads = 0;
        auto w = make();
        w->show();
        w->next();
        w->next();
        // The orientation is chosen on the page between the opening steps and the distances, which
        // is why the pages are walked here and not through measure().
        child<QPushButton>(w.get(), c.button)->setChecked(true);
        w->next();
        for (int i = 1; i <= 6; ++i)
            child<QDoubleSpinBox>(w.get(), qPrintable(QStringLiteral("sb_HPoint%1").arg(i)))->setValue(c.h);
        w->next();
        for (int i = 1; i <= 6; ++i)
            child<QDoubleSpinBox>(w.get(), qPrintable(QStringLiteral("sb_VPoint%1").arg(i)))->setValue(c.v);
        w->next();
        // The box is toggled with the results already showing, so the labels have to be
        // recalculated on the spot.
        child<QCheckBox>(w.get(), "cbMaximizeArea")->setChecked(c.maximise);
        EXPECT_EQ(text(w.get(), "lblG1Axis"), c.g1Axis);
        EXPECT_EQ(text(w.get(), "lblG2Axis"), c.g2Axis);
        // The distances are rounded to three decimals, so the scales are slightly off the round
        // figures: 260 ÷ 268.042 gives 96.9997, not 97.
        EXPECT_NEAR(text(w.get(), "lblG1Scale").toDouble(), c.g1Scale, 2e-3);
        EXPECT_NEAR(text(w.get(), "lblG2Scale").toDouble(), c.g2Scale, 2e-3);
        if (c.g1Scale == 100)
            EXPECT_EQ(text(w.get(), "lblG1Scale"), QStringLiteral("100.0000"));
        // Six equal distances describe an undistorted square, so the shape factors stay neutral
        // and the scale carries the whole correction.
        EXPECT_EQ(text(w.get(), "lblG1Bulge"), QStringLiteral("1.0000"));
        EXPECT_EQ(text(w.get(), "lblMaxField"), QString::number(c.width));
        // The recommended field stays at 300 whether or not the area is maximised.
        EXPECT_EQ(text(w.get(), "lblRecommended"), QStringLiteral("300"));
        w->accept();
        EXPECT_FLOAT_EQ(device.Width, c.width);
        EXPECT_FLOAT_EQ(device.Height, c.width);
        EXPECT_NEAR(key("Galvo_1_Scale"), c.scale1, 1e-5);
        EXPECT_NEAR(key("Galvo_2_Scale"), c.scale2, 1e-5);
        EXPECT_FLOAT_EQ(key("Galvo_1_Sign"), c.sign1);
        EXPECT_FLOAT_EQ(key("Galvo_2_Sign"), c.sign2);
        EXPECT_NEAR(key("Galvo_1_Bulge"), 1.0f, 1e-5);
        EXPECT_NEAR(key("Galvo_2_Trapezoid"), 1.0f, 1e-5);
        // Skew is not written, unlike scale, bulge and trapezoid.
        EXPECT_FALSE(device.HasSetting("Galvo_1_Skew"));
        // Starting from the opposite of the expected value makes a missing key fail the
        // comparison.
        bool isX = !c.galvo1IsX;
        device.GetBool("Galvo_1_is_X", isX);
        EXPECT_EQ(isX, c.galvo1IsX);
        EXPECT_EQ(protocol.reloads, 1);
        w.reset();
        EXPECT_EQ(protocol.reloads, 2) << "closing reloads the settings as well";
    }
}

TEST_F(Wizard, CancelWritesNothingAndRestoresTheCorrection)
{
    auto w = make();
    w->show();
    // Real deviations are entered so that there is a result to throw away; with a perfect square,
    // unchanged settings would prove little.
    measure(*w, 132.653, 134.021);
    w->reject();
    EXPECT_TRUE(device.Settings.isEmpty());
    EXPECT_FLOAT_EQ(device.Width, 300.0f);
    w.reset();
    // The one reload replaces the neutral correction, set when the wizard opened, with the stored
    // one.
    EXPECT_EQ(protocol.reloads, 1);
}

// With a null protocol the wizard must still open, propose its sizes from the profile alone, and
// close again.
TEST_F(Wizard, WithoutAGalvoProtocolNothingIsReset)
{
    FakeGalvoProtocol *none = nullptr;
    GalvoCorrectionWizard w(none, &device);
    EXPECT_EQ(child<QSpinBox>(&w, "sbFieldSize")->value(), 300);
    EXPECT_EQ(protocol.resets, 0);
}

TEST_F(Wizard, StartSendsThePatternInAHundredUnitField)
{
    auto w = make();
    w->show();
    w->next();
    child<QSpinBox>(w.get(), "sbSpeed")->setValue(600);
    child<QDoubleSpinBox>(w.get(), "sbPower")->setValue(35);
    child<QDoubleSpinBox>(w.get(), "sbFreq")->setValue(45.5);
    child<QSpinBox>(w.get(), "sbQPulse")->setValue(120);
    child<QPushButton>(w.get(), "pbStart")->click();
    ASSERT_EQ(host.outputs.size(), 1);
    const RecordingOutputHost::Output &o = host.outputs[0];
    EXPECT_EQ(o.mode, 1);
    // The cross and the glyph are groups and count as one shape each, next to the four edge lines.
    EXPECT_EQ(o.shapeCount, 6);
    EXPECT_NEAR(o.bounds.width, 100.0f, 1e-3);
    EXPECT_NEAR(o.bounds.height, 100.0f, 1e-3);
    // These flags are what the host saw during the output. The wizard switches them off for the
    // pattern and puts the user's choices back afterwards.
    EXPECT_FALSE(o.optimize);
    EXPECT_FALSE(o.simple);
    EXPECT_FALSE(o.cutSelected);
    EXPECT_FALSE(o.optimizeChecked);
    // Restored afterwards.
    EXPECT_TRUE(prefs.optimizeOptimizeCuts);
    EXPECT_TRUE(host.cutSelected);
    EXPECT_TRUE(host.optimizeChecked);
    // The work area is a shared instance, so leaving it at the pattern's 100 units would affect
    // whatever uses it next.
    EXPECT_FLOAT_EQ(WorkArea::instance().width, 400.0f);
    EXPECT_FLOAT_EQ(WorkArea::instance().height, 300.0f);

    const CutSetting *cut = w->cutSetting();
    ASSERT_NE(cut, nullptr);
    const SubLayer &sub = cut->subLayers.first();
    EXPECT_EQ(sub.type, 0);
    // One pattern unit covers 3 mm of the 300 mm field, so the speed is scaled like the shapes and
    // 200 units give the 600 that was entered.
    EXPECT_FLOAT_EQ(sub.speed, 200.0f); // 100 ÷ 300 × 600
    EXPECT_FLOAT_EQ(sub.maxPower, 35.0f);
    EXPECT_FLOAT_EQ(sub.minPower, 35.0f);
    // The box value is multiplied by 1000 for the cut setting: 45.5 becomes 45500.
    EXPECT_EQ(sub.frequency, 45500);
    EXPECT_FLOAT_EQ(sub.QPulseWidth, 120.0f);

    // The 260 mm box of a 300 mm field: r = 0.8667, c = 6.67; the edges move in by c and cross
    // at the box's corners.
    const QVector<Shape *> &shapes = w->shapes();
    // 50 × 260 ÷ 300 = 43.33 is half the box in pattern units, which leaves c = 6.67 between the
    // field's border and each edge.
    const float c = 50.0f - 50.0f * 260.0f / 300.0f;
    const Rect2 bottom = shapes[2]->boundingBox();
    EXPECT_NEAR(bottom.y, c, 1e-3);
    EXPECT_NEAR(bottom.x, 0.0f, 1e-3);
    EXPECT_NEAR(shapes[3]->boundingBox().x, c, 1e-3);
    EXPECT_NEAR(shapes[4]->boundingBox().y, 100.0f - c, 1e-3);
    EXPECT_NEAR(shapes[5]->boundingBox().x, 100.0f - c, 1e-3);
    const Rect2 glyph = shapes[1]->boundingBox();
    // 94 is the glyph's right end in the resource; 94 × 0.8667 = 81.47 is the furthest it may
    // reach here.
    EXPECT_LT(glyph.x + glyph.width, 94.0f * 260.0f / 300.0f + 1e-3) << "the glyph moves in with the box";
    // The two groups are skipped; the four edge lines must point to the wizard's own cut setting,
    // not to a copy.
    for (Shape *s : shapes)
        if (s->type() != Shape::Kind_Group)
            EXPECT_EQ(s->cutSetting, cut);
}

TEST_F(Wizard, FrameFramesTheBoxAndStopStops)
{
    auto w = make();
    child<QPushButton>(w.get(), "pbFrame")->click();
    ASSERT_EQ(host.frames.size(), 1);
    // The side is 86.67 units and is centred on 50, so the frame starts at 50 - 43.33 = 6.67.
    const float side = 100.0f * 260.0f / 300.0f;
    EXPECT_NEAR(host.frames[0].frameRect.width, side, 1e-3);
    EXPECT_NEAR(host.frames[0].frameRect.x, 50.0f - side / 2, 1e-3);
    EXPECT_FALSE(host.frames[0].fire);
    child<QPushButton>(w.get(), "pbStop")->click();
    EXPECT_EQ(protocol.stops, 1);
}

namespace {

PathShape *line(Point2 a, Point2 b, Point2 place)
{
    // The new shape has no owner yet; the callers hand it straight to a group or the document.
    auto *p = new PathShape;
    p->addLine(a, b);
    Transform2 t;
    // The offset goes into the transform and the points stay as given: (-50, -50) to (50, -50)
    // placed at (50, 50) covers (0, 0) to (100, 0).
    t.translate(place);
    p->setTransform(t);
    return p;
}

// The six shapes of the calibration pattern in a 100 x 100 unit field.
void buildPattern(ProjectDocument &doc)
{
    auto *cross = new GroupShape;
    cross->addChild(line(Point2(50, 100), Point2(50, 0), Point2(0, 0)), false);
    cross->addChild(line(Point2(0, 50), Point2(100, 50), Point2(0, 0)), false);
    doc.addShape(cross, false);
    // The orientation glyph: a hooked stroke and a bar, about 0.2 of the field's tenth.
    auto *glyph = new GroupShape;
    // The stroke has three segments, so it is built here and not with line(). Together with the
    // bar it has no symmetry, so a mirrored or turned mark can be told apart.
    auto *stroke = new PathShape;
    stroke->addLine(Point2(86, 84), Point2(86, 92));
    stroke->addLine(Point2(86, 92), Point2(94, 92));
    stroke->addLine(Point2(94, 92), Point2(94, 89));
    glyph->addChild(stroke, false);
    glyph->addChild(line(Point2(84, 84), Point2(89, 84), Point2(0, 0)), false);
    doc.addShape(glyph, false);
    // The edges go in as bottom, left, top, right. The tests address them by index 2 to 5, so this
    // order must be kept.
    doc.addShape(line(Point2(-50, -50), Point2(50, -50), Point2(50, 50)), false);
    doc.addShape(line(Point2(-50, -50), Point2(-50, 50), Point2(50, 50)), false);
    doc.addShape(line(Point2(-50, 50), Point2(50, 50), Point2(50, 50)), false);
    doc.addShape(line(Point2(50, -50), Point2(50, 50), Point2(50, 50)), false);
}

} // namespace

// ZT_WRITE_GALVO_PATTERN=<path> writes the resource from the shapes above.
TEST(GalvoCalibrationPattern, ResourceHoldsTheSixShapes)
{
    // An unset or empty variable skips the writing, and the test then just checks the resource.
    const QByteArray out = qgetenv("ZT_WRITE_GALVO_PATTERN");
    if (!out.isEmpty()) {
        ProjectDocument doc;
        buildPattern(doc);
        QString error;
        ASSERT_TRUE(ProjectFile::saveProjectFile(doc, QString::fromLocal8Bit(out), 1, QStringLiteral("JCZFiber"),
                                                 &error))
            << error.toStdString();
    }
    // This reads through Qt's resource system, so a file written above is checked here once it has
    // been built into the resources.
    QFile file(QStringLiteral(":/res/misc/GalvoCalibration.ztrl2"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ProjectDocument doc;
    ASSERT_TRUE(ProjectFile::readProject(doc, &file));
    QVector<Shape *> shapes;
    // The document chains its top-level shapes through next; children of groups are not part of
    // this walk.
    for (Shape *s = doc.firstShape(); s; s = static_cast<Shape *>(s->next))
        shapes << s;
    ASSERT_EQ(shapes.size(), 6);
    EXPECT_EQ(shapes[0]->type(), Shape::Kind_Group);
    EXPECT_EQ(shapes[1]->type(), Shape::Kind_Group);
    const Rect2 cross = shapes[0]->boundingBox();
    EXPECT_NEAR(cross.x, 0, 1e-4);
    EXPECT_NEAR(cross.width, 100, 1e-4);
    EXPECT_NEAR(cross.height, 100, 1e-4);
    const Rect2 glyph = shapes[1]->boundingBox();
    // The glyph is held to a range, not to exact values: it has to stay within 84 to 94 across and
    // 84 to 92 up.
    EXPECT_GE(glyph.x, 84 - 1e-3);
    EXPECT_LE(glyph.x + glyph.width, 94 + 1e-3);
    EXPECT_GE(glyph.y, 84 - 1e-3);
    EXPECT_LE(glyph.y + glyph.height, 92 + 1e-3);
    // Position and size of the edges in the order they were added. A straight line has a box with
    // no thickness, so the top edge is 100 wide and 0 high at y = 100.
    const Rect2 edges[] = {Rect2(0, 0, 100, 0), Rect2(0, 0, 0, 100), Rect2(0, 100, 100, 0), Rect2(100, 0, 0, 100)};
    for (int i = 0; i < 4; ++i) {
        const Rect2 b = shapes[2 + i]->boundingBox();
        EXPECT_NEAR(b.x, edges[i].x, 1e-4) << i;
        EXPECT_NEAR(b.y, edges[i].y, 1e-4) << i;
        EXPECT_NEAR(b.width, edges[i].width, 1e-4) << i;
        EXPECT_NEAR(b.height, edges[i].height, 1e-4) << i;
    }
}

// The circular array dialog: the copies it previews in the document for the start, end, copy
// count and centre in its boxes, how the step, end and count boxes follow one another, the
// remembered choices, and the preview leaving the document on Cancel and on destruction.
#include "RadialArrayDialog.h"

#include "DialogScript.h"
#include "DisplayUnits.h"
#include "LaserEvent.h"
#include "NamedChild.h"
#include "Prefs.h"
#include "ShapeStepFixture.h"
#include "TextShapeFixtures.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Radians in one degree: multiply to go from degrees to radians, divide to go back.
constexpr double degree = 0.017453292519943295;

struct Place
{
    double x, y;
};

// The base fixture supplies the document, selection, layer and window; this class adds
// preferences, a guard against unplanned questions and one dialog at a time. Tests set up the
// selection and preferences first, call open(), then drive the boxes by object name and read the
// preview through copies().
class RadialArrayDialogTest : public ShapeStepFixture
{
protected:
    RadialArrayDialogTest()
    {
        // The fixture owns the preferences; GlobalPrefs only borrows them and is cleared again in
        // the destructor.
        prefs = std::make_unique<Prefs>();
        GlobalPrefs = prefs.get();
        // A question the test did not plan for is reported as a failure together with its text.
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << q.text.toStdString(); };
    }
    ~RadialArrayDialogTest() override
    {
        // The dialog has to go first, while the document, the preferences and the display unit it
        // worked with are still in place. Left to member destruction, it would die only after
        // GlobalPrefs had been cleared.
        dialog.reset();
        SetDisplayUnits(0);
        GlobalPrefs = nullptr;
    }

    RadialArrayDialog *open()
    {
        // The new dialog is built before the assignment destroys the old one, so a test that opens
        // twice calls dialog.reset() in between; otherwise two dialogs would share the document
        // for a moment.
        dialog = std::make_unique<RadialArrayDialog>(prefs.get());
        // Showing is what reads the selection and the remembered choices, so both must be set
        // before open() is called.
        dialog->show();
        return dialog.get();
    }
    template <class T>
    T *child(const char *name)
    {
        return namedChild<T>(dialog.get(), name);
    }
    // QDoubleSpinBox clamps the value to its range, rounds it to its decimals and signals only a
    // real change, so setting the value already shown triggers nothing.
    void setBox(const char *name, double value) { child<QDoubleSpinBox>(name)->setValue(value); }
    void setCopies(int n) { child<QSpinBox>("sbCopies")->setValue(n); }
    double box(const char *name) { return child<QDoubleSpinBox>(name)->value(); }
    // This is a reference to the dialog's own list, whose contents change with each rebuild of the
    // preview; shape pointers taken from it do not outlast the next change of a box.
    const QVector<Shape *> &copies() { return dialog->params().copies; }
    bool inDocument(const Shape *shape) const
    {
        // Only addresses are compared, so the shape asked about is never read.
        for (Shape *s = doc.firstShape(); s; s = s->nextShape())
            if (s == shape)
                return true;
        return false;
    }

    // Every copy's box centre against the expected places, in generation order.
    void expectPlaces(const std::vector<Place> &places, const char *label)
    {
        // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves this
        // helper only, and the calling test carries on.
        ASSERT_EQ(copies().size(), int(places.size())) << label;
        for (int i = 0; i < copies().size(); ++i) {
            const Point2 c = copies().at(i)->boundingBox().center();
            EXPECT_NEAR(c.x, places[size_t(i)].x, 0.01) << label << " copy " << i;
            EXPECT_NEAR(c.y, places[size_t(i)].y, 0.01) << label << " copy " << i;
        }
    }
    // Where a copy of a shape centred 20 mm right of the centre (5, 5) stands after turning
    // by the angle: the array turns clockwise seen with y up.
    static Place onCircle(double angleDeg)
    {
        // An angle of 0 gives (25, 5), 90 gives (5, -15) and 180 gives (-15, 5).
        const double a = angleDeg * degree;
        return {5 + 20 * std::cos(a), 5 - 20 * std::sin(a)};
    }
    // The turn a copy's transform holds, in degrees as the array counts them.
    static double turnOf(const Shape *s)
    {
        // A clockwise quarter turn holds m11 = 0 and m12 = -1, so atan2(1, 0) gives 90. Results
        // lie between -180 and 180: a turn of 270 comes back as -90, and callers have to compare
        // modulo 360.
        return std::atan2(-double(s->transform.m12), double(s->transform.m11)) / degree;
    }

    // Declared before the dialog that is handed the raw pointer, so the preferences are destroyed
    // after it.
    std::unique_ptr<Prefs> prefs;
    DialogScript script;
    std::unique_ptr<RadialArrayDialog> dialog;
};

TEST_F(RadialArrayDialogTest, TheFormAsTheUserFindsIt)
{
    // Nothing is selected, so the boxes show the form's own values and not the remembered ones.
    open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("RadialArrayDialog"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Circular Array"));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    const struct
    {
        const char *name;
        double minimum, maximum, value;
        // The rows below follow this field order: name, minimum, maximum, initial value, decimals.
        // Start and end may span a thousand turns either way, the step a single one; the initial
        // step of 45 is 360 / 8, matching the eight items the form starts with.
        int decimals;
    } boxes[] = {
            {"sbStart", -360000, 360000, 0, 1},  {"sbEnd", -360000, 360000, 360, 1},
            {"sbStep", -360, 360, 45, 1},        {"sbCenterX", -2000, 2000, 0, 2},
            {"sbCenterY", -2000, 2000, 0, 2},
    };
    for (const auto &b : boxes) {
        auto *w = child<QDoubleSpinBox>(b.name);
        EXPECT_EQ(w->minimum(), b.minimum) << b.name;
        EXPECT_EQ(w->maximum(), b.maximum) << b.name;
        EXPECT_EQ(w->value(), b.value) << b.name;
        EXPECT_EQ(w->decimals(), b.decimals) << b.name;
    }
    EXPECT_EQ(child<QDoubleSpinBox>("sbCenterX")->suffix(), QStringLiteral("x"));
    EXPECT_EQ(child<QDoubleSpinBox>("sbCenterY")->suffix(), QStringLiteral("y"));
    EXPECT_EQ(child<QSpinBox>("sbCopies")->minimum(), 1);
    EXPECT_EQ(child<QSpinBox>("sbCopies")->maximum(), 720);
    EXPECT_EQ(child<QSpinBox>("sbIncrementBy")->minimum(), 1);
    EXPECT_EQ(child<QSpinBox>("sbIncrementBy")->maximum(), 100);
    for (const char *name : {"cbUseLastSelected", "cbRotateObjects", "cbIncVariableText", "cbGroupResults",
                             "cbSelectResults"})
        EXPECT_NE(child<QCheckBox>(name), nullptr);
}

// A 10 mm square centred at (25, 5) repeated about (5, 5): a 20 mm radius.
TEST_F(RadialArrayDialogTest, CopiesStandAtTheStepsBetweenStartAndEnd)
{
    // The step is (end - start) / count. On an arc the last copy stands at the end: 0 to 90 in 3
    // gives 30, 60, 90. On a full circle that last place is the original's own, so one copy fewer
    // is made: 10 to 370 in 4 gives 100, 190, 280. A span of zero also yields count - 1 copies,
    // all at the start angle.
    const struct
    {
        const char *label;
        double start, end;
        int count;
        std::vector<double> angles;
    } cases[] = {
            {"full circle of 8", 0, 360, 8, {45, 90, 135, 180, 225, 270, 315}},
            {"arc to 90 in 3", 0, 90, 3, {30, 60, 90}},
            {"full circle from 10", 10, 370, 4, {100, 190, 280}},
            {"half circle backwards", 0, -180, 2, {-90, -180}},
            {"one on a full circle", 0, 360, 1, {}},
            {"one on an arc", 0, 90, 1, {90}},
            {"no span stacks them at the start", 30, 30, 3, {30, 30}},
    };
    selection.add(place(QStringLiteral("a"), 20));
    open();
    // The centre is entered after opening because showing the dialog sets it to the middle of the
    // selection.
    setBox("sbCenterX", 5);
    setBox("sbCenterY", 5);
    for (const auto &c : cases) {
        // All cases run in one dialog, so each must set all three boxes; whatever it left out
        // would carry over from the case before.
        setBox("sbStart", c.start);
        setBox("sbEnd", c.end);
        setCopies(c.count);
        std::vector<Place> places;
        for (double a : c.angles)
            places.push_back(onCircle(a));
        expectPlaces(places, c.label);
        // A place alone does not prove the turn, since a square looks the same after each quarter
        // turn; the transform is checked as well. For 270 it reads -90, and the difference of -360
        // leaves a remainder of 0.
        for (int i = 0; i < copies().size(); ++i) {
            // Compared as turns, so 180 and -180 are one.
            const double off = std::remainder(turnOf(copies().at(i)) - c.angles[size_t(i)], 360.0);
            EXPECT_NEAR(off, 0.0, 1e-3) << c.label << " copy " << i;
        }
        // The original plus this case's copies: anything left from an earlier case would raise the
        // count.
        EXPECT_EQ(doc.shapeCount(), 1 + int(c.angles.size())) << c.label;
    }
}

TEST_F(RadialArrayDialogTest, ThePreviewLeavesTheDocumentOnCancelAndOnDestruction)
{
    selection.add(place(QStringLiteral("a"), 20));
    // This snapshot is the reference for both ways out, so the preview must leave no trace in the
    // document.
    const std::string before = state();
    // The first pass cancels and then destroys the dialog, the second only destroys it. The first
    // thus also shows that destruction after Cancel changes nothing more.
    for (const bool cancel : {true, false}) {
        open();
        // Eight items by default: the square and seven copies about its own centre.
        ASSERT_EQ(copies().size(), 7);
        EXPECT_EQ(doc.shapeCount(), 8);
        EXPECT_NE(state(), before);
        for (Shape *copy : copies())
            EXPECT_TRUE(inDocument(copy));
        if (cancel) {
            child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
            EXPECT_TRUE(copies().isEmpty());
            EXPECT_EQ(state(), before);
        }
        dialog.reset();
        EXPECT_EQ(state(), before) << cancel;
    }
    // Previewing and withdrawing the copies must not reach the undo history.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(RadialArrayDialogTest, EveryChangeRebuildsThePreviewFromScratch)
{
    selection.add(place(QStringLiteral("a"), 20));
    open();
    // On the default full circle the count includes the original, so four items mean three copies
    // and four shapes in the document.
    setCopies(4);
    EXPECT_EQ(doc.shapeCount(), 4);
    setCopies(12);
    EXPECT_EQ(doc.shapeCount(), 12);
    setBox("sbCenterX", 5);
    setBox("sbCenterY", 5);
    // Two items on a full circle are half a turn apart, which leaves one copy at (-15, 5).
    setCopies(2);
    expectPlaces({onCircle(180)}, "after the centre moved");
    EXPECT_EQ(doc.shapeCount(), 2);
}

TEST_F(RadialArrayDialogTest, StepEndAndCountFollowOneAnother)
{
    selection.add(place(QStringLiteral("a"), 20));
    open();
    // The rows build on one another and must keep their order, because each change starts from the
    // boxes the previous row left. A new step moves the end: 0 + 30 * 8 = 240. A new start, end or
    // count recomputes the step and leaves the end alone: (360 - 90) / 6 = 45.
    const struct
    {
        const char *label;
        std::function<void()> change;
        double step, end;
        // One less than the count when the span is a full circle, as in the fourth row: six items,
        // five copies.
        int copyCount;
    } cases[] = {
            {"step 30 moves the end", [&] { setBox("sbStep", 30); }, 30, 240, 8},
            {"end 180 sets the step", [&] { setBox("sbEnd", 180); }, 22.5, 180, 8},
            {"fewer copies widen the step", [&] { setCopies(6); }, 30, 180, 6},
            {"a full circle again", [&] { setBox("sbEnd", 360); }, 60, 360, 5},
            {"the start narrows the step", [&] { setBox("sbStart", 90); }, 45, 360, 6},
    };
    for (const auto &c : cases) {
        c.change();
        EXPECT_DOUBLE_EQ(box("sbStep"), c.step) << c.label;
        EXPECT_DOUBLE_EQ(box("sbEnd"), c.end) << c.label;
        EXPECT_EQ(copies().size(), c.copyCount) << c.label;
    }
    // A step beyond the box's range is only shown clamped; the copies follow start and end.
    setBox("sbStart", 0);
    // The true step is 3600 / 2 = 1800, far beyond the box's 360. Ten whole turns still count as a
    // full circle, so two items give one copy.
    setBox("sbEnd", 3600);
    setCopies(2);
    EXPECT_DOUBLE_EQ(box("sbStep"), 360);
    EXPECT_EQ(copies().size(), 1);
}

TEST_F(RadialArrayDialogTest, ShowingTakesTheSelectionAndTheRememberedChoices)
{
    // Inches are set before opening, so a centre converted by mistake would show up in the boxes.
    SetDisplayUnits(2);
    prefs->radialArrayStart = 15;
    prefs->radialArrayEnd = 195;
    prefs->radialArrayNumCopies = 6;
    prefs->radialArrayRotateCopies = false;
    // With this choice on, the second square would serve as the centre and not be copied.
    prefs->radialArrayUseLastAsCenter = false;
    prefs->radialArraySelectResults = false;
    prefs->radialArrayGroupResults = true;
    selection.add(place(QStringLiteral("a"), 20));
    selection.add(place(QStringLiteral("b"), 60));
    open();
    EXPECT_DOUBLE_EQ(box("sbStart"), 15);
    EXPECT_DOUBLE_EQ(box("sbEnd"), 195);
    // The step is not remembered but derived: (195 - 15) / 6 = 30.
    EXPECT_DOUBLE_EQ(box("sbStep"), 30);
    EXPECT_EQ(child<QSpinBox>("sbCopies")->value(), 6);
    EXPECT_FALSE(child<QCheckBox>("cbRotateObjects")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("cbUseLastSelected")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("cbSelectResults")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("cbGroupResults")->isChecked());
    // The centre of both squares' box, in millimetres although inches are shown.
    EXPECT_DOUBLE_EQ(box("sbCenterX"), 45);
    // The squares reach from x 20 to 30 and from 60 to 70, so their common box runs from 20 to 70
    // with its middle at 45; both span y 0 to 10.
    EXPECT_DOUBLE_EQ(box("sbCenterY"), 5);
    EXPECT_EQ(dialog->params().sources, (QVector<Shape *>{doc.firstShape(), doc.firstShape()->nextShape()}));
    // Six copies of both squares on the arc.
    EXPECT_EQ(copies().size(), 12);

    // Shown once more, it takes the selection afresh rather than adding it twice.
    dialog->hide();
    dialog->show();
    EXPECT_EQ(dialog->params().sources.size(), 2);
    EXPECT_EQ(copies().size(), 12);
}

TEST_F(RadialArrayDialogTest, WithoutASelectionNothingIsPreviewed)
{
    prefs->radialArrayNumCopies = 5;
    prefs->radialArrayEnd = 90;
    // The shape is in the document but not selected, so it must not be picked up as a source.
    place(QStringLiteral("a"), 20);
    const std::string before = state();
    open();
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_EQ(state(), before);
    // The boxes keep the form's values.
    EXPECT_EQ(child<QSpinBox>("sbCopies")->value(), 8);
    EXPECT_DOUBLE_EQ(box("sbEnd"), 360);
    // Working a box afterwards must not start a preview either.
    setCopies(3);
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_EQ(state(), before);
}

TEST_F(RadialArrayDialogTest, TheLastSelectedShapeCanMarkTheCentre)
{
    // Squares centred at (25, 5) and (45, 5).
    selection.add(place(QStringLiteral("a"), 20));
    // Selected second, so b is the one that can mark the centre.
    selection.add(place(QStringLiteral("b"), 40));
    open();
    setCopies(4);
    auto *useLast = child<QCheckBox>("cbUseLastSelected");
    // The choice is on by default. It had no effect in the tests with a single shape, which is
    // copied about its own centre.
    ASSERT_TRUE(useLast->isChecked());
    // Only a is copied, about b: from 20 mm left of the centre.
    expectPlaces({{45, 25}, {65, 5}, {45, -15}}, "about the last");
    // Copies are listed step by step, and within a step in selection order: a then b at 90, a then
    // b at 180, and so on. From 10 mm left of the centre, a goes to (35, 15) first while b goes to
    // (35, -5).
    useLast->click();
    // Both about the centre of their box (35, 5).
    expectPlaces({{35, 15}, {35, -5}, {45, 5}, {25, 5}, {35, -5}, {35, 15}}, "about the boxes");
}

TEST_F(RadialArrayDialogTest, WithoutTurningCopiesKeepTheirOrientation)
{
    selection.add(place(QStringLiteral("a"), 20));
    open();
    setBox("sbCenterX", 5);
    setBox("sbCenterY", 5);
    setCopies(4);
    // Turning is on by default, so one click switches it off.
    child<QCheckBox>("cbRotateObjects")->click();
    expectPlaces({onCircle(90), onCircle(180), onCircle(270)}, "moved only");
    // The box of a square is the same after quarter turns, so only the matrix tells whether a copy
    // was turned.
    for (Shape *copy : copies()) {
        EXPECT_NEAR(copy->transform.m11, 1.0, 1e-6);
        EXPECT_NEAR(copy->transform.m12, 0.0, 1e-6);
    }
}

TEST_F(RadialArrayDialogTest, VariableTextOfEachCopyIsRaisedByItsNumber)
{
    auto text = makeText(QStringLiteral("A"), 5, systemZTFont());
    text->cutSetting = &layer.setting;
    // The unique_ptr lets go of the text here, as the document holds it from the next line on; the
    // raw pointer stays for the checks below.
    TextShape *source = text.release();
    doc.addShape(source, true);
    selection.add(source);
    open();
    setCopies(4);
    child<QSpinBox>("sbIncrementBy")->setValue(2);
    // The list is read anew at each call because every change replaces the copies. The cast holds
    // because the only source is a text shape.
    const auto offsets = [&] {
        QVector<qint32> out;
        for (Shape *copy : copies())
            out << static_cast<TextShape *>(copy)->variableOffset;
        return out;
    };
    // Copy n is raised by n times the increment, counting from 1: with 2 that is 2, 4, 6.
    EXPECT_EQ(offsets(), (QVector<qint32>{2, 4, 6}));
    child<QCheckBox>("cbIncVariableText")->click();
    EXPECT_EQ(offsets(), (QVector<qint32>{0, 0, 0}));
    // The original keeps its own number whatever the copies are given.
    EXPECT_EQ(source->variableOffset, 0);
}

TEST_F(RadialArrayDialogTest, AcceptingRemembersTheChoicesAndKeepsThePreview)
{
    selection.add(place(QStringLiteral("a"), 20));
    open();
    setBox("sbStart", 20);
    setBox("sbEnd", 200);
    setCopies(3);
    // Each click flips a default: the first three go from on to off, grouping from off to on.
    // Every stored value below therefore differs from where it began.
    for (const char *name : {"cbRotateObjects", "cbUseLastSelected", "cbSelectResults", "cbGroupResults"})
        child<QCheckBox>(name)->click();
    // Empties the window's record so that only events caused by OK are found later.
    window.take();
    child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(prefs->radialArrayStart, 20);
    EXPECT_FLOAT_EQ(prefs->radialArrayEnd, 200);
    EXPECT_EQ(prefs->radialArrayNumCopies, 3);
    EXPECT_FALSE(prefs->radialArrayRotateCopies);
    EXPECT_FALSE(prefs->radialArrayUseLastAsCenter);
    EXPECT_FALSE(prefs->radialArraySelectResults);
    EXPECT_TRUE(prefs->radialArrayGroupResults);
    // The window refreshes its labels and saves the preferences once the event arrives.
    QCoreApplication::sendPostedEvents(&window);
    // The event is posted and not sent at once, so it enters the record only when the window's
    // queue is delivered.
    EXPECT_TRUE(window.take().contains(LE_DeviceChanged));
    // The copies wait in the document for the close callback.
    EXPECT_EQ(copies().size(), 3);
    // The original and three copies on the 180 degree arc: unlike Cancel, OK leaves the preview
    // standing.
    EXPECT_EQ(doc.shapeCount(), 4);
}

} // namespace

// The published preferences say otherwise: the dialog starts from and stores into the ones it
// was handed.
TEST_F(RadialArrayDialogTest, TheGivenPreferencesWinOverThePublishedOnes)
{
    Prefs published;
    published.radialArrayNumCopies = 3;
    published.radialArrayRotateCopies = true;
    // GlobalPrefs now points at a local object, so it has to be set back before this test returns.
    GlobalPrefs = &published;
    prefs->radialArrayNumCopies = 5;
    prefs->radialArrayRotateCopies = false;
    selection.add(place(QStringLiteral("a"), 20));
    open();
    EXPECT_EQ(child<QSpinBox>("sbCopies")->value(), 5);
    EXPECT_FALSE(child<QCheckBox>("cbRotateObjects")->isChecked());
    // Seven differs from both starting counts, so the checks below can tell which preferences were
    // written.
    child<QSpinBox>("sbCopies")->setValue(7);
    dialog->accept();
    EXPECT_EQ(prefs->radialArrayNumCopies, 7);
    EXPECT_EQ(published.radialArrayNumCopies, 3);
    // The dialog goes before the pointer is moved back, so it never outlives the preferences
    // published while it was open.
    dialog.reset();
    GlobalPrefs = prefs.get();
}

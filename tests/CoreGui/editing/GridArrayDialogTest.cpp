// The grid array dialog: the live preview of real copies and of a virtual array, counts from
// a total size, the spacing-mode conversion, the 1 x 1 question and the remembered choices.
#include "GridArrayDialog.h"

#include "ArrayStepFixture.h"
#include "DialogScript.h"
#include "NamedChild.h"
#include "Prefs.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <memory>

namespace {

// Runs the dialog on a real document and selection, with scripted answers for its message boxes.
// The same preferences are handed to the dialog and published globally, except in the last test,
// which tells the two apart.
class GridArrayDialogTest : public ArrayStepFixture
{
protected:
    GridArrayDialogTest()
    {
        prefs = std::make_unique<Prefs>();
        GlobalPrefs = prefs.get();
        // A question that no test has prepared an answer for fails the test and shows its text.
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << q.text.toStdString(); };
    }
    ~GridArrayDialogTest() override
    {
        // The dialog goes while the preferences it was given are still published. The global
        // pointer is then cleared, because the object behind it is destroyed with the fixture.
        dialog.reset();
        GlobalPrefs = nullptr;
    }

    // Without an argument the dialog creates a new array from the selection, so shapes must be
    // selected beforehand; with one it edits that array. The fixture keeps ownership of the
    // returned dialog.
    GridArrayDialog *open(ArrayShape *edit = nullptr)
    {
        dialog = std::make_unique<GridArrayDialog>(nullptr, true, edit, prefs.get());
        dialog->show();
        return dialog.get();
    }
    template<class T>
    T *child(const char *name)
    {
        return namedChild<T>(dialog.get(), name);
    }
    // The real copies in the document: every shape but the sources and the array.
    QStringList copyCorners()
    {
        // Gives the x and y of each copy's box in whole millimetres, in the order in which the
        // dialog made the copies. The sources aren't among them.
        QStringList out;
        for (Shape *s : dialog->copyParams().instances) {
            const Rect2 b = s->boundingBox();
            out << QStringLiteral("%1,%2").arg(qRound(b.x)).arg(qRound(b.y));
        }
        return out;
    }

    // Declared before the dialog, so it is destroyed after it.
    std::unique_ptr<Prefs> prefs;
    DialogScript script;
    std::unique_ptr<GridArrayDialog> dialog;
};

TEST_F(GridArrayDialogTest, ANewArrayStartsAtOneByOneWithNothingCopied)
{
    selection.add(place(QStringLiteral("a")));
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Create Grid Array"));
    EXPECT_FALSE(dialog->isVirtual());
    EXPECT_EQ(child<QSpinBox>("sbCols")->value(), 1);
    EXPECT_EQ(child<QSpinBox>("sbRows")->value(), 1);
    EXPECT_TRUE(dialog->copyParams().instances.isEmpty());
    // The count includes the source itself, hence 1 although there are no copies.
    EXPECT_EQ(child<QLabel>("lblTotalSize")->text(), QStringLiteral("Total Size: 10 mm x 10 mm  (Count: 1)"));
    EXPECT_FALSE(child<QCheckBox>("cbSelectResults")->isHidden());
}

TEST_F(GridArrayDialogTest, RaisedCountsShowCopiesInTheDocument)
{
    selection.add(place(QStringLiteral("a")));
    open();
    // The source and the array the dialog holds.
    const int before = doc.shapeCount();
    child<QSpinBox>("sbCols")->setValue(3);
    // The copies run row by row at a pitch of 10 + 5 = 15 mm, and the cell at 0,0 is left out
    // because the source fills it. That makes 3 x 2 - 1 = 5 copies. The total is 3 x 10 + 2 x 5 =
    // 40 by 2 x 10 + 5 = 25 mm.
    child<QSpinBox>("sbRows")->setValue(2);
    // 10 mm cells with 5 mm padding.
    EXPECT_EQ(copyCorners(), (QStringList{QStringLiteral("15,0"), QStringLiteral("30,0"), QStringLiteral("0,15"),
                                          QStringLiteral("15,15"), QStringLiteral("30,15")}))
            << copyCorners().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(doc.shapeCount(), before + 5);
    EXPECT_EQ(child<QLabel>("lblTotalSize")->text(), QStringLiteral("Total Size: 40 mm x 25 mm  (Count: 6)"));
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbTotalWidth")->value(), 40.0);

    child<QSpinBox>("sbCols")->setValue(1);
    child<QSpinBox>("sbRows")->setValue(1);
    // Back at 1 x 1 the preview copies are out of the document again, not merely hidden.
    EXPECT_EQ(doc.shapeCount(), before);
}

TEST_F(GridArrayDialogTest, ClosingWithoutTheCallbackLeavesTheDocumentAsItWas)
{
    selection.add(place(QStringLiteral("a")));
    const std::string before = state();
    // Both kinds of preview change the document, one by adding copies and the other through an
    // array that takes the selection as its source, so both have to be undone when the dialog is
    // destroyed.
    for (const bool virtualArray : {false, true}) {
        open();
        if (virtualArray)
            child<QCheckBox>("cbVirtualArray")->click();
        child<QSpinBox>("sbCols")->setValue(4);
        dialog.reset();
        EXPECT_EQ(state(), before);
        // The array goes with the dialog, so the source must not keep a pointer to it.
        EXPECT_EQ(doc.firstShape()->ownerArray, nullptr);
    }
}

TEST(GridArrayCounts, FillATotalLength)
{
    const struct
    {
        // The spacing is the gap between edges or, with fromCentre, the whole pitch. That is why 5
        // from edges and 15 from centres give the same 7 for sources 10 mm wide.
        float total, source, spacing;
        bool fromCentre;
        // A negative gap makes the cells overlap: with -5 the pitch is 5 and 19 cells fill 18 x 5
        // + 10 = 100. The last row would come to ten million and is held at 200.
        int count;
    } cases[] = {
            {100, 10, 5, false, 7},    // floor(105 / 15)
            {100, 10, 15, true, 7},    // floor((15 + 100 - 10) / 15)
            {10, 10, 5, false, 1},     // not larger than the sources
            {100, 0, 5, false, 1},     // sources without width
            {100, 10, 0, true, 1},     // centres without distance
            {12, 10, 5, true, 1},      // smaller than one pitch
            {100, 10, -5, false, 19},  // ceil(95 / 5)
            {100, 10, -15, false, 19}, // |ceil(85 / -5) - 2|
            {100, 10, -25, false, 2},  // |floor(105 / -90)|
            {100, 10, -10, false, 1},  // a pitch of 0
            {10000, 0.001f, 0, false, 200},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gridCountForTotal(c.total, c.source, c.spacing, c.fromCentre), c.count)
                << c.total << " " << c.source << " " << c.spacing << " " << c.fromCentre;
}

TEST_F(GridArrayDialogTest, ATotalWidthSetsTheCountAndKeepsItsValue)
{
    selection.add(place(QStringLiteral("a")));
    open();
    auto *total = child<QDoubleSpinBox>("sbTotalWidth");
    // 92 mm is no size the array can have: 6 columns take 85 mm and 7 would take 100. The box
    // keeps the number typed, while the label shows the size really reached.
    total->setValue(92);
    // floor(97 / 15) = 6 columns: 6 x 10 + 5 x 5 = 85 mm.
    EXPECT_EQ(child<QSpinBox>("sbCols")->value(), 6);
    EXPECT_DOUBLE_EQ(total->value(), 92.0);
    EXPECT_EQ(child<QLabel>("lblTotalSize")->text(), QStringLiteral("Total Size: 85 mm x 10 mm  (Count: 6)"));
    EXPECT_EQ(dialog->copyParams().instances.size(), 5);
}

TEST_F(GridArrayDialogTest, SwitchingTheSpacingModeKeepsTheCopiesInPlace)
{
    // Wider than it is high, so that a conversion using the height by mistake would show up in the
    // numbers below.
    Shape *wide = rectOn(&layer, 0, 0, 20, 10);
    doc.addShape(wide, true);
    selection.add(wide);
    open();
    child<QSpinBox>("sbCols")->setValue(2);
    const QStringList before = copyCorners();
    ASSERT_EQ(before, QStringList{QStringLiteral("25,0")});
    auto *spacing = child<QDoubleSpinBox>("sbColSpacing");
    child<QRadioButton>("rbColSpaceCenters")->click();
    // The gap of 5 plus the width of 20 gives a pitch of 25, which leaves the copy where it was.
    EXPECT_DOUBLE_EQ(spacing->value(), 25.0);
    EXPECT_EQ(copyCorners(), before);
    // The active mode clicked again changes nothing.
    child<QRadioButton>("rbColSpaceCenters")->click();
    // Converting a second time would add the width again and give 45.
    EXPECT_DOUBLE_EQ(spacing->value(), 25.0);
    child<QRadioButton>("rbColSpaceEdges")->click();
    EXPECT_DOUBLE_EQ(spacing->value(), 5.0);
    EXPECT_EQ(copyCorners(), before);
}

TEST_F(GridArrayDialogTest, SwitchesEnableTheirBoxes)
{
    selection.add(place(QStringLiteral("a")));
    open();
    // The two half-shift boxes replace the typed shift and so disable its field; the other two
    // boxes need their field and enable it.
    const struct
    {
        const char *box;
        const char *field;
        bool enabledWhenChecked;
    } cases[] = {
            {"cbColShiftHalf", "sbColShift", false},
            {"cbRowShiftHalf", "sbRowShift", false},
            {"cbRandomOrientation", "sbRandomSeed", true},
            {"cbIncVariableText", "sbVariableInc", true},
    };
    for (const auto &c : cases) {
        auto *box = child<QCheckBox>(c.box);
        // Brings the box to checked whatever its starting state, so that the click further down is
        // sure to uncheck it.
        if (!box->isChecked())
            box->click();
        EXPECT_EQ(child<QWidget>(c.field)->isEnabled(), c.enabledWhenChecked) << c.box;
        box->click();
        EXPECT_EQ(child<QWidget>(c.field)->isEnabled(), !c.enabledWhenChecked) << c.box;
    }
}

TEST_F(GridArrayDialogTest, TheVirtualModeRepeatsTheSelectionInOneArray)
{
    Shape *a = place(QStringLiteral("a"));
    selection.add(a);
    open();
    child<QSpinBox>("sbCols")->setValue(3);
    ASSERT_EQ(dialog->copyParams().instances.size(), 2);
    const int withCopies = doc.shapeCount();
    child<QCheckBox>("cbVirtualArray")->click();
    EXPECT_TRUE(dialog->isVirtual());
    // Only the two copies are gone. No shape is added for the array, because the dialog already
    // had it in the document.
    EXPECT_EQ(doc.shapeCount(), withCopies - 2);
    ASSERT_NE(dialog->arrayShape(), nullptr);
    // The array repeats the selected shape itself, not a copy of it.
    EXPECT_EQ(dialog->arrayShape()->sources(), QVector<Shape *>{a});
    EXPECT_EQ(dialog->arrayShape()->params.numCols, 3);
    EXPECT_EQ(copies(dialog->arrayShape()), QStringLiteral("15,0 30,0"));
    // Selecting and grouping the results concern real copies, so both boxes are off as long as the
    // array is virtual.
    EXPECT_FALSE(child<QCheckBox>("cbSelectResults")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("cbGroupResults")->isEnabled());

    child<QCheckBox>("cbVirtualArray")->click();
    EXPECT_FALSE(dialog->isVirtual());
    EXPECT_EQ(dialog->copyParams().instances.size(), 2);
    EXPECT_TRUE(child<QCheckBox>("cbSelectResults")->isEnabled());
}

TEST_F(GridArrayDialogTest, AVirtualOneByOneAsksBeforeItIsAccepted)
{
    selection.add(place(QStringLiteral("a")));
    // Has to be set before open(), since the dialog takes its starting mode from the preferences.
    prefs->gridArrayCreateVirtual = true;
    open();
    ASSERT_TRUE(dialog->isVirtual());
    // Queued beforehand, because accept() asks the question and needs the answer before it
    // returns.
    script.answerMessage(false);
    dialog->accept();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Invalid virtual array size"));
    EXPECT_TRUE(script.questions().first().text.contains(QStringLiteral("no virtual array will be created")));
    // Declining keeps the dialog open so that the counts can still be changed; the same 1 x 1 goes
    // through once the question is confirmed below.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);

    script.answerMessage(true);
    dialog->accept();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
}

TEST_F(GridArrayDialogTest, AcceptRemembersTheChoicesOfANewArray)
{
    selection.add(place(QStringLiteral("a")));
    open();
    child<QDoubleSpinBox>("sbColSpacing")->setValue(7);
    child<QRadioButton>("rbRowSpaceCenters")->click();
    child<QCheckBox>("cbColReverse")->click();
    child<QCheckBox>("cbRandomOrientation")->click();
    child<QSpinBox>("sbRandomSeed")->setValue(42);
    child<QCheckBox>("cbGroupResults")->click();
    dialog->accept();
    EXPECT_FLOAT_EQ(prefs->gridArrayXSpace, 7.0f);
    // Switching the rows to centres turned the gap of 5 into 5 + 10 = 15, and the converted value
    // is stored together with its mode. The columns stay in edge mode with the 7 typed above.
    EXPECT_FLOAT_EQ(prefs->gridArrayYSpace, 15.0f);
    EXPECT_TRUE(prefs->gridArrayBetweenCentersY);
    EXPECT_FALSE(prefs->gridArrayBetweenCentersX);
    EXPECT_TRUE(prefs->gridArrayXReverse);
    EXPECT_TRUE(prefs->gridArrayRandomOrientation);
    EXPECT_EQ(prefs->gridArrayRandomSeed, 42);
    // Grouping is on by default, so the single click above switched it off.
    EXPECT_FALSE(prefs->gridArrayGroupResults);
    EXPECT_TRUE(prefs->gridArraySelectResults);
    EXPECT_FALSE(prefs->gridArrayCreateVirtual);

    // The next new array starts from them.
    open();
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbColSpacing")->value(), 7.0);
    EXPECT_TRUE(child<QRadioButton>("rbRowSpaceCenters")->isChecked());
    EXPECT_EQ(child<QSpinBox>("sbRandomSeed")->value(), 42);
    EXPECT_FALSE(child<QCheckBox>("cbGroupResults")->isChecked());
}

TEST_F(GridArrayDialogTest, EditingShowsTheArraysParametersWithoutTheResultChoices)
{
    Shape *a = place(QStringLiteral("a"));
    ArrayShape *array = placeArray(QStringLiteral("arr"), {a}, 3);
    // Written straight into the array before the dialog is built, which then has to show these
    // values and not those of the preferences.
    array->params.rowSpace = 8;
    array->params.colShiftByHalf = true;
    open(array);
    EXPECT_TRUE(dialog->isEditing());
    EXPECT_TRUE(dialog->isVirtual());
    EXPECT_EQ(child<QSpinBox>("sbCols")->value(), 3);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbRowSpacing")->value(), 8.0);
    EXPECT_TRUE(child<QCheckBox>("cbColShiftHalf")->isChecked());
    EXPECT_FALSE(child<QWidget>("sbColShift")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("cbSelectResults")->isHidden());
    EXPECT_TRUE(child<QCheckBox>("cbGroupResults")->isHidden());
    // Read before the flattening below, which sets the array's own column count to 1.
    EXPECT_EQ(dialog->savedParams().numCols, 3);

    // Flattening shows real copies around the sources and the array at 1 x 1.
    child<QCheckBox>("cbVirtualArray")->click();
    EXPECT_EQ(array->params.numCols, 1);
    // Three columns in one row, less the source, make two copies. The array stays in place at 1 x
    // 1 and the copies stand around it.
    EXPECT_EQ(dialog->copyParams().instances.size(), 2);
    EXPECT_EQ(dialog->copyParams().sources, QVector<Shape *>{a});
}

} // namespace

// The published preferences say otherwise: the dialog starts from and stores into the ones it
// was handed.
TEST_F(GridArrayDialogTest, TheGivenPreferencesWinOverThePublishedOnes)
{
    // Each of the three values differs from the one in the handed preferences, so every check
    // below shows which set was read.
    Prefs published;
    published.gridArrayXSpace = 3;
    published.gridArrayCreateVirtual = true;
    published.gridArraySelectResults = false;
    GlobalPrefs = &published;
    prefs->gridArrayXSpace = 9;
    prefs->gridArrayCreateVirtual = false;
    prefs->gridArraySelectResults = true;
    selection.add(place(QStringLiteral("a")));
    open();
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbColSpacing")->value(), 9.0);
    EXPECT_FALSE(child<QCheckBox>("cbVirtualArray")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("cbSelectResults")->isChecked());
    child<QDoubleSpinBox>("sbColSpacing")->setValue(11);
    dialog->accept();
    EXPECT_FLOAT_EQ(prefs->gridArrayXSpace, 11.0f);
    // Accepting must write only to the handed set; the published one keeps its 3.
    EXPECT_FLOAT_EQ(published.gridArrayXSpace, 3.0f);
    // The published preferences are local to this test, so the dialog goes and the global pointer
    // is set back to the fixture's own before they leave scope.
    dialog.reset();
    GlobalPrefs = prefs.get();
}

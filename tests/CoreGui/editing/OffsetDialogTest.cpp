// The offset dialog: its distance ranges in both units, the preview shapes it keeps in the
// document while the choices change, and the choices it stores only when saved.
#include "OffsetDialog.h"

#include "DisplayUnits.h"
#include "GeometryExpect.h"
#include "NamedChild.h"
#include "Prefs.h"
#include "QNumEntry.h"
#include "ShapeStepFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

// Drives an OffsetDialog through its named child widgets and checks three results: the values in
// prefs, the preview shapes in the document and the undo history. A test sets prefs, units and
// selection first, because open() builds the dialog from them, then works the widgets and ends
// with saveSettings() or reject(). prefs is shared with the dialog by pointer, so a test reads the
// stored choices straight from it.
class OffsetDialogTest : public ShapeStepFixture
{
protected:
    OffsetDialogTest() { GlobalPrefs = &prefs; }
    ~OffsetDialogTest() override
    {
        // The dialog goes while GlobalPrefs still points at prefs. Left to the member destructors,
        // it would be destroyed only after the pointer was cleared below.
        dialog.reset();
        // The display unit is global, so a test that ended in inches would pass them on to the
        // next one.
        SetDisplayUnits(0);
        GlobalPrefs = nullptr;
    }

    // A 10 x 10 mm square at the origin, selected; the dialog's first preview has run.
    OffsetDialog *open()
    {
        // Filled only when empty, so a test may place its own square and take state() before
        // opening, and a loop that opens again keeps working on one square.
        if (selection.count() == 0)
            selection.add(place(QStringLiteral("square")));
        // On a second open() the new dialog is built before the assignment destroys the old one,
        // so both exist for a moment.
        dialog = std::make_unique<OffsetDialog>(&prefs);
        // Called directly so that tests need not run the event loop; construction alone shows no
        // preview yet.
        dialog->Preview();
        return dialog.get();
    }
    template<class T>
    T *child(const char *name)
    {
        return namedChild<T>(dialog.get(), name);
    }
    QNumEntry *distance() { return child<QNumEntry>("sbDistance"); }
    void type(const QString &text)
    {
        // Setting the text does not emit editingFinished, so the signal is sent by hand to stand
        // for leaving the field.
        distance()->editor()->setText(text);
        emit distance()->editingFinished();
    }

    Prefs prefs;
    std::unique_ptr<OffsetDialog> dialog;
};

TEST_F(OffsetDialogTest, DistanceIsBoundInEitherUnit)
{
    // The upper limit depends on the unit: 2000 typed in millimetres is held at 1000, while 50
    // typed in inches is held at 40, which is stored as 40 x 25.4 = 1016 mm. A negative entry
    // becomes 0.
    const struct
    {
        int units;
        const char *typed;
        float millimetres;
    } cases[] = {
            {0, "2000", 1000.0f}, {0, "-5", 0.0f}, {0, "12.5", 12.5f},
            {2, "50", 40.0f * 25.4f}, {2, "1", 25.4f},
    };
    for (const auto &c : cases) {
        SetDisplayUnits(c.units);
        open();
        type(QString::fromLatin1(c.typed));
        dialog->saveSettings();
        EXPECT_NEAR(prefs.offsetDistance, c.millimetres, 1e-3f) << c.typed << " in units " << c.units;
    }
}

TEST_F(OffsetDialogTest, StoredDistanceShowsInInchesWithFourDecimals)
{
    SetDisplayUnits(2);
    open();
    // The default distance is 5 mm, and 5 / 25.4 = 0.19685 rounds to 0.1969.
    EXPECT_EQ(distance()->text(), QStringLiteral("0.1969"));
    SetDisplayUnits(0);
    open();
    EXPECT_EQ(distance()->text(), QStringLiteral("5.00"));
}

TEST_F(OffsetDialogTest, BothShowsOutwardThenInwardAndOutwardLeavesOne)
{
    prefs.offsetDistance = 2;
    open();
    const int withOne = doc.shapeCount();
    ASSERT_NE(dialog->firstPreview(), nullptr);
    EXPECT_EQ(dialog->secondPreview(), nullptr);
    // 2 mm outward on each side of the square 0..10 gives -2..12, a box 14 wide; inward gives
    // 2..8, a box 6 wide.
    expectRect(dialog->firstPreview()->boundingBox(), -2, -2, 14, 14, 0.05f);

    child<QRadioButton>("rbBoth")->click();
    ASSERT_NE(dialog->secondPreview(), nullptr);
    EXPECT_EQ(doc.shapeCount(), withOne + 1);
    expectRect(dialog->firstPreview()->boundingBox(), -2, -2, 14, 14, 0.05f);
    expectRect(dialog->secondPreview()->boundingBox(), 2, 2, 6, 6, 0.05f);

    child<QRadioButton>("rbOutward")->click();
    EXPECT_EQ(dialog->secondPreview(), nullptr);
    EXPECT_EQ(doc.shapeCount(), withOne);

    child<QRadioButton>("rbInward")->click();
    // Alone, the inward shape is the first preview; under Both it was the second.
    expectRect(dialog->firstPreview()->boundingBox(), 2, 2, 6, 6, 0.05f);
    EXPECT_TRUE(GlobalUndoManager.undoText().isEmpty()) << "previews stay out of the history";
}

TEST_F(OffsetDialogTest, CancelLeavesNoPreviewAndThePrefsAsTheyWere)
{
    selection.add(place(QStringLiteral("square")));
    // Taken with the square placed but before the dialog opens, so any preview left behind shows
    // as a difference.
    const std::string before = state();
    const Prefs stored;
    open();
    type(QStringLiteral("3"));
    child<QRadioButton>("rbBoth")->click();
    child<QRadioButton>("rbMiteredCorner")->click();
    for (const char *box : {"cbOuterOnly", "cbSelectResult", "cbDeleteOriginal", "cbOptimize"})
        child<QCheckBox>(box)->click();
    // Shows that previews were really in the document, without which the equality after Cancel
    // would prove nothing.
    EXPECT_NE(state(), before);
    dialog->reject();
    dialog.reset();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(prefs.offsetDistance, stored.offsetDistance);
    EXPECT_EQ(prefs.offsetDirection, stored.offsetDirection);
    EXPECT_EQ(prefs.offsetCorners, stored.offsetCorners);
    EXPECT_EQ(prefs.offsetOuterOnly, stored.offsetOuterOnly);
    EXPECT_EQ(prefs.offsetSelectOutput, stored.offsetSelectOutput);
    EXPECT_EQ(prefs.offsetDeleteOriginals, stored.offsetDeleteOriginals);
    EXPECT_EQ(prefs.offsetOptimizeOutput, stored.offsetOptimizeOutput);
}

TEST_F(OffsetDialogTest, SaveSettingsTakesThePreviewsAndStoresEveryChoice)
{
    selection.add(place(QStringLiteral("square")));
    const std::string before = state();
    // Direction 1 is inward and corners 2 is mitered, as the checked buttons show; the clicks
    // below change them to 2 for both and 1 for square.
    prefs.offsetDirection = 1;
    prefs.offsetCorners = 2;
    prefs.offsetOuterOnly = true;
    open();
    EXPECT_TRUE(child<QRadioButton>("rbInward")->isChecked());
    EXPECT_TRUE(child<QRadioButton>("rbMiteredCorner")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("cbOuterOnly")->isChecked());
    child<QRadioButton>("rbBoth")->click();
    child<QRadioButton>("rbSquareCorner")->click();
    child<QCheckBox>("cbDeleteOriginal")->click();
    type(QStringLiteral("1.5"));
    dialog->saveSettings();
    // Saving takes the previews out and adds no offset shape itself, so the document matches its
    // state before opening.
    EXPECT_EQ(state(), before);
    EXPECT_FLOAT_EQ(prefs.offsetDistance, 1.5f);
    EXPECT_EQ(prefs.offsetDirection, 2);
    EXPECT_EQ(prefs.offsetCorners, 1);
    EXPECT_TRUE(prefs.offsetOuterOnly);
    EXPECT_TRUE(prefs.offsetDeleteOriginals);
    EXPECT_FALSE(prefs.offsetSelectOutput);
}

TEST_F(OffsetDialogTest, AnUnchangedFinishDoesNotRecompute)
{
    for (const char *direction : {"rbOutward", "rbInward", "rbBoth"}) {
        open();
        child<QRadioButton>(direction)->click();
        const int runs = dialog->previewCount();
        // The pointer is compared as well as the run count, so a preview shape replaced without a
        // counted run is also caught.
        Shape *shown = dialog->firstPreview();
        emit distance()->editingFinished();
        EXPECT_EQ(dialog->previewCount(), runs) << direction;
        EXPECT_EQ(dialog->firstPreview(), shown) << direction;
        // The text change alone triggers the preview; no editingFinished is sent here.
        distance()->editor()->setText(QStringLiteral("4"));
        EXPECT_GT(dialog->previewCount(), runs) << direction << ": an edit previews again";
    }
}

TEST_F(OffsetDialogTest, TheFirstPreviewComesFromTheEventLoop)
{
    selection.add(place(QStringLiteral("square")));
    // Built without open(), which would call Preview() itself. The wait below runs the event loop
    // until the preview turns up or the wait times out.
    dialog = std::make_unique<OffsetDialog>(&prefs);
    EXPECT_EQ(dialog->firstPreview(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->firstPreview() != nullptr; }));
}

} // namespace

// The cut optimisation settings dialog: the order list and its buttons, loading and storing the
// project's record, the locks between the boxes, the user's and the built-in defaults, and F1.
#include "OptimizationSettingsDialog2.h"

#include "DocumentFixtures.h"
#include "KeyboardModifiers.h"
#include "NamedChild.h"
#include "Prefs.h"
#include "UrlRecorder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

// Runs the dialog on a project record and a Prefs object that the test owns, both passed by
// pointer and read when open() builds the dialog. Edits stay in the widgets until OK writes them
// to the record or Set As Defaults writes them to prefs. The event recorder shows whether OK
// reported a modified document. Tests therefore fill record and prefs before open(), and check the
// list through listed(), which compares its texts with the dialog's own order.
class OptimizationSettingsDialog2Test : public testing::Test
{
protected:
    OptimizationSettingsDialog2Test() { GlobalPrefs = &prefs; }
    ~OptimizationSettingsDialog2Test() override
    {
        // The dialog holds pointers to record and prefs, and goes before GlobalPrefs is cleared.
        dialog.reset();
        GlobalPrefs = nullptr;
    }

    OptimizationSettingsDialog2 *open()
    {
        // A fresh dialog each time, so changes made to the record between two calls are picked up.
        dialog = std::make_unique<OptimizationSettingsDialog2>(&record, &prefs);
        return dialog.get();
    }
    template<class T>
    T *child(const char *name)
    {
        return namedChild<T>(dialog.get(), name);
    }
    void click(const char *name) { child<QPushButton>(name)->click(); }
    // The list's texts, each checked against the kind it carries.
    QStringList listed()
    {
        QStringList out;
        auto *list = child<QListWidget>("lwOpts");
        const QVector<int> order = dialog->order();
        EXPECT_EQ(list->count(), order.size());
        for (int i = 0; i < list->count(); ++i) {
            // value() gives 0 for an index past the end instead of asserting, so a list longer
            // than the order fails the checks without ending the run.
            EXPECT_EQ(list->item(i)->data(Qt::UserRole).toInt(), order.value(i));
            // The common prefix is cut off, so "Order by Layer" is compared as "Layer".
            out << list->item(i)->text().mid(QStringLiteral("Order by ").size());
        }
        return out;
    }
    // Presses the real OK button, so the connection from the button box to the dialog is tested
    // too.
    void accept() { child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click(); }

    Prefs prefs;
    OptimizeSettings record;
    EventRecorder window;
    std::unique_ptr<OptimizationSettingsDialog2> dialog;
};

TEST_F(OptimizationSettingsDialog2Test, OrderButtonsAddAKindOrRaiseItToTheTop)
{
    // A kind that is missing goes to the end, one already listed moves to the top, and the others
    // keep their relative order. Layer on Group, Priority gives Group, Priority, Layer; Layer on
    // Group, Priority, Layer gives Layer, Group, Priority.
    const struct
    {
        QStringList start;
        const char *button;
        QStringList result;
    } cases[] = {
            {{"Group", "Priority", "Layer"}, "pbOrderByLayer", {"Layer", "Group", "Priority"}},
            {{"Group", "Priority"}, "pbOrderByLayer", {"Group", "Priority", "Layer"}},
            {{"Layer", "Group"}, "pbOrderByLayer", {"Layer", "Group"}},
            {{}, "pbOrderByGroup", {"Group"}},
            {{"Layer", "Group", "Priority"}, "pbOrderByPriority", {"Priority", "Layer", "Group"}},
    };
    for (const auto &c : cases) {
        // indexOf() gives the row, or -1 for a kind not in the list, which is also how the record
        // marks a kind that is not used. Group, Priority becomes byGroup 0, byPriority 1, byLayer
        // -1.
        record.byLayer = c.start.indexOf(QStringLiteral("Layer"));
        record.byGroup = c.start.indexOf(QStringLiteral("Group"));
        record.byPriority = c.start.indexOf(QStringLiteral("Priority"));
        open();
        // Stops the test here when the list loaded wrongly, since the result of the click would
        // then mean nothing.
        ASSERT_EQ(listed(), c.start);
        click(c.button);
        EXPECT_EQ(listed(), c.result) << c.button << " on " << c.start.join(',').toStdString();
    }
}

// OK on a list the user left alone writes back the positions read: renumbering equal positions
// as rows (0, 1, 2) changed the cut order although nothing changed on screen. A list the user
// changed is stored as its rows.
TEST_F(OptimizationSettingsDialog2Test, PositionsLoadInListOrderAndOkKeepsThemUntilTheListChanges)
{
    // Layer at 3 is not listed, just like -1, yet an untouched OK still writes the 3 back. Once a
    // button changes the list the rows count: 0, 0, 0 with Priority raised shows Priority, Layer,
    // Group and is stored as Layer 1, Group 2, Priority 0.
    const struct
    {
        int layer, group, priority;
        QStringList shown;
        const char *button; // pressed before OK, or null
        int storedLayer, storedGroup, storedPriority;
    } cases[] = {
            // A tie takes Layer, then Group, then Priority.
            {1, -1, 1, {"Layer", "Priority"}, nullptr, 1, -1, 1},
            {0, 0, 0, {"Layer", "Group", "Priority"}, nullptr, 0, 0, 0},
            {3, 0, 1, {"Group", "Priority"}, nullptr, 3, 0, 1},
            {-1, -1, -1, {}, nullptr, -1, -1, -1},
            {2, 1, 0, {"Priority", "Group", "Layer"}, nullptr, 2, 1, 0},
            {0, 0, 0, {"Layer", "Group", "Priority"}, "pbOrderByPriority", 1, 2, 0},
            {1, -1, 1, {"Layer", "Priority"}, "pbOrderByGroup", 0, 2, 1},
    };
    for (const auto &c : cases) {
        // Names the case in every failure below, including those raised inside listed().
        SCOPED_TRACE(testing::Message() << c.layer << "," << c.group << "," << c.priority << " "
                                        << (c.button ? c.button : "untouched"));
        record.byLayer = c.layer;
        record.byGroup = c.group;
        record.byPriority = c.priority;
        open();
        EXPECT_EQ(listed(), c.shown);
        if (c.button)
            click(c.button);
        // Events from before OK are dropped, so the check at the end sees only what OK sends.
        window.take();
        accept();
        EXPECT_EQ(record.byLayer, c.storedLayer);
        EXPECT_EQ(record.byGroup, c.storedGroup);
        EXPECT_EQ(record.byPriority, c.storedPriority);
        EXPECT_EQ(window.take().isEmpty(), c.button == nullptr) << "modified only by a change";
    }
}

TEST_F(OptimizationSettingsDialog2Test, RemoveTakesTheCurrentRowOnly)
{
    open();
    auto *list = child<QListWidget>("lwOpts");
    // With no current row, Remove must leave the list alone rather than fall back to some row.
    list->setCurrentRow(-1);
    click("pbRemove");
    EXPECT_EQ(listed(), (QStringList{"Layer", "Priority"}));
    list->setCurrentRow(0);
    click("pbRemove");
    EXPECT_EQ(listed(), QStringList{"Priority"});
    // With Layer gone, Priority has moved up to row 0 and is stored as 0, while the removed kind
    // is stored as -1.
    accept();
    EXPECT_EQ(record.byLayer, -1);
    EXPECT_EQ(record.byPriority, 0);
}

TEST_F(OptimizationSettingsDialog2Test, OkWithoutAChangeSendsNothingEvenWithCutSelectedOn)
{
    // The record's own equality weighs this preference, so an untouched record looked changed.
    prefs.optimizeCutSelected = true;
    prefs.optimizeUseSelectedOrigin = true;
    open();
    accept();
    EXPECT_TRUE(window.take().isEmpty());

    open();
    child<QCheckBox>("cbInnerToOuter")->click();
    accept();
    // One changed box is reported by exactly one event, however many values OK writes.
    EXPECT_EQ(window.take(), QVector<int>{LE_DocumentModified});
    EXPECT_FALSE(record.innerToOuter);
}

TEST_F(OptimizationSettingsDialog2Test, OkStoresBoxesDirectionAndDistance)
{
    open();
    // The order of clicks matters: click() does nothing on a disabled button, and the direction
    // buttons are disabled until this box is checked.
    child<QCheckBox>("cbByDirection")->click();
    child<QRadioButton>("rbRightToLeft")->click();
    child<QCheckBox>("cbRemoveOverlaps")->click();
    child<QDoubleSpinBox>("sbOverlapDist")->setValue(0.5);
    // Must come before the corners box, which is disabled until this one is checked.
    child<QCheckBox>("cbChooseBestStart")->click();
    child<QCheckBox>("cbChooseCorners")->click();
    // Cancel leaves the record.
    dialog->reject();
    // reject() leaves the dialog object and its widgets as they are, so the accept() that follows
    // on the same dialog can still store every choice made above.
    EXPECT_EQ(record.whichDirection, 0);
    EXPECT_FALSE(record.byDirection);
    accept();
    EXPECT_TRUE(record.byDirection);
    // Right to left is stored as 3; left to right is 2.
    EXPECT_EQ(record.whichDirection, 3);
    EXPECT_TRUE(record.removeOverlaps);
    EXPECT_FLOAT_EQ(record.overlapDist, 0.5f);
    EXPECT_TRUE(record.optimalEntryPoint);
    EXPECT_TRUE(record.chooseCorners);
}

TEST_F(OptimizationSettingsDialog2Test, BoxesEnableWhatTheyGovern)
{
    record.whichDirection = 7; // no button stands for it
    open();
    for (const char *rb : {"rbTopDown", "rbBottomUp", "rbLeftToRight", "rbRightToLeft"}) {
        EXPECT_FALSE(child<QRadioButton>(rb)->isChecked()) << rb;
        EXPECT_FALSE(child<QRadioButton>(rb)->isEnabled()) << rb;
    }
    // The corners box depends on the best start box, and the overlap distance with its label on
    // the overlaps box. All start disabled because the record has the governing boxes off.
    EXPECT_FALSE(child<QCheckBox>("cbChooseCorners")->isEnabled());
    EXPECT_FALSE(child<QDoubleSpinBox>("sbOverlapDist")->isEnabled());
    EXPECT_FALSE(child<QLabel>("lblOverlapDist")->isEnabled());
    child<QCheckBox>("cbByDirection")->click();
    child<QCheckBox>("cbChooseBestStart")->click();
    child<QCheckBox>("cbRemoveOverlaps")->click();
    EXPECT_TRUE(child<QRadioButton>("rbBottomUp")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("cbChooseCorners")->isEnabled());
    EXPECT_TRUE(child<QDoubleSpinBox>("sbOverlapDist")->isEnabled());
    EXPECT_TRUE(child<QLabel>("lblOverlapDist")->isEnabled());
    accept();
    EXPECT_EQ(record.whichDirection, 7) << "no checked button keeps the value";
}

TEST_F(OptimizationSettingsDialog2Test, HideBacklashChecksAndLocksItsFourBoxes)
{
    const char *const governed[] = {"cbReduceTravel", "cbChooseBestStart", "cbChooseCorners",
                                    "cbChooseBestDirection"};
    // These are off in the record, so finding their boxes checked shows that the lock overrides
    // the loaded values.
    record.reduceTravel = false;
    record.allowReverse = false;
    record.hideBacklash = true;
    open();
    for (const char *name : governed) {
        EXPECT_TRUE(child<QCheckBox>(name)->isChecked()) << name;
        EXPECT_FALSE(child<QCheckBox>(name)->isEnabled()) << name;
    }
    // Unlocking only enables the four boxes again. They stay checked and do not return to the
    // values loaded from the record.
    child<QCheckBox>("cbHideBacklash")->click();
    for (const char *name : governed) {
        EXPECT_TRUE(child<QCheckBox>(name)->isChecked()) << name;
        EXPECT_TRUE(child<QCheckBox>(name)->isEnabled()) << name;
    }
}

TEST_F(OptimizationSettingsDialog2Test, ShiftResetLoadsTheBuiltInDefaults)
{
    // Each value set here differs from the built-in default, so a setting that the reset skipped
    // would show up below.
    record.byGroup = 0;
    record.byLayer = -1;
    record.byPriority = -1;
    record.hideBacklash = true;
    record.innerToOuter = false;
    record.removeOverlaps = true;
    record.overlapDist = 1.5f;
    open();
    // click() carries no modifier keys, so Shift is set separately. It is released right after the
    // click, or later clicks would count as shifted too.
    KeyboardModifiers::hold(Qt::ShiftModifier);
    click("pbResetToDefaults");
    KeyboardModifiers::release();
    EXPECT_EQ(listed(), (QStringList{"Layer", "Priority"}));
    EXPECT_FALSE(child<QCheckBox>("cbHideBacklash")->isChecked());
    const struct
    {
        const char *name;
        bool checked;
    } boxes[] = {{"cbInnerToOuter", true},       {"cbByDirection", false},     {"cbReduceTravel", true},
                 {"cbReduceDirectionChanges", false}, {"cbChooseBestStart", false}, {"cbChooseCorners", false},
                 {"cbChooseBestDirection", true}, {"cbRemoveOverlaps", false}};
    for (const auto &b : boxes)
        EXPECT_EQ(child<QCheckBox>(b.name)->isChecked(), b.checked) << b.name;
    // The backlash lock is gone, so these are enabled again. The corners box is not in this list
    // because the unchecked best start box keeps it disabled.
    for (const char *name : {"cbReduceTravel", "cbChooseBestStart", "cbChooseBestDirection"})
        EXPECT_TRUE(child<QCheckBox>(name)->isEnabled()) << name;
    EXPECT_TRUE(child<QRadioButton>("rbTopDown")->isChecked());
    // An exact comparison works because the spin box rounds its value to its own number of
    // decimals.
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbOverlapDist")->value(), 0.025);
    EXPECT_FALSE(child<QDoubleSpinBox>("sbOverlapDist")->isEnabled());
    EXPECT_EQ(record.byGroup, 0) << "the record waits for OK";
}

TEST_F(OptimizationSettingsDialog2Test, SetAsDefaultsWritesPrefsAndResetReadsThemBack)
{
    open();
    // Group is appended to the default Layer, Priority, so the rows stored in prefs are Layer 0,
    // Priority 1, Group 2.
    click("pbOrderByGroup");
    child<QCheckBox>("cbReduceDirectionChanges")->click();
    child<QCheckBox>("cbByDirection")->click();
    child<QRadioButton>("rbLeftToRight")->click();
    click("pbSetAsDefaults");
    EXPECT_EQ(prefs.optimizeByLayer, 0);
    EXPECT_EQ(prefs.optimizeByPriority, 1);
    EXPECT_EQ(prefs.optimizeByGroup, 2);
    EXPECT_TRUE(prefs.optimizeReduceDirChanges);
    EXPECT_TRUE(prefs.optimizeByDirection);
    EXPECT_EQ(prefs.optimizeWhichDirection, 2);
    EXPECT_EQ(record.byGroup, -1) << "the project's record is not touched";

    // The shifted reset passes over the defaults just saved and loads the built-in ones. That
    // clears Group from the list, so the plain reset after it has something visible to bring back.
    KeyboardModifiers::hold(Qt::ShiftModifier);
    click("pbResetToDefaults");
    KeyboardModifiers::release();
    EXPECT_EQ(listed(), (QStringList{"Layer", "Priority"}));
    click("pbResetToDefaults");
    EXPECT_EQ(listed(), (QStringList{"Layer", "Priority", "Group"}));
    EXPECT_TRUE(child<QCheckBox>("cbReduceDirectionChanges")->isChecked());
    EXPECT_TRUE(child<QRadioButton>("rbLeftToRight")->isChecked());
    // Enabled because the direction box was saved as checked and is loaded again with the rest.
    EXPECT_TRUE(child<QRadioButton>("rbLeftToRight")->isEnabled());
}

TEST_F(OptimizationSettingsDialog2Test, F1OpensTheHelpPageUnderTheSetAddress)
{
    // Has to exist before the key is pressed, to catch the address that the dialog opens.
    UrlRecorder urls;
    prefs.helpBaseUrl = QStringLiteral("https://docs.example.test/");
    open();
    // Shown first, since the last check is that asking for help does not close the dialog.
    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    // Stops on a wrong count, so that at(0) below cannot read past the end.
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.at(0).toString(), QStringLiteral("https://docs.example.test/OptimizationSettings.html"));
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace

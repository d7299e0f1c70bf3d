/*
 * Works the quick cut settings panel in a real layer window and checks both directions: how a
 * selected layer's values appear in the boxes, and what an edit writes back to the layer and the
 * undo history. A test sets fields of a layer directly, which records nothing, then lists and
 * selects it, and finds the widgets by object name. Display units, the library lookup, the current
 * device and the preferences are globals shared with the window, so a test that changes them
 * depends on their being put back before the next one.
 */
#include "LayerWindowFixture.h"

#include "CutLibrary.h"
#include "CutLibraryEntry.h"
#include "DisplayUnits.h"
#include "LaserEvent.h"
#include "Protocol_JCZFiber.h"
#include "QNumEntry.h"
#include "UndoGroup.h"
#include "WheelTurn.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

namespace {

// Not owned: it points at an entry living on a test's stack, so it is good only while that test
// body runs.
CutLibraryEntry *quickEntry = nullptr;
// The lookup receives just a path, so the entry to be found reaches it through quickEntry. A
// different path, or no entry set, gives null.
CutLibraryEntry *findQuick(const QString &path)
{
    return quickEntry && quickEntry->path() == path ? quickEntry : nullptr;
}

class QuickCutSettingsTest : public LayerWindowTest
{
protected:
    // The entry behind quickEntry is already destroyed when this runs. Clearing the hook and the
    // pointer before the base class tears down means a lookup made meanwhile cannot reach it.
    void TearDown() override
    {
        SetDisplayUnits(0);
        FindCutLibraryEntry = nullptr;
        quickEntry = nullptr;
        LayerWindowTest::TearDown();
    }
    // A layer in use, listed and selected.
    CutSetting *showLayer(CutSetting *s)
    {
        // The use count is set by hand in place of a shape on the layer. The event follows it so
        // that the list can take the layer in before its row is selected.
        s->refCount = 1;
        SendLaserEvent(LE_LayersChanged);
        selectRow(s);
        // EXPECT rather than ASSERT, because the fatal form cannot be used in a function that
        // returns a value.
        EXPECT_EQ(window->selectedCutSetting(), s);
        return s;
    }
};

} // namespace

TEST_F(QuickCutSettingsTest, SpeedShowsInDisplayUnitsAndStoresMillimetresPerSecond)
{
    SetDisplayUnits(1); // mm/min
    CutSetting *s = vectorLayers[1];
    s->subLayers.first().speed = 30.0f;
    showLayer(s);
    auto *speed = child<QDoubleSpinBox>("sbSpeed");
    // 30 mm/s times 60 is 1800 mm/min.
    EXPECT_DOUBLE_EQ(speed->value(), 1800.0);
    EXPECT_EQ(undoCount(), 0) << "filling the panel records nothing";
    // Back the other way, 1200 mm/min divided by 60 is stored as 20 mm/s.
    speed->setValue(1200.0);
    EXPECT_FLOAT_EQ(s->subLayers.first().speed, 20.0f);
    // The first check describes the layer with the edit in place, the second the layer with it
    // undone.
    checkUndoRedo([&] { EXPECT_FLOAT_EQ(s->subLayers.first().speed, 20.0f); },
                  [&] { EXPECT_FLOAT_EQ(s->subLayers.first().speed, 30.0f); });
}

// The units button from inches per minute to millimetres per minute: the selected layer's speed
// box shows the same speed in the new unit, and the layer keeps it.
TEST_F(QuickCutSettingsTest, TheUnitsButtonReshowsTheSpeedInTheNewUnit)
{
    // Preference and display units are set to the same value, so the switch starts from a
    // consistent state.
    GlobalPrefs->setUnits(3);
    SetDisplayUnits(3);
    window->updateUnitLabels();
    CutSetting *s = vectorLayers[1];
    s->subLayers.first().speed = 10.0f;
    showLayer(s);
    auto *speed = child<QDoubleSpinBox>("sbSpeed");
    // 10 mm/s is 600 mm/min, or about 23.62 inches per minute. The tolerance leaves room for a box
    // that rounds this to 23.6.
    EXPECT_NEAR(speed->value(), 600.0 / 25.4, 0.05) << "at the decimals the box shows";
    window->SwitchUnits();
    EXPECT_EQ(GlobalPrefs->units(), 1);
    EXPECT_NEAR(speed->value(), 600.0, 1e-6);
    // The rounded display must not flow back into the layer: 23.6 inches per minute would come
    // back as about 9.99 mm/s and fail here.
    EXPECT_FLOAT_EQ(s->subLayers.first().speed, 10.0f);
    EXPECT_EQ(undoCount(), 0);
    // TearDown in this class resets the display units but not the preference, so the test does
    // that itself.
    GlobalPrefs->setUnits(0);
}

TEST_F(QuickCutSettingsTest, LeavingAPowerBoxNeverLeavesMinimumAboveMaximum)
{
    CutSetting *s = vectorLayers[1];
    s->subLayers.first().minPower = 30.0f;
    s->subLayers.first().maxPower = 60.0f;
    showLayer(s);
    auto *max = child<QDoubleSpinBox>("sbMaxPower");
    max->setValue(10.0);
    // Setting a value from code does not count as leaving the box, so the signal that ends an edit
    // is sent by hand.
    emit max->editingFinished();
    // Two changes are recorded: the maximum going from 60 to 10, and the minimum following it from
    // 30 to 10 because it would otherwise lie above. Getting both old values back therefore takes
    // two undos.
    EXPECT_EQ(undoCount(), 2);
    EXPECT_FLOAT_EQ(s->subLayers.first().maxPower, 10.0f);
    EXPECT_FLOAT_EQ(s->subLayers.first().minPower, 10.0f);
    GlobalUndoManager.undo();
    GlobalUndoManager.undo();
    EXPECT_FLOAT_EQ(s->subLayers.first().minPower, 30.0f);
    EXPECT_FLOAT_EQ(s->subLayers.first().maxPower, 60.0f);
}

// Three wheel notches over an unfocused Power Max once took 20 % to 27.5 %, and the next job
// burned at that: a layer's value changes by the wheel only in the field with the focus.
TEST_F(QuickCutSettingsTest, TheWheelChangesOnlyTheFocusedField)
{
    window->resize(1400, 900);
    window->show();
    // Qt reports focus on a widget only in the active window, so the window has to be on screen
    // and active before the hasFocus checks mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    CutSetting *s = vectorLayers[1];
    // A reference into the layer's list: adding sub-layers later in the test could move the
    // element and leave it dangling.
    SubLayer &pass = s->subLayers.first();
    pass.speed = 100.0f;
    pass.minPower = 10.0f;
    pass.maxPower = 20.0f;
    pass.numPasses = 2;
    // The interval keeps whatever default it has; only its staying the same matters.
    const float interval = pass.interval;
    showLayer(s);
    // Focus is parked on the layer list so that none of the fields holds it during the loop.
    tree()->setFocus();
    for (const char *name : {"sbSpeed", "sbMaxPower", "sbMinPower", "sbNumberOfPasses", "sbInterval"}) {
        SCOPED_TRACE(name);
        // Looked up by the common base class, since the fields are not all of the same spin box
        // type.
        auto *field = child<QAbstractSpinBox>(name);
        ASSERT_FALSE(field->hasFocus());
        // Three notches one way and one back leave a net two, so a field that did react would not
        // end on its old value by cancelling out.
        turnWheel(field, 3);
        turnWheel(field, -1);
    }
    EXPECT_FLOAT_EQ(pass.speed, 100.0f);
    EXPECT_FLOAT_EQ(pass.minPower, 10.0f);
    EXPECT_FLOAT_EQ(pass.maxPower, 20.0f);
    EXPECT_EQ(pass.numPasses, 2);
    EXPECT_FLOAT_EQ(pass.interval, interval);
    EXPECT_EQ(undoCount(), 0);

    auto *max = child<QDoubleSpinBox>("sbMaxPower");
    max->setFocus();
    ASSERT_TRUE(max->hasFocus());
    turnWheel(max, 1);
    EXPECT_FLOAT_EQ(pass.maxPower, 22.5f) << "one step of 2.5 in the focused field";
}

TEST_F(QuickCutSettingsTest, ImageIntervalIsOneGroupWithTheDpi)
{
    CutSetting *s = imageLayers[2];
    s->subLayers.first().interval = 0.2f;
    s->dpi = 127.0f;
    showLayer(s);
    auto *interval = child<QNumEntry>("sbInterval");
    ASSERT_TRUE(interval->isEnabled());
    // An image layer's interval and DPI describe the same spacing: 25.4 / 0.2 is 127 DPI, and 25.4
    // / 0.1 is 254.
    interval->setValueInUnits(0.1f, QNumEntry::Units_Millimetres);
    emit interval->editingFinished();
    // Fatal, because the next checks look at the newest undo entry. Interval and DPI change
    // together inside one group, so a single undo restores both.
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Set scan interval"));
    EXPECT_EQ(GlobalUndoManager.newestUndo()->kind(), UndoNode::Kind_Group);
    EXPECT_NEAR(s->subLayers.first().interval, 0.1f, 1e-6f);
    EXPECT_NEAR(s->dpi, 254.0f, 0.01f);
    checkUndoRedo([&] { EXPECT_NEAR(s->dpi, 254.0f, 0.01f); }, [&] {
        EXPECT_FLOAT_EQ(s->dpi, 127.0f);
        EXPECT_FLOAT_EQ(s->subLayers.first().interval, 0.2f);
    });
}

TEST_F(QuickCutSettingsTest, IntervalRangeFollowsTheDevice)
{
    auto *interval = child<QNumEntry>("sbInterval");
    Protocol_JCZFiber galvo;
    // The null device comes last, so CurrentProtocol no longer points at the local galvo object
    // when the test ends.
    const struct { Protocol *device; float lowest; const char *text; } rows[] = {
        {&galvo, 0.001f, "0.0010"},
        {nullptr, 0.01f, "0.010"},
    };
    for (const auto &r : rows) {
        CurrentProtocol = r.device;
        window->fitLayerListToDevice();
        // 0.0001 mm lies below both lower limits and is raised to the row's own: 0.001 shown with
        // four decimals for the galvo, 0.01 with three without a device.
        interval->setValueInUnits(0.0001f, QNumEntry::Units_Millimetres);
        EXPECT_EQ(interval->editor()->text(), QLatin1String(r.text));
        // The upper limit is the same for both rows: 1000 mm is brought down to 100.
        interval->setValueInUnits(1000.0f, QNumEntry::Units_Millimetres);
        EXPECT_NEAR(interval->valueInUnits(QNumEntry::Units_Millimetres), 100.0f, 1e-4f);
    }
}

TEST_F(QuickCutSettingsTest, GalvoFrequencyShowsKilohertz)
{
    Protocol_JCZFiber galvo;
    CurrentProtocol = &galvo;
    CutSetting *s = vectorLayers[1];
    // The layer stores hertz while the box shows kilohertz: 20000 appears as 20, and a typed 30 is
    // stored as 30000.
    s->subLayers.first().frequency = 20000;
    showLayer(s);
    auto *frequency = child<QDoubleSpinBox>("sbFrequency");
    EXPECT_DOUBLE_EQ(frequency->value(), 20.0);
    type(frequency, QStringLiteral("30"));
    EXPECT_EQ(s->subLayers.first().frequency, 30000);
    // How many steps the typing records is not part of this test, so it undoes until nothing is
    // left.
    while (GlobalUndoManager.canUndo())
        GlobalUndoManager.undo();
    EXPECT_EQ(s->subLayers.first().frequency, 20000);
}

TEST_F(QuickCutSettingsTest, LinkedLayerShowsItsLibraryEntry)
{
    CutLibraryEntry entry;
    entry.material = QStringLiteral("Slate");
    // A thickness of -1 is what appears as "no thickness" in the link text.
    entry.thickness = -1.0f;
    entry.description = QStringLiteral("Photo");
    quickEntry = &entry;
    FindCutLibraryEntry = &findQuick;
    CutSetting *s = vectorLayers[1];
    s->LinkPath = entry.path();
    showLayer(s);
    EXPECT_EQ(child<QStackedWidget>("stackCutInfo")->currentIndex(), 1);
    EXPECT_EQ(child<QLabel>("lblLinkPath")->text(), QStringLiteral("Linked to: Slate > no thickness > Photo"));
}

// Unlink on the linked layer's page: the layer's own values come back in the panel and the list,
// as one undo step that links it again. The entry is in the program's loaded library and the
// layer is in use by a shape of the document.
TEST_F(QuickCutSettingsTest, UnlinkShowsTheLayersOwnValuesAgain)
{
    // The loaded library outlives this test, so its modified flag is kept here and put back at the
    // end.
    const bool libraryModified = LoadedCutLibrary().modified;
    CutSetting setting;
    // The entry holds 7 and 90, the layer itself 50 and 10, so each text shows which of the two it
    // came from.
    setting.subLayers.first().speed = 7.0f;
    setting.subLayers.first().maxPower = 90.0f;
    CutLibraryEntry *entry = LoadedCutLibrary().addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"),
                                                         QString(), setting, false);
    ASSERT_NE(entry, nullptr);
    const int entryId = entry->id;
    CutSetting *s = vectorLayers[1];
    s->LinkPath = entry->path();
    s->subLayers.first().speed = 50.0f;
    s->subLayers.first().maxPower = 10.0f;
    // The rectangle puts the layer in use, where showLayer would only set the count by hand.
    addRect(1);
    SendLaserEvent(LE_LayersChanged);
    selectRow(s);
    ASSERT_EQ(window->selectedCutSetting(), s);
    auto *pages = child<QStackedWidget>("stackCutInfo");
    ASSERT_EQ(pages->currentIndex(), 1);
    // While linked, the list shows the entry's speed and maximum power although the layer's own
    // values differ.
    EXPECT_EQ(tree()->topLevelItem(0)->text(3), QStringLiteral("7.0 / 90.0"));

    child<QPushButton>("pbUnlinkLayer")->click();
    EXPECT_TRUE(s->LinkPath.isEmpty());
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbSpeed")->value(), 50.0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbMaxPower")->value(), 10.0);
    EXPECT_EQ(tree()->topLevelItem(0)->text(3), QStringLiteral("50.0 / 10.0"));

    GlobalUndoManager.undo();
    EXPECT_EQ(s->LinkPath, entry->path());
    selectRow(s);
    EXPECT_EQ(pages->currentIndex(), 1);
    // The link is cleared before the entry is removed, so the layer is not left pointing at a path
    // the library no longer holds.
    s->LinkPath.clear();
    LoadedCutLibrary().removeEntry(entryId);
    LoadedCutLibrary().modified = libraryModified; // the later windows have no library to save
}

TEST_F(QuickCutSettingsTest, ToolLayerDisablesThePanel)
{
    showLayer(vectorLayers[30]);
    EXPECT_FALSE(child<QWidget>("gbCutInfoBox")->isEnabled());
    // Selecting an ordinary layer afterwards shows that the panel is enabled again, not left off
    // by the tool layer.
    showLayer(vectorLayers[2]);
    EXPECT_TRUE(child<QWidget>("gbCutInfoBox")->isEnabled());
}

TEST_F(QuickCutSettingsTest, DraggingATabSwapsSubLayersInOneStep)
{
    CutSetting *s = vectorLayers[1];
    s->subLayers.first().subname = QStringLiteral("outline");
    SubLayer fill;
    fill.type = 1;
    fill.suboutput = false;
    s->subLayers.append(fill);
    showLayer(s);
    auto *tabs = child<QTabBar>("tabCuts");
    ASSERT_EQ(tabs->count(), 2);
    // A tab shows its position and then the sub-layer's name, or the kind of cut when the name is
    // empty, as for the second one.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("1 outline"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("2 Fill"));
    EXPECT_EQ(tabs->tabTextColor(1), QColor(Qt::red)) << "a sub-layer without output";
    // Moving the tab must reorder the layer's list as well and renumber both tabs: "2 Fill"
    // becomes "1 Fill".
    tabs->moveTab(1, 0);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(s->subLayers.at(0).type, 1);
    EXPECT_EQ(s->subLayers.at(1).subname, QStringLiteral("outline"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("1 Fill"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("2 outline"));
    checkUndoRedo([&] { EXPECT_EQ(s->subLayers.at(0).type, 1); }, [&] { EXPECT_EQ(s->subLayers.at(0).type, 0); });
}

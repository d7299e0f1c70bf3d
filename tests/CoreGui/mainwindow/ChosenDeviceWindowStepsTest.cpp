// The layer panel for devices chosen in the real window's device box: on a machine with two lasers
// the laser buttons choose whose powers and switch the quick settings show and edit; the list's
// speed/power cell and the speed box by default speeds, default powers and a galvo's speed limit;
// the cut settings editor opened from a row, with the listed layers, its changes as one step.
#include "DeviceWindowFixture.h"

#include "CutSettingEdit.h"
#include "FakeJobProtocol.h"
#include "NextModal.h"
#include "ProtocolDescriptor.h"
#include "UndoChangeTabs.h"
#include "UndoGroup.h"
#include "WaitFor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>

namespace {

class ChosenDevice : public FakeJobProtocol
{
public:
    ChosenDevice() { galvo = asGalvo; }
    int LaserCount() override { return lasers; }
    int LaserMask() override { return lasers > 1 ? 3 : 1; }
    bool SupportsDefaultSpeed() override { return defaults; }
    bool SupportsDefaultPower() override { return defaults; }
    bool HasFileStorage() override { return queues; }
    bool QueuesJobFiles() override { return queues; }
    static inline int lasers = 2;
    static inline bool queues = false;
    static inline bool defaults = false;
    static inline bool asGalvo = false;
};

const ProtocolDescriptor chosenDeviceType(QStringLiteral("Chosen Window Machine"), QString(), 3, 4,
                                      []() -> Protocol * { return new ChosenDevice; });

class ChosenDeviceWindow : public DeviceWindowTest
{
protected:
    void TearDown() override
    {
        DeviceWindowTest::TearDown();
        ChosenDevice::lasers = 2;
        ChosenDevice::defaults = false;
        ChosenDevice::asGalvo = false;
        ChosenDevice::queues = false;
    }
    DeviceProfile *choose(const QString &displayName, int lasers, float maxSpeed = 0.0f)
    {
        ChosenDevice::lasers = lasers;
        DeviceProfile *profile = addDevice(QStringLiteral("Chosen Window Machine"), displayName);
        if (maxSpeed > 0.0f)
            profile->SetFloat("MaxSpeed", maxSpeed);
        EXPECT_TRUE(chooseDevice(displayName));
        EXPECT_EQ(CurrentDevice, profile);
        return profile;
    }
    double shown(const char *box) { return child<QDoubleSpinBox>(box)->value(); }
};

} // namespace

TEST_F(ChosenDeviceWindow, LaserButtonsChooseWhosePowersAreShownAndEdited)
{
    choose(QStringLiteral("Twin"), 2);
    auto *laser1 = child<QRadioButton>("rbLaser1");
    auto *laser2 = child<QRadioButton>("rbLaser2");
    auto *enabled = child<QCheckBox>("cbLaserEnabled");
    EXPECT_FALSE(laser2->isHidden());
    EXPECT_FALSE(enabled->isHidden());
    EXPECT_TRUE(laser1->isChecked());

    CutSetting *s = vectorLayers[1];
    SubLayer &sub = s->subLayers.first();
    sub.minPower = 10, sub.maxPower = 50, sub.minPower2 = 5, sub.maxPower2 = 25;
    sub.enableLaser1 = true, sub.enableLaser2 = true;
    addRect(1);
    SendLaserEvent(LE_LayersChanged);
    selectRow(s);
    ASSERT_EQ(window->selectedCutSetting(), s);
    EXPECT_DOUBLE_EQ(shown("sbMinPower"), 10.0);
    EXPECT_DOUBLE_EQ(shown("sbMaxPower"), 50.0);

    const int before = undoCount();
    laser2->click();
    EXPECT_DOUBLE_EQ(shown("sbMinPower"), 5.0);
    EXPECT_DOUBLE_EQ(shown("sbMaxPower"), 25.0);
    EXPECT_EQ(undoCount(), before) << "choosing the laser records nothing";

    // Laser 2's minimum, raised above its maximum, lifts that maximum; laser 1 keeps its own.
    type(child<QDoubleSpinBox>("sbMinPower"), QStringLiteral("30"));
    EXPECT_FLOAT_EQ(sub.minPower2, 30.0f);
    EXPECT_FLOAT_EQ(sub.maxPower2, 30.0f);
    EXPECT_FLOAT_EQ(sub.minPower, 10.0f);
    EXPECT_FLOAT_EQ(sub.maxPower, 50.0f);
    enabled->click();
    EXPECT_FALSE(sub.enableLaser2);
    EXPECT_TRUE(sub.enableLaser1);

    laser1->click();
    EXPECT_DOUBLE_EQ(shown("sbMinPower"), 10.0);
    EXPECT_DOUBLE_EQ(shown("sbMaxPower"), 50.0);
    EXPECT_TRUE(enabled->isChecked());
    type(child<QDoubleSpinBox>("sbMaxPower"), QStringLiteral("45"));
    EXPECT_FLOAT_EQ(sub.maxPower, 45.0f);
    EXPECT_FLOAT_EQ(sub.maxPower2, 30.0f);

    // Every change is undone back to the start.
    while (undoCount() > before)
        GlobalUndoManager.undo();
    EXPECT_FLOAT_EQ(sub.minPower2, 5.0f);
    EXPECT_FLOAT_EQ(sub.maxPower2, 25.0f);
    EXPECT_FLOAT_EQ(sub.maxPower, 50.0f);
    EXPECT_TRUE(sub.enableLaser2);

    // One laser: the choice is gone and laser 1 is the one edited.
    laser2->click();
    choose(QStringLiteral("Single"), 1);
    EXPECT_TRUE(laser2->isHidden());
    EXPECT_TRUE(enabled->isHidden());
    EXPECT_TRUE(laser1->isChecked());
    EXPECT_TRUE(enabled->isChecked());
}

// The layer's speed and power as the list's cell and the panel show them, by what the chosen
// device offers: its default speeds and powers, its second laser and a galvo's speed limit.
TEST_F(ChosenDeviceWindow, CellAndSpeedBoxFollowTheDevicesDefaultsAndLimits)
{
    const struct
    {
        const char *what;
        int lasers;
        bool defaults, galvo;
        float maxSpeed;        // the galvo profile's "MaxSpeed", 0 for none
        float speed;           // mm/s
        bool defaultSpeed, defaultPower1, defaultPower2, laser1On;
        const char *cell;
        bool speedEnabled;
        double speedShown;
    } rows[] = {
        {"defaults flagged on a device without them", 1, false, false, 0, 80, true, true, true, true, "80.0 / 35.0",
         true, 80},
        {"the device's default speed and power", 1, true, false, 0, 80, true, true, false, true, "--- / ---", false, 80},
        {"own speed, default power", 1, true, false, 0, 80, false, true, false, true, "80.0 / ---", true, 80},
        {"laser 2 alone shows its power", 2, false, false, 0, 80, false, false, false, false, "80.0 / 22.0", true, 80},
        {"laser 2 alone on its default", 2, true, false, 0, 80, false, false, true, false, "80.0 / ---", true, 80},
        {"one laser ignores laser 2", 1, true, false, 0, 80, false, false, true, false, "80.0 / 35.0", true, 80},
        {"a galvo's speed limit", 1, false, true, 2000, 3000, false, false, false, true, "3000.0 / 35.0", true, 2000},
    };
    CutSetting *s = vectorLayers[1];
    addRect(1);
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ChosenDevice::defaults = row.defaults;
        ChosenDevice::asGalvo = row.galvo;
        choose(QStringLiteral("Device %1").arg(++n), row.lasers, row.maxSpeed);
        SubLayer &sub = s->subLayers.first();
        sub.speed = row.speed;
        sub.maxPower = 35.0f, sub.maxPower2 = 22.0f;
        sub.defaultSpeed = row.defaultSpeed;
        sub.defaultPower1 = row.defaultPower1, sub.defaultPower2 = row.defaultPower2;
        sub.enableLaser1 = row.laser1On, sub.enableLaser2 = true;
        SendLaserEvent(LE_LayersChanged);
        ASSERT_EQ(rowNames(), QStringList{"C01"});
        selectRow(s);
        EXPECT_EQ(tree()->topLevelItem(0)->text(3), QLatin1String(row.cell));
        auto *speed = child<QDoubleSpinBox>("sbSpeed");
        EXPECT_EQ(speed->isEnabled(), row.speedEnabled);
        EXPECT_DOUBLE_EQ(speed->value(), row.speedShown);
        tree()->clearSelection();
    }
}

// A double-click on a row hands the editor every listed layer but the tool layer, showing the
// clicked one; speeds typed for two layers become one "Change cut settings" step; a pass added
// in the editor rebuilds the list, where the layer now reads "Multi".
TEST_F(ChosenDeviceWindow, EditorGetsTheListedLayersAndItsChangesAreOneStep)
{
    choose(QStringLiteral("Shop"), 1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    CutSetting *first = vectorLayers[1];
    CutSetting *second = vectorLayers[2];
    first->subLayers.first().speed = 100.0f;
    second->subLayers.first().speed = 100.0f;
    addRect(1);
    addRect(2);
    addRect(30);
    SendLaserEvent(LE_LayersChanged);
    ASSERT_EQ(rowNames(), (QStringList{"C01", "C02", "T1"}));
    auto rowPoint = [this](int row) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return tree()->visualRect(tree()->model()->index(row, 3)).center();
    };
    auto typeSpeed = [](CutSettingEdit *d, const char *text) {
        auto *box = d->findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(text));
        QTest::keyClick(box, Qt::Key_Return);
    };
    auto ok = [](CutSettingEdit *d) {
        d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    };

    bool opened = false;
    QVector<CutSetting *> handed;
    int shownFirst = -1;
    onNextModal<CutSettingEdit>([&](CutSettingEdit *d) {
        opened = true;
        handed = d->sourceSettings;
        shownFirst = d->currentIndex;
        typeSpeed(d, "42");
        d->findChild<QListWidget *>(QStringLiteral("lwPalette"))->setCurrentRow(0);
        typeSpeed(d, "17");
        ok(d);
    });
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    ASSERT_TRUE(opened);
    EXPECT_EQ(handed, (QVector<CutSetting *>{first, second})) << "the tool layer is not edited";
    EXPECT_EQ(shownFirst, 1) << "the clicked layer is shown first";
    EXPECT_FLOAT_EQ(first->subLayers.first().speed, 17.0f);
    EXPECT_FLOAT_EQ(second->subLayers.first().speed, 42.0f);
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.newestUndo()->name(), QLatin1String("Change cut settings"));
    GlobalUndoManager.undo();
    EXPECT_FLOAT_EQ(first->subLayers.first().speed, 100.0f);
    EXPECT_FLOAT_EQ(second->subLayers.first().speed, 100.0f);

    opened = false;
    onNextModal<CutSettingEdit>([&](CutSettingEdit *d) {
        opened = true;
        d->findChild<QToolButton *>(QStringLiteral("btnAddSubLayer"))->click();
        ok(d);
    });
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    ASSERT_TRUE(opened);
    EXPECT_EQ(first->subLayers.size(), 2);
    ASSERT_EQ(rowNames(), (QStringList{"C01", "C02", "T1"}));
    EXPECT_EQ(tree()->topLevelItem(0)->text(3), QLatin1String("Multi")) << "the list was rebuilt";
    GlobalUndoManager.undo();
    EXPECT_EQ(first->subLayers.size(), 1);
}

// A pass added in the editor changes the number of sub-layers: the list is rebuilt, which puts
// the quick settings back on the first pass. A row refresh alone would leave the panel on the
// pass shown before and read "Multi" all the same.
TEST_F(ChosenDeviceWindow, PassAddedInTheEditorRebuildsTheListOnTheFirstPass)
{
    choose(QStringLiteral("Shop"), 1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    CutSetting *layer = vectorLayers[4];
    layer->subLayers.first().speed = 11.0f;
    SubLayer second;
    second.speed = 22.0f;
    layer->subLayers.append(second);
    addRect(4);
    SendLaserEvent(LE_LayersChanged);
    ASSERT_EQ(rowNames(), QStringList{"C04"});
    selectRow(layer);
    auto *tabs = child<QTabBar>("tabCuts");
    ASSERT_EQ(tabs->count(), 2);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(tabs->currentIndex(), 1);
    ASSERT_DOUBLE_EQ(shown("sbSpeed"), 22.0);

    bool opened = false;
    onNextModal<CutSettingEdit>([&](CutSettingEdit *d) {
        opened = true;
        d->findChild<QToolButton *>(QStringLiteral("btnAddSubLayer"))->click();
        d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QPoint cell = tree()->visualRect(tree()->model()->index(0, 3)).center();
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_TRUE(opened);
    ASSERT_EQ(layer->subLayers.size(), 3);
    EXPECT_EQ(tree()->topLevelItem(0)->text(3), QLatin1String("Multi"));
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(shown("sbSpeed"), 11.0);
}

// Automatic tabs of a layer changed in the editor reach the shapes on it: the tab count typed
// there is what the shape carries after OK, the editor's previews leave the real tabs alone on
// Cancel, and one undo gives the old tabs back.
TEST_F(ChosenDeviceWindow, TabCountChangedInTheEditorRetabsTheLayersShapes)
{
    choose(QStringLiteral("Shop"), 1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    CutSetting *layer = vectorLayers[3];
    layer->subLayers.first().tabsEnabled = true;
    layer->layerTabs.tabsEnabled = true;
    layer->layerTabs.manualTabs = false;
    layer->layerTabs.tabsUseSpacing = false;
    layer->layerTabs.tabCount = 2;
    auto *rect = new RectShape(40.0f, 30.0f);
    rect->cutSetting = layerCutSetting(3, false);
    CurrentDocument->addShape(rect, true);
    SendLaserEvent(LE_LayersChanged);
    ASSERT_EQ(rowNames(), QStringList{"C03"});
    ASSERT_EQ(rect->tabPositions(false, false).size(), 2);
    auto rowPoint = [this] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return tree()->visualRect(tree()->model()->index(0, 3)).center();
    };
    auto setCount = [](CutSettingEdit *d, const char *count) {
        d->findChild<QRadioButton *>(QStringLiteral("rbTabUseCount"))->click();
        auto *box = d->findChild<QSpinBox *>(QStringLiteral("sbTabCount"));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(count));
    };
    auto editWith = [&](const char *count, QDialogButtonBox::StandardButton button) {
        bool opened = false;
        onNextModal<CutSettingEdit>([&](CutSettingEdit *d) {
            opened = true;
            setCount(d, count);
            d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(button)->click();
        });
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint());
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint());
        EXPECT_TRUE(opened);
    };

    editWith("6", QDialogButtonBox::Cancel);
    EXPECT_EQ(rect->tabPositions(false, false).size(), 2) << "Cancel leaves the shape's tabs";
    EXPECT_EQ(undoCount(), 0);

    editWith("4", QDialogButtonBox::Ok);
    EXPECT_EQ(layer->layerTabs.tabCount, 4);
    EXPECT_EQ(rect->tabPositions(false, false).size(), 4) << "the shape is tabbed again from the new count";
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    EXPECT_EQ(layer->layerTabs.tabCount, 2);
    EXPECT_EQ(rect->tabPositions(false, false).size(), 2);

    // Manual tabs chosen in the editor: the shapes on the layer keep the tabs they have, as
    // tabs of their own, until that is undone.
    ASSERT_FALSE(UndoChangeTabs::activeListManual(rect));
    bool opened = false;
    onNextModal<CutSettingEdit>([&](CutSettingEdit *d) {
        opened = true;
        d->findChild<QRadioButton *>(QStringLiteral("rbTabsManual"))->click();
        d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint());
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(layer->layerTabs.manualTabs);
    EXPECT_TRUE(UndoChangeTabs::activeListManual(rect));
    EXPECT_EQ(rect->tabPositions(false, false).size(), 2);
    GlobalUndoManager.undo();
    EXPECT_FALSE(layer->layerTabs.manualTabs);
    EXPECT_FALSE(UndoChangeTabs::activeListManual(rect));
}

// Clear All Tabs in the editor, asked and confirmed: Cancel keeps the shape's hand-placed tabs,
// OK removes them as part of the one editor step, and undo puts them back.
TEST_F(ChosenDeviceWindow, ClearAllTabsInTheEditorRemovesTheHandPlacedTabs)
{
    choose(QStringLiteral("Shop"), 1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    CutSetting *layer = vectorLayers[5];
    layer->subLayers.first().tabsEnabled = true;
    layer->layerTabs.tabsEnabled = true;
    layer->layerTabs.manualTabs = true;
    auto *rect = new RectShape(40.0f, 30.0f); // its outline runs from (-20, -15) to (20, 15)
    rect->cutSetting = layerCutSetting(5, false);
    CurrentDocument->addShape(rect, true);
    rect->addTab(Point2(0.0f, -15.0f), true);
    rect->addTab(Point2(0.0f, 15.0f), true);
    SendLaserEvent(LE_LayersChanged);
    ASSERT_EQ(rowNames(), QStringList{"C05"});
    ASSERT_EQ(rect->tabPositions(false, false).size(), 2);
    auto rowPoint = [this] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return tree()->visualRect(tree()->model()->index(0, 3)).center();
    };
    auto clearWith = [&](QDialogButtonBox::StandardButton button) {
        bool opened = false;
        script.answerMessage(true);
        onNextModal<CutSettingEdit>([&](CutSettingEdit *d) {
            opened = true;
            d->findChild<QPushButton *>(QStringLiteral("pbClearAllTabs"))->click();
            d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(button)->click();
        });
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint());
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint());
        EXPECT_TRUE(opened);
    };

    clearWith(QDialogButtonBox::Cancel);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().last().title, QLatin1String("Clear All Tabs"));
    EXPECT_EQ(rect->tabPositions(false, false).size(), 2) << "the editor cleared only its preview";
    EXPECT_EQ(undoCount(), 0);

    clearWith(QDialogButtonBox::Ok);
    EXPECT_EQ(script.questions().size(), 2);
    EXPECT_TRUE(rect->tabPositions(false, false).isEmpty());
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    EXPECT_EQ(rect->tabPositions(false, false).size(), 2);
}

// A controller that queues the files it stores: the Laser Files dock's run button reads "Queue",
// and keeps saying so over a language change (the form's own text would say "Start" for a button
// that queues); a controller without stored files leaves the dock disabled.
TEST_F(ChosenDeviceWindow, QueuingControllerNamesTheFilesDocksRunButton)
{
    ChosenDevice::queues = true;
    choose(QStringLiteral("Queuing"), 1);
    auto *files = child<QDockWidget>("dwLaserFiles");
    auto *run = namedChild<QPushButton>(files, "pbRun");
    EXPECT_TRUE(files->isEnabled());
    EXPECT_EQ(run->text(), QLatin1String("Queue"));
    QAction *esperanto = nullptr;
    for (QAction *a : child<QMenu>("menuLanguage")->actions())
        if (a->data().toString() == QLatin1String("eo"))
            esperanto = a;
    ASSERT_NE(esperanto, nullptr) << "the test programs' languages folder holds eo";
    // The window retranslates on the language change event that follows the menu entry.
    auto *selectAll = child<QAction>("actionSelect_All");
    esperanto->trigger();
    ASSERT_TRUE(waitFor([&] { return selectAll->text() == QStringLiteral("Elekti &ĉion"); }));
    EXPECT_EQ(run->text(), QLatin1String("Queue"));
    QAction english;
    english.setData(QStringLiteral("en"));
    window->slotLanguageChanged(&english);
    ASSERT_TRUE(waitFor([&] { return selectAll->text() == QStringLiteral("Select &All"); }));
    ChosenDevice::queues = false;
    choose(QStringLiteral("Plain"), 1);
    EXPECT_FALSE(files->isEnabled());
    EXPECT_EQ(run->text(), QLatin1String("Start"));
}

// With no layer row selected the panel is disabled; its minimum power shows without a device and
// for a device with minimum powers, and is hidden for one without.
TEST_F(ChosenDeviceWindow, WithoutASelectedLayerThePanelIsDisabled)
{
    addRect(1);
    SendLaserEvent(LE_LayersChanged);
    auto *group = child<QWidget>("gbCutInfoBox");
    auto *minBox = child<QDoubleSpinBox>("sbMinPower");
    tree()->clearSelection();
    ASSERT_EQ(window->selectedCutSetting(), nullptr);
    EXPECT_FALSE(group->isEnabled());
    EXPECT_TRUE(minBox->isVisibleTo(group)) << "no device: shown";

    choose(QStringLiteral("No minimum"), 1);
    selectRow(vectorLayers[1]);
    EXPECT_TRUE(group->isEnabled());
    tree()->clearSelection();
    EXPECT_FALSE(group->isEnabled());
    EXPECT_FALSE(minBox->isVisibleTo(group)) << "a device without minimum powers";
}

/*
 * Checks the standard cut settings editor, above all that opening a layer and pressing OK changes
 * nothing the user did not change. Tests build layers, open the dialog with a device or with
 * nullptr, act on widgets by name, press OK or Cancel, and compare dialog->cutSettings with the
 * input. The layers passed in stay as they were and serve as the reference. Display units, the
 * preferences and CurrentDevice are shared state that steers the dialog, so tests set them before
 * opening it. Fixture supplies richly filled layers for the round trips, and CapabilityProtocol
 * stands for a device whose features are switched one by one.
 */
#include "CutSettingEditFixture.h"

#include "CutLibraryEntry.h"
#include "DeviceProfile.h"
#include "ProgramPointers.h"
#include "WheelTurn.h"

#include <QApplication>
#include <QGroupBox>
#include <QTest>

namespace {

// A vector layer of Line, Fill and Offset Fill passes with values off every default, and an
// image layer, as a user would have set them.
struct Fixture
{
    std::unique_ptr<CutSetting> vector = CutSettingEditTest::layer(3);
    std::unique_ptr<CutSetting> image = CutSettingEditTest::layer(5, 4);

    Fixture()
    {
        // Refers to a pass inside the layer's own list. The passes appended further down may move
        // that list's elements, so write everything through this reference before then.
        SubLayer &line = vector->subLayers[0];
        line.speed = 37.5f;
        line.minPower = 12.5f;
        line.maxPower = 66.25f;
        line.minPower2 = 7.5f;
        line.maxPower2 = 45.0f;
        line.numPasses = 3;
        line.zOffset = 1.25f;
        line.zPerPass = 0.5f;
        line.kerf = 0.075f;
        line.overcut = 0.35f;
        line.uOffset = 4.0f;
        line.startDelay = 250.0f;
        line.endDelay = 12.34f;
        line.throughPower = 33.0f;
        line.enableCutThroughStart = true;
        line.frequency = 12345;
        line.overrideFrequency = true;
        line.PPI = 370;
        line.enablePPI = true;
        line.leadIn = true;
        line.leadLength = 2.3f;
        line.leadAngle = 15.0f;
        line.leadStyle = 0;
        line.dotTime = 3.5f;
        line.dotSpacing = 0.35f;
        line.tabsEnabled = true;
        line.blowerSpeedOverride = true;
        line.blowerSpeedPercent = 55.5f;
        line.subname = QStringLiteral("Outline");
        // Interval, angle, overscan and ramp matter for a Fill, so this pass takes values through
        // the Fill page that the Line pass does not use.
        SubLayer fill;
        fill.type = 1;
        fill.speed = 250.0f;
        fill.interval = 0.08f;
        fill.angle = 45.0f;
        fill.numPasses = 2;
        fill.crossHatch = true;
        fill.overscan = true;
        fill.overscanPercent = 3.5f;
        fill.scanOpt = 1;
        fill.rampLength = 1.5f;
        fill.rampOuter = true;
        fill.floodFill = true;
        fill.zOffset = -0.75f;
        SubLayer offset;
        offset.type = 2;
        offset.speed = 180.0f;
        offset.interval = 0.15f;
        // A pass with its output off, so that the round trip also covers this flag in its unusual
        // state.
        offset.suboutput = false;
        vector->subLayers << fill << offset;
        vector->layerTabs.tabCount = 4;
        vector->layerTabs.tabCountMax = 9;
        vector->layerTabs.tabSize = 0.8f;
        vector->layerTabs.tabSpacing = 35.0f;
        vector->layerTabs.manualTabs = false;
        // Called after the passes and tab values are complete, since it works from what the layer
        // holds at that moment.
        vector->updateTabsEnabled();

        SubLayer &scan = image->subLayers[0];
        scan.speed = 420.0f;
        // 25.4 / 300 is about 0.0847 mm, the line distance that belongs to the 300 dpi set below.
        // The two describe the same resolution and have to be changed together.
        scan.interval = 25.4f / 300.0f;
        scan.angle = 90.0f;
        scan.numPasses = 2;
        scan.dotWidth = 0.05f;
        scan.useDotCorrection = true;
        scan.scanOpt = 0;
        image->dpi = 300.0f;
        image->ditherMode = 5;
        image->negative = true;
        image->cellsPerInch = 65.0f;
        image->halftoneAngle = 30.0f;
    }
};

// Turns the ids of the differing fields into text for the failure message, which otherwise would
// say only that the list was not empty.
QString diffText(const CutSetting &a, const CutSetting &b)
{
    QStringList ids;
    for (int id : a.diff(b))
        ids << QString::number(id);
    return ids.join(QLatin1Char(' '));
}

} // namespace

// Load then OK changes nothing, in every display unit, with every control shown or none.
TEST_F(CutSettingEditTest, LayersSurviveLoadAndOkInEveryDisplayUnit)
{
    CapabilityProtocol everything;
    everything.enableAll();
    // The casts give both entries the same type; a braced list of a CapabilityProtocol pointer and
    // a bare nullptr would not compile here. With the null device many controls are hidden, and
    // their values must survive too.
    for (Protocol *device : {static_cast<Protocol *>(&everything), static_cast<Protocol *>(nullptr)}) {
        for (int units = 0; units < 6; ++units) {
            SCOPED_TRACE(testing::Message() << "units " << units << (device ? " all capabilities" : " no device"));
            SetDisplayUnits(units);
            Fixture f;
            // Copied before opening, because the dialog is given pointers to the layers themselves
            // and a later copy would hide a change made to them.
            const CutSetting vectorBefore(*f.vector);
            const CutSetting imageBefore(*f.image);
            open({f.vector.get(), f.image.get()}, 0, device);
            // Visit every pass of the vector layer, then the image layer, then OK.
            for (int tab : {1, 2, 0})
                tabs()->setCurrentIndex(tab);
            // Each move between tabs, and this move to the other layer, stores what is shown and
            // loads the next. Rounding in any box would pile up here and show in the diff.
            w<QListWidget>("lwPalette")->setCurrentRow(1);
            pressOk();
            ASSERT_EQ(dialog->cutSettings.size(), 2);
            EXPECT_TRUE(dialog->cutSettings[0].diff(vectorBefore).isEmpty())
                << diffText(dialog->cutSettings[0], vectorBefore).toStdString();
            // The image layer passes through a different page, with its own dpi, halftone and dot
            // width fields, so it is compared separately.
            EXPECT_TRUE(dialog->cutSettings[1].diff(imageBefore).isEmpty())
                << diffText(dialog->cutSettings[1], imageBefore).toStdString();
            EXPECT_EQ(dialog->cutSettings[0].subLayers.size(), 3);
            EXPECT_TRUE(f.vector->diff(vectorBefore).isEmpty()) << "the given layers are not touched";
        }
    }
}

// Wheel notches over number and choice fields without the focus change no layer value; the
// field with the focus takes them.
TEST_F(CutSettingEditTest, TheWheelChangesOnlyTheFocusedField)
{
    CapabilityProtocol everything;
    everything.enableAll();
    Fixture f;
    const CutSetting before(*f.vector);
    open({f.vector.get()}, 0, &everything);
    // The dialog must be on screen and active, because focus, which this test is about, is only
    // given to widgets of an active window.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QApplication::setActiveWindow(dialog.get());
    // Parks the focus on the layer list, so that none of the fields turned below has it.
    w<QListWidget>("lwPalette")->setFocus();
    int turned = 0;
    // Goes through all children at any depth, so fields added to the dialog later are covered
    // without a list of names.
    for (QWidget *field : dialog->findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractSpinBox *>(field) && !qobject_cast<QComboBox *>(field))
            continue;
        SCOPED_TRACE(field->objectName().toStdString());
        // Strong focus means by Tab or click. The default of spin boxes and combo boxes also takes
        // focus from the wheel, and then the first notch would make a field the focused one. This
        // is checked for hidden and disabled fields too.
        EXPECT_EQ(field->focusPolicy(), Qt::StrongFocus) << "a wheel turn gives no focus";
        if (!field->isVisible() || !field->isEnabled() || field->hasFocus())
            continue;
        // Three notches up and one down leave two, so a field that does react cannot end up back
        // at its old value by chance.
        turnWheel(field, 3);
        turnWheel(field, -1);
        ++turned;
    }
    // Guards against a loop that skipped all fields and so proved nothing.
    EXPECT_GT(turned, 10);
    pressOk();
    ASSERT_EQ(dialog->cutSettings.size(), 1);
    EXPECT_TRUE(dialog->cutSettings[0].diff(before).isEmpty()) << diffText(dialog->cutSettings[0], before).toStdString();

    open({f.vector.get()}, 0, &everything);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QApplication::setActiveWindow(dialog.get());
    QDoubleSpinBox *speed = dbox("sbSpeed");
    // The counterpart: with the focus, one notch must move the value by exactly one step of the
    // box.
    speed->setFocus();
    ASSERT_TRUE(speed->hasFocus());
    const double shown = speed->value();
    turnWheel(speed, 1);
    EXPECT_DOUBLE_EQ(speed->value(), shown + speed->singleStep());
}

TEST_F(CutSettingEditTest, IntervalsFrequenciesAndSpeedsInDisplayUnits)
{
    CapabilityProtocol device;
    device.frequency = true;
    // Worked for 0.1 mm and 100 mm/s: units 1 and 5 count speed per minute, 100 * 60 = 6000; unit
    // 2 divides by 25.4, giving 0.003937 and 3.937; unit 3 does both, 6000 / 25.4 = 236.2.
    const struct { int units; double interval; double speed; } rows[] = {
        {0, 0.1, 100.0}, {1, 0.1, 6000.0}, {2, 0.1 / 25.4, 100.0 / 25.4},
        {3, 0.1 / 25.4, 6000.0 / 25.4}, {4, 0.1, 100.0}, {5, 0.1, 6000.0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.units);
        SetDisplayUnits(r.units);
        auto fill = layer(1, 1);
        fill->subLayers[0].interval = 0.1f;
        fill->subLayers[0].speed = 100.0f;
        fill->subLayers[0].frequency = 20000;
        open({fill.get()}, 0, &device);
        EXPECT_NEAR(dbox("sbInterval")->value(), r.interval, 1e-6);
        EXPECT_NEAR(dbox("sbSpeed")->value(), r.speed, 0.05) << "rounded to the box's decimals";
        EXPECT_DOUBLE_EQ(dbox("sbFrequency_Scan")->value(), 20.0);
        // Lines per inch do not depend on the display unit: 25.4 / 0.1 = 254 in all six.
        EXPECT_NEAR(dbox("sbLinesPerInch")->value(), 254.0, 1e-3);
        pressOk();
        EXPECT_NEAR(dialog->cutSettings[0].subLayers[0].interval, 0.1f, 1e-6f);
        // Stricter than the check of the shown value. A speed of 3.937 displayed as 3.94 would
        // come back as 100.08, so an untouched box must keep the original number.
        EXPECT_FLOAT_EQ(dialog->cutSettings[0].subLayers[0].speed, 100.0f);
    }
    SetDisplayUnits(3);
    auto fill = layer(1, 1);
    fill->subLayers[0].interval = 0.1f;
    open({fill.get()}, 0, &device);
    // Six decimals are needed in inches; with three, 0.1 mm would be shown as 0.004, which is
    // 0.1016 mm.
    EXPECT_EQ(dbox("sbInterval")->text(), QStringLiteral("0.003937"));

    // Typed values go through the unit back to the model.
    const struct { int units; double typedSpeed; float speedMmS; double typedInterval; float intervalMm; } typed[] = {
        {0, 50.0, 50.0f, 0.2, 0.2f},          {1, 1500.0, 25.0f, 0.2, 0.2f},
        {2, 2.0, 50.8f, 0.01, 0.254f},        {3, 120.0, 50.8f, 0.01, 0.254f},
        {4, 50.0, 50.0f, 0.2, 0.2f},          {5, 1500.0, 25.0f, 0.2, 0.2f},
    };
    // Units 1 and 5 divide by 60, 1500 to 25. Unit 3 divides by 60 and multiplies by 25.4: 120
    // becomes 2 and then 50.8.
    for (const auto &t : typed) {
        SCOPED_TRACE(t.units);
        SetDisplayUnits(t.units);
        auto s = layer(1, 1);
        s->subLayers[0].frequency = 20000;
        s->subLayers[0].overrideFrequency = true;
        open({s.get()}, 0, &device);
        dbox("sbSpeed")->setValue(t.typedSpeed);
        dbox("sbInterval")->setValue(t.typedInterval);
        // 20.0004 kHz would be 20000.4 Hz, but the layer holds whole hertz, so 20000 is expected.
        dbox("sbFrequency_Scan")->setValue(20.0004);
        pressOk();
        const SubLayer &stored = dialog->cutSettings[0].subLayers[0];
        EXPECT_NEAR(stored.speed, t.speedMmS, 1e-3f);
        EXPECT_NEAR(stored.interval, t.intervalMm, 1e-5f);
        EXPECT_EQ(stored.frequency, 20000);
    }
    SetDisplayUnits(0);
    auto s = layer(1, 1);
    open({s.get()}, 0, &device);
    w<QCheckBox>("cbOverrideFrequency_Scan")->setChecked(true);
    // The Line, Fill and image pages each have a frequency box. The value typed on the Fill page
    // must be the one stored, 31.5 kHz as 31500 Hz, and not what the Line page's box still holds.
    dbox("sbFrequency_Scan")->setValue(31.5);
    pressOk();
    EXPECT_EQ(dialog->cutSettings[0].subLayers[0].frequency, 31500) << "an offset or plain fill reads the fill page";
}

// Pauses and dot times are milliseconds: no distance or speed scale, in any unit, shown or not.
TEST_F(CutSettingEditTest, PausesAreMillisecondsInEveryDisplayUnit)
{
    CapabilityProtocol pauses;
    pauses.startEndPause = true;
    pauses.dotMode = true;
    for (Protocol *device : {static_cast<Protocol *>(&pauses), static_cast<Protocol *>(nullptr)}) {
        for (int units = 0; units < 6; ++units) {
            SCOPED_TRACE(testing::Message() << "units " << units << (device ? " shown" : " hidden"));
            SetDisplayUnits(units);
            auto s = layer(2);
            s->subLayers[0].startDelay = 250.0f;
            // 12.34 uses both decimals of the box, so a scale applied in one direction only, or a
            // cut to whole milliseconds, would be seen.
            s->subLayers[0].endDelay = 12.34f;
            s->subLayers[0].dotTime = 12.5f;
            open({s.get()}, 0, device);
            EXPECT_EQ(dbox("sbStartPause")->text(), QStringLiteral("250.00"));
            EXPECT_EQ(dbox("sbEndPause")->text(), QStringLiteral("12.34"));
            EXPECT_DOUBLE_EQ(dbox("sbDotTime")->value(), 12.5);
            // The boxes are filled even when they are hidden. OK reads back the same values
            // whether or not the device offers pauses.
            EXPECT_EQ(shown("sbStartPause"), device != nullptr);
            pressOk();
            const SubLayer &stored = dialog->cutSettings[0].subLayers[0];
            EXPECT_FLOAT_EQ(stored.startDelay, 250.0f);
            EXPECT_FLOAT_EQ(stored.endDelay, 12.34f);
            EXPECT_FLOAT_EQ(stored.dotTime, 12.5f);
        }
    }
    SetDisplayUnits(3);
    auto s = layer(2);
    open({s.get()}, 0, &pauses);
    // If the inch scale were applied by mistake, 75.5 would be stored as 1917.7.
    dbox("sbStartPause")->setValue(75.5);
    pressOk();
    EXPECT_FLOAT_EQ(dialog->cutSettings[0].subLayers[0].startDelay, 75.5f) << "typed ms stay ms in inches";
}

TEST_F(CutSettingEditTest, EvenSpacingWithoutASpacingOpensWith50mm)
{
    for (int units : {0, 3}) {
        SetDisplayUnits(units);
        auto s = layer(1);
        s->layerTabs.tabsUseSpacing = true;
        // Zero is not a usable spacing when tabs are placed by spacing, so the dialog puts in 50
        // mm on opening, and OK stores it.
        s->layerTabs.tabSpacing = 0.0f;
        open({s.get()}, 0, nullptr);
        // DistanceScale follows the display unit set above: 50 mm is shown as 50 in unit 0 and as
        // about 1.9685 in unit 3.
        EXPECT_NEAR(dbox("sbTabSpacing")->value(), 50.0 * DistanceScale, 1e-4) << units;
        pressOk();
        EXPECT_NEAR(dialog->cutSettings[0].layerTabs.tabSpacing, 50.0f, 1e-4f) << units;
    }
}

namespace {

// What a capability shows, hides or disables; "visible" is judged within the dialog.
struct CapabilityRow
{
    const char *name;
    // A plain function pointer, so a row's lambda cannot capture anything; it gets the device to
    // change as its argument.
    void (*set)(CapabilityProtocol &);
    QStringList shown;
    QStringList hidden;
};

} // namespace

TEST_F(CutSettingEditTest, CapabilitiesShowAndHideControls)
{
    // Some features exclude each other, which is why rows have hidden names: cut-through replaces
    // the pauses, and the default power box replaces constant power. For the lasers mask has one
    // bit per source, so 3 enables both and 1 only the first, and then the choice of the second
    // goes away even though the device has two.
    const CapabilityRow rows[] = {
        {"no capabilities", [](CapabilityProtocol &) {}, {"sbKerf", "sbZPassStep_Scan"},
         {"cbOverrideFrequency", "sbFrequency_Scan", "sbUOffset", "cbAirAssistPowerOverride", "cbAutoAirAssist",
          "cbDotMode", "sbDotTime", "cbCutThroughStart", "sbThroughPower", "sbStartPause", "sbEndPause",
          "cbConstantPower", "sbMinPower", "cbOverscan", "cbEnablePPI", "sbPPI_Scan", "rbLaser2", "sbMaxPower_L2",
          "cbDefaultSpeed", "cbDefaultPower", "sbZOffset"}},
        {"frequency", [](CapabilityProtocol &p) { p.frequency = true; },
         {"cbOverrideFrequency", "sbFrequency", "lblFrequency_Scan", "sbFrequency_Img"}, {}},
        {"ppi", [](CapabilityProtocol &p) { p.ppi = true; }, {"cbEnablePPI", "sbPPI", "sbPPI_Scan"}, {}},
        {"z", [](CapabilityProtocol &p) { p.z = true; }, {"sbZOffset", "sbZPassStep", "sbZOffset_Img"}, {}},
        {"u axis", [](CapabilityProtocol &p) { p.uAxis = true; }, {"sbUOffset", "lblUOffset_Img"}, {}},
        {"constant power", [](CapabilityProtocol &p) { p.constantPower = true; }, {"cbConstantPower"}, {}},
        {"cut-through", [](CapabilityProtocol &p) { p.cutThrough = true; },
         {"cbCutThroughStart", "cbCutThroughEnd", "sbThroughPower"}, {"sbStartPause", "sbEndPause"}},
        {"start and end pauses", [](CapabilityProtocol &p) { p.startEndPause = true; },
         {"sbStartPause", "label_endPause"}, {"cbCutThroughStart"}},
        {"dot mode", [](CapabilityProtocol &p) { p.dotMode = true; }, {"cbDotMode", "sbDotTime", "lblDotSpacing"}, {}},
        {"overscan", [](CapabilityProtocol &p) { p.overscan = true; }, {"cbOverscan", "sbOverscan_Image"}, {}},
        {"min power", [](CapabilityProtocol &p) { p.minPower = true; }, {"sbMinPower", "lblMinPower"}, {}},
        {"air assist power", [](CapabilityProtocol &p) { p.airAssistPower = true; },
         {"cbAirAssistPowerOverride", "sbAirAssistPower"}, {}},
        {"auto air assist", [](CapabilityProtocol &p) { p.autoAirAssist = true; }, {"cbAutoAirAssist"}, {}},
        {"default speed", [](CapabilityProtocol &p) { p.defaultSpeed = true; }, {"cbDefaultSpeed"}, {}},
        {"default power", [](CapabilityProtocol &p) { p.defaultPower = true; }, {"cbDefaultPower"}, {"cbConstantPower"}},
        {"two lasers", [](CapabilityProtocol &p) { p.lasers = 2, p.mask = 3; },
         {"rbLaser1", "rbLaser2", "sbMaxPower_L2"}, {}},
        {"two lasers, one enabled", [](CapabilityProtocol &p) { p.lasers = 2, p.mask = 1; }, {}, {"rbLaser2"}},
        {"no flood fill", [](CapabilityProtocol &p) { p.floodFill = false; }, {}, {"cbFloodFill"}},
    };
    for (const CapabilityRow &row : rows) {
        SCOPED_TRACE(row.name);
        // A new device for each row, so that features do not add up from one row to the next.
        CapabilityProtocol device;
        // Set before row.set(), so that the "no flood fill" row can take it away again.
        device.floodFill = true;
        row.set(device);
        auto s = layer(1);
        open({s.get()}, 0, &device);
        for (const QString &name : row.shown)
            EXPECT_TRUE(shown(qPrintable(name))) << name.toStdString();
        for (const QString &name : row.hidden)
            EXPECT_FALSE(shown(qPrintable(name))) << name.toStdString();
    }

    // No device at all: PPI, the defaults and min power shown; device-only controls hidden; Z shown
    // but disabled without "EnableZ".
    auto s = layer(1);
    // No device is not the same as a device without features: overscan, PPI and minimum power are
    // hidden in the first row above but shown here.
    open({s.get()}, 0, nullptr);
    for (const char *name : {"cbEnablePPI", "sbPPI", "cbDefaultSpeed", "sbMinPower", "lblMinPower", "sbZOffset",
                             "sbZPassStep_Scan", "cbOverscan", "cbFloodFill"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char *name : {"cbOverrideFrequency", "sbFrequency_Img", "sbUOffset", "sbUOffset_Scan",
                             "sbAirAssistPower", "cbAutoAirAssist", "cbDotMode", "cbCutThroughStart",
                             "sbStartPause", "sbEndPause", "cbConstantPower", "rbLaser2"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_FALSE(w<QWidget>("sbZOffset")->isEnabled());
    EXPECT_EQ(w<QStackedWidget>("swPowerMode")->currentIndex(), 0);

    DeviceProfile profile;
    // The switch comes from the current device's profile, not from a protocol: the dialog is again
    // opened with nullptr, and just this setting enables the Z field.
    profile.SetBool("EnableZ", true);
    CurrentDevice = &profile;
    open({s.get()}, 0, nullptr);
    EXPECT_TRUE(w<QWidget>("sbZOffset")->isEnabled());
    // The profile is local to this test, so the global pointer must not outlive it.
    CurrentDevice = nullptr;
}

// Pulses per inch typed on the Line or the Fill page are stored wherever the boxes are shown: also
// with no device at all, where they were shown and then dropped on OK without a word.
TEST_F(CutSettingEditTest, TypedPulsesPerInchAreStoredWhereverTheBoxesShow)
{
    CapabilityProtocol ppi;
    ppi.ppi = true;
    // Leaves ppi at its default of off; the last row uses it for the hidden case.
    CapabilityProtocol without;
    // Fill and Offset Fill, types 1 and 2, share the boxes ending in "_Scan", while a Line has its
    // own. An enabled value of false and a stored 200 mean that the layer's defaults came through
    // unchanged.
    const struct
    {
        const char *name;
        Protocol *device;
        int type; // of the layer's pass
        const char *check, *box;
        bool enabled;
        int stored;
    } rows[] = {
        {"no device, line", nullptr, 0, "cbEnablePPI", "sbPPI", true, 450},
        {"no device, fill", nullptr, 1, "cbEnablePPI_Scan", "sbPPI_Scan", true, 450},
        {"pulsing device, line", &ppi, 0, "cbEnablePPI", "sbPPI", true, 450},
        {"pulsing device, offset fill", &ppi, 2, "cbEnablePPI_Scan", "sbPPI_Scan", true, 450},
        // Hidden, so the stored values stay.
        {"device without pulses", &without, 0, "cbEnablePPI", "sbPPI", false, 200},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        auto s = layer(1, r.type);
        open({s.get()}, 0, r.device);
        // A click and setValue() work on hidden widgets as well, so in the last row the boxes do
        // change, and it is OK that has to ignore them.
        w<QCheckBox>(r.check)->click();
        QSpinBox *box = ibox(r.box);
        box->setValue(450);
        // setValue() does not emit this signal, which a user leaving the field would cause, so it
        // is sent by hand.
        emit box->editingFinished();
        pressOk();
        ASSERT_EQ(dialog->cutSettings.size(), 1);
        EXPECT_EQ(dialog->cutSettings[0].subLayers[0].enablePPI, r.enabled);
        EXPECT_EQ(dialog->cutSettings[0].subLayers[0].PPI, r.stored);
    }
}

TEST_F(CutSettingEditTest, ImageResolutionCheckBeforeAccepting)
{
    // The limit itself is still accepted: 600 passes and 601 asks. Modes 9 and 12 ask above 600,
    // modes 0, 6 and 7 above 1000, and beginner mode brings those with 1000 down to 600. A
    // limitAsked of 0 means that no question is expected.
    const struct { int mode; int dpi; bool beginner; int limitAsked; } rows[] = {
        {9, 600, false, 0}, {9, 601, false, 600}, {0, 1000, false, 0}, {0, 1001, false, 1000},
        {6, 1001, false, 1000}, {7, 1000, false, 0}, {7, 1001, false, 1000}, {0, 601, true, 600},
        {7, 601, true, 600}, {12, 601, false, 600},
    };
    for (const auto &r : rows) {
        for (bool yes : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mode " << r.mode << " dpi " << r.dpi << " beginner " << r.beginner
                                            << " yes " << yes);
            prefs.simpleMode = r.beginner;
            auto s = layer(4, 4);
            s->ditherMode = r.mode;
            s->dpi = float(r.dpi);
            open({s.get()}, 0, nullptr);
            // Shown so that staying open and closing can be told apart by isVisible() after OK.
            dialog->show();
            // The answer must be waiting before OK is pressed, because the question comes up
            // during that call. Rows without a question queue none, so no answer is left over for
            // a later round.
            if (r.limitAsked)
                script.answerMessage(yes);
            const int before = script.questions().size();
            pressOk();
            if (!r.limitAsked) {
                EXPECT_EQ(script.questions().size(), before);
                EXPECT_EQ(dialog->result(), QDialog::Accepted);
                continue;
            }
            ASSERT_EQ(script.questions().size(), before + 1);
            // The text must name the limit that applied, 600 or 1000, and not the resolution of
            // the image.
            EXPECT_TRUE(script.questions().last().text.contains(QStringLiteral("over %1,").arg(r.limitAsked)));
            EXPECT_EQ(dialog->isVisible(), !yes) << "No keeps the editor open";
            EXPECT_EQ(dialog->cutSettings[0].dpi, float(r.dpi)) << "the controls are stored either way";
            // After No the dialog is still open, and the next round starts with a new opening.
            dialog->hide();
        }
    }
    prefs.simpleMode = false;
}

TEST_F(CutSettingEditTest, BeginnerModeTitle)
{
    prefs.simpleMode = true;
    CutSettingEdit edit(&prefs);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Cut Settings Editor (Beginner Mode)"));
    prefs.simpleMode = false;
    // A second editor is built after the change, since the title is checked as the constructor
    // leaves it.
    CutSettingEdit plain(&prefs);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Cut Settings Editor"));
}

// The published preferences say otherwise: the editor's mode follows the ones it was handed.
TEST_F(CutSettingEditTest, BeginnerModeFollowsTheGivenPreferences)
{
    Prefs published;
    Prefs *const previous = GlobalPrefs;
    GlobalPrefs = &published;
    for (const bool given : {false, true}) {
        prefs.simpleMode = given;
        // Always the opposite of the given value, so an editor that read the global preferences
        // would fail in both rounds and not just in one.
        published.simpleMode = !given;
        CutSettingEdit edit(&prefs);
        EXPECT_EQ(edit.windowTitle().contains(QStringLiteral("Beginner Mode")), given) << given;
    }
    prefs.simpleMode = false;
    // Restored because published is local and the global must not keep pointing at it.
    GlobalPrefs = previous;
}

// A layer may hold image modes the box of ten cannot show; OK used to store -1, an image that
// renders as nothing.
TEST_F(CutSettingEditTest, AnImageModeTheBoxCannotShowIsKept)
{
    // Here the box ends at index 9, so mode 10 is already one it cannot show, unlike in the galvo
    // editor.
    for (int mode : {10, 11, 12}) {
        SCOPED_TRACE(mode);
        auto s = layer(4, 4);
        s->ditherMode = mode;
        open({s.get()}, 0, nullptr);
        EXPECT_EQ(w<QComboBox>("cbImgMode")->currentIndex(), -1);
        pressOk();
        EXPECT_EQ(dialog->cutSettings[0].ditherMode, mode);
        // The given layer still has its original mode, since OK wrote to the dialog's copy; the
        // second opening therefore starts from the same unshowable value.
        open({s.get()}, 0, nullptr);
        w<QComboBox>("cbImgMode")->setCurrentIndex(3);
        pressOk();
        EXPECT_EQ(dialog->cutSettings[0].ditherMode, 3) << "a mode the user picks replaces it";
    }
}

TEST_F(CutSettingEditTest, CancelLeavesTheLayersAsTheyWere)
{
    auto s = layer(1);
    // The comparison needs a full copy, because s is the very object the dialog was given and may
    // not change.
    const CutSetting before(*s);
    open({s.get()}, 0, nullptr);
    dbox("sbSpeed")->setValue(12.0);
    pressCancel();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(s->diff(before).isEmpty());
}

TEST_F(CutSettingEditTest, SingleSettingHasNoPaletteAndNoLink)
{
    auto s = layer(1);
    // A link path is set so that the hidden label below is not merely the result of having nothing
    // to show.
    s->LinkPath = QStringLiteral("Wood/3.0000/Cut");
    dialog = std::make_unique<CutSettingEdit>(&prefs);
    // Set before setCutSetting(), so that the flag is already in place when the setting is loaded
    // and the controls are arranged.
    dialog->hideOutputAndDefaults = true;
    dialog->setCutSetting(s.get(), nullptr);
    EXPECT_FALSE(shown("lwPalette"));
    EXPECT_FALSE(shown("lblLinkPath"));
    for (const char *name : {"cbOutput", "pbResetToDefault", "pbMakeDefault", "pbMakeDefaultForAll"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_EQ(dialog->cutSettings.size(), 1);
    // The dialog edits a copy in cutSettings but remembers the address of the caller's object
    // here. value(0) gives a null pointer for an empty list, so a failure is reported without
    // reading past its end.
    EXPECT_EQ(dialog->sourceSettings.value(0), s.get());
}

TEST_F(CutSettingEditTest, TheOnlyOutputPassCannotBeSwitchedOff)
{
    // The layer has one pass. With its output off nothing would be left to cut, so the box stays
    // ticked and is disabled, and the tooltip tells the user why.
    auto s = layer(1);
    open({s.get()}, 0, nullptr);
    QCheckBox *output = w<QCheckBox>("cbSubOutput");
    EXPECT_TRUE(output->isChecked());
    EXPECT_FALSE(output->isEnabled());
    EXPECT_EQ(output->toolTip(), QStringLiteral("You cannot disable the last or only sub-layer"));
}

/*
 * Checks the galvo editor from opening to OK: which controls a device, a layer type or beginner
 * mode shows, how values are converted and limited, and what ends up stored. Edits collect in
 * galvo->current, move to galvo->cutSettings when the pass or layer changes or OK is pressed, and
 * leave the caller's layer alone. The tab controls are the exception and write to the given layer
 * at once. Several tests reopen the editor on the same layer or device after changing it, so their
 * steps build on each other and cannot be reordered.
 */
#include "CutSettingEditGalvoFixture.h"

#include "CutSettingEditors.h"
#include "DeviceProfile.h"
#include "KeyboardModifiers.h"
#include "ProgramPointers.h"

#include <QApplication>
#include <QTimer>

TEST_F(GalvoTest, ConstructionOffersImageModesUpTo3DSliced)
{
    // Built directly and given no layer, so these values come from the constructor alone. The mode
    // box has indexes 0 to 10, with "3D Sliced" last; other tests rely on that range.
    galvo = std::make_unique<CutSettingEditGalvo>(&prefs);
    auto *modes = g<QComboBox>("cbImgMode");
    ASSERT_EQ(modes->count(), 11);
    EXPECT_EQ(modes->itemText(10), QStringLiteral("3D Sliced"));
    EXPECT_EQ(g<QStackedWidget>("swTypePane")->currentIndex(), 0);
    EXPECT_EQ(galvo->linkLockedWidgets.size(), 15);
    EXPECT_EQ(galvo->windowTitle(), QStringLiteral("Cut Settings Editor"));
}

TEST_F(GalvoTest, SpeedIsHeldToTheMachinesLimit)
{
    CapabilityProtocol device;
    device.galvo = true;
    DeviceProfile profile;
    profile.SetFloat("MaxSpeed", 7000.0f);
    device.profile = &profile;
    auto s = layer(1);
    s->subLayers[0].speed = 9000.0f;
    openGalvo({s.get()}, &device);
    EXPECT_DOUBLE_EQ(g<QDoubleSpinBox>("sbSpeed")->value(), 7000.0);
    // The 9000 of the layer was already cut to 7000 when it was loaded, so OK stores 7000 without
    // the user touching the box.
    ok();
    EXPECT_FLOAT_EQ(galvo->cutSettings[0].subLayers[0].speed, 7000.0f);
    EXPECT_FLOAT_EQ(s->subLayers[0].speed, 9000.0f) << "the layer waits for the caller; Cancel keeps 9000";
}

TEST_F(GalvoTest, WithoutADeviceTheGalvoOnlyControlsHide)
{
    auto s = layer(1);
    openGalvo({s.get()}, nullptr);
    EXPECT_DOUBLE_EQ(g<QDoubleSpinBox>("sbSpeed")->maximum(), 7000.0);
    // With no device there is nobody to ask about frequency, pulse width or a second source, so
    // those fields are hidden, while both power fields stay usable.
    for (const char *name : {"sbFrequency", "lblFrequency", "sbQPulseWidth", "lblQPulseWidth", "cbUseLaser2"})
        EXPECT_FALSE(galvoShown(name)) << name;
    EXPECT_TRUE(g<QWidget>("sbMaxPower")->isEnabled());
    EXPECT_TRUE(g<QWidget>("sbMinPower")->isEnabled());
}

// Galvo delays are milliseconds in every display unit; the whole-ms boxes keep a fraction that
// the user did not touch.
TEST_F(GalvoTest, DelaysAreMillisecondsInEveryDisplayUnit)
{
    for (int units = 0; units < 6; ++units) {
        SCOPED_TRACE(units);
        SetDisplayUnits(units);
        auto line = layer(1);
        line->subLayers[0].startDelay = 12.5f;
        line->subLayers[0].endDelay = 250.0f;
        auto image = layer(2, 4);
        // Image layers keep their dot delays in the same startDelay and endDelay fields that a
        // line layer uses for its pauses, but show them in boxes with decimals, so 0.1 and 0.3
        // appear exactly.
        image->subLayers[0].startDelay = 0.1f;
        image->subLayers[0].endDelay = 0.3f;
        openGalvo({line.get(), image.get()}, nullptr);
        // The whole-number box shows 12 for 12.5. Writing that 12 back on OK would lose half a
        // millisecond, so an untouched box must leave the stored 12.5 alone.
        EXPECT_EQ(g<QSpinBox>("sbStartDelay")->value(), 12);
        EXPECT_EQ(g<QSpinBox>("sbEndDelay")->value(), 250);
        // Changing the row makes the editor store the line layer and load the image layer, so the
        // line's delays pass through a store here as well as through OK.
        g<QListWidget>("lwPalette")->setCurrentRow(1);
        EXPECT_DOUBLE_EQ(g<QDoubleSpinBox>("sbMinDotDelay")->value(), 0.1);
        EXPECT_DOUBLE_EQ(g<QDoubleSpinBox>("sbMaxDotDelay")->value(), 0.3);
        ok();
        EXPECT_FLOAT_EQ(galvo->cutSettings[0].subLayers[0].startDelay, 12.5f);
        EXPECT_FLOAT_EQ(galvo->cutSettings[0].subLayers[0].endDelay, 250.0f);
        EXPECT_FLOAT_EQ(galvo->cutSettings[1].subLayers[0].startDelay, 0.1f);
        EXPECT_FLOAT_EQ(galvo->cutSettings[1].subLayers[0].endDelay, 0.3f);
    }
    SetDisplayUnits(0);
    auto line = layer(1);
    line->subLayers[0].startDelay = 12.5f;
    openGalvo({line.get()}, nullptr);
    g<QSpinBox>("sbStartDelay")->setValue(40);
    ok();
    EXPECT_FLOAT_EQ(galvo->cutSettings[0].subLayers[0].startDelay, 40.0f) << "a typed value is stored as typed";
}

TEST_F(GalvoTest, ImageModesTheBoxCannotShowAreKept)
{
    // The box ends at index 10, so 11 and 12 have no entry and it shows none (-1). OK must not
    // take that -1 for a choice.
    for (int mode : {11, 12}) {
        auto s = layer(1, 4);
        s->ditherMode = mode;
        openGalvo({s.get()}, nullptr);
        EXPECT_EQ(g<QComboBox>("cbImgMode")->currentIndex(), -1) << mode;
        ok();
        EXPECT_EQ(galvo->cutSettings[0].ditherMode, mode);
    }
}

TEST_F(GalvoTest, A3DSlicedImageShowsItsPassesAndAddsTheCleanup)
{
    auto s = layer(1, 4);
    s->ditherMode = 10;
    openGalvo({s.get()}, nullptr);
    EXPECT_TRUE(galvoShown("tabCuts"));
    // The tabs are shown although the layer has a single pass: a 3D sliced image shows them by its
    // mode, not by its number of passes.
    EXPECT_EQ(galvo->current.subLayers.size(), 1);
    auto *cleanup = g<QCheckBox>("cbEnableCleanUpPass");
    EXPECT_TRUE(galvoShown("cbEnableCleanUpPass"));
    cleanup->click();
    ASSERT_EQ(galvo->current.subLayers.size(), 2);
    EXPECT_EQ(galvo->current.subLayers[1].subname, QStringLiteral("Cleanup"));
    EXPECT_EQ(galvo->current.subLayers[1].type, 1);
    EXPECT_TRUE(galvo->current.subLayers[1].isCleanup);
    EXPECT_EQ(galvo->current.subLayers[0].subname, QStringLiteral("3D Slice"));
    // Unticking keeps the second pass in the list and only switches its output off, so
    // subLayers[1] can still be read here. The tabs go away all the same.
    cleanup->click();
    EXPECT_FALSE(galvo->current.subLayers[1].suboutput);
    EXPECT_FALSE(galvoShown("tabCuts"));

    auto plain = layer(2, 4);
    plain->ditherMode = 3;
    openGalvo({plain.get()}, nullptr);
    EXPECT_FALSE(galvoShown("tabCuts"));
}

// The built-in reset used to leave an image layer's first pass a Line in this editor.
TEST_F(GalvoTest, ResetKeepsAnImageLayerAnImageLayer)
{
    // The reset button acts on the held Shift key, so both ways are run. The layer's type and its
    // name "C04" must survive each of them.
    for (bool shift : {false, true}) {
        auto s = layer(4, 4);
        openGalvo({s.get()}, nullptr);
        if (shift)
            KeyboardModifiers::hold(Qt::ShiftModifier);
        g<QPushButton>("pbResetToDefault")->click();
        // Released right after the click and in both rounds, so that a held Shift cannot reach the
        // next opening or a later test.
        KeyboardModifiers::release();
        EXPECT_EQ(galvo->current.subLayers[0].type, 4) << shift;
        EXPECT_EQ(galvo->current.name, QStringLiteral("C04"));
    }
}

TEST_F(GalvoTest, SwitchingTheTimingOverrideOffKeepsTheShownTimings)
{
    DeviceProfile profile;
    profile.SetInt("Default_LaserOn_TC", 77);
    profile.SetFloat("Default_JumpSpeed", 3000.0f);
    // The editor is opened without a device, so the default timings that appear later, 77 and
    // 3000, are taken from this profile.
    CurrentDevice = &profile;
    auto s = layer(1);
    s->subLayers[0].OverrideGalvoTimings = true;
    s->subLayers[0].LaserOn_TC = 150;
    openGalvo({s.get()}, nullptr);
    auto *on = g<QSpinBox>("sbLaserOnTC");
    EXPECT_EQ(on->value(), 150);
    // The order inside the editor matters: the typed 180 has to be stored before the box changes
    // to the default 77. The other way round, 77 would replace the user's value.
    on->setValue(180);
    g<QCheckBox>("cbOverrideTiming")->click();
    EXPECT_EQ(galvo->current.subLayers[0].LaserOn_TC, 180) << "stored before the defaults show";
    EXPECT_EQ(on->value(), 77);
    EXPECT_EQ(g<QSpinBox>("sbJumpSpeed")->value(), 3000);
    EXPECT_FALSE(on->isEnabled());
    // The box shows 77 and is disabled when OK is pressed, and the stored value must still be 180,
    // ready for the override to be switched on again.
    ok();
    EXPECT_FALSE(galvo->cutSettings[0].subLayers[0].OverrideGalvoTimings);
    EXPECT_EQ(galvo->cutSettings[0].subLayers[0].LaserOn_TC, 180);
}

TEST_F(GalvoTest, AGalvoDeviceGetsTheGalvoEditor)
{
    CapabilityProtocol device;
    device.galvo = true;
    auto s = layer(1);
    bool sawGalvo = false;
    // Queued before the editor opens because RunCutSettingEditor() does not return until its
    // dialog closes; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<CutSettingEditGalvo *>(QApplication::activeModalWidget());
        sawGalvo = editor != nullptr;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // If another dialog came up it is rejected, so that the call below returns and the test
        // fails on its checks instead of hanging.
        if (!editor) {
            if (dialog)
                dialog->reject();
            return;
        }
        editor->findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->setValue(321.0);
        editor->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    QVector<CutSetting> copies;
    EXPECT_TRUE(RunCutSettingEditor(nullptr, {s.get()}, 0, &device, &prefs, copies));
    EXPECT_TRUE(sawGalvo);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_FLOAT_EQ(copies[0].subLayers[0].speed, 321.0f);
}

TEST_F(GalvoTest, DeviceCapabilitiesShowAndBindTheirControls)
{
    DeviceProfile profile;
    profile.SetFloat("Laser_MinFreq", 30.0f);
    profile.SetFloat("Laser_MaxFreq", 60.0f);
    CapabilityProtocol device;
    device.galvo = true;
    device.profile = &profile;
    device.frequency = true;
    device.pulseWidth = true;
    device.finePulseWidth = true;
    device.secondLaserOption = true;
    device.secondLaser = true;
    auto s = layer(1);
    // The layer holds hertz and the box shows kilohertz: 45000 appears as 45.0, and 50.0 typed
    // below is stored as 50000.
    s->subLayers[0].frequency = 45000;
    s->subLayers[0].QPulseWidth = 0.25f;
    s->subLayers[0].useAltSource = true;
    openGalvo({s.get()}, &device);
    auto *kHz = g<QDoubleSpinBox>("sbFrequency");
    EXPECT_TRUE(galvoShown("sbFrequency"));
    EXPECT_DOUBLE_EQ(kHz->minimum(), 30.0);
    EXPECT_DOUBLE_EQ(kHz->maximum(), 60.0);
    EXPECT_DOUBLE_EQ(kHz->value(), 45.0);
    auto *pulse = g<QDoubleSpinBox>("sbQPulseWidth");
    EXPECT_TRUE(galvoShown("sbQPulseWidth"));
    EXPECT_EQ(pulse->decimals(), 2);
    EXPECT_DOUBLE_EQ(pulse->minimum(), 0.05);
    EXPECT_DOUBLE_EQ(pulse->value(), 0.25);
    EXPECT_TRUE(galvoShown("cbUseLaser2"));
    EXPECT_TRUE(g<QCheckBox>("cbUseLaser2")->isChecked());
    kHz->setValue(50.0);
    g<QCheckBox>("cbUseLaser2")->setChecked(false);
    ok();
    EXPECT_EQ(galvo->cutSettings[0].subLayers[0].frequency, 50000);
    EXPECT_FLOAT_EQ(galvo->cutSettings[0].subLayers[0].QPulseWidth, 0.25f);
    EXPECT_FALSE(galvo->cutSettings[0].subLayers[0].useAltSource);

    // Coarse pulses, a frequency above the machine's range, one of the two second-source answers.
    device.finePulseWidth = false;
    // secondLaserOption is still true from the first half, so this shows that one of the two flags
    // is not enough for the box to appear.
    device.secondLaser = false;
    // The given layer is used again and still has useAltSource set, because unticking the box and
    // pressing OK changed only the editor's copy. 100000 Hz is 100 kHz, above the limit of 60.
    s->subLayers[0].frequency = 100000;
    s->subLayers[0].QPulseWidth = 200.0f;
    openGalvo({s.get()}, &device);
    EXPECT_DOUBLE_EQ(g<QDoubleSpinBox>("sbFrequency")->value(), 60.0) << "clamped into the machine's range";
    EXPECT_EQ(g<QDoubleSpinBox>("sbQPulseWidth")->decimals(), 0);
    EXPECT_DOUBLE_EQ(g<QDoubleSpinBox>("sbQPulseWidth")->minimum(), 1.0);
    EXPECT_FALSE(galvoShown("cbUseLaser2"));
    ok();
    EXPECT_TRUE(galvo->cutSettings[0].subLayers[0].useAltSource) << "a hidden choice is kept";

    // A source whose power cannot be set, and no minimum power for every cut.
    device.powerAdjustable = false;
    // The line layer loses the minimum power fields completely, while the image layer opened next
    // on the same device still shows them.
    device.minPower = false;
    openGalvo({s.get()}, &device);
    for (const char *name : {"sbMaxPower", "lblMaxPower", "lblMaxPower_Unit"})
        EXPECT_FALSE(g<QWidget>(name)->isEnabled()) << name;
    for (const char *name : {"lblMinPower", "lblMinPower_Unit", "sbMinPower"})
        EXPECT_FALSE(galvoShown(name)) << name;
    auto image = layer(2, 4);
    openGalvo({image.get()}, &device);
    for (const char *name : {"lblMinPower", "lblMinPower_Unit", "sbMinPower"})
        EXPECT_TRUE(galvoShown(name)) << "an image layer shows " << name;
}

TEST_F(GalvoTest, BeginnerModeHidesTheAdvancedScanControls)
{
    // The layer is a Fill, yet the list also names fields of the image page. The check is
    // therefore about each control's own hidden state, not about which page is in front.
    const char *advanced[] = {"line",         "rbIndependent",   "rbMergeGroups",       "rbMergeAll",
                              "cbBiDirectional", "cbCrossHatch", "cbFloodFill",         "sbAngle",
                              "sbImgAngle",   "lblScanAngle",    "lblScanAngle_Img",    "lblRampLength_Image",
                              "sbRampLength_Image"};
    for (bool beginner : {false, true}) {
        SCOPED_TRACE(beginner);
        prefs.simpleMode = beginner;
        auto s = layer(1, 1);
        openGalvo({s.get()}, nullptr);
        for (const char *name : advanced)
            EXPECT_EQ(galvoShown(name), !beginner) << name;
        EXPECT_EQ(galvo->windowTitle().endsWith(QStringLiteral("(Beginner Mode)")), beginner);
    }
}

// The clean-up pass of a 3D sliced image is a Fill with fewer controls under other names; a
// plain Fill shown after it in the same editor has them all back.
TEST_F(GalvoTest, TheCleanupPassIsRelabelledAndOtherPassesAreNot)
{
    const char *hidden[] = {"line",
                            "lineRamp",
                            "lineCutAfter",
                            "rbIndependent",
                            "rbMergeGroups",
                            "rbMergeAll",
                            "lblRampLength",
                            "sbRampLength",
                            "cbRampOuter",
                            "cbWobble_Scan",
                            "sbWobbleSize_Scan",
                            "sbWobbleStep_Scan",
                            "lblWobbleSize_Scan",
                            "lblWobbleStep_Scan",
                            "cbEnableDotWidthAdjust_Scan",
                            "sbDotWidth_Scan",
                            "lblDotWidth_Scan"};
    auto relief = layer(1, 4);
    relief->ditherMode = 10;
    relief->cleanupPass = true;
    // The flag isCleanup marks the pass; its type is that of an ordinary Fill, so both kinds share
    // page 1 and its widgets.
    SubLayer cleanup;
    cleanup.type = 1;
    cleanup.isCleanup = true;
    relief->subLayers.append(cleanup);
    auto fill = layer(2, 1);
    openGalvo({relief.get(), fill.get()}, nullptr);
    ASSERT_TRUE(galvoShown("tabCuts"));
    galvoTabs()->setCurrentIndex(1);
    ASSERT_EQ(galvo->currentSubLayer, 1);
    EXPECT_EQ(g<QStackedWidget>("swTypePane")->currentIndex(), 1);
    for (const char *name : hidden)
        EXPECT_FALSE(galvoShown(name)) << name;
    EXPECT_EQ(g<QCheckBox>("cbFloodFill")->text(), QStringLiteral("Clean whole image"));
    EXPECT_EQ(g<QCheckBox>("cbFloodFill")->toolTip(),
              QStringLiteral("When enabled, cleans the entire image instead of just the recent passes"));
    EXPECT_EQ(g<QLabel>("lblNumPasses_Scan")->text(), QStringLiteral("Clean after # passes"));

    // This moves to the plain Fill in the same editor. Since the page is shared, each hidden
    // widget and changed label has to be put back when another pass is loaded.
    g<QListWidget>("lwPalette")->setCurrentRow(1);
    for (const char *name : hidden)
        EXPECT_TRUE(galvoShown(name)) << name;
    EXPECT_EQ(g<QCheckBox>("cbFloodFill")->text(), QStringLiteral("Flood Fill"));
    EXPECT_EQ(g<QLabel>("lblNumPasses_Scan")->text(), QStringLiteral("Number of Passes"));
}

TEST_F(GalvoTest, NavigationStoresTheShownLayerAndPass)
{
    auto lines = layer(1);
    // Two passes with different speeds, 500 and 800, make it visible which pass the single speed
    // box is showing.
    lines->subLayers.append(SubLayer());
    lines->subLayers[0].speed = 500.0f;
    lines->subLayers[1].speed = 800.0f;
    auto image = layer(2, 4);
    openGalvo({lines.get(), image.get()}, nullptr);
    ASSERT_EQ(galvoTabs()->count(), 2);
    EXPECT_TRUE(galvoTabs()->isMovable());
    auto *speed = g<QDoubleSpinBox>("sbSpeed");
    speed->setValue(600.0);
    // A tab change must first store the shown pass and then load the next. Loading first would put
    // 800 in the box and lose the typed 600.
    galvoTabs()->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(speed->value(), 800.0);
    EXPECT_FLOAT_EQ(galvo->current.subLayers[0].speed, 600.0f) << "stored when the tab changed";
    galvoTabs()->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(speed->value(), 600.0);

    // An image layer has no cut mode, global passes or pass buttons; a line layer has them back.
    g<QListWidget>("lwPalette")->setCurrentRow(1);
    EXPECT_EQ(galvo->currentIndex, 1);
    EXPECT_EQ(g<QStackedWidget>("swTypePane")->currentIndex(), 2);
    for (const char *name : {"cbCutMode", "sbNumPasses_global", "btnAddSubLayer", "cbSubOutput", "tabCuts"})
        EXPECT_FALSE(galvoShown(name)) << name;
    EXPECT_FALSE(galvoTabs()->isMovable());
    // Back on the line layer, which also shows that hiding the controls for the image layer was
    // not permanent.
    g<QListWidget>("lwPalette")->setCurrentRow(0);
    for (const char *name : {"cbCutMode", "sbNumPasses_global", "btnAddSubLayer", "cbSubOutput", "tabCuts"})
        EXPECT_TRUE(galvoShown(name)) << name;
    ok();
    EXPECT_FLOAT_EQ(galvo->cutSettings[0].subLayers[0].speed, 600.0f);
    EXPECT_FLOAT_EQ(galvo->cutSettings[0].subLayers[1].speed, 800.0f);
    EXPECT_FLOAT_EQ(lines->subLayers[0].speed, 500.0f) << "the layer waits for the caller";
}

TEST_F(GalvoTest, TabControlsWriteTheLayerAtOnceAndRepaint)
{
    Repaints repaints;
    // CurrentMainWindow is a global that receives the repaint requests. It is put back at the end
    // because repaints is a local object and would leave the pointer dangling.
    QObject *previousWindow = CurrentMainWindow;
    CurrentMainWindow = &repaints;
    auto s = layer(1);
    s->subLayers[0].tabsEnabled = true;
    s->layerTabs.manualTabs = false;
    s->layerTabs.tabsUseSpacing = true;
    s->layerTabs.limitMaxTabs = true;
    s->layerTabs.tabCount = 2;
    s->layerTabs.tabCountMax = 4;
    s->updateTabsEnabled();
    openGalvo({s.get()}, nullptr);
    // Opening may already ask for repaints, so counting starts here.
    repaints.count = 0;
    // The count of 6 is over the limit of 4, so the limit is raised to 6 in the box and in the
    // layer. All of it reaches s without OK, unlike the other controls.
    g<QSpinBox>("sbTabCount")->setValue(6);
    EXPECT_EQ(s->shapeTabs.tabCount, 6);
    EXPECT_EQ(s->shapeTabs.tabCountMax, 6) << "the limit follows the count";
    EXPECT_EQ(g<QSpinBox>("sbTabCountMax")->value(), 6);
    EXPECT_GE(repaints.count, 1);
    const int before = repaints.count;
    g<QDoubleSpinBox>("sbTabSize")->setValue(3.0);
    EXPECT_FLOAT_EQ(s->shapeTabs.tabSize, 3.0f);
    // The smallest spacing depends on the tab size: a size of 3 gives a minimum of 4, so a spacing
    // shorter than the tab itself cannot be entered.
    EXPECT_DOUBLE_EQ(g<QDoubleSpinBox>("sbTabSpacing")->minimum(), 4.0);
    EXPECT_GT(repaints.count, before);
    CurrentMainWindow = previousWindow;
}

#include "CutSettingEditFixture.h"

#include "CutSettingEditGalvo.h"
#include "CutSettingEditors.h"
#include "DeviceProfile.h"
#include "KeyboardModifiers.h"
#include "ProgramPointers.h"

#include <QApplication>
#include <QTimer>

namespace {

// The galvo editor under test, with the fixture's preferences and question script.
class GalvoTest : public CutSettingEditTest
{
protected:
    void TearDown() override
    {
        galvo.reset();
        KeyboardModifiers::release();
        CurrentDevice = nullptr;
        CutSettingEditTest::TearDown();
    }
    CutSettingEditGalvo &openGalvo(QVector<CutSetting *> layers, Protocol *protocol)
    {
        galvo = std::make_unique<CutSettingEditGalvo>();
        galvo->setLayers(layers, 0, protocol);
        return *galvo;
    }
    template <typename T>
    T *g(const char *name)
    {
        T *found = galvo->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool galvoShown(const char *name) { return !g<QWidget>(name)->isHidden(); }
    void ok() { g<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click(); }

    std::unique_ptr<CutSettingEditGalvo> galvo;
};

} // namespace

TEST_F(GalvoTest, ConstructionOffersImageModesUpTo3DSliced)
{
    galvo = std::make_unique<CutSettingEditGalvo>();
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
    ok();
    EXPECT_FLOAT_EQ(galvo->cutSettings[0].subLayers[0].speed, 7000.0f);
    EXPECT_FLOAT_EQ(s->subLayers[0].speed, 9000.0f) << "the layer waits for the caller; Cancel keeps 9000";
}

TEST_F(GalvoTest, WithoutADeviceTheGalvoOnlyControlsHide)
{
    auto s = layer(1);
    openGalvo({s.get()}, nullptr);
    EXPECT_DOUBLE_EQ(g<QDoubleSpinBox>("sbSpeed")->maximum(), 7000.0);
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
        image->subLayers[0].startDelay = 0.1f;
        image->subLayers[0].endDelay = 0.3f;
        openGalvo({line.get(), image.get()}, nullptr);
        EXPECT_EQ(g<QSpinBox>("sbStartDelay")->value(), 12);
        EXPECT_EQ(g<QSpinBox>("sbEndDelay")->value(), 250);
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
    EXPECT_EQ(galvo->current.subLayers.size(), 1);
    auto *cleanup = g<QCheckBox>("cbEnableCleanUpPass");
    EXPECT_TRUE(galvoShown("cbEnableCleanUpPass"));
    cleanup->click();
    ASSERT_EQ(galvo->current.subLayers.size(), 2);
    EXPECT_EQ(galvo->current.subLayers[1].subname, QStringLiteral("Cleanup"));
    EXPECT_EQ(galvo->current.subLayers[1].type, 1);
    EXPECT_TRUE(galvo->current.subLayers[1].isCleanup);
    EXPECT_EQ(galvo->current.subLayers[0].subname, QStringLiteral("3D Slice"));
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
    for (bool shift : {false, true}) {
        auto s = layer(4, 4);
        openGalvo({s.get()}, nullptr);
        if (shift)
            KeyboardModifiers::hold(Qt::ShiftModifier);
        g<QPushButton>("pbResetToDefault")->click();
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
    CurrentDevice = &profile;
    auto s = layer(1);
    s->subLayers[0].OverrideGalvoTimings = true;
    s->subLayers[0].LaserOn_TC = 150;
    openGalvo({s.get()}, nullptr);
    auto *on = g<QSpinBox>("sbLaserOnTC");
    EXPECT_EQ(on->value(), 150);
    on->setValue(180);
    g<QCheckBox>("cbOverrideTiming")->click();
    EXPECT_EQ(galvo->current.subLayers[0].LaserOn_TC, 180) << "stored before the defaults show";
    EXPECT_EQ(on->value(), 77);
    EXPECT_EQ(g<QSpinBox>("sbJumpSpeed")->value(), 3000);
    EXPECT_FALSE(on->isEnabled());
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
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<CutSettingEditGalvo *>(QApplication::activeModalWidget());
        sawGalvo = editor != nullptr;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!editor) {
            if (dialog)
                dialog->reject();
            return;
        }
        editor->findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->setValue(321.0);
        editor->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    QVector<CutSetting> copies;
    EXPECT_TRUE(RunCutSettingEditor(nullptr, {s.get()}, 0, &device, copies));
    EXPECT_TRUE(sawGalvo);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_FLOAT_EQ(copies[0].subLayers[0].speed, 321.0f);
}

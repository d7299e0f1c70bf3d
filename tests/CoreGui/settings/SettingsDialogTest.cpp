// The preferences dialog: what it shows of the stored preferences, what OK stores and Cancel
// leaves, the unit conversions both ways, the clamps of its controls and its live controls.
#include "SettingsDialog.h"

#include "NamedChild.h"
#include "ui_SettingsDialog.h"

#include "DeviceProfile.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "FontRegistry.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "Resources.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace {

// Stands in for the main window as the receiver of LaserEvents.
class EventLog : public QObject
{
public:
    // Records only types from QEvent::User up, so Qt's own events leave no entry. Each event still
    // goes on to the base class for its normal handling.
    bool event(QEvent *e) override
    {
        if (e->type() >= QEvent::User)
            types.push_back(int(e->type()));
        return QObject::event(e);
    }
    // In order of arrival. A test clears it just before the action it wants to watch.
    std::vector<int> types;
};

// Each test gets a new fixture: fresh preferences, no device and no dialog until open(). The
// program's global pointers aim at the fixture's members, so the dialog and the test work on the
// same objects.
class SettingsDialogTest : public ::testing::Test
{
protected:
    SettingsDialogTest()
    {
        RegisterResources();
        GlobalPrefs = &prefs;
        CurrentMainWindow = &events;
        CurrentDevice = nullptr;
        // A question the script reports as unexpected becomes a test failure carrying its text, so
        // a stray message box cannot go unnoticed.
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << q.text.toStdString(); };
    }
    ~SettingsDialogTest() override
    {
        // The dialog goes first, while the globals still point at live objects; a test that stops
        // at a failed ASSERT can leave it open. The held modifier keys and the display units are
        // process-wide and would otherwise carry over into the next test.
        dialog.reset();
        KeyboardModifiers::release();
        SetDisplayUnits(0);
        CurrentDevice = nullptr;
        CurrentMainWindow = nullptr;
        GlobalPrefs = nullptr;
    }

    // Opens the dialog in the stored units, as the window has them in force.
    Ui_SettingsDialog *open()
    {
        SetDisplayUnits(prefs.units());
        SettingsDialog::WindowActions window;
        // The callbacks only record their arguments, so a test can check both the moment the
        // dialog calls the window and the value it passes.
        window.setToolbarIconSize = [this](int step) { iconSizes.push_back(step); };
        window.applyUiFontSize = [this](float px) { fontSizes.push_back(px); };
        window.reloadShxFonts = [this] {
            // Logs the preference as it stands during the call, which shows whether the new path
            // was stored before the reload was asked for.
            shxReloads.push_back(prefs.shxPath);
            return true;
        };
        dialog = std::make_unique<SettingsDialog>(&prefs, nullptr, std::move(window));
        dialog->show();
        // The widgets behind the form go with the dialog, so this pointer must not be used after
        // ok() or cancel(), which destroy it.
        return dialog->form();
    }
    void ok()
    {
        // Presses the real button, then destroys the dialog, so the checks that follow see the
        // preferences after both the OK handling and the destructor have run.
        QTest::mouseClick(dialog->form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        dialog.reset();
    }
    void cancel()
    {
        QTest::mouseClick(dialog->form()->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        dialog.reset();
    }
    template <class T>
    T *child(const char *name)
    {
        return namedChild<T>(dialog.get(), name);
    }
    // Types into a box and leaves it with Tab (Enter would press OK).
    static void type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        QLineEdit *edit = box->findChild<QLineEdit *>();
        // With everything selected the keys replace the shown value; otherwise they would be
        // inserted into it. They pass through the box's own validation one by one, as for a user.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // A snapshot of every preference that toJson writes. Comparing two of them finds a change in a
    // preference the test does not name.
    std::string stored() const
    {
        QJsonObject json;
        prefs.toJson(json);
        return QJsonDocument(json).toJson().toStdString();
    }

    Prefs prefs;
    EventLog events;
    DialogScript script;
    // The callbacks write into the lists below, which are declared later and therefore destroyed
    // earlier than this pointer. The reset in the fixture's destructor ensures that the dialog is
    // gone before they are.
    std::unique_ptr<SettingsDialog> dialog;
    std::vector<int> iconSizes;
    std::vector<float> fontSizes;
    QStringList shxReloads;
};

// A pointer to member lets one loop read and write whichever preference belongs to the named box.
struct SwitchRow
{
    const char *box;
    bool Prefs::*member;
};

// Used by two tests: one flips each row alone, the other clicks all of them and cancels. The two
// snap rows name the plain value members, which is enough there because no device is current.
const SwitchRow Switches[] = {
    {"cbSimpleMode", &Prefs::simpleMode},
    {"cbDiscardOutOfBounds", &Prefs::discardOutOfBoundsShapes},
    {"cbInvertZoom", &Prefs::invertMouseZoom},
    {"cbSaveSelectionPrefsToProject", &Prefs::saveSelectionPrefsToProject},
    {"cbDefaultCutSelected", &Prefs::optimizeCutSelected},
    {"cbDefaultCutSelectedOrigin", &Prefs::optimizeUseSelectedOrigin},
    {"cbSaveJobOriginPrefsToProject", &Prefs::saveJobOriginPrefsToProject},
    {"cbSaveDragHandleEnableState", &Prefs::saveDragHandleStates},
    {"cbLoadDefaultLayers", &Prefs::loadDefaultCutLayers},
    {"cbAutoCheckForUpdates", &Prefs::autoCheckForUpdates},
    {"cbUseSystemClipboard", &Prefs::useSystemClipboard},
    {"cbPlayFailedTransferSound", &Prefs::playFailedTransferSound},
    {"cbIgnoreStartIfMonitorOff", &Prefs::ignoreStartIfMonitorOff},
    {"cbSaveJobLog", &Prefs::saveJobLog},
    {"cbEnableRTL", &Prefs::enableRTL},
    {"cbAlwaysTextDlg", &Prefs::alwaysTextDlg},
    {"cbAntialias", &Prefs::antialiasing},
    {"cbFilledRendering", &Prefs::filledView},
    {"cbReduceMotion", &Prefs::reduceMotion},
    {"cbFullScreenCursor", &Prefs::showFullSpanCursor},
    {"cbDarkBackground", &Prefs::darkBackground},
    {"cbShowPaletteLabels", &Prefs::showPaletteLabels},
    {"cbShowRotarySettingOnMain", &Prefs::showRotaryOnMain},
    {"cbShowCCSettingOnMain", &Prefs::showCylinderCorrectionOnMain},
    {"cbShowCenterCross", &Prefs::showCenterCross},
    {"cbAutoGroupImportedFiles", &Prefs::groupImportedShapes},
    {"cbAutoSelectImportedFiles", &Prefs::selectImportedShapes},
    {"cbImportHiddenAIShapes", &Prefs::importHiddenAILayers},
    {"cbMatchToolLayerColors", &Prefs::matchToolLayerColors},
    {"cbDxfAutoDetectUnits", &Prefs::dxfAutoDetectUnits},
    {"cbCameraRotate90", &Prefs::cameraRotate90},
    {"cbObjectSnap", &Prefs::objSnapEnabledValue},
    {"cbGridSnap", &Prefs::gridSnapEnabledValue},
};

} // namespace

// Every switch shows its own preference, and a click followed by OK stores the other state in
// it and in no other (each row is flipped alone, so two crossed rows would show).
TEST_F(SettingsDialogTest, EachCheckBoxShowsAndStoresItsOwnPreference)
{
    for (const SwitchRow &row : Switches) {
        SCOPED_TRACE(row.box);
        const bool fresh = prefs.*row.member;
        // Starting from the opposite of the default means that a box the dialog never fills cannot
        // pass by showing its initial state.
        prefs.*row.member = !fresh;
        open();
        QCheckBox *box = child<QCheckBox>(row.box);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), !fresh);
        // Taken while the member holds !fresh. After OK has stored fresh, the member is put back
        // to !fresh, so the two texts can differ only through some other preference.
        const std::string before = stored();
        box->click();
        ok();
        EXPECT_EQ(prefs.*row.member, fresh);
        prefs.*row.member = !fresh;
        EXPECT_EQ(stored(), before) << "OK changed another preference";
        // Back to the default, so that the next row is again the only one changed.
        prefs.*row.member = fresh;
    }
}

// The pairs of radio buttons that stand for one boolean each.
TEST_F(SettingsDialogTest, RadioPairsShowAndStoreTheirBoolean)
{
    const struct
    {
        const char *on, *off;
        bool Prefs::*member;
    } rows[] = {
        {"rb_dxf_ExportArcs", "rb_dxf_ExportLines", &Prefs::dxfExportArcs},
        {"rb_svg_96dpi", "rb_svg_72dpi", &Prefs::svg96dpi},
        {"rb_hpgl_1000", "rb_hpgl_1016", &Prefs::hpgl1000},
        {"rbUseDefaultCapture", "rbUseCustomCapture", &Prefs::useDefaultCameraCapture},
        {"rbCamColor", "rbCamGray", &Prefs::colorCameraView},
    };
    for (const auto &row : rows) {
        for (bool value : {false, true}) {
            SCOPED_TRACE(std::string(row.on) + (value ? " on" : " off"));
            prefs.*row.member = value;
            open();
            EXPECT_EQ(child<QRadioButton>(row.on)->isChecked(), value);
            EXPECT_EQ(child<QRadioButton>(row.off)->isChecked(), !value);
            // Clicks the button that stands for the other value: with true stored it is the off
            // button, and OK must then store false. Running both starting values covers both
            // directions.
            child<QRadioButton>(value ? row.off : row.on)->click();
            ok();
            EXPECT_EQ(prefs.*row.member, !value);
        }
    }
}

// The buttons are disabled, so there is no edit to make; the test runs both states to show that OK
// writes back the loaded value and not a fixed one.
TEST_F(SettingsDialogTest, CameraResolutionIsShownDisabledAndKept)
{
    for (bool highest : {false, true}) {
        prefs.useHighestCameraRes = highest;
        Ui_SettingsDialog *ui = open();
        EXPECT_EQ(ui->rbUseHighCameraRes->isChecked(), highest);
        EXPECT_EQ(ui->rbUseDefaultCameraRes->isChecked(), !highest);
        EXPECT_FALSE(ui->rbUseHighCameraRes->isEnabled());
        EXPECT_FALSE(ui->rbUseDefaultCameraRes->isEnabled());
        ok();
        EXPECT_EQ(prefs.useHighestCameraRes, highest);
    }
}

// Two booleans are shown by three buttons, so one of the four combinations has no button of its
// own. An OK without an edit keeps the other three and normalises that one.
TEST_F(SettingsDialogTest, FileDialogChoice)
{
    const struct
    {
        bool bypass, external;
        const char *shown;
        bool storedExternal;
    } rows[] = {
        {false, false, "rbInternalDialogs", false},
        {false, true, "rbExternalDialogs", true},
        {true, false, "rbBypassSystemDialogs", false},
        // Bypass wins, and OK drops the external flag that cannot apply with it.
        {true, true, "rbBypassSystemDialogs", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.shown);
        prefs.bypassSystemDialogs = row.bypass;
        prefs.useExternalFileDialog = row.external;
        open();
        EXPECT_TRUE(child<QRadioButton>(row.shown)->isChecked());
        ok();
        EXPECT_EQ(prefs.bypassSystemDialogs, row.bypass);
        EXPECT_EQ(prefs.useExternalFileDialog, row.storedExternal);
    }
    // The last row left bypass on and external off, so this one click has to clear the first flag
    // and set the second.
    open();
    child<QRadioButton>("rbExternalDialogs")->click();
    ok();
    EXPECT_FALSE(prefs.bypassSystemDialogs);
    EXPECT_TRUE(prefs.useExternalFileDialog);
}

TEST_F(SettingsDialogTest, UnitButtonsShowAndStoreTheIndex)
{
    // The position in this array is the stored index, so the order matters.
    const char *buttons[] = {"rbMmSec", "rbMmMin", "rbInSec", "rbInMin", "rbMixedUnitsSec", "rbMixedUnitsMin"};
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        prefs.setUnits(index);
        open();
        EXPECT_TRUE(child<QRadioButton>(buttons[index])->isChecked());
        // Half way round the six, so never the button already checked: 0 goes to 3, 4 goes to 1.
        const int other = (index + 3) % 6;
        child<QRadioButton>(buttons[other])->click();
        EXPECT_EQ(prefs.units(), index) << "the index is stored on OK only";
        ok();
        EXPECT_EQ(prefs.units(), other);
    }
}

// Seconds are shown as whole minutes; an untouched box gives back the seconds it was filled
// from (storing minutes x 60 would turn a 90 s interval into 60 s on an OK that changed nothing:
// a setting lost without an edit), an edited one minutes x 60, and a value beyond 20 minutes is
// clamped.
TEST_F(SettingsDialogTest, AutoSaveMinutes)
{
    const struct
    {
        int seconds;
        int shown;
        const char *typed; // null: untouched
        // An untouched box still changes the setting when the stored seconds lie outside its
        // range: 1500 s is 25 minutes, shown as 20 and stored as 1200, and -5 becomes 0.
        int stored;
    } rows[] = {
        {120, 2, nullptr, 120}, {90, 1, nullptr, 90},  {0, 0, nullptr, 0},      {1500, 20, nullptr, 1200},
        {90, 1, "5", 300},      {120, 2, "0", 0},      {-5, 0, nullptr, 0},     {120, 2, "20", 1200},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.seconds << " s, typed " << (row.typed ? row.typed : "-"));
        prefs.autoSaveSeconds = row.seconds;
        Ui_SettingsDialog *ui = open();
        EXPECT_EQ(ui->sbAutoSaveMinutes->value(), row.shown);
        if (row.typed)
            type(ui->sbAutoSaveMinutes, QLatin1String(row.typed));
        ok();
        EXPECT_EQ(prefs.autoSaveSeconds, row.stored);
    }
}

// OK without an edit stores back exactly what was stored, in every unit setting, although the
// boxes show rounded inch values.
TEST_F(SettingsDialogTest, UntouchedValuesSurviveOkInEveryUnit)
{
    for (int units = 0; units < 6; ++units) {
        SCOPED_TRACE(units);
        prefs.setUnits(units);
        // The values are picked to lose digits in the boxes. 7.3 mm is shown as 0.2874 inch, which
        // converts back to 7.29996 mm, so storing what the box shows would change the snapshot.
        prefs.setGridSpacing(7.3f);
        prefs.setGridSnapValue(0.35f);
        prefs.setClickSelTolerance(2.75f);
        prefs.setObjSnap(7.25f);
        // Shown with three decimals in inches: 0.123 mm becomes 0.005, which would come back as
        // 0.127 mm.
        prefs.dxfAutoClose = 0.123f;
        // Has four decimals where the box shows three, so this one would be altered even with
        // millimetres on display.
        prefs.outputTolerance = 0.0375f;
        prefs.defaultFontHeight = 12.7f;
        prefs.autoSaveSeconds = 90;
        prefs.controlMoveIncrement = 1.1f;
        prefs.normalMoveIncrement = 5.3f;
        prefs.shiftMoveIncrement = 19.9f;
        const std::string before = stored();
        open();
        ok();
        EXPECT_EQ(stored(), before);
    }
}

// Shown = millimetres x 1/25.4; a typed inch value is stored divided by the same scale.
TEST_F(SettingsDialogTest, InchValuesConvertBothWays)
{
    prefs.setUnits(2);
    prefs.setGridSpacing(10.0f);
    prefs.setGridSnapValue(1.0f);
    prefs.dxfAutoClose = 0.01f;
    prefs.defaultFontHeight = 25.0f;
    Ui_SettingsDialog *ui = open();
    EXPECT_EQ(ui->sbGridSpacing->decimals(), 4);
    // The limit is converted along with the value: 100 mm / 25.4 = 3.937 inches at four decimals.
    EXPECT_NEAR(ui->sbGridSpacing->maximum(), 3.937, 1e-9);
    EXPECT_NEAR(ui->sbGridSpacing->value(), 0.3937, 1e-9);
    EXPECT_NEAR(ui->sbGridSnap->value(), 0.0394, 1e-9);
    EXPECT_EQ(ui->sbDefaultFontHeight->text(), QStringLiteral("0.9843"));
    // 0.01 mm is below the box's thousandth of an inch.
    EXPECT_EQ(ui->sbAutoClose->text(), QStringLiteral("0.000"));

    type(ui->sbGridSpacing, QStringLiteral("0.5"));
    type(ui->sbDefaultFontHeight, QStringLiteral("1"));
    ok();
    EXPECT_NEAR(prefs.gridSpacing(), 12.7f, 1e-4);
    EXPECT_NEAR(prefs.defaultFontHeight, 25.4f, 1e-4);
    // These two boxes were not edited, so the comparison is exact. Read back from the boxes,
    // 0.0394 inch would give 1.00076 mm, and the auto-close distance shown as 0.000 would be lost
    // altogether.
    EXPECT_EQ(prefs.gridSnap(), 1.0f);
    EXPECT_EQ(prefs.dxfAutoClose, 0.01f);
}

// Switching units converts the grid and auto-close boxes at once; OK stores the index and the
// untouched values as they were, Cancel stores neither.
TEST_F(SettingsDialogTest, UnitSwitchInsideTheDialog)
{
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        // Set again on each pass, because the OK pass leaves index 2 stored and the Cancel pass
        // has to start from millimetres.
        prefs.setUnits(0);
        prefs.setGridSpacing(10.0f);
        prefs.dxfAutoClose = 0.5f;
        prefs.defaultFontHeight = 25.0f;
        Ui_SettingsDialog *ui = open();
        EXPECT_EQ(ui->sbGridSpacing->text(), QStringLiteral("10.00"));
        ui->rbInSec->click();
        // The units in force change with the click, while the stored index waits for OK.
        EXPECT_EQ(DisplayUnitsIndex, 2);
        EXPECT_EQ(ui->sbGridSpacing->text(), QStringLiteral("0.3937"));
        EXPECT_EQ(ui->sbAutoClose->text(), QStringLiteral("0.020"));
        EXPECT_EQ(ui->sbDefaultFontHeight->text(), QStringLiteral("0.9843"));
        if (accept)
            ok();
        else
            cancel();
        EXPECT_EQ(prefs.units(), accept ? 2 : 0);
        // Exact on purpose: the boxes show 0.3937 and 0.020 inch, which would convert back to
        // 9.99998 mm and 0.508 mm.
        EXPECT_EQ(prefs.gridSpacing(), 10.0f);
        EXPECT_EQ(prefs.dxfAutoClose, 0.5f);
        EXPECT_EQ(prefs.defaultFontHeight, 25.0f);
    }
}

// An edit made in one unit and carried through a switch keeps its length.
TEST_F(SettingsDialogTest, EditedValueKeepsItsLengthThroughAUnitSwitch)
{
    prefs.setGridSpacing(10.0f);
    Ui_SettingsDialog *ui = open();
    // 25.4 mm is exactly one inch, so neither display rounds and any drift in the length would
    // come from the switch itself. The text is typed as millimetres, which relies on the unit
    // setting of fresh preferences.
    type(ui->sbGridSpacing, QStringLiteral("25.4"));
    ui->rbInMin->click();
    EXPECT_EQ(ui->sbGridSpacing->text(), QStringLiteral("1.0000"));
    ui->rbMmMin->click();
    EXPECT_EQ(ui->sbGridSpacing->text(), QStringLiteral("25.40"));
    ok();
    EXPECT_NEAR(prefs.gridSpacing(), 25.4f, 1e-4);
    EXPECT_EQ(prefs.units(), 1);
}

// Stored values beyond a control's range are shown clamped, and OK stores the clamp.
TEST_F(SettingsDialogTest, RangesClamp)
{
    // Each value lies beyond one end of its control's range: the snap value and the object snap
    // distance fall below the lower end, the others exceed the upper end.
    prefs.setGridSpacing(150.0f);
    prefs.setGridSnapValue(-2.0f);
    prefs.setClickSelTolerance(50.0f);
    prefs.setObjSnap(0.2f);
    prefs.outputTolerance = 1.0f;
    prefs.dxfAutoClose = 3.0f;
    prefs.defaultFontHeight = 3000.0f;
    prefs.toolButtonSize = 9;
    prefs.displayFontHeight = 40.0f;
    Ui_SettingsDialog *ui = open();
    EXPECT_EQ(ui->sbGridSpacing->value(), 100.0);
    EXPECT_EQ(ui->sbOutputCurveTol->text(), QStringLiteral("0.500"));
    EXPECT_EQ(ui->sbDefaultFontHeight->text(), QStringLiteral("2000.00"));
    // Nothing was edited, yet OK changes the values. The rule that an untouched box gives back its
    // stored value holds only inside the control's range.
    ok();
    EXPECT_EQ(prefs.gridSpacing(), 100.0f);
    EXPECT_EQ(prefs.gridSnap(), 0.0f);
    EXPECT_EQ(prefs.clickSelectTolerance(), 20.0f);
    EXPECT_EQ(prefs.objectSnap(), 1.0f);
    EXPECT_EQ(prefs.outputTolerance, 0.5f);
    EXPECT_EQ(prefs.dxfAutoClose, 2.0f);
    EXPECT_EQ(prefs.defaultFontHeight, 2000.0f);
    EXPECT_EQ(prefs.toolButtonSize, 6);
    EXPECT_EQ(prefs.displayFontHeight, 24.0f);
}

// The output tolerance is millimetres whatever the display units.
TEST_F(SettingsDialogTest, OutputToleranceIsNeverConverted)
{
    for (int units = 0; units < 6; ++units) {
        prefs.setUnits(units);
        // Set on each pass, since the one before stored 0.1. A conversion would show in the inch
        // settings, where 0.05 mm would read 0.002.
        prefs.outputTolerance = 0.05f;
        EXPECT_EQ(open()->sbOutputCurveTol->text(), QStringLiteral("0.050")) << units;
        type(dialog->form()->sbOutputCurveTol, QStringLiteral("0.1"));
        ok();
        EXPECT_FLOAT_EQ(prefs.outputTolerance, 0.1f) << units;
    }
}

// The four slider positions stand for 2.0, 1.5, 1.0 and 0.5. A tolerance half way between two
// steps takes the finer one, so 1.75 goes to position 1. NaN ends at the last position, which
// replaces it with a usable number.
TEST_F(SettingsDialogTest, CurveQuality)
{
    const struct
    {
        float tolerance;
        int position;
        const char *label;
        float stored;
    } rows[] = {
        {2.0f, 0, "Low", 2.0f},      {1.75f, 1, "Medium", 1.5f}, {1.5f, 1, "Medium", 1.5f},
        {1.25f, 2, "High", 1.0f},    {1.0f, 2, "High", 1.0f},    {0.75f, 3, "Perfect", 0.5f},
        {0.5f, 3, "Perfect", 0.5f},  {std::numeric_limits<float>::quiet_NaN(), 3, "Perfect", 0.5f},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.tolerance);
        prefs.displayTolerance = row.tolerance;
        Ui_SettingsDialog *ui = open();
        EXPECT_EQ(ui->hsCurveQuality->value(), row.position);
        EXPECT_EQ(ui->lblCurveQuality->text(), QLatin1String(row.label));
        ok();
        // Unlike the number boxes, the slider stores the value of its step even when untouched:
        // 1.75 comes back as 1.5.
        EXPECT_EQ(prefs.displayTolerance, row.stored);
    }
    open()->hsCurveQuality->setValue(0);
    EXPECT_EQ(dialog->form()->lblCurveQuality->text(), QStringLiteral("Low"));
    ok();
    EXPECT_EQ(prefs.displayTolerance, 2.0f);
}

TEST_F(SettingsDialogTest, GridContrast)
{
    const struct
    {
        int shade;
        const char *shown;
        int stored;
    } rows[] = {
        {192, "High Contrast", 192}, {208, "Medium Contrast", 208}, {224, "Low Contrast", 224},
        {255, "Off", 255},           {100, "Off", 255},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.shade);
        prefs.setGridShade(row.shade);
        EXPECT_EQ(open()->cbGridContrast->currentText(), QLatin1String(row.shown));
        ok();
        EXPECT_EQ(prefs.gridShade(), row.stored);
    }
    // The entry at index 3 stores 192, the shade shown as High Contrast. The last row left 255, so
    // the selection has to make the change.
    open()->cbGridContrast->setCurrentIndex(3);
    ok();
    EXPECT_EQ(prefs.gridShade(), 192);
}

TEST_F(SettingsDialogTest, DxfUnits)
{
    // The position in this array is the stored number. Each pass clicks the following button, and
    // the modulo takes the last one back to millimetres.
    const char *buttons[] = {"rb_dxf_mm", "rb_dxf_cm", "rb_dxf_m", "rb_dxf_mics", "rb_dxf_in", "rb_dxf_ft", "rb_dxf_km"};
    for (int value = 0; value < 7; ++value) {
        SCOPED_TRACE(value);
        prefs.dxfUnits = value;
        open();
        EXPECT_TRUE(child<QRadioButton>(buttons[value])->isChecked());
        child<QRadioButton>(buttons[(value + 1) % 7])->click();
        ok();
        EXPECT_EQ(prefs.dxfUnits, (value + 1) % 7);
    }
    // A number beyond either end of the list falls back to millimetres, and OK then replaces it
    // with 0.
    for (int bad : {9, -1}) {
        prefs.dxfUnits = bad;
        open();
        EXPECT_TRUE(child<QRadioButton>("rb_dxf_mm")->isChecked());
        ok();
        EXPECT_EQ(prefs.dxfUnits, 0);
    }
}

// The slider takes the height truncated, the label its number or "Default", and the window's
// font follows only when the handle is released.
TEST_F(SettingsDialogTest, FontSizeSlider)
{
    const struct
    {
        float stored;
        int position;
        const char *label;
    } rows[] = {{9.7f, 9, "9"}, {7.0f, 7, "Default"}, {3.0f, 7, "Default"}, {24.0f, 24, "24"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stored);
        prefs.displayFontHeight = row.stored;
        Ui_SettingsDialog *ui = open();
        EXPECT_EQ(ui->hsFontSize->value(), row.position);
        EXPECT_EQ(ui->lblFontSize->text(), QLatin1String(row.label));
        ok();
        // OK stores the slider's whole number even without an edit, so 9.7 becomes 9. The lowest
        // position, 7, carries the label Default, and 3 is raised to it.
        EXPECT_EQ(prefs.displayFontHeight, float(row.position));
    }
    Ui_SettingsDialog *ui = open();
    ui->hsFontSize->setValue(12);
    EXPECT_EQ(ui->lblFontSize->text(), QStringLiteral("12"));
    // The list has collected since the start of the test, so this also shows that opening the
    // dialog and pressing OK in the rows above never applied a font size.
    EXPECT_TRUE(fontSizes.empty());
    // setValue moves the handle without a mouse, so no release follows by itself and the signal is
    // sent by hand.
    emit ui->hsFontSize->sliderReleased();
    EXPECT_EQ(fontSizes, std::vector<float>{12.0f});
    cancel();
    EXPECT_EQ(prefs.displayFontHeight, 24.0f);
}

// The node size is stored and repainted at once; closing restores the size at opening unless OK.
TEST_F(SettingsDialogTest, NodeSizeActsAtOnceAndCancelRestoresIt)
{
    prefs.nodeCursorSize = 1;
    Ui_SettingsDialog *ui = open();
    EXPECT_EQ(ui->lblNodeSize->text(), QStringLiteral("Medium"));
    // Drops whatever arrived while the dialog was opening, so that the list below holds just the
    // effect of moving the slider.
    events.types.clear();
    ui->hsNodeSize->setValue(3);
    // Written before OK, unlike most settings here, so Cancel has to put the old size back instead
    // of merely not storing the new one.
    EXPECT_EQ(prefs.nodeCursorSize, 3);
    EXPECT_EQ(ui->lblNodeSize->text(), QStringLiteral("Largest"));
    EXPECT_EQ(events.types, std::vector<int>{LE_Repaint});
    cancel();
    EXPECT_EQ(prefs.nodeCursorSize, 1);

    // The other way out: after OK, closing must leave the new size alone.
    open()->hsNodeSize->setValue(2);
    ok();
    EXPECT_EQ(prefs.nodeCursorSize, 2);
}

TEST_F(SettingsDialogTest, IconSizeAppliesAtOnceAndIsStoredOnOk)
{
    prefs.toolButtonSize = 4;
    Ui_SettingsDialog *ui = open();
    EXPECT_EQ(iconSizes, std::vector<int>{4}) << "filling applies the stored size";
    EXPECT_EQ(ui->lblIconSize->text(), QStringLiteral("Large"));
    ui->hsIconSize->setValue(6);
    EXPECT_EQ(ui->lblIconSize->text(), QStringLiteral("Largest"));
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(iconSizes, (std::vector<int>{4, 6}));
    // The window has already been given the new size at this point, but the preference still holds
    // the old one.
    EXPECT_EQ(prefs.toolButtonSize, 4);
    ok();
    EXPECT_EQ(prefs.toolButtonSize, 6);
}

// The increments are shown in display units and stored on every edit, not on OK; opening the
// dialog is no edit.
TEST_F(SettingsDialogTest, MoveIncrements)
{
    prefs.setUnits(2);
    prefs.normalMoveIncrement = 5.0f;
    Ui_SettingsDialog *ui = open();
    EXPECT_EQ(ui->sbNormalIncrement->text(), QStringLiteral("0.1969"));
    // Filling the box must not count as an edit: 0.1969 inch would be stored as 5.00126 mm instead
    // of 5.
    EXPECT_EQ(prefs.normalMoveIncrement, 5.0f);
    type(ui->sbNormalIncrement, QStringLiteral("0.25"));
    // 0.25 inch x 25.4 = 6.35 mm, stored as soon as the box is left.
    EXPECT_NEAR(prefs.normalMoveIncrement, 6.35f, 1e-4);
    ui->rbMmSec->click();
    EXPECT_EQ(ui->sbNormalIncrement->text(), QStringLiteral("6.3500"));
    type(ui->sbControlIncrement, QStringLiteral("2"));
    // Typed after the switch to millimetres, so the number is stored without conversion.
    EXPECT_EQ(prefs.controlMoveIncrement, 2.0f);
    cancel();
    // Cancel does not take the increments back, since each edit had already been stored.
    EXPECT_NEAR(prefs.normalMoveIncrement, 6.35f, 1e-4);
    EXPECT_EQ(prefs.controlMoveIncrement, 2.0f);
}

// Everything else reaches the preferences only on OK.
TEST_F(SettingsDialogTest, CancelStoresNothing)
{
    prefs.setGridSpacing(7.0f);
    prefs.autoSaveSeconds = 600;
    prefs.nodeCursorSize = 1;
    // Taken before the dialog opens, so a preference changed by opening or filling it would also
    // be found.
    const std::string before = stored();
    Ui_SettingsDialog *ui = open();
    // The move increments are left out of the edits below, because they are stored at once and
    // survive Cancel. The node size can be included, because Cancel restores it.
    for (const SwitchRow &row : Switches)
        child<QCheckBox>(row.box)->click();
    ui->rbInMin->click();
    type(ui->sbGridSpacing, QStringLiteral("1"));
    type(ui->sbAutoSaveMinutes, QStringLiteral("3"));
    type(ui->sbDefaultFontHeight, QStringLiteral("2"));
    ui->hsIconSize->setValue(0);
    ui->hsFontSize->setValue(20);
    ui->hsNodeSize->setValue(3);
    ui->hsCurveQuality->setValue(0);
    ui->cbGridContrast->setCurrentIndex(3);
    ui->rb_dxf_ft->click();
    ui->rbBypassSystemDialogs->click();
    cancel();
    EXPECT_EQ(stored(), before);
}

// The per-device values come from the current device first and go to both on OK.
TEST_F(SettingsDialogTest, PerDeviceValuesReadTheDeviceAndWriteBoth)
{
    DeviceProfile device;
    // Both device values differ from the preferences below, so what the dialog shows tells which
    // source it read.
    device.SetFloat("GridSpacing", 5.0f);
    device.SetInt("Units", 2);
    prefs.gridSpacingValue = 10.0f;
    prefs.unitsValue = 0;
    // The pointer aims at a local of this test, while the fixture clears it only after the body
    // has returned. The dialog must be gone by then, which ok() sees to.
    CurrentDevice = &device;
    Ui_SettingsDialog *ui = open();
    EXPECT_TRUE(ui->rbInSec->isChecked());
    // 5 mm / 25.4 = 0.1969, which needs both the device's spacing and its units; the 10 mm of the
    // preferences would read 0.3937 in inches.
    EXPECT_EQ(ui->sbGridSpacing->text(), QStringLiteral("0.1969"));
    type(ui->sbGridSpacing, QStringLiteral("0.25"));
    ui->cbObjectSnap->click();
    ok();
    float deviceSpacing = 0;
    ASSERT_TRUE(device.GetFloat("GridSpacing", deviceSpacing));
    EXPECT_NEAR(deviceSpacing, 6.35f, 1e-4);
    EXPECT_EQ(prefs.gridSpacingValue, deviceSpacing);
    // Starts at the opposite of the expected value, so a lookup that left it unchanged could not
    // pass.
    bool deviceObjSnap = true;
    ASSERT_TRUE(device.GetBool("ObjSnapEnabled", deviceObjSnap));
    EXPECT_FALSE(deviceObjSnap);
    EXPECT_FALSE(prefs.objSnapEnabledValue);
}

// The default font: a known name is selected in any letter case; an unknown one leaves "Arial".
// The font chooser lists the font database's families (fonts-dejavu-core, and "Arial" for its
// metric-compatible face).
TEST_F(SettingsDialogTest, DefaultFont)
{
    prefs.defaultFontName = QStringLiteral("dejavu serif");
    EXPECT_EQ(open()->fcFont->currentText(), QStringLiteral("DejaVu Serif"));
    ok();
    // The stored name takes the spelling of the family in the list, even though nothing was
    // chosen.
    EXPECT_EQ(prefs.defaultFontName, QStringLiteral("DejaVu Serif"));

    prefs.defaultFontName = QStringLiteral("No Such Font");
    EXPECT_EQ(open()->fcFont->currentText(), QStringLiteral("Arial"));
    // An unknown name does not survive OK: the font shown in its place is stored.
    ok();
    EXPECT_EQ(prefs.defaultFontName, QStringLiteral("Arial"));
}

TEST_F(SettingsDialogTest, ShxFolder)
{
    prefs.lastImportPath = QStringLiteral("/import");
    Ui_SettingsDialog *ui = open();
    EXPECT_EQ(ui->lblSHXPath->text(), QStringLiteral("No SHX Font Path Configured"));
    EXPECT_FALSE(ui->pbClearSHXFonts->isEnabled());

    // Without a folder Shift changes nothing: the folder dialog opens where imports were.
    KeyboardModifiers::hold(Qt::ShiftModifier);
    // An empty answer stands for a cancelled folder dialog.
    script.answerFiles({});
    ui->pbSetSHXPath->click();
    EXPECT_EQ(script.lastFolder, QStringLiteral("/import"));
    EXPECT_TRUE(shxReloads.isEmpty()) << "a cancelled folder dialog changes nothing";
    KeyboardModifiers::release();

    script.answerFiles({QStringLiteral("/fonts/shx")});
    ui->pbSetSHXPath->click();
    // The folder is stored as soon as it is chosen, with the dialog still open.
    EXPECT_EQ(prefs.shxPath, QStringLiteral("/fonts/shx"));
    EXPECT_EQ(ui->lblSHXPath->text(), QStringLiteral("/fonts/shx"));
    EXPECT_TRUE(ui->pbClearSHXFonts->isEnabled());
    // The callback logs the preference, so this entry shows that the path was already stored when
    // the reload ran.
    EXPECT_EQ(shxReloads, QStringList{QStringLiteral("/fonts/shx")});

    // With a folder, Shift+click asks to clear it; No keeps it.
    KeyboardModifiers::hold(Qt::ShiftModifier);
    // Scripted before the click, because the question is asked and answered while the click is
    // being handled.
    script.answerMessage(false);
    ui->pbSetSHXPath->click();
    KeyboardModifiers::release();
    // Asserted, since last() must not be called on an empty list.
    ASSERT_FALSE(script.questions().isEmpty());
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Confirm Clear SHX Fonts"));
    EXPECT_EQ(prefs.shxPath, QStringLiteral("/fonts/shx"));

    // The clear button asks the same way without Shift, and this time the answer is yes.
    script.answerMessage(true);
    ui->pbClearSHXFonts->click();
    EXPECT_TRUE(prefs.shxPath.isEmpty());
    EXPECT_EQ(ui->lblSHXPath->text(), QStringLiteral("No SHX Font Path Configured"));
    EXPECT_FALSE(ui->pbClearSHXFonts->isEnabled());
    // Clearing reloads with an empty path, so the window learns that the folder is gone. Just two
    // entries means that the declined question caused no reload.
    EXPECT_EQ(shxReloads, (QStringList{QStringLiteral("/fonts/shx"), QString()}));
    // The folder change is not undone by Cancel.
    cancel();
    EXPECT_TRUE(prefs.shxPath.isEmpty());
}

TEST_F(SettingsDialogTest, FormShape)
{
    Ui_SettingsDialog *ui = open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Settings"));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    // The loop below looks at five titles only, so the count is what would reveal an added tab.
    ASSERT_EQ(ui->tabWidget->count(), 5);
    EXPECT_EQ(ui->tabWidget->currentIndex(), 0);
    const char *titles[] = {"Editor Settings", "Units and Grids", "Display", "Import / Export", "Camera"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ui->tabWidget->tabText(i), QLatin1String(titles[i]));
    EXPECT_GE(dialog->minimumWidth(), 30);
}

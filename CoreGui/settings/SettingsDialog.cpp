/*
 * Shows the preferences in the settings form and writes the form back when the dialog is accepted.
 * The constructor sets the boxes' ranges and then fills them; store() reads the same widgets
 * through the same tables. Values that a box rounds or converts are remembered next to what the
 * box showed, so an untouched box gives back the exact stored number. Some controls act before
 * acceptance: the move increments, the node size and the SHX folder go straight into the
 * preferences, and the size sliders call back into the main window. The destructor puts the node
 * size back unless it was accepted.
 */
#include "SettingsDialog.h"

#include "ui_SettingsDialog.h"

#include "AppFolders.h"
#include "AutoLaunchSetting.h"
#include "DialogScript.h"
#include "DisplayUnitsSpinBox.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "MessageBoxes.h"
#include "Prefs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The default text height box's limits: millimetres and inches.
constexpr float FontHeightMinMm = 0.01f;
constexpr float FontHeightMaxMm = 2000.0f;
// Not a conversion of the millimetre limits: 75 inches are 1905 mm, so a height can fit the box in
// one unit and not in the other.
constexpr float FontHeightMinIn = 0.001f;
constexpr float FontHeightMaxIn = 75.0f;

// A label text and its disambiguation.
struct LabelText
{
    const char *source;
    const char *comment;
};

// A value outside the table gives an empty text instead of a read past its end; count must match
// the table's length.
QString labelText(const LabelText *texts, int count, int value)
{
    if (value < 0 || value >= count)
        return QString();
    return QCoreApplication::translate("SettingsDialog", texts[value].source, texts[value].comment);
}

// Ties a check box to a boolean preference through a member pointer. Both fill() and store() walk
// the same rows, so one new row is enough to load and save another switch.
struct Switch
{
    QCheckBox *box;
    bool Prefs::*member;
};

std::vector<Switch> switches(Ui_SettingsDialog *ui)
{
    return {
        {ui->cbSimpleMode, &Prefs::simpleMode},
        {ui->cbDiscardOutOfBounds, &Prefs::discardOutOfBoundsShapes},
        {ui->cbInvertZoom, &Prefs::invertMouseZoom},
        {ui->cbSaveSelectionPrefsToProject, &Prefs::saveSelectionPrefsToProject},
        {ui->cbDefaultCutSelected, &Prefs::optimizeCutSelected},
        {ui->cbDefaultCutSelectedOrigin, &Prefs::optimizeUseSelectedOrigin},
        {ui->cbSaveJobOriginPrefsToProject, &Prefs::saveJobOriginPrefsToProject},
        {ui->cbSaveDragHandleEnableState, &Prefs::saveDragHandleStates},
        {ui->cbLoadDefaultLayers, &Prefs::loadDefaultCutLayers},
        {ui->cbAutoCheckForUpdates, &Prefs::autoCheckForUpdates},
        {ui->cbUseSystemClipboard, &Prefs::useSystemClipboard},
        {ui->cbPlayFailedTransferSound, &Prefs::playFailedTransferSound},
        {ui->cbIgnoreStartIfMonitorOff, &Prefs::ignoreStartIfMonitorOff},
        {ui->cbSaveJobLog, &Prefs::saveJobLog},
        {ui->cbEnableRTL, &Prefs::enableRTL},
        {ui->cbAlwaysTextDlg, &Prefs::alwaysTextDlg},
        {ui->cbAntialias, &Prefs::antialiasing},
        {ui->cbFilledRendering, &Prefs::filledView},
        {ui->cbReduceMotion, &Prefs::reduceMotion},
        {ui->cbFullScreenCursor, &Prefs::showFullSpanCursor},
        {ui->cbDarkBackground, &Prefs::darkBackground},
        {ui->cbShowPaletteLabels, &Prefs::showPaletteLabels},
        {ui->cbShowRotarySettingOnMain, &Prefs::showRotaryOnMain},
        {ui->cbShowCCSettingOnMain, &Prefs::showCylinderCorrectionOnMain},
        {ui->cbShowCenterCross, &Prefs::showCenterCross},
        {ui->cbAutoGroupImportedFiles, &Prefs::groupImportedShapes},
        {ui->cbAutoSelectImportedFiles, &Prefs::selectImportedShapes},
        {ui->cbImportHiddenAIShapes, &Prefs::importHiddenAILayers},
        {ui->cbMatchToolLayerColors, &Prefs::matchToolLayerColors},
        {ui->cbDxfAutoDetectUnits, &Prefs::dxfAutoDetectUnits},
        {ui->cbCameraRotate90, &Prefs::cameraRotate90},
    };
}

// Two exclusive buttons standing for one boolean: `on` is selected when it is set.
struct Choice
{
    QRadioButton *on;
    QRadioButton *off;
    // Loading checks one of the two buttons; saving reads only `on`, which relies on the pair
    // being exclusive.
    bool Prefs::*member;
};

std::vector<Choice> choices(Ui_SettingsDialog *ui)
{
    return {
        {ui->rb_dxf_ExportArcs, ui->rb_dxf_ExportLines, &Prefs::dxfExportArcs},
        {ui->rb_svg_96dpi, ui->rb_svg_72dpi, &Prefs::svg96dpi},
        {ui->rb_hpgl_1000, ui->rb_hpgl_1016, &Prefs::hpgl1000},
        {ui->rbUseDefaultCapture, ui->rbUseCustomCapture, &Prefs::useDefaultCameraCapture},
        {ui->rbUseHighCameraRes, ui->rbUseDefaultCameraRes, &Prefs::useHighestCameraRes},
        {ui->rbCamColor, ui->rbCamGray, &Prefs::colorCameraView},
    };
}

// In the order of the units index.
std::vector<QRadioButton *> unitButtons(Ui_SettingsDialog *ui)
{
    // The positions must agree with the numbers that the unit slots pass to UpdateUnits(): 0 for
    // mm/sec up to 5 for the mixed units per minute.
    return {ui->rbMmSec, ui->rbMmMin, ui->rbInSec, ui->rbInMin, ui->rbMixedUnitsSec, ui->rbMixedUnitsMin};
}

// In the order of the stored DXF unit value.
std::vector<QRadioButton *> dxfUnitButtons(Ui_SettingsDialog *ui)
{
    return {ui->rb_dxf_mm, ui->rb_dxf_cm, ui->rb_dxf_m, ui->rb_dxf_mics, ui->rb_dxf_in, ui->rb_dxf_ft, ui->rb_dxf_km};
}

// With no button checked the answer is 0, the first entry.
int checkedIndex(const std::vector<QRadioButton *> &buttons)
{
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked())
            return int(i);
    }
    return 0;
}

// An index outside the list changes nothing, so the buttons keep the state they had.
void checkIndex(const std::vector<QRadioButton *> &buttons, int index)
{
    if (index >= 0 && index < int(buttons.size()))
        buttons[size_t(index)]->setChecked(true);
}

} // namespace

SettingsDialog::SettingsDialog(Prefs *prefs, QWidget *parent, WindowActions window)
    : QDialog(parent), ui(new Ui_SettingsDialog), m_prefs(prefs), m_window(std::move(window))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The box gets one set of limits for millimetres and one for inches; fillFontHeight() picks
    // the unit later.
    ui->sbDefaultFontHeight->setRange(FontHeightMinMm, FontHeightMaxMm, 2.5f, 2, 0);
    ui->sbDefaultFontHeight->setRange(FontHeightMinIn, FontHeightMaxIn, 0.0625f, 4, 1);
    ui->fcFont->setFontFilters(13);
    // Has to come before fill(), which tests the stored distances against the boxes' limits and
    // reads back their rounded values.
    setupGridBoxes();
    if (m_prefs) {
        // Taken before fill(), because moving the node size slider there already writes to the
        // preference.
        m_nodeCursorSize = m_prefs->nodeCursorSize;
        fill();
    }
    showShxPath();
    setMinimumWidth(minimumSizeHint().width() + 30);
    adjustSize();
}

SettingsDialog::~SettingsDialog()
{
    // Undoes the slider's live changes when the dialog was not accepted; after store() this writes
    // the accepted size again. The preferences must therefore outlive the dialog.
    if (m_prefs)
        m_prefs->nodeCursorSize = m_nodeCursorSize;
    delete ui;
}

// Picks the position whose tolerance is nearest: the thresholds lie halfway between the 2.0, 1.5,
// 1.0 and 0.5 that curveQualityTolerance() returns. A tolerance of 1.6 gives position 1.
int SettingsDialog::curveQualityPosition(float toleranceMm)
{
    if (toleranceMm > 1.75f)
        return 0;
    if (toleranceMm > 1.25f)
        return 1;
    if (toleranceMm > 0.75f)
        return 2;
    return 3; // also for a tolerance that is not a number
}

// The inverse for the four positions, so accepting the dialog snaps the tolerance: a stored 1.6 is
// shown at position 1 and saved as 1.5.
float SettingsDialog::curveQualityTolerance(int position)
{
    return 2.0f - 0.5f * float(position);
}

void SettingsDialog::setupGridBoxes()
{
    SetupDistanceSpinBox(ui->sbGridSpacing, 0.0f, 100.0f, 1.0f, 2);
    SetupDistanceSpinBox(ui->sbGridSnap, 0.0f, 100.0f, 1.0f, 2);
}

// Shows a stored value and remembers what the box made of it. With two decimals and a scale of 1,
// a stored 1.234 appears as 1.23, and keptResult() returns 1.234 as long as the box still reads
// 1.23.
void SettingsDialog::fillKept(QDoubleSpinBox *box, KeptValue &keep, float stored, float scale)
{
    const double shown = double(stored * scale);
    box->setValue(shown);
    keep.stored = stored;
    // Read back from the box, not copied from the computed value: the box rounds, and the later
    // comparison is exact.
    keep.shown = box->value();
    // A value beyond the limits is not kept: with a maximum of 100, a stored 150 shows as 100, and
    // 100 is what gets saved.
    keep.kept = shown >= box->minimum() && shown <= box->maximum();
}

// The exact comparison works because both numbers come from the same box. An edit that returns to
// the number first shown counts as no edit.
float SettingsDialog::keptResult(QDoubleSpinBox *box, const KeptValue &keep, float scale) const
{
    if (keep.kept && box->value() == keep.shown)
        return keep.stored;
    return float(box->value()) / scale;
}

// Carries a box over to new display units; oldShown and oldScale must be read before the units
// change. An untouched box is filled again from the stored value, so switching back and forth adds
// up no rounding errors.
void SettingsDialog::rescale(QDoubleSpinBox *box, KeptValue &keep, double oldShown, float oldScale)
{
    if (keep.kept && oldShown == keep.shown) {
        fillKept(box, keep, keep.stored, DistanceScale);
        return;
    }
    // An edited box is converted from the number on screen: 8 at scale 1 becomes 4 at scale 0.5.
    // The stored value is dropped for good, so a later match with the old shown number cannot
    // bring it back.
    keep.kept = false;
    box->setValue(double(float(oldShown) / oldScale * DistanceScale));
}

void SettingsDialog::fillFontHeight()
{
    // Indexes 2 and 3 are the inch units, 4 and 5 the mixed ones, which also show distances in
    // inches.
    const bool inches = DisplayUnitsIndex >= 2;
    QNumEntry *box = ui->sbDefaultFontHeight;
    box->setUnits(inches ? QNumEntry::Units_Inches : QNumEntry::Units_Millimetres);
    const float stored = m_prefs->defaultFontHeight;
    box->setValueInUnits(stored, QNumEntry::Units_Millimetres);
    m_fontHeight.stored = stored;
    m_fontHeight.shown = double(box->value());
    // The preference is in millimetres, so it is converted before the inch limits are tested: 1950
    // mm fits the millimetre range but is about 76.8 inches, over the limit, and is then not kept.
    const float shown = inches ? stored / 25.4f : stored;
    m_fontHeight.kept = inches ? shown >= FontHeightMinIn && shown <= FontHeightMaxIn
                               : shown >= FontHeightMinMm && shown <= FontHeightMaxMm;
}

// Filling is no edit: the increments are stored only when the user changes a box.
void SettingsDialog::fillIncrements()
{
    // Setting a box emits valueChanged, and its slot would write the rounded number over the
    // stored one. The former flag is put back instead of false, so a call made during another
    // filling does not end that one's protection.
    const bool wasFilling = std::exchange(m_filling, true);
    ui->sbControlIncrement->setValue(double(m_prefs->controlMoveIncrement * DistanceScale));
    ui->sbNormalIncrement->setValue(double(m_prefs->normalMoveIncrement * DistanceScale));
    ui->sbShiftIncrement->setValue(double(m_prefs->shiftMoveIncrement * DistanceScale));
    m_filling = wasFilling;
}

// Needs m_prefs to be set; the constructor checks it.
void SettingsDialog::fill()
{
    Prefs &p = *m_prefs;
    for (const Switch &s : switches(ui))
        s.box->setChecked(p.*s.member);
    for (const Choice &c : choices(ui))
        (p.*c.member ? c.on : c.off)->setChecked(true);
    // The pair cannot be changed here, but it still shows the stored choice, so store() writes the
    // same value back.
    ui->rbUseDefaultCameraRes->setEnabled(false);
    ui->rbUseHighCameraRes->setEnabled(false);
    // This setting lives outside Prefs, in the preferences folder, hence its separate reading and
    // writing.
    ui->cbAutoReuseZentrel->setChecked(AutoLaunchSetting::isOn(CachedPrefsDir()));

    // Editor Settings
    const int seconds = p.autoSaveSeconds;
    // Whole minutes only: 90 seconds show as 1. If the box still says 1 on acceptance, 90 is saved
    // again, not 60.
    ui->sbAutoSaveMinutes->setValue(seconds / 60);
    m_autoSave.stored = float(seconds);
    m_autoSave.shown = ui->sbAutoSaveMinutes->value();
    m_autoSave.kept = seconds >= 0 && seconds / 60 <= ui->sbAutoSaveMinutes->maximum();
    // Bypassing wins when both flags are set, and store() never saves both as true.
    if (p.bypassSystemDialogs)
        ui->rbBypassSystemDialogs->setChecked(true);
    else if (p.useExternalFileDialog)
        ui->rbExternalDialogs->setChecked(true);
    else
        ui->rbInternalDialogs->setChecked(true);
    ui->fcFont->setCurrentFont(QStringLiteral("Arial"));
    ui->fcFont->setCurrentFont(p.defaultFontName);
    fillFontHeight();

    // Units and Grids
    checkIndex(unitButtons(ui), p.units());
    // Emptied first so that another filling does not repeat the entries. The number attached to
    // each entry is the shade that store() saves.
    ui->cbGridContrast->clear();
    ui->cbGridContrast->addItem(tr("Off"), 255);
    ui->cbGridContrast->addItem(tr("Low Contrast"), 224);
    ui->cbGridContrast->addItem(tr("Medium Contrast"), 208);
    ui->cbGridContrast->addItem(tr("High Contrast"), 192);
    const int shade = p.gridShade();
    // The positions follow the order of the entries above. A shade that matches none of them shows
    // as Off, and accepting then saves 255.
    ui->cbGridContrast->setCurrentIndex(shade == 192 ? 3 : shade == 208 ? 2 : shade == 224 ? 1 : 0);
    fillKept(ui->sbGridSpacing, m_gridSpacing, p.gridSpacing(), DistanceScale);
    fillKept(ui->sbGridSnap, m_gridSnap, p.gridSnap(), DistanceScale);
    fillKept(ui->sbClickSelTolerance, m_clickSel, p.clickSelectTolerance(), 1.0f);
    fillKept(ui->sbObjectSnap, m_objSnap, p.objectSnap(), 1.0f);
    ui->cbObjectSnap->setChecked(p.objectSnapEnabled());
    ui->cbGridSnap->setChecked(p.gridSnapEnabled());
    fillIncrements();

    // Display: the live sliders act as they are set.
    const int quality = curveQualityPosition(p.displayTolerance);
    // Called directly as well, because a slider already at this position emits no signal and the
    // label would stay unset.
    on_hsCurveQuality_valueChanged(quality);
    ui->hsCurveQuality->setValue(quality);
    // Runs the slider's slot, which writes the slider's value, limited to its range, into the
    // preference and asks for a repaint.
    ui->hsNodeSize->setValue(p.nodeCursorSize);
    ui->hsIconSize->setValue(p.toolButtonSize);
    const float font = p.displayFontHeight;
    // Limited before the cast, since converting a float that is not finite or too large for an int
    // is undefined.
    ui->hsFontSize->setValue(std::isfinite(font) ? int(std::clamp(font, 0.0f, 1000.0f)) : 0);

    // Import / Export
    checkIndex(dxfUnitButtons(ui), p.dxfUnits);
    // The auto-close gap is a distance shown in display units; the output tolerance is shown
    // unscaled.
    fillKept(ui->sbAutoClose, m_autoClose, p.dxfAutoClose, DistanceScale);
    fillKept(ui->sbOutputCurveTol, m_outputTol, p.outputTolerance, 1.0f);
}

// Needs m_prefs to be set. It copies every control the form can change, so a value without a kept
// original takes whatever its widget holds.
void SettingsDialog::store()
{
    Prefs &p = *m_prefs;
    for (const Switch &s : switches(ui))
        p.*s.member = s.box->isChecked();
    for (const Choice &c : choices(ui))
        p.*c.member = c.on->isChecked();
    const bool autoLaunch = ui->cbAutoReuseZentrel->isChecked();
    // Written only when it differs from the setting in force. A failed write is logged and the
    // remaining preferences are still stored.
    if (autoLaunch != AutoLaunchSetting::isOn(CachedPrefsDir()) && !AutoLaunchSetting::store(CachedPrefsDir(), autoLaunch))
        qWarning().noquote() << QStringLiteral("The auto-launch setting could not be written to %1")
                                    .arg(AutoLaunchSetting::filePath(CachedPrefsDir()));

    // Editor Settings
    const int minutes = ui->sbAutoSaveMinutes->value();
    p.autoSaveSeconds = m_autoSave.kept && minutes == int(m_autoSave.shown) ? int(m_autoSave.stored) : minutes * 60;
    p.bypassSystemDialogs = ui->rbBypassSystemDialogs->isChecked();
    p.useExternalFileDialog = !p.bypassSystemDialogs && ui->rbExternalDialogs->isChecked();
    // A box that lists no font (none known) keeps the stored name.
    if (ui->fcFont->currentIndex() >= 0)
        p.defaultFontName = ui->fcFont->currentFont.name;
    QNumEntry *height = ui->sbDefaultFontHeight;
    // An edited height is read in millimetres, whatever unit the box shows.
    p.defaultFontHeight = m_fontHeight.kept && double(height->value()) == m_fontHeight.shown
                              ? m_fontHeight.stored
                              : height->valueInUnits(QNumEntry::Units_Millimetres);

    // Units and Grids
    p.setUnits(checkedIndex(unitButtons(ui)));
    p.setGridShade(ui->cbGridContrast->currentData().toInt());
    // DistanceScale belongs to the units now on show, which UpdateUnits() has already applied to
    // the boxes, so the division leads back to the stored unit.
    p.setGridSpacing(keptResult(ui->sbGridSpacing, m_gridSpacing, DistanceScale));
    p.setGridSnapValue(keptResult(ui->sbGridSnap, m_gridSnap, DistanceScale));
    p.setClickSelTolerance(keptResult(ui->sbClickSelTolerance, m_clickSel, 1.0f));
    p.setObjSnap(keptResult(ui->sbObjectSnap, m_objSnap, 1.0f));
    p.setObjSnapEnabled(ui->cbObjectSnap->isChecked());
    p.setGridSnapEnabled(ui->cbGridSnap->isChecked());

    // Display
    p.displayTolerance = curveQualityTolerance(ui->hsCurveQuality->value());
    p.nodeCursorSize = ui->hsNodeSize->value();
    // Without this the destructor would put back the size from before the dialog opened.
    m_nodeCursorSize = p.nodeCursorSize;
    p.toolButtonSize = ui->hsIconSize->value();
    p.displayFontHeight = float(ui->hsFontSize->value());

    // Import / Export
    p.dxfUnits = checkedIndex(dxfUnitButtons(ui));
    p.dxfAutoClose = keptResult(ui->sbAutoClose, m_autoClose, DistanceScale);
    p.outputTolerance = keptResult(ui->sbOutputCurveTol, m_outputTol, 1.0f);
}

void SettingsDialog::on_buttonBox_accepted()
{
    if (m_prefs)
        store();
}

void SettingsDialog::on_hsCurveQuality_valueChanged(int value)
{
    static const LabelText texts[] = {QT_TRANSLATE_NOOP3("SettingsDialog", "Low", "curve quality"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Medium", "curve quality"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "High", "curve quality"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Perfect", "curve quality")};
    ui->lblCurveQuality->setText(labelText(texts, 4, value));
}

// These slots answer clicks only: setChecked() in fill() does not emit clicked, so loading the
// preferences converts nothing.
void SettingsDialog::on_rbMmMin_clicked() { UpdateUnits(1); }
void SettingsDialog::on_rbMmSec_clicked() { UpdateUnits(0); }
void SettingsDialog::on_rbInSec_clicked() { UpdateUnits(2); }
void SettingsDialog::on_rbInMin_clicked() { UpdateUnits(3); }
// The mixed units show distances in inches too, so their boxes convert as the others do.
void SettingsDialog::on_rbMixedUnitsSec_clicked() { UpdateUnits(4); }
void SettingsDialog::on_rbMixedUnitsMin_clicked() { UpdateUnits(5); }

// Switches the display units at once and shows the distances anew. The order matters: read the
// boxes and the old scale, switch, set the new ranges, then convert.
void SettingsDialog::UpdateUnits(int newUnit)
{
    // Read now because setting up the boxes again can round or limit what they hold.
    const double spacing = ui->sbGridSpacing->value();
    const double snap = ui->sbGridSnap->value();
    const double autoClose = ui->sbAutoClose->value();
    const float oldScale = DistanceScale;
    SetDisplayUnits(newUnit);
    setupGridBoxes();
    rescale(ui->sbGridSpacing, m_gridSpacing, spacing, oldScale);
    rescale(ui->sbGridSnap, m_gridSnap, snap, oldScale);
    rescale(ui->sbAutoClose, m_autoClose, autoClose, oldScale);
    // The two calls below read the preferences without checking; the grid boxes above can be
    // converted without them.
    if (!m_prefs)
        return;
    // The increments are already stored; they are shown again in the new units.
    fillIncrements();
    fillFontHeight();
}

// Takes effect at once, without waiting for store(). The shown number is divided by the scale to
// get the stored unit: 4 at a scale of 0.5 is stored as 8.
void SettingsDialog::storeIncrement(float &member, double shown)
{
    if (!m_filling && m_prefs)
        member = float(shown) / DistanceScale;
}

void SettingsDialog::on_sbControlIncrement_valueChanged(double arg1)
{
    // Tested here as well as in storeIncrement(), because naming the member already dereferences
    // the pointer.
    if (m_prefs)
        storeIncrement(m_prefs->controlMoveIncrement, arg1);
}

void SettingsDialog::on_sbNormalIncrement_valueChanged(double arg1)
{
    if (m_prefs)
        storeIncrement(m_prefs->normalMoveIncrement, arg1);
}

void SettingsDialog::on_sbShiftIncrement_valueChanged(double arg1)
{
    if (m_prefs)
        storeIncrement(m_prefs->shiftMoveIncrement, arg1);
}

void SettingsDialog::on_hsNodeSize_valueChanged(int value)
{
    static const LabelText texts[] = {QT_TRANSLATE_NOOP3("SettingsDialog", "Normal", "node size display"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Medium", "node size display"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Large", "node size display"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Largest", "node size display")};
    ui->lblNodeSize->setText(labelText(texts, 4, value));
    // The label follows the slider even without preferences; only the live preview needs them.
    if (!m_prefs)
        return;
    m_prefs->nodeCursorSize = value;
    SendLaserEvent(LE_Repaint);
}

void SettingsDialog::on_hsIconSize_valueChanged(int value)
{
    static const LabelText texts[] = {QT_TRANSLATE_NOOP3("SettingsDialog", "Smallest", "tool icon size"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Smaller", "tool icon size"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Normal", "tool icon size"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Larger", "tool icon size"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Large", "tool icon size"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Very Large", "tool icon size"),
                                        QT_TRANSLATE_NOOP3("SettingsDialog", "Largest", "tool icon size")};
    ui->lblIconSize->setText(labelText(texts, 7, value));
    // The window's callbacks are optional, and calling an empty std::function would throw.
    if (m_window.setToolbarIconSize)
        m_window.setToolbarIconSize(value);
}

void SettingsDialog::on_hsFontSize_valueChanged(int value)
{
    // From 7 down the label reads "Default", yet the slider's own number is what gets applied and
    // stored.
    ui->lblFontSize->setText(value <= 7 ? tr("Default", "font size") : tr("%1", "font size").arg(value));
}

// While the slider is dragged only the label follows; the window gets the new font size once, at
// the end of the drag.
void SettingsDialog::on_hsFontSize_sliderReleased()
{
    const int value = ui->hsFontSize->value();
    on_hsFontSize_valueChanged(value);
    if (m_window.applyUiFontSize)
        m_window.applyUiFontSize(float(value));
}

// Shows the configured folder and enables the clear button only when there is one; without
// preferences it counts as not configured.
void SettingsDialog::showShxPath()
{
    const QString path = m_prefs ? m_prefs->shxPath : QString();
    ui->lblSHXPath->setText(path.isEmpty() ? tr("No SHX Font Path Configured") : path);
    ui->pbClearSHXFonts->setEnabled(!path.isEmpty());
}

void SettingsDialog::reloadShxFonts()
{
    if (m_window.reloadShxFonts)
        m_window.reloadShxFonts();
}

void SettingsDialog::on_pbSetSHXPath_clicked()
{
    if (!m_prefs)
        return;
    Prefs &p = *m_prefs;
    // Shift-click clears the folder instead, with the same confirmation as the clear button. With
    // no folder set, Shift is ignored and the selection opens.
    if (!p.shxPath.isEmpty() && KeyboardModifiers::shiftHeld()) {
        on_pbClearSHXFonts_clicked();
        return;
    }
    const QString caption = tr("Select SHX Font Directory");
    const QString start = p.shxPath.isEmpty() ? p.lastImportPath : p.shxPath;
    bool accepted = false;
    QStringList chosen;
    // An active script answers in place of the dialog; an empty answer counts as a cancel.
    if (DialogScript *script = DialogScript::active()) {
        chosen = script->takeFileAnswer(caption, QStringList(), start);
        accepted = !chosen.isEmpty();
    } else {
        QFileDialog dialog(this, caption, start);
        dialog.setFileMode(QFileDialog::Directory);
        // Files are listed too, so the user can see the fonts in a folder, though only a folder
        // can be chosen.
        dialog.setOption(QFileDialog::ShowDirsOnly, false);
        // setOptions() replaces the whole set of options, so any option to be kept must be set
        // after it or included here.
        if (p.bypassSystemDialogs)
            dialog.setOptions(QFileDialog::DontUseNativeDialog);
        accepted = dialog.exec() == QDialog::Accepted;
        chosen = dialog.selectedFiles();
    }
    if (accepted) {
        if (chosen.size() == 1)
            p.shxPath = chosen.first();
        // The callback takes no argument, so the new path must be in the preferences first.
        // Choosing the same folder again also reloads its fonts.
        reloadShxFonts();
    }
    showShxPath();
}

void SettingsDialog::on_pbClearSHXFonts_clicked()
{
    // The question comes last in the condition, so it is asked only when there is a folder to
    // clear.
    if (m_prefs && !m_prefs->shxPath.isEmpty()
        && ShowWarningMessage(tr("Confirm Clear SHX Fonts"),
                              tr("Are you sure you want to clear the SHX font directory?"), true, false, this)) {
        m_prefs->shxPath.clear();
        reloadShxFonts();
    }
    showShxPath();
}

/*
 * Moves the values of a cut setting between the copy in current and the dialog's widgets, one sub
 * layer at a time. Loading sets limits and visibility first, then values, then runs the slots that
 * derive enabled states and labels. Storing reads the boxes of the page that matches the sub
 * layer's type and passes the old value along, so untouched boxes do not lose precision. The
 * protocol, the device keys and beginner mode decide which controls appear, and most checks also
 * accept a missing protocol. Between load and store, the slots keep dependent controls in step
 * with the user's changes.
 */
#include "CutSettingEdit.h"

#include "ui_CutSettingEdit.h"

#include "CutLayer.h"
#include "CutSettingChecks.h"
#include "CutSettingBoxes.h"
#include "CutSettingUnits.h"
#include "DeviceProfile.h"
#include "DisplayUnitsSpinBox.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "Protocol.h"

#include <QShowEvent>

#include <initializer_list>

using namespace CutSettingUnits;
using namespace CutSettingBoxes;

namespace {

// Missing preferences count as the full editor, not as beginner mode.
bool beginnerMode(const Prefs *prefs)
{
    return prefs && prefs->simpleMode;
}

// The value starts as false, so without a current device each key reads as switched off.
bool deviceKey(const char *key)
{
    bool value = false;
    if (CurrentDevice)
        CurrentDevice->GetBool(key, value);
    return value;
}

} // namespace

CutSettingEdit::CutSettingEdit(const Prefs *prefs, QWidget *parent)
    : CutSettingEditBase(prefs, parent), ui(new Ui_CutSettingEdit)
{
    current = CutSetting();
    ui->setupUi(this);
    // The designer's tool tips are kept because flood fill replaces them with a hint, and
    // switching it off must bring them back.
    tipIndependent = ui->rbIndependent->toolTip();
    tipMergeGroups = ui->rbMergeGroups->toolTip();
    tipMergeAll = ui->rbMergeAll->toolTip();
    // The list holds widget pointers, so it can be filled only after setupUi has created them.
    linkLockedWidgets = {ui->swTypePane,       ui->rbLaser1,         ui->rbLaser2,
                         ui->sbSpeed,          ui->cbDefaultSpeed,   ui->sbMaxPower,
                         ui->sbMaxPower_L2,    ui->cbAirAssist,      ui->cbAutoAirAssist,
                         ui->sbMinPower,       ui->sbMinPower_L2,    ui->cbAirAssistPowerOverride,
                         ui->swPowerMode,      ui->cbCutMode,        ui->sbAirAssistPower,
                         ui->tabCuts,          ui->btnAddSubLayer,   ui->btnCloneSubLayer,
                         ui->btnRemoveSubLayer, ui->lblSubLayerName, ui->txtSubLayerName,
                         ui->cbSubOutput,      ui->sbPulseFrequency, ui->sbQPulseWidth};
    finishConstruction();
}

CutSettingEdit::~CutSettingEdit()
{
    delete ui;
}

bool CutSettingEdit::hasHighPowerMode() const
{
    return protocol && protocol->HasHighPowerMode();
}

void CutSettingEdit::done(int result)
{
    // Only accepting runs the check; cancelling closes the dialog whatever the DPI box holds.
    // Returning without calling the base class leaves the dialog open for a correction.
    if (result == QDialog::Accepted && current.mainSubLayer().type == 4) {
        // The mode and DPI come from the widgets, so the check judges what the user sees rather
        // than what was last stored.
        const int mode = ditherModeStored(ui->cbImgMode->currentIndex(), current.ditherMode);
        if (!CutSettingChecks::confirmImageDpi(float(ui->sbImgDPI->value()), mode, beginnerMode(m_prefs)))
            return;
    }
    QDialog::done(result);
}

void CutSettingEdit::loadControls()
{
    // Filling the widgets emits signals, and a slot may ask for another load. The flag turns such
    // a nested call away.
    if (loading)
        return;
    const bool linked = beginLoad();
    // A copy, so the steps below keep reading the values the load began with even if a slot
    // changes current on the way.
    const SubLayer sub = current.subLayers[currentSubLayer];

    // Types 4 and 5 have no list of passes, so the controls for adding, cloning, removing and
    // naming sub layers are hidden for them.
    const bool passControls = !(sub.type == 4 || sub.type == 5);
    showWidgets({ui->btnAddSubLayer, ui->btnRemoveSubLayer, ui->btnCloneSubLayer, ui->tabCuts, ui->txtSubLayerName,
                ui->lblSubLayerName, ui->cbSubOutput},
               passControls);

    loading = true;
    const bool beginner = beginnerMode(m_prefs);

    loadLayerHeader();

    // Device controls come before values because a spin box clamps what it is given to its present
    // limits: a value set too early would be cut to the old range. The reactions come last because
    // they read the widgets filled by the other steps.
    loadDeviceControls(sub, beginner);
    loadValueControls(sub, beginner);
    loadTabControls(sub, beginner);
    loadPowerAndAir(sub);
    loadScanControls(sub, beginner);
    runLoadReactions(sub);

    loadTabSpacing();
    if (linked)
        setLinkLocked(false);
    loadSubLayerOutput(sub);
    // Lowered only after the last widget is filled; each early exit added above would have to
    // lower it too, or later loads would return at once.
    loading = false;
}

// Speed, interval and Z ranges, device keys, advanced pages, frequency, PPI, kerf and defaults.
void CutSettingEdit::loadDeviceControls(const SubLayer &sub, bool beginner)
{
    ui->lblSpeed->setText(tr("Speed (%1)").arg(SpeedUnitLabel));
    SetupSpeedSpinBox(ui->sbSpeed, 0.02f, 15000.0f, 5.0f, 2);

    // In display units 4 and 5 this step leaves the labels and limits of the interval boxes alone.
    if (DisplayUnitsIndex != 4 && DisplayUnitsIndex != 5) {
        ui->lblLineInterval->setText(tr("Line Interval (%1)").arg(DistanceUnitLabel));
        ui->lblImgInterval->setText(tr("Line Interval (%1)").arg(DistanceUnitLabel));
        SetupDistanceSpinBox(ui->sbInterval, 0.01f, 100.0f, 0.01f, 4);
        SetupDistanceSpinBox(ui->sbImgInterval, 0.01f, 100.0f, 0.01f, 4);
    }

    // This method only disables the Z controls and does not enable them again, so they stay grey
    // for the life of the dialog once a device without the key was seen.
    if (!deviceKey("EnableZ"))
        enableWidgets({ui->lblZOffset, ui->sbZOffset, ui->lblZOffsetDir, ui->lblZOffset_Scan, ui->sbZOffset_Scan,
                    ui->lblScanZOffsetDir, ui->lblZOffset_Img, ui->sbZOffset_Img, ui->lblImgZOffsetDir,
                    ui->lblZPassStep, ui->sbZPassStep, ui->lblZStepDir, ui->lblZPassStep_Scan,
                    ui->sbZPassStep_Scan, ui->lblScanZStepDir},
                   false);
    const bool qPulse = deviceKey("EnableQPulse");
    showWidgets({ui->sbQPulseWidth, ui->lblQPulseWidth, ui->lblQPulseUnit, ui->sbPulseFrequency,
                ui->lblPulseFrequency, ui->lblPulseFrequency_Unit},
               qPulse);
    // The pulse frequency box shows the same stored frequency as the plain frequency boxes further
    // down; only the pulse width has a field of its own.
    if (qPulse) {
        ui->sbPulseFrequency->setValue(frequencyShown(sub.frequency));
        ui->sbQPulseWidth->setValue(sub.QPulseWidth);
    }

    for (QLabel *l : {ui->lblZOffset, ui->lblZOffset_Scan, ui->lblZOffset_Img})
        l->setText(tr("Z Offset (%1)").arg(DistanceUnitLabel));
    for (QDoubleSpinBox *b : {ui->sbZOffset, ui->sbZOffset_Scan, ui->sbZOffset_Img})
        SetupDistanceSpinBox(b, -100.0f, 100.0f, 1.0f, 2);
    for (QLabel *l : {ui->lblZPassStep, ui->lblZPassStep_Scan})
        l->setText(tr("Z step per pass (%1)").arg(DistanceUnitLabel));
    for (QDoubleSpinBox *b : {ui->sbZPassStep, ui->sbZPassStep_Scan})
        SetupDistanceSpinBox(b, -10.0f, 10.0f, 0.5f, 2);
    for (QDoubleSpinBox *b : {ui->sbUOffset, ui->sbUOffset_Scan, ui->sbUOffset_Img})
        SetupDistanceSpinBox(b, -500.0f, 500.0f, 1.0f, 2);

    const struct { QTabWidget *widget; QWidget *page; } advanced[] = {
        {ui->twLine, ui->tab_LineAdvanced}, {ui->twFill, ui->tab_FillAdvanced}};
    for (const auto &a : advanced) {
        // The index is -1 while the page is out of the tab widget. Testing it keeps repeated loads
        // from adding the page twice, and removeTab does not delete the page, so it can be added
        // again later.
        const int at = a.widget->indexOf(a.page);
        if (beginner && at >= 0)
            a.widget->removeTab(at);
        else if (!beginner && at < 0)
            a.widget->addTab(a.page, tr("Advanced"));
    }

    if (protocol && protocol->SupportsFrequency()) {
        // The frequency is clamped to the limits of the first box, and that one result goes to all
        // three pages.
        const double kHz = qBound(ui->sbFrequency->minimum(), frequencyShown(sub.frequency), ui->sbFrequency->maximum());
        for (QCheckBox *c : {ui->cbOverrideFrequency, ui->cbOverrideFrequency_Scan, ui->cbOverrideFrequency_Img})
            c->setChecked(sub.overrideFrequency);
        for (QDoubleSpinBox *b : {ui->sbFrequency, ui->sbFrequency_Scan, ui->sbFrequency_Img}) {
            b->setValue(kHz);
            b->setEnabled(sub.overrideFrequency);
        }
    } else {
        showWidgets({ui->cbOverrideFrequency, ui->cbOverrideFrequency_Scan, ui->cbOverrideFrequency_Img,
                    ui->sbFrequency, ui->sbFrequency_Scan, ui->sbFrequency_Img, ui->lblFrequency,
                    ui->lblFrequency_Scan, ui->lblFrequency_Img},
                   false);
    }

    // With no protocol the PPI boxes stay visible, and the store uses the same condition when it
    // reads them.
    if (!protocol || protocol->SupportsPPI()) {
        ui->cbEnablePPI->setChecked(sub.enablePPI);
        ui->cbEnablePPI_Scan->setChecked(sub.enablePPI);
        ui->sbPPI->setValue(sub.PPI);
        ui->sbPPI_Scan->setValue(sub.PPI);
    } else {
        showWidgets({ui->cbEnablePPI, ui->sbPPI, ui->lblPPI, ui->cbEnablePPI_Scan, ui->sbPPI_Scan, ui->lblPPI_Scan},
                   false);
    }

    if (beginner) {
        // Beginner mode skips the set-up of the kerf and overcut boxes, yet both still receive
        // their values later. The store compares against whatever limits the boxes have, so a
        // clamped value is still recognised as untouched.
        showWidgets({ui->lblKerf, ui->lblKerfDir, ui->sbKerf}, false);
    } else {
        ui->lblKerf->setText(tr("Kerf offset (%1)").arg(DistanceUnitLabel));
        SetupDistanceSpinBox(ui->sbKerf, -5.0f, 5.0f, 0.025f, 3);
        ui->lblOvercut->setText(tr("Overcut (%1)", "over-cut - cut past the end of a shape").arg(DistanceUnitLabel));
        SetupDistanceSpinBox(ui->sbOvercut, 0.0f, 50.0f, 0.05f, 2);
    }

    // While the default speed is in use the box is greyed but still shows the stored speed, ready
    // for when the default is switched off.
    if (!protocol || protocol->SupportsDefaultSpeed())
        ui->sbSpeed->setEnabled(!sub.defaultSpeed);
    else
        ui->cbDefaultSpeed->hide();
    if (!protocol || protocol->SupportsDefaultPower()) {
        enableWidgets({ui->sbMinPower, ui->sbMaxPower}, !sub.defaultPower1);
        enableWidgets({ui->sbMinPower_L2, ui->sbMaxPower_L2}, !sub.defaultPower2);
    } else {
        showWidgets({ui->cbDefaultPower, ui->cbDefaultPower_L2}, false);
    }
}

// Speeds, powers, passes, Z, U, perforation and dot ranges.
void CutSettingEdit::loadValueControls(const SubLayer &sub, bool)
{
    // Speeds and distances are converted to display units before they are shown; powers and the
    // pass count are shown as stored.
    ui->sbSpeed->setValue(speedShown(sub.speed));
    ui->cbDefaultSpeed->setChecked(sub.defaultSpeed);
    ui->sbMinPower->setValue(sub.minPower);
    ui->sbMaxPower->setValue(sub.maxPower);
    ui->cbDefaultPower->setChecked(sub.defaultPower1);
    ui->sbMinPower_L2->setValue(sub.minPower2);
    ui->sbMaxPower_L2->setValue(sub.maxPower2);
    ui->cbDefaultPower_L2->setChecked(sub.defaultPower2);
    ui->sbNumPasses->setValue(sub.numPasses);

    // Only a protocol that reports no Z support hides these controls; without a protocol they stay
    // as they are.
    if (protocol && !protocol->SupportsZ())
        showWidgets({ui->lblZOffset, ui->lblZOffsetDir, ui->sbZOffset, ui->lblZPassStep, ui->lblZStepDir,
                    ui->sbZPassStep, ui->lblZOffset_Img, ui->sbZOffset_Img, ui->lblImgZOffsetDir,
                    ui->lblZOffset_Scan, ui->lblScanZStepDir, ui->sbZOffset_Scan},
                   false);
    // Changing the Z boxes also runs their valueChanged slots, which write the In, Out or (none)
    // labels beside them.
    ui->sbZPassStep->setValue(distanceShown(sub.zPerPass));
    ui->sbKerf->setValue(distanceShown(sub.kerf));
    ui->sbZOffset->setValue(distanceShown(sub.zOffset));
    ui->sbOvercut->setValue(distanceShown(sub.overcut));

    // Hidden boxes still get the value: the store writes them back either way.
    for (QDoubleSpinBox *b : {ui->sbUOffset, ui->sbUOffset_Scan, ui->sbUOffset_Img})
        b->setValue(distanceShown(sub.uOffset));
    // The U axis is treated more strictly than Z: its controls need a protocol that supports it,
    // so they are hidden without one.
    if (!protocol || !protocol->SupportsUAxis())
        showWidgets({ui->lblUOffset, ui->sbUOffset, ui->lblUOffset_Img, ui->sbUOffset_Img, ui->lblUOffset_Scan,
                     ui->sbUOffset_Scan},
                    false);

    // The dot spacing keeps millimetres in every display unit; only its limits follow them.
    SetupDistanceSpinBox(ui->sbDotSpacing, 0.01f, 1000.0f, 0.05f, 2);
    ui->sbDotSpacing->setRange(0.01, 1000.0);
    // A box with a single decimal would round the 0.01 minimum down to 0.0, so at least two are
    // kept.
    ui->sbDotSpacing->setDecimals(qMax(2, ui->sbDotSpacing->decimals()));
}

// Perforation, tabs, dot mode, leads and dot width correction.
void CutSettingEdit::loadTabControls(const SubLayer &sub, bool beginner)
{
    if (beginner)
        showWidgets({ui->line_Perf, ui->cbPerforationMode, ui->sbPerfCut, ui->sbPerfSkip, ui->lblPerfCut,
                     ui->lblPerfSkip, ui->grp_Tabs},
                    false);
    // Loaded in beginner mode too: the store writes these back whether they are shown or not.
    loadTabValues(sub);
    // Setting a check box from code does not emit clicked, so the slot is called by hand to enable
    // or disable the cut and skip boxes.
    on_cbPerforationMode_clicked(sub.perforate);

    const bool dots = protocol && protocol->SupportsDotMode();
    showWidgets({ui->cbDotMode, ui->sbDotTime, ui->sbDotSpacing, ui->lblDotSpacing, ui->lblDotTime}, dots);
    // The dot values are filled even when their controls are hidden, but the store reads them back
    // only for a protocol with dot mode.
    ui->cbDotMode->setChecked(sub.dotMode);
    ui->sbDotTime->setValue(sub.dotTime);
    ui->sbDotSpacing->setValue(sub.dotSpacing);
    enableWidgets({ui->sbDotTime, ui->sbDotSpacing}, sub.dotMode);
    // Dot mode wins: a sub layer stored with both flags on shows dot mode checked and perforation
    // cleared.
    if (sub.dotMode)
        ui->cbPerforationMode->setChecked(false);

    ui->cbLeadIn->setChecked(sub.leadIn);
    ui->cbLeadOut->setChecked(sub.leadOut);
    ui->sbLeadAngle->setValue(sub.leadAngle);
    SetupDistanceSpinBox(ui->sbLeadLength, 0.0f, 50.0f, 0.1f, 1);
    ui->sbLeadLength->setValue(distanceShown(sub.leadLength));
    // Angle, length and style are shared by lead-in and lead-out, so either one is enough to
    // enable them.
    setLeadControlsEnabled(sub.leadIn || sub.leadOut);
    // A style other than 0 or 1 checks neither button here.
    if (sub.leadStyle == 0)
        ui->rbLeadLine->setChecked(true);
    else if (sub.leadStyle == 1)
        ui->rbLeadArc->setChecked(true);

    ui->cbDotSizeCorrection_Img->setChecked(sub.useDotCorrection);
    ui->sbDotSize_Img->setValue(sub.dotWidth);
    ui->sbDotSize_Img->setEnabled(sub.useDotCorrection);
}

// Cut mode, power modes, output, air assist, lasers, cut-through and pauses.
void CutSettingEdit::loadPowerAndAir(const SubLayer &sub)
{
    loadCutModes(sub);
    // Image layers show the minimum power even for a protocol that reports no support for it.
    if (sub.type == 4) {
        showWidgets({ui->lblMinPower, ui->sbMinPower, ui->sbMinPower_L2}, true);
    } else {
        if (!protocol || protocol->SupportsMinPower()) {
            showWidgets({ui->lblMinPower, ui->sbMinPower, ui->sbMinPower_L2}, true);
        } else {
            // In high power mode the label is emptied instead of hidden, so it keeps its place in
            // the layout.
            if (hasHighPowerMode())
                ui->lblMinPower->clear();
            else
                ui->lblMinPower->hide();
            showWidgets({ui->sbMinPower, ui->sbMinPower_L2}, false);
        }
    }

    // One stored flag, forceConstantPower, feeds two check boxes of which at most one is visible.
    // The store asks the same question and so reads the box that was filled here.
    if (hasHighPowerMode()) {
        ui->cbConstantPower->hide();
        ui->cbHighPower->show();
        ui->cbHighPower->setChecked(sub.forceConstantPower);
        showWidgets({ui->lblDCCValue, ui->sbDCCValue}, true);
        ui->sbDCCValue->setValue(sub.dccValue);
    } else {
        ui->cbHighPower->hide();
        ui->cbConstantPower->setVisible(protocol && protocol->SupportsConstantPowerOption());
        ui->cbConstantPower->setChecked(sub.forceConstantPower);
        showWidgets({ui->lblDCCValue, ui->sbDCCValue}, false);
    }
    ui->swPowerMode->setCurrentIndex(protocol && protocol->SupportsDefaultPower() ? 1 : 0);

    // The pane is chosen after the minimum power controls have been settled, from the type held in
    // current.
    updateTypePane();

    // The output box is filled even when the caller hides it, because the store reads it in either
    // case.
    showWidgets({ui->cbOutput, ui->pbResetToDefault, ui->pbMakeDefault, ui->pbMakeDefaultForAll},
               !hideOutputAndDefaults);
    ui->cbOutput->setChecked(current.doOutput);
    ui->cbAirAssist->setChecked(sub.runBlower);

    if (protocol && protocol->HasHighLowAir()) {
        ui->cbAirAssist->setText(tr("High Air", "enable high air output"));
        ui->cbAirAssist->setToolTip(tr("Choose between high or low air assist output"));
    }

    ui->cbAutoAirAssist->setVisible(protocol && protocol->SupportsAutoAirAssist());
    ui->cbAutoAirAssist->setChecked(sub.autoBlower);

    ui->cbAirAssistPowerOverride->setChecked(sub.blowerSpeedOverride);
    ui->sbAirAssistPower->setValue(sub.blowerSpeedPercent);
    // The override check needs air assist to be on, and the percentage needs both air assist and
    // the override. The stored numbers were filled in above, so they survive being hidden.
    if (protocol && protocol->SupportsAirAssistPower() && !beginnerMode(m_prefs)) {
        ui->cbAirAssistPowerOverride->setEnabled(sub.runBlower);
        enableWidgets({ui->lblAirAssistPower, ui->sbAirAssistPower}, sub.runBlower && sub.blowerSpeedOverride);
    } else {
        showWidgets({ui->cbAirAssistPowerOverride, ui->lblAirAssistPower, ui->sbAirAssistPower}, false);
    }

    // Laser 1 starts as the choice and stays so unless the protocol has more than one laser and
    // its mask is not 1. The store reads these buttons directly, so they need a definite state
    // even when hidden.
    ui->rbLaser1->setChecked(true);
    if (protocol && protocol->LaserCount() > 1 && protocol->LaserMask() != 1) {
        ui->rbLaser1->setChecked(sub.enableLaser1);
        ui->rbLaser2->setChecked(sub.enableLaser2);
    } else {
        ui->rbLaser2->setChecked(false);
        showWidgets({ui->rbLaser1, ui->rbLaser2, ui->sbMaxPower_L2, ui->sbMinPower_L2, ui->cbDefaultPower_L2}, false);
    }

    // The pause boxes serve two features. They are hidden here only when the protocol has neither
    // cut-through nor start and end delays; with cut-through alone, the two cut-through slots show
    // or hide them.
    if (!protocol || !protocol->SupportsCutThrough()) {
        showWidgets({ui->label_throughPower, ui->cbCutThroughStart, ui->cbCutThroughEnd, ui->sbThroughPower}, false);
        if (!protocol || !protocol->SupportsStartEndDelays())
            showWidgets({ui->label_startPause, ui->sbStartPause, ui->label_endPause, ui->sbEndPause}, false);
    }
    ui->cbCutThroughStart->setChecked(sub.enableCutThroughStart);
    ui->cbCutThroughEnd->setChecked(sub.enableCutThroughEnd);
    // Pauses are milliseconds as stored: no distance or speed scale.
    ui->sbStartPause->setValue(sub.startDelay);
    ui->sbEndPause->setValue(sub.endDelay);
    ui->sbThroughPower->setValue(sub.throughPower);
}

// Scan options, grouping, intervals, ramps and the image values.
void CutSettingEdit::loadScanControls(const SubLayer &sub, bool beginner)
{
    ui->cbBiDirectional->setChecked(sub.bidir);
    ui->cbCrossHatch->setChecked(sub.crossHatch);
    // Hiding changes no values: the boxes keep what was loaded, and the store reads that back.
    if (beginner)
        showWidgets({ui->cbBiDirectional, ui->cbCrossHatch, ui->cbFloodFill, ui->sbAngle, ui->sbImgAngle,
                    ui->lblScanAngle, ui->lblScanAngle_Img, ui->lblRampLength_Image, ui->sbRampLength_Image},
                   false);
    if (protocol && !protocol->SupportsFloodFill())
        ui->cbFloodFill->hide();
    if (protocol && !protocol->SupportsOverscan())
        showWidgets({ui->cbOverscan, ui->sbOverscan, ui->lblOverscanSuffix, ui->cbOverscan_Image,
                    ui->sbOverscan_Image, ui->lblOverscanSuffix_Image},
                   false);
    // Type 2 shares the fill page but takes no scan angle from the user.
    if (sub.type == 2)
        ui->sbAngle->setEnabled(false);

    ui->cbOverscan->setChecked(sub.overscan);
    ui->sbOverscan->setValue(sub.overscanPercent);
    ui->cbFloodFill->setChecked(sub.floodFill);
    // The stateChanged signal fires only on a real change. When the box already had this state the
    // slot would not run, so it is called directly to set the grouping buttons and their tips.
    on_cbFloodFill_stateChanged(sub.floodFill ? Qt::Checked : Qt::Unchecked);

    loadScanGrouping(sub.scanOpt);
    if (beginner)
        showWidgets({ui->line, ui->rbIndependent, ui->rbMergeGroups, ui->rbMergeAll}, false);

    loadIntervalAndRamp(sub);

    // One Z offset is shown in a box on each page. The store later reads only the box of the page
    // in use, so the others cannot overwrite it.
    ui->sbZOffset_Scan->setValue(distanceShown(sub.zOffset));
    ui->sbZOffset_Img->setValue(distanceShown(sub.zOffset));
    ui->sbNumPasses_Scan->setValue(sub.numPasses);
    ui->sbZPassStep_Scan->setValue(distanceShown(sub.zPerPass));

    // 3D slice, dot mode and hacktone images show as no choice of mode and keep it.
    loadImageValues(sub);
    ui->cbOverscan_Image->setChecked(sub.overscan);
    ui->sbOverscan_Image->setValue(sub.overscanPercent);
}

// Runs by hand the slots that the load did not trigger, since setChecked emits no clicked signal.
// It expects the widgets to be filled already, because several of these slots read other boxes.
void CutSettingEdit::runLoadReactions(const SubLayer &sub)
{
    // Pass-through belongs to the whole layer, so it comes from current and not from the sub
    // layer.
    on_cbPassThrough_clicked(current.passThrough);
    on_cbCutThroughStart_clicked(sub.enableCutThroughStart);
    on_cbCutThroughEnd_clicked(sub.enableCutThroughEnd);
    ui->sbOverscan->setEnabled(sub.overscan);
    updateOverscanLabels();
    ui->sbOverscan_Image->setEnabled(sub.overscan);
    updateOverscanLabels();
    if (sub.type == 4) {
        UpdateScanPattern(true, false);
        // Called with the index already shown, because loading the same mode twice emits no signal
        // and the controls that depend on it would keep their old state.
        on_cbImgMode_currentIndexChanged(ui->cbImgMode->currentIndex());
    } else if (sub.type == 1 || sub.type == 2) {
        // The second argument marks type 2, the scan page's other kind of fill.
        UpdateScanPattern(false, sub.type == 2);
    }
    updateOverscanLabels();
}

void CutSettingEdit::storeControls()
{
    current.name = ui->leLayerName->text();
    // An index left outside the list falls back to the first sub layer, so the list must hold at
    // least one.
    if (currentSubLayer < 0 || currentSubLayer >= current.subLayers.size())
        currentSubLayer = 0;
    SubLayer sub = current.subLayers[currentSubLayer];
    // The type is noted before the store, which works on sub by reference, so later steps still
    // read the page that was on screen even if the type changes on the way.
    const int pageType = sub.type;
    storeSubLayer(sub, pageType);
    storeLayer(pageType);
    // The edited copy is handed back last, when both the sub layer and the layer values have been
    // read.
    storeShownSubLayer(sub);
}

// Reads the widgets into the sub layer. Where the line, scan and image pages have boxes of their
// own for one value, pageType picks the box; a type other than 1, 2 and 4 reads the line page.
// Each kept helper receives the old value as well, so an untouched box returns it without
// rounding. Values the protocol does not support are mostly skipped and keep what they had.
void CutSettingEdit::storeSubLayer(SubLayer &sub, int pageType)
{
    const bool image = pageType == 4;
    const bool scan = pageType == 1 || pageType == 2;

    storeCommonValues(sub);
    sub.defaultSpeed = ui->cbDefaultSpeed->isChecked();
    sub.defaultPower1 = ui->cbDefaultPower->isChecked();
    sub.minPower2 = keptPlain(ui->sbMinPower_L2, sub.minPower2);
    sub.maxPower2 = keptPlain(ui->sbMaxPower_L2, sub.maxPower2);
    sub.defaultPower2 = ui->cbDefaultPower_L2->isChecked();
    sub.enableLaser1 = ui->rbLaser1->isChecked();
    sub.enableLaser2 = ui->rbLaser2->isChecked();

    storePassTypeAndCount(sub, pageType);
    // The image page stores only its Z and U offsets here, so the Z step per pass keeps its
    // earlier value.
    if (image) {
        sub.zOffset = keptDistance(ui->sbZOffset_Img, sub.zOffset);
        sub.uOffset = keptDistance(ui->sbUOffset_Img, sub.uOffset);
    } else {
        if (scan) {
            sub.zPerPass = keptDistance(ui->sbZPassStep_Scan, sub.zPerPass);
            sub.zOffset = keptDistance(ui->sbZOffset_Scan, sub.zOffset);
            sub.uOffset = keptDistance(ui->sbUOffset_Scan, sub.uOffset);
        } else {
            sub.zPerPass = keptDistance(ui->sbZPassStep, sub.zPerPass);
            sub.zOffset = keptDistance(ui->sbZOffset, sub.zOffset);
            // Overcut is read on the line page only; scan and image layers keep the stored amount.
            sub.overcut = keptDistance(ui->sbOvercut, sub.overcut);
            sub.uOffset = keptDistance(ui->sbUOffset, sub.uOffset);
        }
    }

    // The DCC value is read only in high power mode, so editing the layer with another protocol
    // does not change it.
    if (hasHighPowerMode()) {
        sub.forceConstantPower = ui->cbHighPower->isChecked();
        sub.dccValue = keptPlain(ui->sbDCCValue, sub.dccValue);
    } else {
        sub.forceConstantPower = ui->cbConstantPower->isChecked();
    }

    sub.runBlower = ui->cbAirAssist->isChecked();
    sub.autoBlower = ui->cbAutoAirAssist->isChecked();
    // Without this support the air power controls are hidden and the stored override and
    // percentage stay as they are.
    if (protocol && protocol->SupportsAirAssistPower()) {
        sub.blowerSpeedOverride = ui->cbAirAssistPowerOverride->isChecked();
        sub.blowerSpeedPercent = keptPlain(ui->sbAirAssistPower, sub.blowerSpeedPercent);
    }

    sub.enableCutThroughStart = ui->cbCutThroughStart->isChecked();
    sub.enableCutThroughEnd = ui->cbCutThroughEnd->isChecked();
    // Milliseconds, as shown.
    sub.startDelay = keptPlain(ui->sbStartPause, sub.startDelay);
    sub.endDelay = keptPlain(ui->sbEndPause, sub.endDelay);
    sub.throughPower = keptPlain(ui->sbThroughPower, sub.throughPower);

    // A protocol without frequency support leaves both frequency fields untouched, so they are
    // still there when a supporting device is used again.
    if (protocol && protocol->SupportsFrequency()) {
        QCheckBox *check = image ? ui->cbOverrideFrequency_Img
                                 : scan ? ui->cbOverrideFrequency_Scan : ui->cbOverrideFrequency;
        QDoubleSpinBox *box = image ? ui->sbFrequency_Img : scan ? ui->sbFrequency_Scan : ui->sbFrequency;
        sub.overrideFrequency = check->isChecked();
        sub.frequency = keptHz(box, sub.frequency);
    }

    // Stored wherever the load showed them: with no device the PPI boxes are shown, so what
    // was typed there is kept rather than dropped.
    if (!protocol || protocol->SupportsPPI()) {
        if (pageType == 0) {
            sub.enablePPI = ui->cbEnablePPI->isChecked();
            sub.PPI = keptCount(ui->sbPPI, sub.PPI);
        } else if (scan) {
            sub.enablePPI = ui->cbEnablePPI_Scan->isChecked();
            sub.PPI = keptCount(ui->sbPPI_Scan, sub.PPI);
        } else {
            // Other pages switch PPI off but keep its number, so it comes back if the layer
            // returns to a line or scan type.
            sub.enablePPI = false;
        }
    }

    sub.crossHatch = ui->cbCrossHatch->isChecked();
    storeRampAndGrouping(sub, image);

    sub.leadIn = ui->cbLeadIn->isChecked();
    sub.leadOut = ui->cbLeadOut->isChecked();
    sub.leadAngle = keptPlain(ui->sbLeadAngle, sub.leadAngle);
    sub.leadLength = keptDistance(ui->sbLeadLength, sub.leadLength);
    // With neither button checked the stored style stays, which also preserves a style other than
    // 0 and 1.
    if (ui->rbLeadArc->isChecked())
        sub.leadStyle = 1;
    else if (ui->rbLeadLine->isChecked())
        sub.leadStyle = 0;

    storeTabsAndPerforation(sub);

    // Dot spacing goes through the plain helper because its box shows millimetres in each display
    // unit; the distance helper would scale it.
    if (protocol && protocol->SupportsDotMode()) {
        sub.dotMode = ui->cbDotMode->isChecked();
        sub.dotTime = keptPlain(ui->sbDotTime, sub.dotTime);
        sub.dotSpacing = keptPlain(ui->sbDotSpacing, sub.dotSpacing);
    }

    storeScanValues(sub, image);
    // Overscan has one pair of fields but two pairs of controls, so the page in use decides which
    // pair is read.
    if (image) {
        sub.overscan = ui->cbOverscan_Image->isChecked();
        sub.overscanPercent = keptPlain(ui->sbOverscan_Image, sub.overscanPercent);
        sub.useDotCorrection = ui->cbDotSizeCorrection_Img->isChecked();
        sub.dotWidth = keptPlain(ui->sbDotSize_Img, sub.dotWidth);
    } else {
        sub.overscan = ui->cbOverscan->isChecked();
        sub.overscanPercent = keptPlain(ui->sbOverscan, sub.overscanPercent);
    }

    // This runs after the plain frequency boxes were read and writes the same field, so on a
    // Q-pulse device the pulse frequency box decides.
    if (deviceKey("EnableQPulse")) {
        sub.QPulseWidth = keptPlain(ui->sbQPulseWidth, sub.QPulseWidth);
        sub.frequency = keptHz(ui->sbPulseFrequency, sub.frequency);
    }
}

// Stores what belongs to the whole layer rather than to one sub layer.
void CutSettingEdit::storeLayer(int pageType)
{
    current.doOutput = ui->cbOutput->isChecked();

    storeTabValues();
    storeImageLayerValues(pageType == 4);
}

void CutSettingEdit::updateTypePane()
{
    // Slots can ask for the pane when no sub layer is shown; an index outside the list then
    // changes nothing.
    if (currentSubLayer < 0 || currentSubLayer >= current.subLayers.size())
        return;
    const int type = current.subLayers[currentSubLayer].type;
    // Pane 2 is for images, 0 for lines and 1 for both scan types. Another type leaves the present
    // pane in place. The tabs group appears only with lines, and only outside beginner mode, where
    // the load has hidden it.
    if (type == 4) {
        ui->swTypePane->setCurrentIndex(2);
        updateDitherPreview();
        ui->grp_Tabs->hide();
    } else if (type == 0) {
        ui->swTypePane->setCurrentIndex(0);
        if (!beginnerMode(m_prefs))
            ui->grp_Tabs->show();
    } else if (type == 1 || type == 2) {
        ui->swTypePane->setCurrentIndex(1);
        ui->grp_Tabs->hide();
        // Type 2 shares this page but has its options greyed. They are enabled again when the type
        // is 1, so switching back and forth works.
        enableWidgets({ui->rbMergeAll, ui->rbMergeGroups, ui->rbIndependent, ui->cbBiDirectional, ui->cbCrossHatch,
                    ui->lblScanAngle, ui->sbAngle, ui->cbOverscan, ui->sbOverscan, ui->lblOverscanSuffix,
                    ui->lblRampLength, ui->sbRampLength, ui->cbFloodFill},
                   type == 1);
    }
}

// Cell count and angle apply only to mode 7, and pass-through disables them even there.
void CutSettingEdit::showImageModeParameters(int mode)
{
    enableWidgets({ui->lblHalftoneCells, ui->sbHalftoneCells, ui->lblHalftoneAngle, ui->sbHalftoneAngle},
                  mode == 7 && !ui->cbPassThrough->isChecked());
}

// Two mirrored axes amount to half a turn, which keeps the pattern's handedness, so they count as
// not mirrored. So does a missing protocol or profile.
bool CutSettingEdit::scanPatternMirrored() const
{
    // A machine mirrored on one axis only draws the scan the other way round.
    return protocol && protocol->profile && protocol->profile->MirrorX != protocol->profile->MirrorY;
}

QColor CutSettingEdit::scanPatternBackground() const
{
    return ui->groupBox_2->palette().color(QPalette::Button);
}

// Shows the overscan distance beside its percentage. The speed is first converted back to stored
// units; a stored speed of 200 at 2.5 percent gives 200 * 2.5 / 100 = 5, which is then multiplied
// by the display scale. With scale 1 the label reads 5.00 and the unit.
void CutSettingEdit::updateOverscanLabels()
{
    if (protocol && !protocol->SupportsOverscan())
        return;
    // An index outside the list gives type -1, which matches neither page and so clears both
    // labels.
    const int type = currentSubLayer >= 0 && currentSubLayer < current.subLayers.size()
                         ? current.subLayers[currentSubLayer].type
                         : -1;
    const float speed = speedStored(float(ui->sbSpeed->value()));
    auto text = [&](const QDoubleSpinBox *percent) {
        return QString::asprintf("%2.2f", double(float(percent->value()) * speed / 100.0f * DistanceScale))
            + DistanceUnitLabel;
    };
    if (ui->cbOverscan->isChecked() && type == 1) {
        ui->lblOverscanSuffix->setText(text(ui->sbOverscan));
    } else if (ui->cbOverscan_Image->isChecked() && type == 4) {
        ui->lblOverscanSuffix_Image->setText(text(ui->sbOverscan_Image));
    } else {
        ui->lblOverscanSuffix->clear();
        ui->lblOverscanSuffix_Image->clear();
    }
}

void CutSettingEdit::setLeadControlsEnabled(bool enabled)
{
    enableWidgets({ui->sbLeadAngle, ui->sbLeadLength, ui->rbLeadArc, ui->rbLeadLine}, enabled);
}

// The sign sets the direction: -2 reads Out, 2 reads In and 0 reads (none). The number is the
// displayed one, which is enough because only its sign is used.
void CutSettingEdit::setZDirectionLabel(double value, QLabel *label)
{
    if (value < 0.0)
        label->setText(tr("Out", "Z axis (vertical) offset is out of material"));
    else if (value > 0.0)
        label->setText(tr("In", "Z axis (vertical) offset is into material"));
    else
        label->setText(tr("(none)", "no Z offset"));
}

void CutSettingEdit::cutTypeChosen(int type)
{
    if (type == 1)
        updateOverscanLabels();
}

// The start pause box follows the check only for a protocol with cut-through but without separate
// delays; one with delays keeps the box visible whatever the check says.
void CutSettingEdit::on_cbCutThroughStart_clicked(bool checked)
{
    if (protocol && protocol->SupportsCutThrough() && !protocol->SupportsStartEndDelays())
        showWidgets({ui->label_startPause, ui->sbStartPause}, checked);
    // Start and end share one power box, so both checks are read: clearing the start must not
    // disable the power while the end still uses it.
    enableWidgets({ui->label_throughPower, ui->sbThroughPower},
               ui->cbCutThroughStart->isChecked() || ui->cbCutThroughEnd->isChecked());
}

// The counterpart for the end of the cut: it controls the end pause box and tests both checks for
// the shared power box.
void CutSettingEdit::on_cbCutThroughEnd_clicked(bool checked)
{
    if (protocol && protocol->SupportsCutThrough() && !protocol->SupportsStartEndDelays())
        showWidgets({ui->label_endPause, ui->sbEndPause}, checked);
    enableWidgets({ui->label_throughPower, ui->sbThroughPower},
               ui->cbCutThroughStart->isChecked() || ui->cbCutThroughEnd->isChecked());
}

void CutSettingEdit::on_cbOverscan_clicked(bool checked)
{
    ui->sbOverscan->setEnabled(checked);
    updateOverscanLabels();
}

void CutSettingEdit::on_cbOverscan_Image_clicked(bool checked)
{
    ui->sbOverscan_Image->setEnabled(checked);
    updateOverscanLabels();
}

// Runs when typing is finished, not on setValue, so filling the boxes during a load does not make
// one power push the other.
void CutSettingEdit::on_sbMaxPower_L2_editingFinished()
{
    SubLayer &sub = shownSubLayer();
    // The edited box comes first and its partner second; the flag is true when the edited one is
    // the maximum.
    followPowerPair(ui->sbMaxPower_L2, ui->sbMinPower_L2, sub.maxPower2, sub.minPower2, true);
}

void CutSettingEdit::on_sbMinPower_L2_editingFinished()
{
    SubLayer &sub = shownSubLayer();
    followPowerPair(ui->sbMinPower_L2, ui->sbMaxPower_L2, sub.minPower2, sub.maxPower2, false);
}

void CutSettingEdit::on_sbZOffset_valueChanged(double value)
{
    setZDirectionLabel(value, ui->lblZOffsetDir);
}

void CutSettingEdit::on_sbZOffset_Scan_valueChanged(double value)
{
    setZDirectionLabel(value, ui->lblScanZOffsetDir);
}

void CutSettingEdit::on_sbZOffset_Img_valueChanged(double value)
{
    setZDirectionLabel(value, ui->lblImgZOffsetDir);
}

void CutSettingEdit::on_sbZPassStep_valueChanged(double value)
{
    setZDirectionLabel(value, ui->lblZStepDir);
}

void CutSettingEdit::on_sbZPassStep_Scan_valueChanged(double value)
{
    setZDirectionLabel(value, ui->lblScanZStepDir);
}

// Perforation and dot mode exclude each other. The other box is cleared with setChecked, which
// emits no clicked signal, so the two slots do not call each other in turn.
void CutSettingEdit::on_cbPerforationMode_clicked(bool checked)
{
    enableWidgets({ui->sbPerfCut, ui->sbPerfSkip}, checked);
    if (checked)
        ui->cbDotMode->setChecked(false);
}

void CutSettingEdit::on_cbDotMode_clicked(bool checked)
{
    enableWidgets({ui->sbDotTime, ui->sbDotSpacing}, checked);
    if (checked)
        ui->cbPerforationMode->setChecked(false);
}

// Only the percentage depends on the override; the override check itself is governed by the air
// assist slot.
void CutSettingEdit::on_cbAirAssistPowerOverride_stateChanged(int state)
{
    enableWidgets({ui->lblAirAssistPower, ui->sbAirAssistPower}, state != 0);
}

void CutSettingEdit::on_cbAirAssist_stateChanged(int state)
{
    if (state != 0) {
        enableWidgets({ui->cbAutoAirAssist, ui->cbAirAssistPowerOverride}, true);
        // Switching air assist back on does not free the percentage by itself: it stays grey until
        // the override is checked, as it was before air was switched off.
        enableWidgets({ui->lblAirAssistPower, ui->sbAirAssistPower}, ui->cbAirAssistPowerOverride->isChecked());
    } else {
        enableWidgets({ui->cbAutoAirAssist, ui->cbAirAssistPowerOverride, ui->lblAirAssistPower, ui->sbAirAssistPower},
                   false);
    }
}

void CutSettingEdit::on_sbOverscan_valueChanged(const QString &)
{
    updateOverscanLabels();
}

void CutSettingEdit::on_sbOverscan_Image_valueChanged(const QString &)
{
    updateOverscanLabels();
}

// The overscan distance is a share of the speed, so a new speed changes the label even when the
// percentage stays the same.
void CutSettingEdit::on_sbSpeed_valueChanged(double)
{
    updateOverscanLabels();
}

void CutSettingEdit::on_cbLeadIn_clicked()
{
    // Both checks are read because clearing one must leave the shared lead settings usable for the
    // other.
    setLeadControlsEnabled(ui->cbLeadIn->isChecked() || ui->cbLeadOut->isChecked());
}

void CutSettingEdit::on_cbLeadOut_clicked()
{
    setLeadControlsEnabled(ui->cbLeadIn->isChecked() || ui->cbLeadOut->isChecked());
}

void CutSettingEdit::on_cbDefaultSpeed_stateChanged(int state)
{
    // Without a protocol, or with one lacking a default speed, the box keeps the enabled state the
    // load gave it.
    if (protocol && protocol->SupportsDefaultSpeed())
        ui->sbSpeed->setEnabled(state == 0);
}

void CutSettingEdit::on_cbDefaultPower_stateChanged(int state)
{
    // One check governs both the minimum and the maximum of the first laser; the second laser has
    // its own check.
    if (protocol && protocol->SupportsDefaultPower())
        enableWidgets({ui->sbMinPower, ui->sbMaxPower}, state == 0);
}

void CutSettingEdit::on_cbDefaultPower_L2_stateChanged(int state)
{
    if (protocol && protocol->SupportsDefaultPower())
        enableWidgets({ui->sbMinPower_L2, ui->sbMaxPower_L2}, state == 0);
}

// Each page has its own override check and frequency box. Only this page's box changes here, and
// the store reads only the pair of the page in use.
void CutSettingEdit::on_cbOverrideFrequency_stateChanged(int state)
{
    ui->sbFrequency->setEnabled(state != 0);
}

void CutSettingEdit::on_cbOverrideFrequency_Scan_stateChanged(int state)
{
    ui->sbFrequency_Scan->setEnabled(state != 0);
}

void CutSettingEdit::on_cbOverrideFrequency_Img_stateChanged(int state)
{
    ui->sbFrequency_Img->setEnabled(state != 0);
}

// Flood fill takes over the grouping choice, so the three buttons are greyed and their tips say
// how to get them back. The load calls this directly as well, so it must give the same outcome
// when run twice with one state.
void CutSettingEdit::on_cbFloodFill_stateChanged(int state)
{
    const bool free = state == 0;
    enableWidgets({ui->rbIndependent, ui->rbMergeGroups, ui->rbMergeAll}, free);
    if (free) {
        ui->rbIndependent->setToolTip(tipIndependent);
        ui->rbMergeGroups->setToolTip(tipMergeGroups);
        ui->rbMergeAll->setToolTip(tipMergeAll);
    } else {
        const QString tip = tr("To change fill grouping, disable Flood Fill in the Advanced tab");
        for (QRadioButton *r : {ui->rbIndependent, ui->rbMergeGroups, ui->rbMergeAll})
            r->setToolTip(tip);
    }
}

void CutSettingEdit::on_cbDotSizeCorrection_Img_stateChanged(int state)
{
    ui->sbDotSize_Img->setEnabled(state != 0);
}

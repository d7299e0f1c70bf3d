/*
 * Connects the galvo form to the working copy of a layer: loadControls puts the shown sub-layer
 * into the widgets and adapts them to what the protocol and device profile support, and
 * storeControls reads them back. The base class holds that working copy, current, and the index of
 * the sub-layer shown; this code adds what galvo jobs need, such as timings, frequency, wobble and
 * a clean-up pass for sliced images. The type of the shown sub-layer decides which page of
 * swTypePane is visible and which page's duplicate controls are stored. The loading flag marks
 * widget changes made by code, and storeTimings is raised just while the timing override is being
 * switched.
 */
#include "CutSettingEditGalvo.h"

#include "ui_CutSettingEditGalvo.h"

#include "CutLayer.h"
#include "CutSettingBoxes.h"
#include "DeviceProfile.h"
#include "DisplayUnitsSpinBox.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "Protocol.h"

#include <QSignalBlocker>

using namespace CutSettingUnits;
using namespace CutSettingBoxes;

CutSettingEditGalvo::CutSettingEditGalvo(const Prefs *prefs, QWidget *parent)
    : CutSettingEditBase(prefs, parent), ui(new Ui_CutSettingEditGalvo)
{
    ui->setupUi(this);
    // Locking swTypePane covers whatever sits on its pages, so this list names just that stack and
    // the controls that must be locked separately.
    linkLockedWidgets = {ui->swTypePane,     ui->sbSpeed,          ui->sbMaxPower,        ui->sbMinPower,
                         ui->cbCutMode,      ui->sbFrequency,      ui->sbQPulseWidth,     ui->pbEditTiming,
                         ui->tabCuts,        ui->btnAddSubLayer,   ui->btnCloneSubLayer,  ui->btnRemoveSubLayer,
                         ui->lblSubLayerName, ui->txtSubLayerName, ui->cbSubOutput};
    // Galvo jobs have no dot mode image: the modes are 0 to 10.
    {
        // The form's slots may already be connected by setupUi, while the base's common
        // construction steps run only at the end, so a mode change must not be signalled from
        // here.
        const QSignalBlocker block(ui->cbImgMode);
        // Removing entry 11 leaves the entries before it in place, so a row number still equals
        // the stored mode, for example row 7 for halftone.
        ui->cbImgMode->removeItem(11);
    }
    slicedImageMode = 10;
    // A clean-up pass replaces these texts, so the form's own wording is kept here for
    // loadControls to put back when an ordinary pass is shown.
    floodFillText = ui->cbFloodFill->text();
    floodFillTip = ui->cbFloodFill->toolTip();
    numPassesScanText = ui->lblNumPasses_Scan->text();
    iconImage = QIcon(QStringLiteral(":/res/icons/type_image.png"));
    ui->swTypePane->setCurrentIndex(0);
    finishConstruction();
}

CutSettingEditGalvo::~CutSettingEditGalvo()
{
    // Frees just the struct of widget pointers; the widgets are children of the dialog and are
    // destroyed with it.
    delete ui;
}

// Type 4 gets a tab here so that a sliced image and its clean-up pass, which is of type 1, can be
// shown side by side.
bool CutSettingEditGalvo::hasSubLayerTab(int type) const
{
    return type == 0 || type == 1 || type == 2 || type == 4;
}

// An image layer relies on fixed places: the image is read from sub-layer 0 and the clean-up pass
// from sub-layer 1, so dragging tabs would break both lookups. The empty check must come first
// because the second test reads element 0.
bool CutSettingEditGalvo::subLayerTabsMovable() const
{
    return current.subLayers.isEmpty() || current.subLayers[0].type != 4;
}

QIcon CutSettingEditGalvo::subLayerIcon(int type) const
{
    return type == 4 ? iconImage : CutSettingEditBase::subLayerIcon(type);
}

// Gives the upper limit for the speed box. 7000 applies when there is no protocol or no profile,
// and it is also the starting value handed to the profile lookup.
float CutSettingEditGalvo::maxSpeed() const
{
    float value = 7000.0f;
    if (protocol && protocol->profile)
        protocol->profile->GetFloat("MaxSpeed", value);
    return value;
}

void CutSettingEditGalvo::loadControls()
{
    // Setting widgets below emits signals whose handlers could lead back here; the flag stops a
    // nested load from starting over a half-filled form.
    if (loading)
        return;
    const bool linked = beginLoad();
    // This is a reference into current, not a copy, so the speed limit applied further down
    // changes the working copy itself.
    SubLayer &sub = current.subLayers[currentSubLayer];
    const bool imageLayer = current.subLayers[0].type == 4;

    showWidgets({ui->lblCutMode, ui->cbCutMode, ui->lblNumPasses_global, ui->sbNumPasses_global}, !imageLayer);
    loading = true;
    const bool beginner = m_prefs && m_prefs->simpleMode;

    loadLayerHeader();
    ui->sbNumPasses_global->setValue(current.globalRepeat);

    const float limit = maxSpeed();
    ui->lblSpeed_Unit->setText(SpeedUnitLabel);
    SetupSpeedSpinBox(ui->sbSpeed, 0.1f, limit, 5.0f, 1);
    if (DisplayUnitsIndex != 4 && DisplayUnitsIndex != 5) {
        ui->lblLineInterval->setText(tr("Line Interval (%1)").arg(DistanceUnitLabel));
        ui->lblImgInterval->setText(tr("Line Interval (%1)").arg(DistanceUnitLabel));
    }
    // The range and decimals are set before any value is loaded, because a spin box clamps and
    // rounds a value to the settings it has at that moment.
    for (QDoubleSpinBox *b : {ui->sbInterval, ui->sbImgInterval}) {
        if (DisplayUnitsIndex == 4 || DisplayUnitsIndex == 5) {
            b->setRange(0.001, 100.0);
            b->setSingleStep(0.01);
            b->setDecimals(4);
        } else {
            SetupDistanceSpinBox(b, 0.001f, 100.0f, 0.01f, 4);
        }
    }
    ui->sbLinesPerInch->setDecimals(3);
    // With 25.4 mm to the inch, the smallest interval of 0.001 mm gives about 25400 lines per
    // inch, so this upper limit matches the lower limit of the interval boxes.
    ui->sbLinesPerInch->setRange(1.0, 25399.998046875);
    ui->sbLinesPerInch->setSingleStep(20.0);

    if (protocol && protocol->SupportsFrequency()) {
        // 20 and 80 are the range without a profile. The range is set before the value, since a
        // value outside the old range would be clamped to it.
        float low = 20.0f, high = 80.0f;
        if (protocol->profile) {
            protocol->profile->GetFloat("Laser_MinFreq", low);
            protocol->profile->GetFloat("Laser_MaxFreq", high);
        }
        ui->sbFrequency->setRange(low, high);
        ui->sbFrequency->setValue(frequencyShown(sub.frequency));
    } else {
        showWidgets({ui->sbFrequency, ui->lblFrequency, ui->lblFrequency_Unit}, false);
    }
    // Without a protocol the power counts as adjustable, whereas frequency, pulse width and the
    // second laser are offered only when a protocol reports them.
    if (!protocol || protocol->PowerAdjustable())
        enableWidgets({ui->sbMinPower, ui->sbMaxPower}, true);
    else
        enableWidgets({ui->sbMaxPower, ui->lblMaxPower, ui->lblMaxPower_Unit}, false);
    if (protocol && protocol->SupportsPulseWidth()) {
        const bool fine = protocol->FinePulseWidth();
        // Decimals come before the minimum: a box with no decimals would round a minimum of 0.05
        // to 0.
        ui->sbQPulseWidth->setDecimals(fine ? 2 : 0);
        ui->sbQPulseWidth->setMinimum(fine ? 0.05 : 1.0);
        ui->sbQPulseWidth->setValue(sub.QPulseWidth);
    } else {
        showWidgets({ui->lblQPulseWidth, ui->sbQPulseWidth, ui->lblQPulseUnit}, false);
    }
    const bool altSource = protocol && protocol->SupportsSecondLaserOption() && protocol->HasSecondLaser();
    ui->cbUseLaser2->setVisible(altSource);
    ui->cbUseLaser2->setChecked(sub.useAltSource);
    {
        // An unblocked change would run on_cbOverrideTiming_stateChanged, which raises
        // storeTimings and so could store a form that is only partly loaded. The timing boxes are
        // refreshed by the direct call below instead.
        const QSignalBlocker block(ui->cbOverrideTiming);
        ui->cbOverrideTiming->setChecked(sub.OverrideGalvoTimings);
    }
    updateTimingControls();

    ui->lblKerf->setText(tr("Kerf offset (%1)").arg(DistanceUnitLabel));
    SetupDistanceSpinBox(ui->sbKerf, -5.0f, 5.0f, 0.025f, 3);
    ui->sbKerf->setValue(distanceShown(sub.kerf));

    ui->sbSpeed->setEnabled(!sub.defaultSpeed);
    // A speed above the machine's limit is shown, and stored on OK, as the limit.
    if (sub.speed > limit)
        sub.speed = limit;
    ui->sbSpeed->setValue(speedShown(sub.speed));
    ui->sbMinPower->setValue(sub.minPower);
    ui->sbMaxPower->setValue(sub.maxPower);
    ui->sbNumPasses->setValue(sub.numPasses);
    ui->sbAnglePerPass->setValue(sub.anglePerPass);

    loadTabValues(sub);

    loadCutModes(sub);
    if (sub.type == 4) {
        showWidgets({ui->lblMinPower, ui->lblMinPower_Unit, ui->sbMinPower}, true);
    } else {
        ui->cbAutoRotate->setChecked(sub.autoRotate);
        const bool minPower = !protocol || protocol->SupportsMinPower();
        showWidgets({ui->lblMinPower, ui->lblMinPower_Unit, ui->sbMinPower}, minPower);
    }
    // Page 3 holds the timings. Leaving it alone keeps the timings in view when another sub-layer
    // is loaded, until the button closes them.
    if (ui->swTypePane->currentIndex() != 3)
        updateTypePane();
    showWidgets({ui->cbOutput, ui->pbResetToDefault, ui->pbMakeDefault, ui->pbMakeDefaultForAll},
                !hideOutputAndDefaults);
    ui->cbOutput->setChecked(current.doOutput);

    ui->cbBiDirectional->setChecked(sub.bidir);
    ui->cbCrossHatch->setChecked(sub.crossHatch);
    ui->cbFloodFill->setChecked(sub.floodFill);
    // Must follow both updateTypePane, which enables these buttons for each type 1 pass, and the
    // flood fill box, whose handler looks only at its own state. Flood fill or type 2 leaves no
    // choice of grouping.
    enableWidgets({ui->rbIndependent, ui->rbMergeGroups, ui->rbMergeAll}, !sub.floodFill && sub.type != 2);
    loadScanGrouping(sub.scanOpt);
    // A clean-up pass shows fewer controls under other names; any other pass has them back.
    const bool cleanup = sub.isCleanup;
    showWidgets({ui->line, ui->lineRamp, ui->lineCutAfter, ui->rbIndependent, ui->rbMergeGroups, ui->rbMergeAll,
                 ui->lblRampLength, ui->sbRampLength, ui->cbRampOuter, ui->cbWobble_Scan, ui->sbWobbleSize_Scan,
                 ui->sbWobbleStep_Scan, ui->lblWobbleSize_Scan, ui->lblWobbleStep_Scan, ui->cbEnableDotWidthAdjust_Scan,
                 ui->sbDotWidth_Scan, ui->lblDotWidth_Scan},
                !cleanup);
    ui->cbFloodFill->setText(cleanup ? tr("Clean whole image") : floodFillText);
    ui->cbFloodFill->setToolTip(cleanup ? tr("When enabled, cleans the entire image instead of just the recent passes")
                                        : floodFillTip);
    ui->lblNumPasses_Scan->setText(cleanup ? tr("Clean after # passes") : numPassesScanText);
    // Comes after the clean-up step, which would otherwise show the separator line and the
    // grouping buttons again for an ordinary pass.
    if (beginner)
        showWidgets({ui->line, ui->rbIndependent, ui->rbMergeGroups, ui->rbMergeAll, ui->cbBiDirectional,
                     ui->cbCrossHatch, ui->cbFloodFill, ui->sbAngle, ui->sbImgAngle, ui->lblScanAngle,
                     ui->lblScanAngle_Img, ui->lblRampLength_Image, ui->sbRampLength_Image},
                    false);

    loadIntervalAndRamp(sub);
    ui->sbNumPasses_Scan->setValue(sub.numPasses);

    ui->cbEnableCleanUpPass->setChecked(current.cleanupPass);
    loadImageValues(sub);
    ui->cbEnableDotWidthAdjust_Scan->setChecked(sub.useDotCorrection);
    ui->cbEnableDotWidthAdjust_Image->setChecked(sub.useDotCorrection);
    ui->sbDotWidth_Scan->setValue(sub.dotWidth);
    ui->sbDotWidth_Image->setValue(sub.dotWidth);

    // Called directly because setChecked does not emit clicked, so loading the box alone would not
    // update the controls that depend on it.
    on_cbPassThrough_clicked(current.passThrough);
    // Milliseconds as stored, no display-unit scale.
    ui->sbMinDotDelay->setValue(sub.startDelay);
    ui->sbMaxDotDelay->setValue(sub.endDelay);
    if (sub.type == 4) {
        UpdateScanPattern(true, false);
        // The combo box signals only when its index changes. Two images with the same mode would
        // therefore leave the mode's own controls as they were without this call.
        on_cbImgMode_currentIndexChanged(ui->cbImgMode->currentIndex());
    } else if (sub.type == 1 || sub.type == 2) {
        UpdateScanPattern(false, sub.type == 2);
    }

    ui->cbWobble->setChecked(sub.wobbleEnable);
    ui->cbWobble_Scan->setChecked(sub.wobbleEnable);
    ui->sbWobbleStep->setValue(sub.wobbleStep);
    ui->sbWobbleStep_Scan->setValue(sub.wobbleStep);
    ui->sbWobbleSize->setValue(sub.wobbleSize);
    ui->sbWobbleSize_Scan->setValue(sub.wobbleSize);
    // Covers the case where the box already had this state and its stateChanged handler did not
    // run.
    setWobbleEnabled(sub.wobbleEnable);

    loadTabSpacing();
    // The lock is applied again at this point because steps above enable locked controls, for
    // instance the power boxes and the speed box.
    if (linked)
        setLinkLocked(false);
    loadSubLayerOutput(sub);
    ui->cbSubOutput->setVisible(!imageLayer);

    const bool imageOrTool = imageLayer || current.subLayers[0].type == 5;
    showWidgets({ui->btnAddSubLayer, ui->btnRemoveSubLayer, ui->btnCloneSubLayer, ui->txtSubLayerName,
                 ui->lblSubLayerName},
                !imageOrTool);
    // Types 4 and 5 have no sub-layers to choose from, except an image in mode 10, which can have
    // a clean-up pass on a second tab.
    ui->tabCuts->setVisible(!imageOrTool || (imageLayer && current.ditherMode == 10));

    ui->sbStartDelay->setValue(wholeNumberShown(sub.startDelay));
    ui->sbEndDelay->setValue(wholeNumberShown(sub.endDelay));
    // Placed after the last use of sub: it may append a clean-up sub-layer, and growing the list
    // can move the elements and leave the reference dangling. It also has the final say on whether
    // the tab bar is visible.
    on_cbEnableCleanUpPass_clicked();
    loading = false;
}

void CutSettingEditGalvo::storeControls()
{
    current.name = ui->leLayerName->text();
    current.globalRepeat = keptCount(ui->sbNumPasses_global, current.globalRepeat);
    if (currentSubLayer < 0 || currentSubLayer >= current.subLayers.size())
        currentSubLayer = 0;
    // Works on a copy, which reaches current only through storeShownSubLayer at the end.
    SubLayer sub = current.subLayers[currentSubLayer];
    // The type is noted before anything is stored, so the controls read below are those of the
    // page that was filled in, even if the stored type changes on the way.
    const int pageType = sub.type;
    const bool image = pageType == 4;
    const bool scan = pageType == 1 || pageType == 2;

    storeCommonValues(sub);
    storePassTypeAndCount(sub, pageType);
    // An image never keeps an angle per pass. Type 1 reads it from the box, and other types keep
    // the value they had.
    if (image)
        sub.anglePerPass = 0.0f;
    else if (pageType == 1)
        sub.anglePerPass = keptPlain(ui->sbAnglePerPass, sub.anglePerPass);
    current.doOutput = ui->cbOutput->isChecked();
    // Values the protocol does not support stay as they were in the sub-layer, since loadControls
    // hides their controls without filling them.
    if (protocol && protocol->SupportsFrequency())
        sub.frequency = keptHz(ui->sbFrequency, sub.frequency);
    if (protocol && protocol->SupportsPulseWidth())
        sub.QPulseWidth = keptPlain(ui->sbQPulseWidth, sub.QPulseWidth);
    if (protocol && protocol->SupportsSecondLaserOption() && protocol->HasSecondLaser())
        sub.useAltSource = ui->cbUseLaser2->isChecked();

    sub.OverrideGalvoTimings = ui->cbOverrideTiming->isChecked();
    // Normally timings are stored only while overridden, because otherwise the boxes show the
    // device's defaults. storeTimings makes the exception for the moment the override is switched
    // off, when the boxes still hold the user's own numbers.
    if (sub.OverrideGalvoTimings || storeTimings) {
        sub.LaserOn_TC = ui->sbLaserOnTC->value();
        sub.LaserOff_TC = ui->sbLaserOffTC->value();
        sub.End_TC = ui->sbEndTC->value();
        sub.Polygon_TC = ui->sbPolyTC->value();
        sub.JumpSpeed = keptWholeBox(ui->sbJumpSpeed, sub.JumpSpeed);
        sub.MinJumpDelay = ui->sbMinJumpDelay->value();
        sub.MaxJumpDelay = ui->sbMaxJumpDelay->value();
        sub.JumpDistLimit = keptPlain(ui->sbJumpDistLimit, sub.JumpDistLimit);
    }
    // Milliseconds; a fraction the whole-ms box cannot show stays while the box is untouched.
    sub.startDelay = keptWholeBox(ui->sbStartDelay, sub.startDelay);
    sub.endDelay = keptWholeBox(ui->sbEndDelay, sub.endDelay);
    sub.crossHatch = ui->cbCrossHatch->isChecked();

    storeRampAndGrouping(sub, image);
    storeTabsAndPerforation(sub);
    storeTabValues();

    current.cleanupPass = ui->cbEnableCleanUpPass->isChecked();

    storeScanValues(sub, image);
    if (image) {
        // An image uses the same two delay fields as the start and end delay boxes, so this must
        // come after those were stored, or the dot delays would be overwritten.
        sub.startDelay = keptPlain(ui->sbMinDotDelay, sub.startDelay);
        sub.endDelay = keptPlain(ui->sbMaxDotDelay, sub.endDelay);
        sub.dotWidth = keptPlain(ui->sbDotWidth_Image, sub.dotWidth);
        sub.useDotCorrection = ui->cbEnableDotWidthAdjust_Image->isChecked();
    } else {
        sub.dotWidth = keptPlain(ui->sbDotWidth_Scan, sub.dotWidth);
        sub.useDotCorrection = ui->cbEnableDotWidthAdjust_Scan->isChecked();
        // The line page and the scan page each have their own wobble controls. Loading fills both
        // sets, but only the set on the page of this type may be read back, as the other one can
        // be out of date.
        if (pageType == 0) {
            sub.wobbleEnable = ui->cbWobble->isChecked();
            sub.wobbleStep = keptPlain(ui->sbWobbleStep, sub.wobbleStep);
            sub.wobbleSize = keptPlain(ui->sbWobbleSize, sub.wobbleSize);
        } else if (scan) {
            sub.wobbleEnable = ui->cbWobble_Scan->isChecked();
            sub.wobbleStep = keptPlain(ui->sbWobbleStep_Scan, sub.wobbleStep);
            sub.wobbleSize = keptPlain(ui->sbWobbleSize_Scan, sub.wobbleSize);
            if (pageType == 1)
                sub.autoRotate = ui->cbAutoRotate->isChecked();
        }
    }
    storeImageLayerValues(image);
    storeShownSubLayer(sub);
}

void CutSettingEditGalvo::updateTypePane()
{
    if (currentSubLayer < 0 || currentSubLayer >= current.subLayers.size())
        return;
    const int type = current.subLayers[currentSubLayer].type;
    if (type == 4) {
        ui->swTypePane->setCurrentIndex(2);
        updateDitherPreview();
    } else if (type == 0) {
        ui->swTypePane->setCurrentIndex(0);
    } else if (type == 1 || type == 2) {
        ui->swTypePane->setCurrentIndex(1);
        // Type 2 shares the page with type 1 but uses none of these options, so they are greyed
        // out rather than moved to a page of their own.
        enableWidgets({ui->rbMergeAll, ui->rbMergeGroups, ui->rbIndependent, ui->cbBiDirectional, ui->cbCrossHatch,
                       ui->lblScanAngle, ui->sbAngle, ui->lblRampLength, ui->sbRampLength, ui->cbFloodFill,
                       ui->lblAnglePerPass, ui->sbAnglePerPass, ui->cbAutoRotate, ui->cbEnableDotWidthAdjust_Scan,
                       ui->sbDotWidth_Scan, ui->lblDotWidth_Scan},
                      type == 1);
    }
    // Choosing a page by type closes the timings page, so the button must offer to show it again.
    ui->pbEditTiming->setText(tr("Show Timings"));
}

// Shows the sub-layer's own timings, open to editing, while the override is on, and the device's
// defaults, greyed out, while it is off. Say the user enters 150 for the laser-on time and clears
// the override: 150 is stored, the box changes to the default, and ticking the override again
// brings 150 back.
void CutSettingEditGalvo::updateTimingControls()
{
    const bool override = ui->cbOverrideTiming->isChecked();
    enableWidgets({ui->sbLaserOnTC, ui->sbLaserOffTC, ui->sbEndTC, ui->sbPolyTC, ui->sbJumpSpeed, ui->sbMinJumpDelay,
                   ui->sbMaxJumpDelay, ui->sbJumpDistLimit},
                  override);
    const int index = currentSubLayer >= 0 && currentSubLayer < current.subLayers.size() ? currentSubLayer : 0;
    if (override) {
        const SubLayer &sub = current.subLayers[index];
        ui->sbLaserOnTC->setValue(sub.LaserOn_TC);
        ui->sbLaserOffTC->setValue(sub.LaserOff_TC);
        ui->sbEndTC->setValue(sub.End_TC);
        ui->sbPolyTC->setValue(sub.Polygon_TC);
        ui->sbJumpSpeed->setValue(wholeNumberShown(sub.JumpSpeed));
        ui->sbMinJumpDelay->setValue(sub.MinJumpDelay);
        ui->sbMaxJumpDelay->setValue(sub.MaxJumpDelay);
        ui->sbJumpDistLimit->setValue(sub.JumpDistLimit);
        return;
    }
    // Has to run before the boxes are overwritten with the defaults below, or the user's timings
    // would be lost.
    if (storeTimings)
        on_buttonBox_accepted();
    if (!CurrentDevice)
        return;
    const struct { const char *key; QSpinBox *box; } ints[] = {
        {"Default_LaserOn_TC", ui->sbLaserOnTC},       {"Default_LaserOff_TC", ui->sbLaserOffTC},
        {"Default_End_TC", ui->sbEndTC},               {"Default_Polygon_TC", ui->sbPolyTC},
        {"Default_MinJumpDelay", ui->sbMinJumpDelay}, {"Default_MaxJumpDelay", ui->sbMaxJumpDelay}};
    for (const auto &i : ints) {
        // Each lookup starts from the number in the box, so that number stays if the device leaves
        // the variable unchanged.
        int value = i.box->value();
        CurrentDevice->GetInt(i.key, value);
        i.box->setValue(value);
    }
    float jump = float(ui->sbJumpSpeed->value());
    CurrentDevice->GetFloat("Default_JumpSpeed", jump);
    ui->sbJumpSpeed->setValue(wholeNumberShown(jump));
    float distance = float(ui->sbJumpDistLimit->value());
    CurrentDevice->GetFloat("Default_MaxJumpDistance", distance);
    ui->sbJumpDistLimit->setValue(distance);
}

// Keeps the clean-up sub-layer of an image in step with its check box. Switching it on creates the
// sub-layer at index 1 if there is none; switching it off only stops its output, so its settings
// are still there when it is switched on again. Other layers are left alone.
void CutSettingEditGalvo::on_cbEnableCleanUpPass_clicked()
{
    if (current.subLayers.isEmpty() || current.subLayers[0].type != 4)
        return;
    if (current.ditherMode == 10 && ui->cbEnableCleanUpPass->isChecked()) {
        if (current.subLayers.size() < 2) {
            SubLayer cleanup;
            cleanup.subname = tr("Cleanup");
            cleanup.type = 1;
            cleanup.isCleanup = true;
            current.subLayers.append(cleanup);
        }
        current.subLayers[1].suboutput = true;
        if (current.subLayers[0].subname.isEmpty())
            current.subLayers[0].subname = tr("3D Slice");
        ui->tabCuts->show();
        // loadControls calls this while loading is set. The flag is lowered for the rebuild and
        // then restored to what it was, so the caller's load goes on undisturbed.
        const bool wasLoading = loading;
        loading = false;
        rebuildSubLayerTabs(-1);
        loading = wasLoading;
    } else if (current.subLayers.size() > 1 && current.subLayers[1].isCleanup) {
        current.subLayers[1].suboutput = false;
        ui->tabCuts->hide();
    }
}

void CutSettingEditGalvo::imageModeChosen(int mode)
{
    ui->cbEnableCleanUpPass->setVisible(mode == 10);
    if (protocol && !protocol->SupportsMinPower())
        on_cbEnableCleanUpPass_clicked();
}

void CutSettingEditGalvo::showImageModeParameters(int mode)
{
    // Pass-through rules out the halftone cells and angle even in mode 7, so ticking it greys them
    // out.
    const bool halftone = mode == 7 && !ui->cbPassThrough->isChecked();
    if (halftone)
        ui->swHalftoneOrDot->setCurrentIndex(0);
    enableWidgets({ui->lblHalftoneCells, ui->sbHalftoneCells, ui->lblHalftoneAngle, ui->sbHalftoneAngle}, halftone);
    // The dot delays stay disabled whatever the mode, since the dot mode entry was removed from
    // the list in the constructor.
    enableWidgets({ui->lblMinDotDelay, ui->lblMaxDotDelay, ui->sbMinDotDelay, ui->sbMaxDotDelay}, false);
}

void CutSettingEditGalvo::on_cbPerforationMode_clicked(bool checked)
{
    enableWidgets({ui->sbPerfCut, ui->sbPerfSkip}, checked);
}

// Flood fill and the three grouping choices exclude each other; a state of 0 means unchecked,
// which gives the choices back.
void CutSettingEditGalvo::on_cbFloodFill_stateChanged(int state)
{
    enableWidgets({ui->rbIndependent, ui->rbMergeGroups, ui->rbMergeAll}, state == 0);
}

// The visible page itself tells whether the timings are open, so no separate flag can get out of
// step. Closing them goes through updateTypePane, which finds the page for the current type.
void CutSettingEditGalvo::on_pbEditTiming_clicked()
{
    if (ui->swTypePane->currentIndex() == 3) {
        ui->pbEditTiming->setText(tr("Show Timings"));
        updateTypePane();
    } else {
        ui->pbEditTiming->setText(tr("Hide Timings"));
        ui->swTypePane->setCurrentIndex(3);
    }
}

// storeTimings is raised only for this one call, so that timings are stored even though the box is
// already unchecked. Left on, it would let later stores write the device's defaults into the
// sub-layer.
void CutSettingEditGalvo::on_cbOverrideTiming_stateChanged(int)
{
    storeTimings = true;
    updateTimingControls();
    storeTimings = false;
}

// Switches the boxes of both pages together, so either wobble check box can call it.
void CutSettingEditGalvo::setWobbleEnabled(bool enabled)
{
    enableWidgets({ui->sbWobbleStep, ui->sbWobbleSize, ui->sbWobbleStep_Scan, ui->sbWobbleSize_Scan}, enabled);
}

void CutSettingEditGalvo::on_cbWobble_stateChanged(int state)
{
    setWobbleEnabled(state != 0);
}

void CutSettingEditGalvo::on_cbWobble_Scan_stateChanged(int state)
{
    setWobbleEnabled(state != 0);
}

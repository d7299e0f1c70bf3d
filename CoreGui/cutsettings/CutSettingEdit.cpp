#include "CutSettingEdit.h"

#include "ui_CutSettingEdit.h"

#include "CutLayer.h"
#include "CutLibraryEntry.h"
#include "CutSettingChecks.h"
#include "CutSettingBoxes.h"
#include "CutSettingUnits.h"
#include "DeviceProfile.h"
#include "DisplayUnitsSpinBox.h"
#include "DitherEngine.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "Protocol_Ruida.h"

#include <QPainter>
#include <QShowEvent>

#include <cmath>
#include <initializer_list>

using namespace CutSettingUnits;
using namespace CutSettingBoxes;

namespace {

bool beginnerMode()
{
    return GlobalPrefs && GlobalPrefs->simpleMode;
}

bool deviceKey(const char *key)
{
    bool value = false;
    if (CurrentDevice)
        CurrentDevice->GetBool(key, value);
    return value;
}

} // namespace

CutSettingEdit::CutSettingEdit(QWidget *parent) : CutSettingEditBase(parent), ui(new Ui_CutSettingEdit)
{
    current = CutSetting();
    ui->setupUi(this);
    tipIndependent = ui->rbIndependent->toolTip();
    tipMergeGroups = ui->rbMergeGroups->toolTip();
    tipMergeAll = ui->rbMergeAll->toolTip();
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

bool CutSettingEdit::isKivlaserPro() const
{
    return protocol && protocol->DeviceTypeName() == QLatin1String("Kivlaser Pro");
}

void CutSettingEdit::done(int result)
{
    if (result == QDialog::Accepted && current.mainSubLayer().type == 4) {
        const int mode = ditherModeStored(ui->cbImgMode->currentIndex(), current.ditherMode);
        if (!CutSettingChecks::confirmImageDpi(float(ui->sbImgDPI->value()), mode, beginnerMode()))
            return;
    }
    QDialog::done(result);
}

void CutSettingEdit::loadControls()
{
    if (loading)
        return;
    QString linkText;
    const bool linked = !singleSetting && current.resolveLibraryLink();
    if (linked && current.libraryEntry)
        linkText = current.libraryEntry->displayName(DistanceScale, DistanceUnitLabel);
    if (!linkText.isEmpty()) {
        ui->lblLinkPath->setText(tr("Linked to: ") + linkText);
        ui->lblLinkPath->show();
        ui->pbUnlink->show();
    } else {
        ui->lblLinkPath->hide();
        ui->lblLinkPath->clear();
        ui->pbUnlink->hide();
    }

    setLinkLocked(true);
    rebuildSubLayerTabs(-1);
    currentSubLayer = ui->tabCuts->currentIndex();
    if (currentSubLayer < 0 || currentSubLayer >= current.subLayers.size())
        currentSubLayer = 0;
    const SubLayer sub = current.subLayers[currentSubLayer];

    const bool passControls = !(sub.type == 4 || sub.type == 5);
    showWidgets({ui->btnAddSubLayer, ui->btnRemoveSubLayer, ui->btnCloneSubLayer, ui->tabCuts, ui->txtSubLayerName,
                ui->lblSubLayerName, ui->cbSubOutput},
               passControls);

    loading = true;
    const bool beginner = beginnerMode();

    QColor colour = current.layer ? current.layer->colour : QColor(Qt::black);
    if (!colour.isValid())
        colour = Qt::black;
    ui->frColor->setStyleSheet(
        QString::asprintf("QFrame {background-color: #%02x%02x%02x}", colour.red(), colour.green(), colour.blue()));
    ui->leLayerName->setText(current.name);

    loadDeviceControls(sub, beginner);
    loadValueControls(sub, beginner);
    loadTabControls(sub, beginner);
    loadPowerAndAir(sub);
    loadScanControls(sub, beginner);
    runLoadReactions(sub);

    SetupDistanceSpinBox(ui->sbTabSpacing, FromDisplayDistance(float(ui->sbTabSize->value())) + 1.0f, 2000.0f, 1.0f,
                         2);
    ui->sbTabSpacing->setValue(distanceShown(current.layerTabs.tabSpacing));
    UpdateTabsUI();

    if (linked)
        setLinkLocked(false);

    ui->txtSubLayerName->setText(sub.subname);
    ui->cbSubOutput->setChecked(sub.suboutput);
    ui->cbSubOutput->setToolTip(tr("Enable or disable this sublayer"));
    bool otherOutput = false;
    for (int i = 0; i < current.subLayers.size(); ++i)
        otherOutput = otherOutput || (i != currentSubLayer && current.subLayers[i].suboutput);
    ui->cbSubOutput->setEnabled(otherOutput);
    if (!otherOutput)
        ui->cbSubOutput->setToolTip(tr("You cannot disable the last or only sub-layer"));
    loading = false;
}

// Speed, interval and Z ranges, device keys, advanced pages, frequency, PPI, kerf and defaults.
void CutSettingEdit::loadDeviceControls(const SubLayer &sub, bool beginner)
{
    ui->lblSpeed->setText(tr("Speed (%1)").arg(SpeedUnitLabel));
    SetupSpeedSpinBox(ui->sbSpeed, 0.02f, 15000.0f, 5.0f, 2);

    if (DisplayUnitsIndex != 4 && DisplayUnitsIndex != 5) {
        ui->lblLineInterval->setText(tr("Line Interval (%1)").arg(DistanceUnitLabel));
        ui->lblImgInterval->setText(tr("Line Interval (%1)").arg(DistanceUnitLabel));
        SetupDistanceSpinBox(ui->sbInterval, 0.01f, 100.0f, 0.01f, 4);
        SetupDistanceSpinBox(ui->sbImgInterval, 0.01f, 100.0f, 0.01f, 4);
    }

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
        const int at = a.widget->indexOf(a.page);
        if (beginner && at >= 0)
            a.widget->removeTab(at);
        else if (!beginner && at < 0)
            a.widget->addTab(a.page, tr("Advanced"));
    }

    if (protocol && protocol->SupportsFrequency()) {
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
        showWidgets({ui->lblKerf, ui->lblKerfDir, ui->sbKerf}, false);
    } else {
        ui->lblKerf->setText(tr("Kerf offset (%1)").arg(DistanceUnitLabel));
        SetupDistanceSpinBox(ui->sbKerf, -5.0f, 5.0f, 0.025f, 3);
        ui->lblOvercut->setText(tr("Overcut (%1)", "over-cut - cut past the end of a shape").arg(DistanceUnitLabel));
        SetupDistanceSpinBox(ui->sbOvercut, 0.0f, 50.0f, 0.05f, 2);
    }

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
    ui->sbSpeed->setValue(speedShown(sub.speed));
    ui->cbDefaultSpeed->setChecked(sub.defaultSpeed);
    ui->sbMinPower->setValue(sub.minPower);
    ui->sbMaxPower->setValue(sub.maxPower);
    ui->cbDefaultPower->setChecked(sub.defaultPower1);
    ui->sbMinPower_L2->setValue(sub.minPower2);
    ui->sbMaxPower_L2->setValue(sub.maxPower2);
    ui->cbDefaultPower_L2->setChecked(sub.defaultPower2);
    ui->sbNumPasses->setValue(sub.numPasses);

    if (protocol && !protocol->SupportsZ())
        showWidgets({ui->lblZOffset, ui->lblZOffsetDir, ui->sbZOffset, ui->lblZPassStep, ui->lblZStepDir,
                    ui->sbZPassStep, ui->lblZOffset_Img, ui->sbZOffset_Img, ui->lblImgZOffsetDir,
                    ui->lblZOffset_Scan, ui->lblScanZStepDir, ui->sbZOffset_Scan},
                   false);
    ui->sbZPassStep->setValue(distanceShown(sub.zPerPass));
    ui->sbKerf->setValue(distanceShown(sub.kerf));
    ui->sbZOffset->setValue(distanceShown(sub.zOffset));
    ui->sbOvercut->setValue(distanceShown(sub.overcut));

    // Hidden boxes still get the value: the store writes them back either way.
    for (QDoubleSpinBox *b : {ui->sbUOffset, ui->sbUOffset_Scan, ui->sbUOffset_Img})
        b->setValue(distanceShown(sub.uOffset));
    if (!protocol || !protocol->SupportsUAxis())
        showWidgets({ui->lblUOffset, ui->sbUOffset, ui->lblUOffset_Img, ui->sbUOffset_Img, ui->lblUOffset_Scan,
                     ui->sbUOffset_Scan},
                    false);

    SetupDistanceSpinBox(ui->sbPerfCut, 0.01f, 1000.0f, 0.1f, 2);
    SetupDistanceSpinBox(ui->sbPerfSkip, 0.01f, 1000.0f, 0.1f, 2);
    // The dot spacing keeps millimetres in every display unit; only its limits follow them.
    SetupDistanceSpinBox(ui->sbDotSpacing, 0.01f, 1000.0f, 0.05f, 2);
    ui->sbDotSpacing->setRange(0.01, 1000.0);
    ui->sbDotSpacing->setDecimals(qMax(2, ui->sbDotSpacing->decimals()));
    ui->lblTabSize->setText(tr("Tab Size (%1)").arg(DistanceUnitLabel));
    SetupDistanceSpinBox(ui->sbTabSize, 0.1f, 100.0f, 0.1f, 2);
}

// Perforation, tabs, dot mode, leads and dot width correction.
void CutSettingEdit::loadTabControls(const SubLayer &sub, bool beginner)
{
    if (beginner)
        showWidgets({ui->line_Perf, ui->cbPerforationMode, ui->sbPerfCut, ui->sbPerfSkip, ui->lblPerfCut,
                     ui->lblPerfSkip, ui->grp_Tabs},
                    false);
    // Loaded in beginner mode too: the store writes these back whether they are shown or not.
    {
        TabSettings &tabs = current.layerTabs;
        if (tabs.tabsUseSpacing && tabs.tabSpacing <= 0.0f) {
            tabs.tabSpacing = 50.0f;
            current.shapeTabs.tabSpacing = 50.0f;
        } else if (!tabs.tabsUseSpacing && tabs.tabCount < 1) {
            tabs.tabCount = 1;
            current.shapeTabs.tabCount = 1;
        }
        ui->cbPerforationMode->setChecked(sub.perforate);
        ui->sbPerfCut->setValue(distanceShown(sub.perfLen));
        ui->sbPerfSkip->setValue(distanceShown(sub.perfSkip));
        ui->sbTabSpacing->setValue(distanceShown(tabs.tabSpacing));
        ui->sbTabCount->setValue(tabs.tabCount);
        ui->sbTabCountMax->setValue(tabs.tabCountMax);
        ui->sbTabSize->setValue(distanceShown(tabs.tabSize));
        ui->sbTabCutPower->setValue(wholeNumberShown(tabs.tabCutPower));
        ui->cbTabsLimitMax->setChecked(tabs.limitMaxTabs);
        ui->cbSkipInner->setChecked(tabs.skipInnerTabs);
        on_cbPerforationMode_clicked(sub.perforate);
        ui->rbTabsAuto->setChecked(!tabs.manualTabs);
        ui->rbTabsManual->setChecked(tabs.manualTabs);
        ui->rbTabUseSpacing->setChecked(tabs.tabsUseSpacing);
        ui->rbTabUseCount->setChecked(!tabs.tabsUseSpacing);
        int lines = 0;
        for (const SubLayer &s : qAsConst(current.subLayers))
            lines += s.type == 0 ? 1 : 0;
        ui->lblTabWarning->setVisible(lines >= 2);
    }
    ui->grp_Tabs->setChecked(sub.tabsEnabled);

    const bool dots = protocol && protocol->SupportsDotMode();
    showWidgets({ui->cbDotMode, ui->sbDotTime, ui->sbDotSpacing, ui->lblDotSpacing, ui->lblDotTime}, dots);
    ui->cbDotMode->setChecked(sub.dotMode);
    ui->sbDotTime->setValue(sub.dotTime);
    ui->sbDotSpacing->setValue(sub.dotSpacing);
    enableWidgets({ui->sbDotTime, ui->sbDotSpacing}, sub.dotMode);
    if (sub.dotMode)
        ui->cbPerforationMode->setChecked(false);

    ui->cbLeadIn->setChecked(sub.leadIn);
    ui->cbLeadOut->setChecked(sub.leadOut);
    ui->sbLeadAngle->setValue(sub.leadAngle);
    SetupDistanceSpinBox(ui->sbLeadLength, 0.0f, 50.0f, 0.1f, 1);
    ui->sbLeadLength->setValue(distanceShown(sub.leadLength));
    setLeadControlsEnabled(sub.leadIn || sub.leadOut);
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
    ui->cbCutMode->clear();
    if (sub.type == 4) {
        ui->cbCutMode->addItem(tr("Image"));
        ui->cbCutMode->setEnabled(false);
        showWidgets({ui->lblMinPower, ui->sbMinPower, ui->sbMinPower_L2}, true);
    } else {
        ui->cbCutMode->setEnabled(true);
        for (int type = 0; type < 3; ++type)
            ui->cbCutMode->addItem(cutTypeName(type));
        ui->cbCutMode->setCurrentIndex(sub.type);
        if (!protocol || protocol->SupportsMinPower()) {
            showWidgets({ui->lblMinPower, ui->sbMinPower, ui->sbMinPower_L2}, true);
        } else {
            if (isKivlaserPro())
                ui->lblMinPower->clear();
            else
                ui->lblMinPower->hide();
            showWidgets({ui->sbMinPower, ui->sbMinPower_L2}, false);
        }
    }

    if (isKivlaserPro()) {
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

    updateTypePane();

    showWidgets({ui->cbOutput, ui->pbResetToDefault, ui->pbMakeDefault, ui->pbMakeDefaultForAll},
               !hideOutputAndDefaults);
    ui->cbOutput->setChecked(current.doOutput);
    ui->cbAirAssist->setChecked(sub.runBlower);

    if (protocol && protocol->DeviceTypeName() == QLatin1String("Ruida")) {
        auto *ruida = dynamic_cast<Protocol_Ruida *>(protocol);
        if (ruida && (ruida->controllerModel == 6 || ruida->controllerModel == 7)) {
            ui->cbAirAssist->setText(tr("High Air", "enable high air output"));
            ui->cbAirAssist->setToolTip(tr("Choose between high or low air assist output"));
        }
    }

    ui->cbAutoAirAssist->setVisible(protocol && protocol->SupportsAutoAirAssist());
    ui->cbAutoAirAssist->setChecked(sub.autoBlower);

    ui->cbAirAssistPowerOverride->setChecked(sub.blowerSpeedOverride);
    ui->sbAirAssistPower->setValue(sub.blowerSpeedPercent);
    if (protocol && protocol->SupportsAirAssistPower() && !beginnerMode()) {
        ui->cbAirAssistPowerOverride->setEnabled(sub.runBlower);
        enableWidgets({ui->lblAirAssistPower, ui->sbAirAssistPower}, sub.runBlower && sub.blowerSpeedOverride);
    } else {
        showWidgets({ui->cbAirAssistPowerOverride, ui->lblAirAssistPower, ui->sbAirAssistPower}, false);
    }

    ui->rbLaser1->setChecked(true);
    if (protocol && protocol->LaserCount() > 1 && protocol->LaserMask() != 1) {
        ui->rbLaser1->setChecked(sub.enableLaser1);
        ui->rbLaser2->setChecked(sub.enableLaser2);
    } else {
        ui->rbLaser2->setChecked(false);
        showWidgets({ui->rbLaser1, ui->rbLaser2, ui->sbMaxPower_L2, ui->sbMinPower_L2, ui->cbDefaultPower_L2}, false);
    }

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
    if (sub.type == 2)
        ui->sbAngle->setEnabled(false);

    ui->cbOverscan->setChecked(sub.overscan);
    ui->sbOverscan->setValue(sub.overscanPercent);
    ui->cbFloodFill->setChecked(sub.floodFill);
    on_cbFloodFill_stateChanged(sub.floodFill ? Qt::Checked : Qt::Unchecked);

    const int opt = sub.scanOpt;
    ui->rbIndependent->setChecked(opt == 0);
    ui->rbMergeGroups->setChecked(opt == 1);
    ui->rbMergeAll->setChecked(opt == 2);
    ui->rbIndependent_Image->setChecked(opt == 0);
    ui->rbMergeGroups_Image->setChecked(opt == 1);
    ui->rbMergeAll_Image->setChecked(opt == 2);
    if (beginner)
        showWidgets({ui->line, ui->rbIndependent, ui->rbMergeGroups, ui->rbMergeAll}, false);

    ui->sbInterval->setValue(lineIntervalShown(sub.interval));
    ui->sbLinesPerInch->setValue(linesPerInch(sub.interval));
    ui->sbAngle->setValue(wholeNumberShown(sub.angle));

    SetupDistanceSpinBox(ui->sbRampLength, 0.0f, 10.0f, 0.25f, 2);
    ui->sbRampLength->setValue(distanceShown(sub.rampLength));
    ui->cbRampOuter->setChecked(sub.rampOuter);
    ui->cbRampOuter->setEnabled(sub.rampLength != 0.0f);
    SetupDistanceSpinBox(ui->sbRampLength_Image, 0.0f, 10.0f, 0.25f, 2);
    ui->sbRampLength_Image->setValue(distanceShown(sub.rampLength));
    ui->sbRampLength_Image->setEnabled(current.ditherMode == 0);

    ui->sbZOffset_Scan->setValue(distanceShown(sub.zOffset));
    ui->sbZOffset_Img->setValue(distanceShown(sub.zOffset));
    ui->sbNumPasses_Scan->setValue(sub.numPasses);
    ui->sbZPassStep_Scan->setValue(distanceShown(sub.zPerPass));

    ui->cbNegative->setChecked(current.negative);
    ui->cbPassThrough->setChecked(current.passThrough);
    // A mode the box has no item for (3D slice, dot mode, hacktone) shows as no choice and is
    // kept as stored unless the user picks one.
    const int mode = current.ditherMode;
    ui->cbImgMode->setCurrentIndex(mode >= 0 && mode < ui->cbImgMode->count() ? mode : -1);
    ui->sbImgDPI->setValue(wholeNumberShown(current.dpi));
    ui->sbImgInterval->setValue(imageIntervalShown(current.dpi));
    ui->sbImgAngle->setValue(wholeNumberShown(sub.angle));
    ui->cbImgBiDir->setChecked(sub.bidir);
    ui->cbOverscan_Image->setChecked(sub.overscan);
    ui->sbOverscan_Image->setValue(sub.overscanPercent);
    ui->sbNumPasses_Image->setValue(sub.numPasses);
    ui->sbHalftoneCells->setValue(current.cellsPerInch);
    ui->sbHalftoneAngle->setValue(current.halftoneAngle);
}

void CutSettingEdit::runLoadReactions(const SubLayer &sub)
{
    on_cbPassThrough_clicked(current.passThrough);
    on_cbCutThroughStart_clicked(sub.enableCutThroughStart);
    on_cbCutThroughEnd_clicked(sub.enableCutThroughEnd);
    ui->sbOverscan->setEnabled(sub.overscan);
    updateOverscanLabels();
    ui->sbOverscan_Image->setEnabled(sub.overscan);
    updateOverscanLabels();
    if (sub.type == 4) {
        UpdateScanPattern(true, false);
        on_cbImgMode_currentIndexChanged(ui->cbImgMode->currentIndex());
    } else if (sub.type == 1 || sub.type == 2) {
        UpdateScanPattern(false, sub.type == 2);
    }
    updateOverscanLabels();
}

void CutSettingEdit::storeControls()
{
    current.name = ui->leLayerName->text();
    if (currentSubLayer < 0 || currentSubLayer >= current.subLayers.size())
        currentSubLayer = 0;
    SubLayer sub = current.subLayers[currentSubLayer];
    const int pageType = sub.type;
    storeSubLayer(sub, pageType);
    storeLayer(pageType);
    current.subLayers[currentSubLayer] = sub;
    current.updateTabsEnabled();
    if (currentIndex >= 0 && currentIndex < cutSettings.size())
        cutSettings[currentIndex] = current;
}

void CutSettingEdit::storeSubLayer(SubLayer &sub, int pageType)
{
    const bool image = pageType == 4;
    const bool scan = pageType == 1 || pageType == 2;

    sub.suboutput = ui->cbSubOutput->isChecked();
    sub.speed = keptSpeed(ui->sbSpeed, sub.speed);
    sub.defaultSpeed = ui->cbDefaultSpeed->isChecked();
    sub.minPower = keptPlain(ui->sbMinPower, sub.minPower);
    sub.maxPower = keptPlain(ui->sbMaxPower, sub.maxPower);
    sub.defaultPower1 = ui->cbDefaultPower->isChecked();
    sub.minPower2 = keptPlain(ui->sbMinPower_L2, sub.minPower2);
    sub.maxPower2 = keptPlain(ui->sbMaxPower_L2, sub.maxPower2);
    sub.defaultPower2 = ui->cbDefaultPower_L2->isChecked();
    sub.kerf = keptDistance(ui->sbKerf, sub.kerf);
    sub.enableLaser1 = ui->rbLaser1->isChecked();
    sub.enableLaser2 = ui->rbLaser2->isChecked();

    if (image) {
        sub.numPasses = keptCount(ui->sbNumPasses_Image, sub.numPasses);
        sub.zOffset = keptDistance(ui->sbZOffset_Img, sub.zOffset);
        sub.zPerPass = 0.0f;
        sub.uOffset = keptDistance(ui->sbUOffset_Img, sub.uOffset);
    } else {
        // A pass type the box does not offer stays as it is.
        if (ui->cbCutMode->currentIndex() >= 0)
            sub.type = ui->cbCutMode->currentIndex();
        if (scan) {
            sub.numPasses = keptCount(ui->sbNumPasses_Scan, sub.numPasses);
            sub.zPerPass = keptDistance(ui->sbZPassStep_Scan, sub.zPerPass);
            sub.zOffset = keptDistance(ui->sbZOffset_Scan, sub.zOffset);
            sub.uOffset = keptDistance(ui->sbUOffset_Scan, sub.uOffset);
        } else {
            sub.numPasses = keptCount(ui->sbNumPasses, sub.numPasses);
            sub.zPerPass = keptDistance(ui->sbZPassStep, sub.zPerPass);
            sub.zOffset = keptDistance(ui->sbZOffset, sub.zOffset);
            sub.overcut = keptDistance(ui->sbOvercut, sub.overcut);
            sub.uOffset = keptDistance(ui->sbUOffset, sub.uOffset);
        }
    }

    if (isKivlaserPro()) {
        sub.forceConstantPower = ui->cbHighPower->isChecked();
        sub.dccValue = keptPlain(ui->sbDCCValue, sub.dccValue);
    } else {
        sub.forceConstantPower = ui->cbConstantPower->isChecked();
    }

    sub.runBlower = ui->cbAirAssist->isChecked();
    sub.autoBlower = ui->cbAutoAirAssist->isChecked();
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

    if (protocol && protocol->SupportsFrequency()) {
        QCheckBox *check = image ? ui->cbOverrideFrequency_Img
                                 : scan ? ui->cbOverrideFrequency_Scan : ui->cbOverrideFrequency;
        QDoubleSpinBox *box = image ? ui->sbFrequency_Img : scan ? ui->sbFrequency_Scan : ui->sbFrequency;
        sub.overrideFrequency = check->isChecked();
        sub.frequency = keptHz(box, sub.frequency);
    }

    if (protocol && protocol->SupportsPPI()) {
        if (pageType == 0) {
            sub.enablePPI = ui->cbEnablePPI->isChecked();
            sub.PPI = keptCount(ui->sbPPI, sub.PPI);
        } else if (scan) {
            sub.enablePPI = ui->cbEnablePPI_Scan->isChecked();
            sub.PPI = keptCount(ui->sbPPI_Scan, sub.PPI);
        } else {
            sub.enablePPI = false;
        }
    }

    sub.crossHatch = ui->cbCrossHatch->isChecked();
    if (image) {
        sub.rampLength = keptDistance(ui->sbRampLength_Image, sub.rampLength);
        sub.rampOuter = false;
    } else {
        sub.rampLength = keptDistance(ui->sbRampLength, sub.rampLength);
        sub.rampOuter = ui->cbRampOuter->isChecked();
    }

    sub.leadIn = ui->cbLeadIn->isChecked();
    sub.leadOut = ui->cbLeadOut->isChecked();
    sub.leadAngle = keptPlain(ui->sbLeadAngle, sub.leadAngle);
    sub.leadLength = keptDistance(ui->sbLeadLength, sub.leadLength);
    if (ui->rbLeadArc->isChecked())
        sub.leadStyle = 1;
    else if (ui->rbLeadLine->isChecked())
        sub.leadStyle = 0;

    const QRadioButton *independent = image ? ui->rbIndependent_Image : ui->rbIndependent;
    const QRadioButton *groups = image ? ui->rbMergeGroups_Image : ui->rbMergeGroups;
    const QRadioButton *all = image ? ui->rbMergeAll_Image : ui->rbMergeAll;
    if (independent->isChecked())
        sub.scanOpt = 0;
    else if (groups->isChecked())
        sub.scanOpt = 1;
    else if (all->isChecked())
        sub.scanOpt = 2;

    sub.tabsEnabled = ui->grp_Tabs->isChecked();
    sub.perforate = ui->cbPerforationMode->isChecked();
    if (sub.perforate) {
        sub.perfLen = keptDistance(ui->sbPerfCut, sub.perfLen);
        sub.perfSkip = keptDistance(ui->sbPerfSkip, sub.perfSkip);
    }

    if (protocol && protocol->SupportsDotMode()) {
        sub.dotMode = ui->cbDotMode->isChecked();
        sub.dotTime = keptPlain(ui->sbDotTime, sub.dotTime);
        sub.dotSpacing = keptPlain(ui->sbDotSpacing, sub.dotSpacing);
    }

    if (image) {
        // The image interval follows from the DPI, which is what is stored.
        const float fromDpi = current.dpi > 0.0f ? 25.4f / current.dpi : sub.interval;
        const float interval = keptInterval(ui->sbImgInterval, fromDpi);
        if (interval != fromDpi || std::abs(sub.interval - fromDpi) > 1e-6f * fromDpi)
            sub.interval = interval;
        sub.angle = keptWholeBox(ui->sbImgAngle, sub.angle);
        sub.overscan = ui->cbOverscan_Image->isChecked();
        sub.overscanPercent = keptPlain(ui->sbOverscan_Image, sub.overscanPercent);
        sub.bidir = ui->cbImgBiDir->isChecked();
        sub.useDotCorrection = ui->cbDotSizeCorrection_Img->isChecked();
        sub.dotWidth = keptPlain(ui->sbDotSize_Img, sub.dotWidth);
    } else {
        sub.interval = keptInterval(ui->sbInterval, sub.interval);
        sub.angle = keptWholeBox(ui->sbAngle, sub.angle);
        sub.overscan = ui->cbOverscan->isChecked();
        sub.overscanPercent = keptPlain(ui->sbOverscan, sub.overscanPercent);
        sub.floodFill = ui->cbFloodFill->isChecked();
        sub.bidir = ui->cbBiDirectional->isChecked();
    }

    if (deviceKey("EnableQPulse")) {
        sub.QPulseWidth = keptPlain(ui->sbQPulseWidth, sub.QPulseWidth);
        sub.frequency = keptHz(ui->sbPulseFrequency, sub.frequency);
    }
}

void CutSettingEdit::storeLayer(int pageType)
{
    current.doOutput = ui->cbOutput->isChecked();

    TabSettings &tabs = current.layerTabs;
    tabs.manualTabs = ui->rbTabsManual->isChecked();
    tabs.tabSize = keptDistance(ui->sbTabSize, tabs.tabSize);
    tabs.tabCutPower = keptWholeBox(ui->sbTabCutPower, tabs.tabCutPower);
    tabs.skipInnerTabs = ui->cbSkipInner->isChecked();
    tabs.tabsUseSpacing = ui->rbTabUseSpacing->isChecked();
    tabs.tabCount = keptCount(ui->sbTabCount, tabs.tabCount);
    tabs.tabCountMax = keptCount(ui->sbTabCountMax, tabs.tabCountMax);
    tabs.limitMaxTabs = ui->cbTabsLimitMax->isChecked();
    tabs.tabSpacing = keptDistance(ui->sbTabSpacing, tabs.tabSpacing);

    current.negative = ui->cbNegative->isChecked();
    current.passThrough = ui->cbPassThrough->isChecked();
    current.ditherMode = ditherModeStored(ui->cbImgMode->currentIndex(), current.ditherMode);
    if (pageType == 4) {
        current.cellsPerInch = keptPlain(ui->sbHalftoneCells, current.cellsPerInch);
        current.halftoneAngle = keptPlain(ui->sbHalftoneAngle, current.halftoneAngle);
    }
    current.dpi = keptWholeBox(ui->sbImgDPI, current.dpi);
}

void CutSettingEdit::updateTypePane()
{
    if (currentSubLayer < 0 || currentSubLayer >= current.subLayers.size())
        return;
    const int type = current.subLayers[currentSubLayer].type;
    if (type == 4) {
        ui->swTypePane->setCurrentIndex(2);
        updateDitherPreview();
        ui->grp_Tabs->hide();
    } else if (type == 0) {
        ui->swTypePane->setCurrentIndex(0);
        if (!beginnerMode())
            ui->grp_Tabs->show();
    } else if (type == 1 || type == 2) {
        ui->swTypePane->setCurrentIndex(1);
        ui->grp_Tabs->hide();
        enableWidgets({ui->rbMergeAll, ui->rbMergeGroups, ui->rbIndependent, ui->cbBiDirectional, ui->cbCrossHatch,
                    ui->lblScanAngle, ui->sbAngle, ui->cbOverscan, ui->sbOverscan, ui->lblOverscanSuffix,
                    ui->lblRampLength, ui->sbRampLength, ui->cbFloodFill},
                   type == 1);
    }
}

namespace {

// The sentence under the dither sample for each image mode.
QString ditherModeText(int mode)
{
    switch (mode) {
    case 0:
        return CutSettingEdit::tr("Threshold: simple black/white - use for outlines,\nor images dithered outside of %1.")
            .arg(QStringLiteral("Zentrel"));
    case 1:
        return CutSettingEdit::tr("Ordered: Good for cartoon or simple, unshaded\nimages. Good shading, but visibly patterned.",
                                  "ordered, as in regular / patterned");
    case 2:
        return CutSettingEdit::tr("Atkinson: A good 'in-between' mode for solid-color\n or smooth shaded images.");
    case 3:
        return CutSettingEdit::tr("Dithered: Floyd-Steinberg diffusion dithering.\nGood choice for smooth shaded or photo images.");
    case 4:
        return CutSettingEdit::tr("Stucki: High quality dithering. Slightly faster than Jarvis\na good choice for smooth shaded or photo images.");
    case 5:
        return CutSettingEdit::tr("Jarvis: High quality dithering. Usually the best\nchoice for smooth shaded or photo images.");
    case 6:
        return CutSettingEdit::tr("Newsprint: Emulates newspaper halftone. Good shading, but visibly\npatterned. Good for higher DPI settings, or Smoothie controllers.");
    case 7:
        return CutSettingEdit::tr("Halftone: Good quality shading for high DPI.\nLike newsprint but with variable cell size.");
    case 8:
        return CutSettingEdit::tr("Sketch: Useful for line drawings or handwriting - tries to detect edges.");
    case 9:
        return CutSettingEdit::tr("With a CO2 laser, this is variable depth (3D), not shading.\nWith a diode this can give great shading, but is harder to use than dithering.");
    default:
        return QString();
    }
}

} // namespace

void CutSettingEdit::updateDitherPreview()
{
    if (ditherPreviewImage.isNull()) {
        const QImage sample(QStringLiteral(":/res/icons/DitherPreview.png"));
        if (!sample.isNull())
            ditherPreviewImage = sample.scaled(384, 138, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const int mode = ditherModeStored(ui->cbImgMode->currentIndex(), current.ditherMode);
    ui->lblDitherDesc->setText(ditherModeText(mode));
    enableWidgets({ui->rbIndependent_Image, ui->rbMergeGroups_Image, ui->rbMergeAll_Image}, mode != 9);
    enableWidgets({ui->lblHalftoneCells, ui->sbHalftoneCells, ui->lblHalftoneAngle, ui->sbHalftoneAngle},
                  mode == 7 && !ui->cbPassThrough->isChecked());
    if (ditherPreviewImage.isNull())
        return;
    DitherEngine::init(1.0f);
    // The sample counts as 200 dots per inch.
    const QImage result = mode == 7 ? DitherEngine::halftone(ditherPreviewImage, 200.0f / float(ui->sbHalftoneCells->value()),
                                                             float(ui->sbHalftoneAngle->value()))
                                    : DitherEngine::ditherImage(ditherPreviewImage, mode, 128);
    const QPixmap pixmap = QPixmap::fromImage(result);
    if (pixmap.isNull())
        return;
    ditherPreviewPixmap = pixmap;
    ui->lblDitherPreview->setPixmap(ditherPreviewPixmap);
}

void CutSettingEdit::updateOverscanLabels()
{
    if (protocol && !protocol->SupportsOverscan())
        return;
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

void CutSettingEdit::setZDirectionLabel(double value, QLabel *label)
{
    if (value < 0.0)
        label->setText(tr("Out", "Z axis (vertical) offset is out of material"));
    else if (value > 0.0)
        label->setText(tr("In", "Z axis (vertical) offset is into material"));
    else
        label->setText(tr("(none)", "no Z offset"));
}

void CutSettingEdit::on_cbCutMode_currentIndexChanged(int index)
{
    if (loading || index < 0 || currentSubLayer < 0 || currentSubLayer >= current.subLayers.size())
        return;
    current.subLayers[currentSubLayer].type = index;
    updateTypePane();
    if (index == 1) {
        UpdateScanPattern(false, false);
        updateOverscanLabels();
    } else if (index == 2) {
        UpdateScanPattern(false, true);
    }
    ui->tabCuts->setTabText(currentSubLayer, subLayerTabText(currentSubLayer));
    ui->tabCuts->setTabIcon(currentSubLayer, subLayerIcon(index));
    updateTabRecords();
}

void CutSettingEdit::on_cbCutThroughStart_clicked(bool checked)
{
    if (protocol && protocol->SupportsCutThrough() && !protocol->SupportsStartEndDelays())
        showWidgets({ui->label_startPause, ui->sbStartPause}, checked);
    enableWidgets({ui->label_throughPower, ui->sbThroughPower},
               ui->cbCutThroughStart->isChecked() || ui->cbCutThroughEnd->isChecked());
}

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

void CutSettingEdit::on_sbImgDPI_valueChanged(int dpi)
{
    if (loading || dpi <= 0)
        return;
    loading = true;
    ui->sbImgInterval->setValue(imageIntervalShown(float(dpi)));
    loading = false;
}

void CutSettingEdit::on_sbImgInterval_valueChanged(double interval)
{
    if (loading)
        return;
    const float mm = lineIntervalStored(float(interval));
    if (!(mm > 0.0f))
        return;
    loading = true;
    ui->sbImgDPI->setValue(int(std::lround(25.4f / mm)));
    loading = false;
}

void CutSettingEdit::on_cbImgBiDir_clicked()
{
    UpdateScanPattern(true, false);
}

void CutSettingEdit::on_sbImgAngle_valueChanged(int)
{
    UpdateScanPattern(true, false);
}

void CutSettingEdit::UpdateScanPattern(bool IsImageScan, bool IsOffset)
{
    const bool bidir = IsImageScan ? ui->cbImgBiDir->isChecked() : ui->cbBiDirectional->isChecked();
    const double angle = IsImageScan ? ui->sbImgAngle->value() : ui->sbAngle->value();
    const QString file = IsOffset ? QStringLiteral(":/res/icons/offsetfill.png")
                                  : bidir ? QStringLiteral(":/res/icons/bidirectional.png")
                                          : QStringLiteral(":/res/icons/unidirectional.png");
    const QPixmap icon(file);
    // A machine mirrored on one axis only draws the scan the other way round.
    bool mirrored = false;
    if (!IsOffset && protocol && protocol->profile)
        mirrored = protocol->profile->MirrorX != protocol->profile->MirrorY;
    const int side = IsImageScan ? 80 : 110;
    QPixmap canvas(side, side);
    canvas.fill(ui->groupBox_2->palette().color(QPalette::Button));
    if (!icon.isNull()) {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double s = 0.7 * side / icon.width();
        auto draw = [&](double turn, double opacity) {
            p.save();
            p.setOpacity(opacity);
            p.translate(side / 2.0, side / 2.0);
            if (mirrored) {
                p.rotate(angle + turn);
                p.scale(-s, s);
            } else {
                p.rotate(-angle + turn);
                p.scale(s, s);
            }
            p.drawPixmap(QPointF(-icon.width() / 2.0, -icon.height() / 2.0), icon);
            p.restore();
        };
        draw(0.0, 1.0);
        if (!IsImageScan && !IsOffset && ui->cbCrossHatch->isChecked())
            draw(90.0, 0.4);
    }
    (IsImageScan ? ui->lblScanImgPattern : ui->lblScanVecPattern)->setPixmap(canvas);
}

void CutSettingEdit::on_sbAngle_valueChanged(int)
{
    UpdateScanPattern(false, false);
}

void CutSettingEdit::on_cbBiDirectional_clicked()
{
    UpdateScanPattern(false, false);
}

void CutSettingEdit::on_cbCrossHatch_clicked()
{
    UpdateScanPattern(false, false);
}

namespace {

// Keeps min <= max, writing both into the shown pass at once.
void followPowerPair(bool &loading, QDoubleSpinBox *changed, QDoubleSpinBox *partner, float &changedField,
                     float &partnerField, bool changedIsMax)
{
    if (loading)
        return;
    changedField = float(changed->value());
    const bool crossed = changedIsMax ? changed->value() < partner->value() : changed->value() > partner->value();
    if (!crossed)
        return;
    loading = true;
    partner->setValue(changed->value());
    loading = false;
    partnerField = changedField;
}

} // namespace

void CutSettingEdit::on_sbMaxPower_editingFinished()
{
    SubLayer &sub = shownSubLayer();
    followPowerPair(loading, ui->sbMaxPower, ui->sbMinPower, sub.maxPower, sub.minPower, true);
}

void CutSettingEdit::on_sbMinPower_editingFinished()
{
    SubLayer &sub = shownSubLayer();
    followPowerPair(loading, ui->sbMinPower, ui->sbMaxPower, sub.minPower, sub.maxPower, false);
}

void CutSettingEdit::on_sbMaxPower_L2_editingFinished()
{
    SubLayer &sub = shownSubLayer();
    followPowerPair(loading, ui->sbMaxPower_L2, ui->sbMinPower_L2, sub.maxPower2, sub.minPower2, true);
}

void CutSettingEdit::on_sbMinPower_L2_editingFinished()
{
    SubLayer &sub = shownSubLayer();
    followPowerPair(loading, ui->sbMinPower_L2, ui->sbMaxPower_L2, sub.minPower2, sub.maxPower2, false);
}

void CutSettingEdit::on_cbImgMode_currentIndexChanged(int index)
{
    updateDitherPreview();
    const int mode = ditherModeStored(index, current.ditherMode);
    enableWidgets({ui->lblRampLength_Image, ui->sbRampLength_Image}, mode == 0);
    if (protocol && !protocol->SupportsMinPower())
        enableWidgets({ui->lblMinPower, ui->sbMinPower}, mode == 9);
}

void CutSettingEdit::on_sbKerf_valueChanged(double value)
{
    const float v = float(value);
    if (v == 0.0f)
        ui->lblKerfDir->setText(tr("(off)", "no kerf offset"));
    else if (v < 0.0f)
        ui->lblKerfDir->setText(tr("Inward", "kerf offset inward toward shape"));
    else
        ui->lblKerfDir->setText(tr("Outward", "kerf offset outward from shape"));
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

void CutSettingEdit::on_cbPassThrough_clicked(bool checked)
{
    if (checked) {
        ui->cbImgMode->setCurrentIndex(0);
        enableWidgets({ui->cbImgMode, ui->sbImgDPI, ui->sbImgInterval, ui->sbRampLength_Image, ui->rbMergeAll_Image,
                    ui->rbMergeGroups_Image, ui->rbIndependent_Image},
                   false);
        const int angle = ui->sbImgAngle->value();
        // To the nearest quarter turn, negative angles alike (a plain truncation took -100 to 0).
        if (angle % 90 != 0)
            ui->sbImgAngle->setValue((angle >= 0 ? angle + 45 : angle - 45) / 90 * 90);
    } else {
        enableWidgets({ui->cbImgMode, ui->cbImgBiDir, ui->sbImgDPI, ui->sbImgInterval, ui->rbMergeAll_Image,
                    ui->rbMergeGroups_Image, ui->rbIndependent_Image},
                   true);
        ui->sbRampLength_Image->setEnabled(ditherModeStored(ui->cbImgMode->currentIndex(), current.ditherMode) == 0);
    }
}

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

void CutSettingEdit::on_cbAirAssistPowerOverride_stateChanged(int state)
{
    enableWidgets({ui->lblAirAssistPower, ui->sbAirAssistPower}, state != 0);
}

void CutSettingEdit::on_cbAirAssist_stateChanged(int state)
{
    if (state != 0) {
        enableWidgets({ui->cbAutoAirAssist, ui->cbAirAssistPowerOverride}, true);
        enableWidgets({ui->lblAirAssistPower, ui->sbAirAssistPower}, ui->cbAirAssistPowerOverride->isChecked());
    } else {
        enableWidgets({ui->cbAutoAirAssist, ui->cbAirAssistPowerOverride, ui->lblAirAssistPower, ui->sbAirAssistPower},
                   false);
    }
}

void CutSettingEdit::on_sbLinesPerInch_valueChanged(double lines)
{
    if (loading || !(lines > 0.0))
        return;
    loading = true;
    ui->sbInterval->setValue(lineIntervalShown(25.4f / float(lines)));
    loading = false;
}

void CutSettingEdit::on_sbInterval_valueChanged(double interval)
{
    if (loading)
        return;
    const float mm = lineIntervalStored(float(interval));
    if (!(mm > 0.0f))
        return;
    loading = true;
    ui->sbLinesPerInch->setValue(25.4f / mm);
    loading = false;
}

void CutSettingEdit::on_sbOverscan_valueChanged(const QString &)
{
    updateOverscanLabels();
}

void CutSettingEdit::on_sbOverscan_Image_valueChanged(const QString &)
{
    updateOverscanLabels();
}

void CutSettingEdit::on_sbSpeed_valueChanged(double)
{
    updateOverscanLabels();
}

void CutSettingEdit::on_cbLeadIn_clicked()
{
    setLeadControlsEnabled(ui->cbLeadIn->isChecked() || ui->cbLeadOut->isChecked());
}

void CutSettingEdit::on_cbLeadOut_clicked()
{
    setLeadControlsEnabled(ui->cbLeadIn->isChecked() || ui->cbLeadOut->isChecked());
}

void CutSettingEdit::on_sbHalftoneCells_valueChanged(double)
{
    updateDitherPreview();
}

void CutSettingEdit::on_sbHalftoneAngle_valueChanged(double)
{
    updateDitherPreview();
}

void CutSettingEdit::on_sbRampLength_valueChanged(double value)
{
    ui->cbRampOuter->setEnabled(value != 0.0);
}

void CutSettingEdit::on_cbDefaultSpeed_stateChanged(int state)
{
    if (protocol && protocol->SupportsDefaultSpeed())
        ui->sbSpeed->setEnabled(state == 0);
}

void CutSettingEdit::on_cbDefaultPower_stateChanged(int state)
{
    if (protocol && protocol->SupportsDefaultPower())
        enableWidgets({ui->sbMinPower, ui->sbMaxPower}, state == 0);
}

void CutSettingEdit::on_cbDefaultPower_L2_stateChanged(int state)
{
    if (protocol && protocol->SupportsDefaultPower())
        enableWidgets({ui->sbMinPower_L2, ui->sbMaxPower_L2}, state == 0);
}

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

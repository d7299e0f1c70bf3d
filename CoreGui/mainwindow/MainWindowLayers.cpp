#include "MainWindow.h"

#include "AppFolders.h"
#include "CutLayerList.h"
#include "CutSetting.h"
#include "CutSettingEditors.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "LayerCommands.h"
#include "LayerCutSettings.h"
#include "LayerLists.h"
#include "LayerPalette.h"
#include "Palette.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "QuickCutSettings.h"
#include "ShapeList.h"
#include "ui_MainWindow.h"

#include <QHeaderView>
#include <QMenu>
#include <QTimer>

#include <cstdlib>

// The layer palette, the cut-layer list, the quick settings and the layer commands: the
// window's slots forward to the services built here.

namespace {

// The undo steps move the current slot without a window pointer.
void followPaletteIndex(int slot)
{
    if (auto *window = qobject_cast<MainWindow *>(CurrentMainWindow))
        window->setCurrentPaletteIndex(slot);
}

// The layer lists and the paste buffers live for the whole run.
void freeProgramLayers()
{
    freeLayerLists();
    delete DefaultCutSetting;
    DefaultCutSetting = nullptr;
    delete DefaultImgSetting;
    DefaultImgSetting = nullptr;
}

} // namespace

void MainWindow::buildLayerServices()
{
    m_palette = std::make_unique<LayerPalette>(ui->tbCutPalette);

    CutLayerList::Context list;
    list.tree = ui->tvCutSettings;
    list.state = &m_layerState;
    list.actionOwner = this;
    list.redrawQuickSettings = [this] { RedrawQuickCutSettings(); };
    list.refreshPaletteTip = [this](int slot) { refreshPaletteActionTip(slot); };
    list.flashLayer = [this](CutSetting *layer) { ui->ewEdit->flashLayer(layer); };
    list.protocol = [] { return CurrentProtocol; };
    m_cutList = std::make_unique<CutLayerList>(std::move(list));

    QuickCutSettings::Context quick;
    quick.form = this;
    quick.state = &m_layerState;
    quick.suppressEdits = &suppressEdits;
    quick.intervalEditing = &intervalEditing;
    quick.selected = [this] { return selectedCutSetting(); };
    quick.document = [this] { return m_document.get(); };
    quick.prefs = m_prefs.get();
    quick.protocol = [] { return CurrentProtocol; };
    quick.device = [] { return CurrentDevice; };
    m_quick = std::make_unique<QuickCutSettings>(std::move(quick));

    LayerCommands::Context commands;
    commands.state = &m_layerState;
    commands.palette = m_palette.get();
    commands.list = m_cutList.get();
    commands.selection = [] { return CurrentSelectionShapes(); };
    commands.document = [this] { return m_document.get(); };
    commands.prefs = m_prefs.get();
    commands.protocol = [] { return CurrentProtocol; };
    commands.redrawQuickSettings = [this] { RedrawQuickCutSettings(); };
    commands.runEditor = [this](const QVector<CutSetting *> &layers, int current, QVector<CutSetting> &copies) {
        return RunCutSettingEditor(this, layers, current, CurrentProtocol, m_prefs.get(), copies);
    };
    m_layerCommands = std::make_unique<LayerCommands>(std::move(commands));
    PaletteIndexChanged = &followPaletteIndex;
}

void MainWindow::setupCutListHeader()
{
    m_cutList->setupColumns();
    connect(ui->tvCutSettings->header(), &QHeaderView::customContextMenuRequested, this,
            &MainWindow::cutSettingsHeader_customContextMenuRequested);
    loadPaletteFile(CachedPrefsDir());
    static const bool freedAtExit = std::atexit(&freeProgramLayers) == 0;
    Q_UNUSED(freedAtExit);
    if (!DefaultCutSetting)
        DefaultCutSetting = new CutSetting;
    if (!DefaultImgSetting)
        DefaultImgSetting = new CutSetting;
    CurrentPaletteIndex = -1;
    buildLayerLists();
    m_layerState.quickTabIndex = 0;
    RedrawQuickCutSettings();
    SendLaserEvent(LE_LayerListRefreshed);
}

void MainWindow::buildLayerLists()
{
    ::buildLayerLists();
    m_palette->collectActions();
    updatePaletteIcons();
}

void MainWindow::setCurrentPaletteIndex(int slot)
{
    m_palette->setCurrentIndex(slot);
}

void MainWindow::updatePaletteIcons()
{
    m_palette->updateIcons(m_prefs->showPaletteLabels, font());
}

void MainWindow::refreshPaletteActionTip(int slot)
{
    m_palette->refreshActionTip(slot);
}

void MainWindow::refreshPaletteActions()
{
    m_palette->refreshActionTips();
}

void MainWindow::resetLayerUseFlags()
{
    LayerPalette::resetLayerUseFlags(m_document.get());
}

void MainWindow::checkLayerRefCounts()
{
    LayerPalette::checkLayerRefCounts(m_document.get());
}

void MainWindow::clearLayerLists()
{
    LayerPalette::clearLayerUseCounts();
    rebuildCutList();
}

void MainWindow::rebuildCutList()
{
    checkLayerRefCounts();
    m_cutList->rebuild();
}

void MainWindow::checkLayerIndices(CutSetting *setting)
{
    m_cutList->refreshRow(setting);
}

CutSetting *MainWindow::selectedCutSetting() const
{
    return m_cutList->selectedSetting();
}

void MainWindow::selectFirstLayerRow()
{
    m_cutList->selectFirstRow();
}

void MainWindow::selectLayerOfSelection()
{
    m_cutList->selectLayerOf(CurrentSelectionShapes());
}

void MainWindow::fitLayerListToDevice()
{
    m_layerState.airColumnShown = !(CurrentProtocol && CurrentProtocol->IsGalvo());
    m_cutList->fitToDevice();
    m_quick->fitToDevice();
}

void MainWindow::assignLayer(int slot)
{
    m_layerCommands->assignLayer(slot);
}

void MainWindow::IncLayerPriority()
{
    m_layerCommands->incPriority();
}

void MainWindow::DecLayerPriority()
{
    m_layerCommands->decPriority();
}

void MainWindow::cutSettingsHeader_customContextMenuRequested(const QPoint &pos)
{
    if (QMenu *menu = m_cutList->buildHeaderMenu(pos)) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QCursor::pos());
    }
}

void MainWindow::on_actionSort_Cuts_Last_triggered()
{
    m_layerCommands->sortCutsLast();
}

void MainWindow::on_actionCut_0_triggered() { assignLayer(0); }
void MainWindow::on_actionCut_1_triggered() { assignLayer(1); }
void MainWindow::on_actionCut_2_triggered() { assignLayer(2); }
void MainWindow::on_actionCut_3_triggered() { assignLayer(3); }
void MainWindow::on_actionCut_4_triggered() { assignLayer(4); }
void MainWindow::on_actionCut_5_triggered() { assignLayer(5); }
void MainWindow::on_actionCut_6_triggered() { assignLayer(6); }
void MainWindow::on_actionCut_7_triggered() { assignLayer(7); }
void MainWindow::on_actionCut_8_triggered() { assignLayer(8); }
void MainWindow::on_actionCut_9_triggered() { assignLayer(9); }
void MainWindow::on_actionCut_10_triggered() { assignLayer(10); }
void MainWindow::on_actionCut_11_triggered() { assignLayer(11); }
void MainWindow::on_actionCut_12_triggered() { assignLayer(12); }
void MainWindow::on_actionCut_13_triggered() { assignLayer(13); }
void MainWindow::on_actionCut_14_triggered() { assignLayer(14); }
void MainWindow::on_actionCut_15_triggered() { assignLayer(15); }
void MainWindow::on_actionCut_16_triggered() { assignLayer(16); }
void MainWindow::on_actionCut_17_triggered() { assignLayer(17); }
void MainWindow::on_actionCut_18_triggered() { assignLayer(18); }
void MainWindow::on_actionCut_19_triggered() { assignLayer(19); }
void MainWindow::on_actionCut_20_triggered() { assignLayer(20); }
void MainWindow::on_actionCut_21_triggered() { assignLayer(21); }
void MainWindow::on_actionCut_22_triggered() { assignLayer(22); }
void MainWindow::on_actionCut_23_triggered() { assignLayer(23); }
void MainWindow::on_actionCut_24_triggered() { assignLayer(24); }
void MainWindow::on_actionCut_25_triggered() { assignLayer(25); }
void MainWindow::on_actionCut_26_triggered() { assignLayer(26); }
void MainWindow::on_actionCut_27_triggered() { assignLayer(27); }
void MainWindow::on_actionCut_28_triggered() { assignLayer(28); }
void MainWindow::on_actionCut_29_triggered() { assignLayer(29); }
void MainWindow::on_actionToolCut_1_triggered() { assignLayer(30); }
void MainWindow::on_actionToolCut_2_triggered() { assignLayer(31); }

void MainWindow::on_tvCutSettings_itemSelectionChanged()
{
    m_cutList->selectionChanged();
    // "Select layer vectors" works on the chosen row: it follows the choice at once.
    updateJobButtons();
}

void MainWindow::RedrawQuickCutSettings()
{
    m_quick->redraw();
}

void MainWindow::ReloadQuickCutTabs(CutSetting *setting)
{
    m_quick->reloadTabs(setting);
}

void MainWindow::on_sbMinPower_editingFinished() { m_quick->minPowerFinished(); }
void MainWindow::on_sbMinPower_valueChanged(double) { m_quick->minPowerChanged(); }
void MainWindow::on_sbMaxPower_editingFinished() { m_quick->maxPowerFinished(); }
void MainWindow::on_sbMaxPower_valueChanged(double) { m_quick->maxPowerChanged(); }
void MainWindow::on_sbNumberOfPasses_editingFinished() { m_quick->passesChanged(); }
void MainWindow::on_sbNumberOfPasses_valueChanged(int) { m_quick->passesChanged(); }
void MainWindow::on_sbSpeed_editingFinished() { m_quick->speedChanged(); }
void MainWindow::on_sbSpeed_valueChanged(double) { m_quick->speedChanged(); }
void MainWindow::on_sbFrequency_editingFinished() { m_quick->frequencyChanged(); }
void MainWindow::on_sbFrequency_valueChanged(double) { m_quick->frequencyChanged(); }
void MainWindow::on_sbQPulseWidth_editingFinished() { m_quick->pulseWidthChanged(); }
void MainWindow::on_sbQPulseWidth_valueChanged(double) { m_quick->pulseWidthChanged(); }
void MainWindow::on_sbInterval_editingFinished() { m_quick->intervalFinished(); }
void MainWindow::on_sbMaterialHeight_editingFinished() { m_quick->materialHeightChanged(); }
void MainWindow::on_sbMaterialHeight_valueChanged(double) { m_quick->materialHeightChanged(); }
void MainWindow::on_sbSupportHeight_editingFinished() { m_quick->supportHeightChanged(); }
void MainWindow::on_sbSupportHeight_valueChanged(double) { m_quick->supportHeightChanged(); }
void MainWindow::on_cbLaserEnabled_stateChanged(int value) { m_quick->laserEnabledChanged(value); }
void MainWindow::on_rbLaser1_clicked(bool checked) { m_quick->laserChosen(checked); }
void MainWindow::on_rbLaser2_clicked(bool checked) { m_quick->laserChosen(checked); }
void MainWindow::on_tabCuts_currentChanged(int value) { m_quick->tabChanged(value); }
void MainWindow::on_quickCutTabMoved(int from, int to) { m_quick->tabMoved(from, to); }

void MainWindow::on_pbDecPriority_clicked()
{
    QTimer::singleShot(10, this, &MainWindow::DecLayerPriority);
}

void MainWindow::on_pbIncPriority_clicked()
{
    QTimer::singleShot(10, this, &MainWindow::IncLayerPriority);
}

void MainWindow::on_pbDeleteLayer_clicked()
{
    m_layerCommands->deleteLayer();
}

void MainWindow::on_tvCutSettings_doubleClicked(const QModelIndex &index)
{
    m_layerCommands->openEditor(index.row());
}

void MainWindow::on_tvCutSettings_itemClicked(QTreeWidgetItem *, int)
{
    if (KeyboardModifiers::shiftHeld())
        SendLaserEvent(LE_SelectLayerShapes);
}

void MainWindow::on_tvCutSettings_itemMoved(int from, int to)
{
    m_cutList->itemMoved(from, to);
}

void MainWindow::on_tvCutSettings_customContextMenuRequested(const QPoint &)
{
    m_cutList->contextMenuRequested();
}

void MainWindow::on_pbCopyCut_clicked() { m_layerCommands->copyCut(); }
void MainWindow::on_pbPasteCut_clicked() { m_layerCommands->pasteCut(); }
void MainWindow::on_pbUnlinkLayer_clicked() { m_layerCommands->unlinkLayer(); }

void MainWindow::on_actionEnable_all_cut_layers_triggered() { m_layerCommands->switchAll(17, LayerCommands::Switch_On); }
void MainWindow::on_actionDisable_all_cut_layers_triggered() { m_layerCommands->switchAll(17, LayerCommands::Switch_Off); }
void MainWindow::on_actionInvert_enabled_cut_layers_triggered() { m_layerCommands->switchAll(17, LayerCommands::Switch_Invert); }
void MainWindow::on_actionShow_all_cut_layers_triggered() { m_layerCommands->switchAll(18, LayerCommands::Switch_On); }
void MainWindow::on_actionHide_all_cut_layers_triggered() { m_layerCommands->switchAll(18, LayerCommands::Switch_Off); }
void MainWindow::on_actionInvert_visible_cut_layers_triggered() { m_layerCommands->switchAll(18, LayerCommands::Switch_Invert); }
void MainWindow::on_actionEnable_all_air_triggered() { m_layerCommands->switchAll(19, LayerCommands::Switch_On); }
void MainWindow::on_actionDisable_all_air_triggered() { m_layerCommands->switchAll(19, LayerCommands::Switch_Off); }
void MainWindow::on_actionInvert_all_air_triggered() { m_layerCommands->switchAll(19, LayerCommands::Switch_Invert); }

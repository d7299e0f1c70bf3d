/*
 * Runs the parts of a cut settings dialog that its machine-specific editors have in common: layer
 * palette, pass tabs, tab settings, image preview and device defaults. Edits go from the controls
 * into current and from there into cutSettings, while the sourceSettings pointers reach the real
 * layers, whose shapeTabs records are changed at once so that a repaint shows the effect. The flag
 * loading marks the controls as being filled, and most slots return while it is up. Whatever
 * changes the shown layer or pass has to store first, then move currentIndex or currentSubLayer,
 * then load.
 */
#include "CutSettingEditBase.h"

#include "ScreenFit.h"

#include "CutLayer.h"
#include "CutLibraryEntry.h"
#include "CutSettingBoxes.h"
#include "CutSettingUnits.h"
#include "CutSettingHelp.h"
#include "DeviceProfile.h"
#include "DisplayUnitsSpinBox.h"
#include "DitherEngine.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "LayerCutSettings.h"
#include "MessageBoxes.h"
#include "PaletteIcons.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "ScreenFit.h"
#include "Shape.h"
#include "WheelFocusGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>

#include <cmath>

// Q_INIT_RESOURCE must run outside any namespace; a static library's pictures are only linked
// in through it.
static void initCutSettingEditResources()
{
    Q_INIT_RESOURCE(cutsettingsedit);
}

using namespace CutSettingUnits;
using namespace CutSettingBoxes;

namespace {

template <typename T>
T *child(QObject *dialog, const char *name)
{
    // The lookup needs the exact object name and widget type of the form. A mismatch stops a debug
    // build at the assertion; where assertions are compiled out it yields a null pointer that
    // fails at first use.
    T *w = dialog->findChild<T *>(QLatin1String(name));
    Q_ASSERT_X(w, "CutSettingEditBase", name);
    return w;
}

// Gives an empty list without a setting or an open document, so callers can loop over the result
// without testing either.
QVector<Shape *> shapesOf(const CutSetting *setting)
{
    if (!setting || !CurrentDocument)
        return {};
    return CurrentDocument->shapesOnLayer(setting->layer);
}

} // namespace

CutSettingEditBase::CutSettingEditBase(const Prefs *prefs, QWidget *parent) : QDialog(parent), m_prefs(prefs)
{
    // The static initialiser runs the resource registration once, with the first editor built,
    // however many editors follow. It has to come before the icons are loaded from their resource
    // paths.
    static const bool registered = (initCutSettingEditResources(), true);
    Q_UNUSED(registered);
}

CutSettingEditBase::~CutSettingEditBase() = default;

// Has to run after the derived editor has built its form: the widgets are found by name, and none
// exist yet while the base constructor runs. The slots here reach the shared widgets through
// m_shared, so nothing may be loaded before this.
void CutSettingEditBase::finishConstruction()
{
    WheelFocusGuard::guardFields(this);
    m_shared.lwPalette = child<QListWidget>(this, "lwPalette");
    m_shared.tabCuts = child<QTabBar>(this, "tabCuts");
    m_shared.btnAddSubLayer = child<QToolButton>(this, "btnAddSubLayer");
    m_shared.btnCloneSubLayer = child<QToolButton>(this, "btnCloneSubLayer");
    m_shared.btnRemoveSubLayer = child<QToolButton>(this, "btnRemoveSubLayer");
    m_shared.lblSubLayerName = child<QLabel>(this, "lblSubLayerName");
    m_shared.txtSubLayerName = child<QLineEdit>(this, "txtSubLayerName");
    m_shared.cbSubOutput = child<QCheckBox>(this, "cbSubOutput");
    m_shared.grp_Tabs = child<QGroupBox>(this, "grp_Tabs");
    m_shared.rbTabsAuto = child<QRadioButton>(this, "rbTabsAuto");
    m_shared.rbTabsManual = child<QRadioButton>(this, "rbTabsManual");
    m_shared.rbTabUseSpacing = child<QRadioButton>(this, "rbTabUseSpacing");
    m_shared.rbTabUseCount = child<QRadioButton>(this, "rbTabUseCount");
    m_shared.sbTabSize = child<QDoubleSpinBox>(this, "sbTabSize");
    m_shared.sbTabSpacing = child<QDoubleSpinBox>(this, "sbTabSpacing");
    m_shared.sbTabCount = child<QSpinBox>(this, "sbTabCount");
    m_shared.sbTabCountMax = child<QSpinBox>(this, "sbTabCountMax");
    m_shared.cbTabsLimitMax = child<QCheckBox>(this, "cbTabsLimitMax");
    m_shared.cbSkipInner = child<QCheckBox>(this, "cbSkipInner");
    m_shared.lblMinTabs = child<QLabel>(this, "lblMinTabs");
    m_shared.sbTabCutPower = child<QSpinBox>(this, "sbTabCutPower");
    m_shared.lblTabWarning = child<QLabel>(this, "lblTabWarning");
    m_shared.lblTabSize = child<QLabel>(this, "lblTabSize");
    m_shared.cbPerforationMode = child<QCheckBox>(this, "cbPerforationMode");
    m_shared.sbPerfCut = child<QDoubleSpinBox>(this, "sbPerfCut");
    m_shared.sbPerfSkip = child<QDoubleSpinBox>(this, "sbPerfSkip");

    m_shared.lblLinkPath = child<QLabel>(this, "lblLinkPath");
    m_shared.pbUnlink = child<QPushButton>(this, "pbUnlink");
    m_shared.frColor = child<QFrame>(this, "frColor");
    m_shared.leLayerName = child<QLineEdit>(this, "leLayerName");
    m_shared.cbCutMode = child<QComboBox>(this, "cbCutMode");
    m_shared.lblMinPower = child<QLabel>(this, "lblMinPower");
    m_shared.sbMinPower = child<QDoubleSpinBox>(this, "sbMinPower");
    m_shared.sbMaxPower = child<QDoubleSpinBox>(this, "sbMaxPower");
    m_shared.sbKerf = child<QDoubleSpinBox>(this, "sbKerf");
    m_shared.sbSpeed = child<QDoubleSpinBox>(this, "sbSpeed");
    m_shared.sbNumPasses = child<QSpinBox>(this, "sbNumPasses");
    m_shared.sbNumPasses_Scan = child<QSpinBox>(this, "sbNumPasses_Scan");
    m_shared.cbFloodFill = child<QCheckBox>(this, "cbFloodFill");
    m_shared.lblKerfDir = child<QLabel>(this, "lblKerfDir");

    m_shared.sbInterval = child<QDoubleSpinBox>(this, "sbInterval");
    m_shared.sbLinesPerInch = child<QDoubleSpinBox>(this, "sbLinesPerInch");
    m_shared.sbAngle = child<QSpinBox>(this, "sbAngle");
    m_shared.cbBiDirectional = child<QCheckBox>(this, "cbBiDirectional");
    m_shared.cbCrossHatch = child<QCheckBox>(this, "cbCrossHatch");
    m_shared.lblScanVecPattern = child<QLabel>(this, "lblScanVecPattern");
    m_shared.lblRampLength = child<QLabel>(this, "lblRampLength");
    m_shared.sbRampLength = child<QDoubleSpinBox>(this, "sbRampLength");
    m_shared.cbRampOuter = child<QCheckBox>(this, "cbRampOuter");
    m_shared.rbIndependent = child<QRadioButton>(this, "rbIndependent");
    m_shared.rbMergeGroups = child<QRadioButton>(this, "rbMergeGroups");
    m_shared.rbMergeAll = child<QRadioButton>(this, "rbMergeAll");

    m_shared.cbNegative = child<QCheckBox>(this, "cbNegative");
    m_shared.cbPassThrough = child<QCheckBox>(this, "cbPassThrough");
    m_shared.cbImgMode = child<QComboBox>(this, "cbImgMode");
    m_shared.sbImgDPI = child<QSpinBox>(this, "sbImgDPI");
    m_shared.sbImgInterval = child<QDoubleSpinBox>(this, "sbImgInterval");
    m_shared.sbImgAngle = child<QSpinBox>(this, "sbImgAngle");
    m_shared.cbImgBiDir = child<QCheckBox>(this, "cbImgBiDir");
    m_shared.sbNumPasses_Image = child<QSpinBox>(this, "sbNumPasses_Image");
    m_shared.lblScanImgPattern = child<QLabel>(this, "lblScanImgPattern");
    m_shared.lblRampLength_Image = child<QLabel>(this, "lblRampLength_Image");
    m_shared.sbRampLength_Image = child<QDoubleSpinBox>(this, "sbRampLength_Image");
    m_shared.rbIndependent_Image = child<QRadioButton>(this, "rbIndependent_Image");
    m_shared.rbMergeGroups_Image = child<QRadioButton>(this, "rbMergeGroups_Image");
    m_shared.rbMergeAll_Image = child<QRadioButton>(this, "rbMergeAll_Image");
    m_shared.lblDitherPreview = child<QLabel>(this, "lblDitherPreview");
    m_shared.lblDitherDesc = child<QLabel>(this, "lblDitherDesc");
    m_shared.lblHalftoneCells = child<QLabel>(this, "lblHalftoneCells");
    m_shared.sbHalftoneCells = child<QDoubleSpinBox>(this, "sbHalftoneCells");
    m_shared.lblHalftoneAngle = child<QLabel>(this, "lblHalftoneAngle");
    m_shared.sbHalftoneAngle = child<QDoubleSpinBox>(this, "sbHalftoneAngle");

    if (m_prefs && m_prefs->simpleMode)
        setWindowTitle(QStringLiteral("%1 (%2)").arg(windowTitle(), tr("Beginner Mode")));

    iconLine = QIcon(QStringLiteral(":/res/icons/type_cut.png"));
    iconFill = QIcon(QStringLiteral(":/res/icons/type_fill.png"));
    iconOffsetFill = QIcon(QStringLiteral(":/res/icons/type_offset_fill.png"));

    QTabBar *tabs = m_shared.tabCuts;
    // Caps the tab bar at four fifths of its present height, so 30 pixels become 24.
    tabs->setMaximumHeight(int(float(tabs->height()) * 0.8f));
    connect(tabs, &QTabBar::tabMoved, this, &CutSettingEditBase::on_tabMoved);
    setMinimumHeight(minimumSizeHint().height());
    adjustSize();
}

void CutSettingEditBase::showEvent(QShowEvent *)
{
    // The whole form where the screen has room for it (the settings scroll), else the screen's
    // height.
    const QSize hint = sizeHint();
    // The width stops at 500 pixels even where the layout asks for more. The fit to the screen
    // comes last because it has to work on the size set here.
    resize(qMin(hint.width(), 500), hint.height());
    ScreenFit::fit(this);
}

void CutSettingEditBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        CutSettingHelp::openCutSettingsPage();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Decides which passes get a labelled tab. A pass of another type, such as an image pass (4),
// still takes an empty tab in rebuildSubLayerTabs.
bool CutSettingEditBase::hasSubLayerTab(int type) const
{
    return type == 0 || type == 1 || type == 2;
}

bool CutSettingEditBase::subLayerTabsMovable() const
{
    return true;
}

QIcon CutSettingEditBase::subLayerIcon(int type) const
{
    if (type == 1)
        return iconFill;
    if (type == 2)
        return iconOffsetFill;
    return iconLine;
}

// Numbers from one and prefers the user's name to the type name: index 1 with the name Edge gives
// "2 Edge". The number comes from the position, so the texts have to be set again after a move.
QString CutSettingEditBase::subLayerTabText(int index) const
{
    const SubLayer &sub = current.subLayers.at(index);
    const QString name = sub.subname.isEmpty() ? cutTypeName(sub.type) : sub.subname;
    return QStringLiteral("%1 %2").arg(index + 1).arg(name);
}

SubLayer &CutSettingEditBase::shownSubLayer()
{
    if (currentSubLayer < 0 || currentSubLayer >= current.subLayers.size())
        currentSubLayer = 0;
    return current.subLayers[currentSubLayer];
}

// The real layer behind the edited copy. cutSettings and sourceSettings are filled side by side,
// so one index serves both; with an index out of range the result is null and callers have to test
// it.
CutSetting *CutSettingEditBase::sourceLayer() const
{
    return currentIndex >= 0 && currentIndex < sourceSettings.size() ? sourceSettings[currentIndex] : nullptr;
}

void CutSettingEditBase::markSourceShapesChanged()
{
    CutSetting *source = sourceLayer();
    if (source && CurrentDocument)
        CurrentDocument->markLayerShapesChanged(source->layer);
}

// Finds the device's stored default with the same layer index as the edited layer. Image layers
// have a list of their own, so layer 3 can have one default for images and another for vectors.
// The result is null without a device, a layer or a match, and the device list keeps ownership.
const CutSetting *CutSettingEditBase::deviceDefault() const
{
    if (!CurrentDevice || !current.layer)
        return nullptr;
    const QVector<CutSetting *> &list =
        current.isImage() ? CurrentDevice->DefaultImageCutList : CurrentDevice->DefaultCutList;
    for (const CutSetting *entry : list) {
        if (entry && entry->layer && entry->layer->index == current.layer->index)
            return entry;
    }
    return nullptr;
}

// Opens the editor on several layers. The values are copied, but the pointers are kept too, so the
// layers must outlive the editing. An empty list leaves the editor without layers and skips the
// load; an index out of range is clamped, so 7 with three layers selects the last.
void CutSettingEditBase::setLayers(QVector<CutSetting *> layers, int index, Protocol *newProtocol)
{
    singleSetting = false;
    cutSettings.clear();
    sourceSettings.clear();
    for (CutSetting *layer : layers) {
        // Cleared on the real layer before the copy is taken, so that both start without a clear
        // request left from an earlier session.
        layer->shapeTabs.cleared = false;
        cutSettings.append(*layer);
        sourceSettings.append(layer);
    }
    if (cutSettings.isEmpty())
        return;
    index = qBound(0, index, cutSettings.size() - 1);
    // The shown copy and its index have to be in place before the next steps: updateTabRecords
    // compares against currentIndex, and fillPalette uses it to pick the selected swatch.
    loadCurrent(cutSettings[index]);
    currentIndex = index;
    updateTabRecords();
    protocol = newProtocol;
    fillPalette();
    loadControls();
}

// Opens the editor on one setting, which must not be null. With singleSetting raised loadLinkLabel
// shows no library link, and the palette is hidden because there is nothing to choose from.
void CutSettingEditBase::setCutSetting(CutSetting *setting, Protocol *newProtocol)
{
    singleSetting = true;
    current = *setting;
    cutSettings.clear();
    current.shapeTabs.cleared = false;
    cutSettings.append(current);
    sourceSettings.clear();
    sourceSettings.append(setting);
    currentIndex = 0;
    updateTabRecords();
    protocol = newProtocol;
    fillPalette();
    m_shared.lwPalette->hide();
    loadControls();
}

// Makes a layer the edited one, with the values of its library entry if it is linked. The link is
// resolved on a throwaway copy, so a link that does not resolve leaves current as it was copied.
void CutSettingEditBase::loadCurrent(const CutSetting &copy)
{
    current = copy;
    // A linked layer cuts with the entry's values under its own name, colour and priority
    // (copy keeps those); the link itself stays so that it can be shown and undone.
    CutSetting probe(copy);
    if (probe.resolveLibraryLink() && probe.libraryEntry) {
        const QString link = current.LinkPath;
        current.copy(probe.libraryEntry->setting, -1);
        current.LinkPath = link;
    }
}

// Raises loading because clearing the list and selecting a row fire
// on_lwPalette_currentRowChanged, which would store the controls into a layer. It ends by lowering
// the flag, not by restoring it, so it belongs before a load and not inside one.
void CutSettingEditBase::fillPalette()
{
    loading = true;
    QListWidget *list = m_shared.lwPalette;
    list->clear();
    list->setMaximumWidth(44);
    for (int i = 0; i < cutSettings.size(); ++i) {
        const CutSetting &s = cutSettings[i];
        // A setting without a layer gets slot -1 and so no icon, but it keeps its row. The rows
        // have to match the indexes of cutSettings.
        const int slot = s.layer ? s.layer->index : -1;
        const QVector<QIcon> &icons = i == currentIndex ? paletteSelectedIcons : paletteIcons;
        auto *item = new QListWidgetItem(list);
        item->setData(Qt::UserRole, i);
        if (slot >= 0 && slot < icons.size())
            item->setIcon(icons[slot]);
        item->setToolTip(s.name);
        item->setSelected(i == currentIndex);
    }
    list->setCurrentRow(currentIndex);
    loading = false;
}

// Builds the tab bar anew from current.subLayers. A select of zero or more shows that pass; -1
// stays on the index the bar shows now. Nothing happens while loading or tabsRebuilding is up, so
// a caller that needs new tabs must run it before raising either.
void CutSettingEditBase::rebuildSubLayerTabs(int select)
{
    if (loading || tabsRebuilding)
        return;
    QTabBar *tabs = m_shared.tabCuts;
    // Without the block, removing and adding tabs would report a new current tab, and
    // on_tabCuts_currentChanged would store the controls into whichever pass was current at that
    // moment.
    const QSignalBlocker block(tabs);
    if (tabs->count() > 0) {
        // Read before the tabs go, as the bar forgets its position once it is empty.
        currentSubLayer = tabs->currentIndex();
        while (tabs->count() > 0)
            tabs->removeTab(tabs->count() - 1);
    }
    if (select >= 0)
        currentSubLayer = select;
    const int count = current.subLayers.size();
    for (int i = 0; i < count; ++i) {
        const SubLayer &sub = current.subLayers[i];
        if (hasSubLayerTab(sub.type)) {
            tabs->addTab(subLayerIcon(sub.type), subLayerTabText(i));
            if (!sub.suboutput)
                tabs->setTabTextColor(i, Qt::red);
        } else {
            // A pass without a label still takes a place, which keeps tab index and pass index the
            // same. Other methods use one for the other without converting.
            tabs->addTab(QString());
        }
    }
    m_shared.btnRemoveSubLayer->setEnabled(count > 1);
    m_shared.btnAddSubLayer->setEnabled(count < MaxSubLayers);
    m_shared.btnCloneSubLayer->setEnabled(count < MaxSubLayers);
    tabs->setShape(QTabBar::RoundedNorth);
    tabs->setMovable(subLayerTabsMovable());
    tabs->setExpanding(false);
    // Reached after the last tab was removed, for example: with index 2 and two passes left, the
    // first pass is shown. Had index 1 of three been removed, the index would stay and show the
    // pass that moved up.
    if (currentSubLayer < 0 || currentSubLayer >= count)
        currentSubLayer = 0;
    tabs->setCurrentIndex(currentSubLayer);
}

// The argument is the enabled state and not a lock: true makes the widgets editable, false locks
// them and takes the check box off the tabs group.
void CutSettingEditBase::setLinkLocked(bool enabled)
{
    m_shared.grp_Tabs->setCheckable(enabled);
    for (QWidget *w : qAsConst(linkLockedWidgets))
        w->setEnabled(enabled);
}

// Sets the live tab records of all the edited layers. Only the current layer, and only while its
// shown pass is a line pass with tabs switched on, takes its record from the cut setting; the
// others go back to defaults. It has to follow every change of currentIndex, currentSubLayer or
// the type of the shown pass.
void CutSettingEditBase::updateTabRecords()
{
    const SubLayer *shown = currentSubLayer >= 0 && currentSubLayer < current.subLayers.size()
                                ? &current.subLayers[currentSubLayer]
                                : nullptr;
    for (int i = 0; i < sourceSettings.size(); ++i) {
        CutSetting *layer = sourceSettings[i];
        if (!layer)
            continue;
        if (i == currentIndex && shown && shown->type == 0 && shown->tabsEnabled)
            layer->shapeTabs.copyFromCutSetting(true);
        else
            layer->shapeTabs.resetToDefaults();
    }
}

void CutSettingEditBase::on_buttonBox_accepted()
{
    storeControls();
}

// Moves the editor to another layer of the palette. The old swatch is redrawn first, while
// currentIndex still names it.
void CutSettingEditBase::on_lwPalette_currentRowChanged(int row)
{
    if (loading)
        return;
    QListWidget *list = m_shared.lwPalette;
    auto swatch = [&](int i, const QVector<QIcon> &icons) {
        QListWidgetItem *item = list->item(i);
        const CutSetting &s = cutSettings[i];
        const int slot = s.layer ? s.layer->index : -1;
        if (item && slot >= 0 && slot < icons.size())
            item->setIcon(icons[slot]);
    };
    if (currentIndex >= 0 && currentIndex < cutSettings.size())
        swatch(currentIndex, paletteIcons);
    // Stores into the layer being left, so it has to come before currentIndex changes; after it,
    // the old layer's values would land in the newly chosen one. A row that is out of range still
    // gets this store, then the switch stops.
    on_buttonBox_accepted();
    if (row < 0 || row >= cutSettings.size())
        return;
    currentIndex = row;
    swatch(row, paletteSelectedIcons);
    loadCurrent(cutSettings[row]);
    loadControls();
    updateTabRecords();
    SendLaserEvent(LE_Repaint);
}

// Handles a click on another tab as well as the report that can follow a drag. After a drag the
// controls already show the right pass, so only the index is taken over.
void CutSettingEditBase::on_tabCuts_currentChanged(int index)
{
    if (loading)
        return;
    if (!tabMoved) {
        // Keeps rebuildSubLayerTabs from running during the switch, since it would tear down the
        // bar that is just reporting its change. The store comes first, while currentSubLayer
        // still names the pass being left; the load then takes the new index from the bar.
        tabsRebuilding = true;
        on_buttonBox_accepted();
        loadControls();
        updateTabRecords();
        tabsRebuilding = false;
        SendLaserEvent(LE_Repaint);
    }
    currentSubLayer = index;
    tabMoved = false;
}

// Carries a dragged tab over to the order of the passes. The bar has already moved its tab, so
// only the data, the index of the shown pass and the numbered texts are left to do.
void CutSettingEditBase::on_tabMoved(int from, int to)
{
    if (loading)
        return;
    tabMoved = true;
    const int count = current.subLayers.size();
    // With pass 2 shown, a move from 0 to 3 takes pass 0 out from before it, so the shown pass
    // becomes 1. A move from 3 to 0 puts one in front and makes it 3. A move from 0 to 1 leaves it
    // at 2.
    if (from >= 0 && to >= 0 && from < count && to < count && from != to) {
        current.subLayers.move(from, to);
        // The controls still show the same pass; follow it to its new place so that the next
        // store writes it where it went.
        if (currentSubLayer == from)
            currentSubLayer = to;
        else if (from < currentSubLayer && currentSubLayer <= to)
            --currentSubLayer;
        else if (to <= currentSubLayer && currentSubLayer < from)
            ++currentSubLayer;
    }
    QTabBar *tabs = m_shared.tabCuts;
    for (int i = 0; i < tabs->count() && i < count; ++i) {
        if (hasSubLayerTab(current.subLayers[i].type))
            tabs->setTabText(i, subLayerTabText(i));
    }
    // The tab bar may or may not report its new current tab; what is shown is settled here.
    if (tabs->currentIndex() == currentSubLayer)
        tabMoved = false;
}

void CutSettingEditBase::on_btnAddSubLayer_clicked()
{
    if (current.subLayers.size() >= MaxSubLayers)
        return;
    // The controls are about to be filled from the new pass, so unsaved edits of the shown one
    // have to go into current first.
    on_buttonBox_accepted();
    const CutSetting *def = deviceDefault();
    // The new pass starts from the first pass of the device's default for this layer, or from the
    // built-in values if there is none.
    current.subLayers.append(def && !def->subLayers.isEmpty() ? def->subLayers.first() : SubLayer());
    rebuildSubLayerTabs(current.subLayers.size() - 1);
    loadControls();
}

void CutSettingEditBase::on_btnCloneSubLayer_clicked()
{
    if (current.subLayers.size() >= MaxSubLayers)
        return;
    on_buttonBox_accepted();
    // Taken by value after the store, so that it holds the latest edits and does not refer into
    // the vector that append may reallocate.
    const SubLayer copy = shownSubLayer();
    current.subLayers.append(copy);
    rebuildSubLayerTabs(current.subLayers.size() - 1);
    loadControls();
    updateTabRecords();
    SendLaserEvent(LE_Repaint);
}

// Removes the shown pass without storing, because the controls hold the values of the pass that
// goes. A layer keeps at least one pass.
void CutSettingEditBase::on_btnRemoveSubLayer_clicked()
{
    const int i = m_shared.tabCuts->currentIndex();
    if (i < 0 || i >= current.subLayers.size() || current.subLayers.size() <= 1)
        return;
    current.subLayers.remove(i);
    // A single pass has to be switched on: loadSubLayerOutput disables the check box when no other
    // pass gives output, so the user could not turn it on again.
    if (current.subLayers.size() == 1)
        current.subLayers[0].suboutput = true;
    rebuildSubLayerTabs(-1);
    loadControls();
    updateTabRecords();
    SendLaserEvent(LE_Repaint);
}

void CutSettingEditBase::on_txtSubLayerName_textChanged(const QString &text)
{
    if (loading)
        return;
    // Written straight into the pass, because the tab text is built from there and not from the
    // edit field.
    shownSubLayer().subname = text;
    rebuildSubLayerTabs(-1);
}

void CutSettingEditBase::on_cbSubOutput_toggled(bool)
{
    // While the controls are being filled a store would write half-loaded values.
    if (!loading)
        on_buttonBox_accepted();
    if (currentSubLayer < 0 || currentSubLayer >= current.subLayers.size())
        return;
    // Outside a load the store has just put the box's state into the pass. During a load no store
    // ran, so the box itself is asked.
    const bool output = loading ? m_shared.cbSubOutput->isChecked() : current.subLayers[currentSubLayer].suboutput;
    m_shared.tabCuts->setTabTextColor(currentSubLayer,
                                      output ? QApplication::palette().color(QPalette::Text) : QColor(Qt::red));
}

void CutSettingEditBase::on_pbClearAllTabs_clicked()
{
    ClearTabs();
}

// Asks once for the whole layer, at the first shape found to have tabs. Returns false only when
// the user refuses; having nothing to clear counts as success, and then no record is touched.
bool CutSettingEditBase::ClearTabs()
{
    CutSetting *source = sourceLayer();
    const QVector<Shape *> shapes = shapesOf(source);
    bool asked = false;
    for (Shape *s : shapes) {
        if (s->tabPositions(false, false).isEmpty())
            continue;
        if (!ShowWarningMessage(tr("Clear All Tabs"), tr("This will clear all existing tabs on this layer. Are you sure?"),
                                true, false))
            return false;
        asked = true;
        break;
    }
    // Also covers a missing source layer: its shape list is empty, so nobody was asked and source
    // is not dereferenced below.
    if (!asked)
        return true;
    // The layer goes to manual placement along with the clearing, and the two radio buttons below
    // are set to match, with their signals blocked.
    source->shapeTabs.cleared = true;
    source->shapeTabs.manualTabs = true;
    for (Shape *s : shapes)
        s->clearTabs();
    // The edited copy carries the request: the window clears the real tabs on OK, where the
    // clearing above may only have touched the previews.
    if (currentIndex >= 0 && currentIndex < cutSettings.size())
        cutSettings[currentIndex].tabsEdited = true;
    current.tabsEdited = true;
    if (!loading) {
        {
            const QSignalBlocker a(m_shared.rbTabsAuto);
            const QSignalBlocker m(m_shared.rbTabsManual);
            m_shared.rbTabsAuto->setChecked(false);
            m_shared.rbTabsManual->setChecked(true);
        }
        UpdateTabsUI();
        SendLaserEvent(LE_Repaint);
    }
    return true;
}

void CutSettingEditBase::on_pbUnlink_clicked()
{
    // Drops only the link. The entry's values, which loadCurrent copied into current, stay as the
    // layer's own from here on.
    current.LinkPath.clear();
    loadControls();
}

// Enables the tab fields to suit the chosen way of placing tabs. Manual placement switches the
// automatic options off. With spacing the count acts as a lower limit and is labelled that way,
// and a maximum can be added; with a fixed count neither the spacing nor the maximum applies.
void CutSettingEditBase::UpdateTabsUI()
{
    // An unchecked group box disables its children itself. Enabling single fields here would bring
    // them back inside a group that is switched off.
    if (!m_shared.grp_Tabs->isChecked())
        return;
    const bool manual = m_shared.rbTabsManual->isChecked();
    const bool spacing = m_shared.rbTabUseSpacing->isChecked();
    m_shared.sbTabSpacing->setEnabled(!manual && spacing);
    m_shared.sbTabCount->setEnabled(!manual);
    m_shared.rbTabUseSpacing->setEnabled(!manual);
    m_shared.rbTabUseCount->setEnabled(!manual);
    m_shared.cbSkipInner->setEnabled(!manual);
    m_shared.cbTabsLimitMax->setEnabled(!manual && spacing);
    m_shared.sbTabCountMax->setEnabled(!manual && spacing && m_shared.cbTabsLimitMax->isChecked());
    m_shared.lblMinTabs->setText(spacing ? tr("Min Tabs") : tr("Tab Count"));
}

// Writes the automatic options into the real layer's tab record and marks its shapes changed
// before the repaint. The edited copy is not touched here; it gets the same values from
// storeTabValues.
void CutSettingEditBase::TabsTypeChanged()
{
    if (loading)
        return;
    CutSetting *source = sourceLayer();
    if (!source)
        return;
    ShapeTabSettings &t = source->shapeTabs;
    t.skipInnerTabs = m_shared.cbSkipInner->isChecked();
    t.tabsUseSpacing = m_shared.rbTabUseSpacing->isChecked();
    t.tabCount = m_shared.sbTabCount->value();
    t.tabCountMax = m_shared.sbTabCountMax->value();
    t.tabSpacing = FromDisplayDistance(float(m_shared.sbTabSpacing->value()));
    // Here the direction is reversed: the box follows the record, which on_cbTabsLimitMax_clicked
    // keeps.
    m_shared.cbTabsLimitMax->setChecked(t.limitMaxTabs);
    for (Shape *s : shapesOf(source))
        s->markChanged();
    UpdateTabsUI();
    SendLaserEvent(LE_Repaint);
}

// Switches a layer between automatic and manual tabs. Going to automatic asks first if a shape has
// tabs placed by hand, and one such shape is enough for one question. The options are passed on
// before the mode itself changes, and during a load nothing is written.
void CutSettingEditBase::TabGenChanged(bool tabsEnabled, bool manualTabs, bool clearingTabs)
{
    CutSetting *source = sourceLayer();
    if (!manualTabs && !loading) {
        for (Shape *s : shapesOf(source)) {
            if (!(s->userFlags & Shape::manualTabs) || s->tabPositions(true, false).isEmpty())
                continue;
            if (!ShowWarningMessage(tr("Switch to Automatic Tabs"),
                                    tr("You already have manually placed tabs. Switching to automatic will remove "
                                       "them. Are you sure?"),
                                    true, false)) {
                // After a refusal only the radio button goes back, as nothing has been written
                // yet. setChecked does not emit clicked, so the click slots do not run again.
                m_shared.rbTabsManual->setChecked(true);
                return;
            }
            break;
        }
    }
    if (!manualTabs)
        TabsTypeChanged();
    if (loading)
        return;
    if (clearingTabs) {
        const QSignalBlocker a(m_shared.rbTabsAuto);
        const QSignalBlocker m(m_shared.rbTabsManual);
        m_shared.rbTabsAuto->setChecked(false);
        m_shared.rbTabsManual->setChecked(true);
    } else if (source) {
        source->shapeTabs.manualTabs = manualTabs;
        source->shapeTabs.tabsEnabled = tabsEnabled;
        // Shapes have their own switch next to the layer's: on for automatic tabs, off for manual
        // ones.
        for (Shape *s : shapesOf(source))
            s->setTabsEnabled(!manualTabs);
    }
    UpdateTabsUI();
    SendLaserEvent(LE_Repaint);
}

// The spacing has to exceed the tab size by at least 1 mm, so tabs of 5 mm allow a spacing from 6
// mm. The limits are handed over in millimetres, which is why the displayed size is converted
// first.
void CutSettingEditBase::TabsUpdateLimits()
{
    const float sizeMm = FromDisplayDistance(float(m_shared.sbTabSize->value()));
    SetupDistanceSpinBox(m_shared.sbTabSpacing, sizeMm + 1.0f, 2000.0f, 1.0f, 2);
}

void CutSettingEditBase::on_rbTabsAuto_clicked(bool checked)
{
    // The button reports automatic, whereas TabGenChanged expects manual, hence the negation.
    TabGenChanged(true, !checked, false);
}

void CutSettingEditBase::on_rbTabsManual_clicked(bool checked)
{
    TabGenChanged(true, checked, false);
}

void CutSettingEditBase::on_rbTabUseSpacing_clicked()
{
    TabsTypeChanged();
}

void CutSettingEditBase::on_rbTabUseCount_clicked()
{
    TabsTypeChanged();
}

void CutSettingEditBase::on_cbSkipInner_clicked(bool)
{
    TabsTypeChanged();
}

// Writes the size into the live record at once, then raises or lowers the smallest spacing to suit
// it.
void CutSettingEditBase::on_sbTabSize_valueChanged(double value)
{
    CutSetting *source = sourceLayer();
    if (loading || !source)
        return;
    source->shapeTabs.tabSize = FromDisplayDistance(float(value));
    TabsUpdateLimits();
    SendLaserEvent(LE_Repaint);
}

void CutSettingEditBase::on_sbTabSpacing_valueChanged(double value)
{
    CutSetting *source = sourceLayer();
    if (loading || !source)
        return;
    source->shapeTabs.tabSpacing = FromDisplayDistance(float(value));
    for (Shape *s : shapesOf(source))
        s->markChanged();
    SendLaserEvent(LE_Repaint);
}

// Keeps count and maximum in order from the side of the count. With the limit on and a maximum of
// 6, a count of 8 lifts the maximum to 8.
void CutSettingEditBase::on_sbTabCount_valueChanged(int n)
{
    CutSetting *source = sourceLayer();
    if (loading || !source)
        return;
    ShapeTabSettings &t = source->shapeTabs;
    t.tabCount = n;
    if (t.limitMaxTabs && n > t.tabCountMax) {
        t.tabCountMax = n;
        // The record is updated before the box. The box's own slot then finds 8 against 8, sees
        // nothing to correct and the exchange ends there.
        m_shared.sbTabCountMax->setValue(n);
    }
    markSourceShapesChanged();
    SendLaserEvent(LE_Repaint);
}

// The counterpart from the side of the maximum: with a count of 5, a maximum of 3 pulls the count
// down to 3. Its slot then compares 3 with 3 and changes nothing more.
void CutSettingEditBase::on_sbTabCountMax_valueChanged(int n)
{
    CutSetting *source = sourceLayer();
    if (loading || !source)
        return;
    ShapeTabSettings &t = source->shapeTabs;
    t.tabCountMax = n;
    if (n < t.tabCount) {
        t.tabCount = n;
        m_shared.sbTabCount->setValue(n);
    }
    markSourceShapesChanged();
    SendLaserEvent(LE_Repaint);
}

// Switching the limit on first lifts a maximum below the count up to the count, so the limit never
// starts out lower than the minimum. UpdateTabsUI comes after that and opens or closes the field
// for the maximum.
void CutSettingEditBase::on_cbTabsLimitMax_clicked(bool checked)
{
    CutSetting *source = sourceLayer();
    if (!source)
        return;
    ShapeTabSettings &t = source->shapeTabs;
    t.limitMaxTabs = checked;
    if (checked && t.tabCountMax <= t.tabCount) {
        t.tabCountMax = t.tabCount;
        m_shared.sbTabCountMax->setValue(t.tabCount);
    }
    markSourceShapesChanged();
    UpdateTabsUI();
    SendLaserEvent(LE_Repaint);
}

void CutSettingEditBase::on_grp_Tabs_clicked(bool)
{
    if (loading)
        return;
    // The store puts the state of the group box into the shown pass, from which it is read on the
    // next line. The tab record of the real layer then follows the pass.
    on_buttonBox_accepted();
    const bool enabled = shownSubLayer().tabsEnabled;
    if (CutSetting *source = sourceLayer())
        source->shapeTabs.tabsEnabled = enabled;
    UpdateTabsUI();
    TabGenChanged(enabled, m_shared.rbTabsManual->isChecked(), false);
    updateTabRecords();
    SendLaserEvent(LE_Repaint);
}

// Returns the profile's own list by reference, so that callers can replace its contents. Image
// layers and other layers have separate lists.
QVector<CutSetting *> &CutSettingEditBase::deviceDefaults(DeviceProfile &profile) const
{
    return current.isImage() ? profile.DefaultImageCutList : profile.DefaultCutList;
}

// Swaps the list for another and deletes the entries missing from the new one. Entries found in
// both lists survive, so a caller may hand back old pointers; those it leaves out must not be used
// afterwards. From here on the list owns any new entries.
void CutSettingEditBase::replaceDeviceDefaults(QVector<CutSetting *> &list, QVector<CutSetting *> replacement)
{
    // The profile owns its entries: those that are not carried over go now.
    for (CutSetting *old : qAsConst(list))
        if (!replacement.contains(old))
            delete old;
    list = std::move(replacement);
}

// Makes the stored values the device's default for this layer's index. An older entry for that
// index is left out of the new list and so deleted, which keeps one default per index. Entries of
// other layers are carried over by pointer.
void CutSettingEditBase::on_pbMakeDefault_clicked()
{
    if (!CurrentDevice)
        return;
    on_buttonBox_accepted();
    auto *entry = new CutSetting(current);
    const int index = current.layer ? current.layer->index : -1;
    QVector<CutSetting *> &list = deviceDefaults(*CurrentDevice);
    QVector<CutSetting *> kept;
    for (CutSetting *s : qAsConst(list))
        if (!s || !s->layer || s->layer->index != index)
            kept.append(s);
    kept.append(entry);
    replaceDeviceDefaults(list, kept);
}

// Gives every layer of the current kind, image or other, the same defaults. The question comes
// before the store, so a refusal changes nothing.
void CutSettingEditBase::on_pbMakeDefaultForAll_clicked()
{
    if (!CurrentDevice)
        return;
    if (!ShowQuestionMessage(tr("Make Default for All Layers"),
                             tr("Are you sure you want to make this the default for all layers on this device?"), true,
                             false))
        return;
    on_buttonBox_accepted();
    const CutSetting model(current);
    QVector<CutSetting *> all;
    for (const CutSetting *layer : CutListCopy(current.isImage())) {
        if (!layer)
            continue;
        // Each layer gets an entry of its own with the model's values but its own name, layer and
        // priority. Since all the entries are new, replaceDeviceDefaults deletes the whole former
        // list.
        auto *entry = new CutSetting;
        entry->copy(model, -1);
        entry->name = layer->name;
        entry->takeLayerFrom(*layer);
        entry->priority = layer->priority;
        all.append(entry);
    }
    replaceDeviceDefaults(deviceDefaults(*CurrentDevice), all);
}

// Puts the layer back to the device's default, or to the built-in values if Shift is held or no
// default exists. The controls are loaded before the tab records, because TabsTypeChanged reads
// the controls.
void CutSettingEditBase::on_pbResetToDefault_clicked()
{
    const bool image = current.isImage();
    const int index = current.layer ? current.layer->index : 0;
    const CutSetting *stored = nullptr;
    if (CurrentDevice) {
        for (const CutSetting *s : deviceDefaults(*CurrentDevice))
            if (s && s->layer && s->layer->index == index) {
                stored = s;
                break;
            }
    }
    // Two digits with a leading zero: index 3 gives C03, index 12 gives C12. Used when the default
    // has no name of its own.
    const QString builtInName = QString::asprintf("C%02d", index);
    if (KeyboardModifiers::shiftHeld()) {
        current.copy(CutSetting(), -1);
        current.name = builtInName;
    } else {
        const CutSetting source = stored ? CutSetting(*stored) : CutSetting();
        current.copy(source, -1);
        current.name = source.name.isEmpty() ? builtInName : source.name;
    }
    // An image layer stays an image layer, whichever defaults it took.
    if (image)
        current.subLayers[0].type = 4;
    loadControls();

    // The tab record follows the settings just taken over. TabsTypeChanged and TabGenChanged then
    // pass the choice on to the real layer and its shapes, and may ask before tabs placed by hand
    // are given up.
    ShapeTabSettings &tabs = current.shapeTabs;
    tabs.tabsEnabled = current.layerTabs.tabsEnabled;
    tabs.manualTabs = current.layerTabs.manualTabs;
    tabs.tabSize = current.layerTabs.tabSize;
    tabs.tabCount = current.layerTabs.tabCount;
    tabs.tabSpacing = current.layerTabs.tabSpacing;
    tabs.tabCutPower = current.layerTabs.tabCutPower;
    tabs.skipInnerTabs = current.layerTabs.skipInnerTabs;
    TabsTypeChanged();
    TabGenChanged(tabs.tabsEnabled, tabs.manualTabs, false);
    for (Shape *s : shapesOf(sourceLayer()))
        s->markChanged();
    SendLaserEvent(LE_Repaint);
}

// Reactions both editors share.

void CutSettingEditBase::cutTypeChosen(int) {}

// Hook for an editor that reacts to the image mode. It receives the stored mode and runs after the
// shared reactions; here it does nothing.
void CutSettingEditBase::imageModeChosen(int) {}

// An editor returns true to have the line pattern drawn mirrored, as for an axis that runs the
// other way. The offset fill picture is not affected.
bool CutSettingEditBase::scanPatternMirrored() const
{
    return false;
}

QColor CutSettingEditBase::scanPatternBackground() const
{
    return palette().color(QPalette::Button);
}

// The index is also the pass type, as loadCutModes adds the types 0 to 2 in order. Clearing that
// box reports -1, and the single entry of an image pass sits at 0, so the tests here keep a refill
// from changing the type.
void CutSettingEditBase::on_cbCutMode_currentIndexChanged(int index)
{
    if (loading || index < 0 || currentSubLayer < 0 || currentSubLayer >= current.subLayers.size())
        return;
    // Written first because updateTypePane, the tab text and updateTabRecords all work from the
    // type in the pass.
    current.subLayers[currentSubLayer].type = index;
    updateTypePane();
    if (index == 1)
        UpdateScanPattern(false, false);
    else if (index == 2)
        UpdateScanPattern(false, true);
    cutTypeChosen(index);
    m_shared.tabCuts->setTabText(currentSubLayer, subLayerTabText(currentSubLayer));
    m_shared.tabCuts->setTabIcon(currentSubLayer, subLayerIcon(index));
    updateTabRecords();
}

// Each linked pair sets its partner with loading raised, so that the partner does not echo.
void CutSettingEditBase::on_sbImgDPI_valueChanged(int dpi)
{
    // At 254 DPI the partner shows the equivalent of 0.1 mm. The test for a positive value keeps
    // zero out of the division.
    if (!loading && dpi > 0)
        setPartner(m_shared.sbImgInterval, imageIntervalShown(float(dpi)));
}

void CutSettingEditBase::on_sbImgInterval_valueChanged(double interval)
{
    const float mm = lineIntervalStored(float(interval));
    // The DPI box takes whole numbers, so the result is rounded: 0.1 mm gives 254, where
    // truncating a quotient just below it would give 253.
    if (!loading && mm > 0.0f)
        setPartner(m_shared.sbImgDPI, int(std::lround(25.4f / mm)));
}

void CutSettingEditBase::on_sbLinesPerInch_valueChanged(double lines)
{
    if (!loading && lines > 0.0)
        setPartner(m_shared.sbInterval, lineIntervalShown(25.4f / float(lines)));
}

void CutSettingEditBase::on_sbInterval_valueChanged(double interval)
{
    const float mm = lineIntervalStored(float(interval));
    if (!loading && mm > 0.0f)
        setPartner(m_shared.sbLinesPerInch, 25.4f / mm);
}

void CutSettingEditBase::on_cbImgBiDir_clicked()
{
    UpdateScanPattern(true, false);
}

void CutSettingEditBase::on_sbImgAngle_valueChanged(int)
{
    UpdateScanPattern(true, false);
}

void CutSettingEditBase::on_sbAngle_valueChanged(int)
{
    UpdateScanPattern(false, false);
}

void CutSettingEditBase::on_cbBiDirectional_clicked()
{
    UpdateScanPattern(false, false);
}

void CutSettingEditBase::on_cbCrossHatch_clicked()
{
    UpdateScanPattern(false, false);
}

// Draws the small picture of the scan lines on the image page or the vector page. The pattern is
// turned by the chosen angle, and an offset fill has a picture of its own. If the picture is
// missing, the label gets the plain background.
void CutSettingEditBase::UpdateScanPattern(bool IsImageScan, bool IsOffset)
{
    const bool bidir = IsImageScan ? m_shared.cbImgBiDir->isChecked() : m_shared.cbBiDirectional->isChecked();
    const double angle = IsImageScan ? m_shared.sbImgAngle->value() : m_shared.sbAngle->value();
    const QString file = IsOffset ? QStringLiteral(":/res/icons/offsetfill.png")
                                  : bidir ? QStringLiteral(":/res/icons/bidirectional.png")
                                          : QStringLiteral(":/res/icons/unidirectional.png");
    const QPixmap icon(file);
    const bool mirrored = !IsOffset && scanPatternMirrored();
    const int side = IsImageScan ? 80 : 110;
    QPixmap canvas(side, side);
    canvas.fill(scanPatternBackground());
    if (!icon.isNull()) {
        // The painter lives in this block only, so that it has finished with the canvas before the
        // pixmap goes to the label.
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scales the picture to 70 percent of the canvas width. On the 110 pixel canvas a picture
        // 100 pixels wide gets a factor of 0.77 and is drawn 77 pixels wide.
        const double s = 0.7 * side / icon.width();
        auto draw = [&](double turn, double opacity) {
            p.save();
            p.setOpacity(opacity);
            p.translate(side / 2.0, side / 2.0);
            if (mirrored) {
                p.rotate(angle + turn);
                p.scale(-s, s);
            } else {
                // QPainter turns clockwise for positive angles, so the sign is changed to make a
                // growing angle turn the pattern counter-clockwise. The mirrored case flips the x
                // axis and therefore keeps the sign.
                p.rotate(-angle + turn);
                p.scale(s, s);
            }
            p.drawPixmap(QPointF(-icon.width() / 2.0, -icon.height() / 2.0), icon);
            p.restore();
        };
        draw(0.0, 1.0);
        // Cross hatching draws the same picture again, a quarter turn further and fainter, over
        // the first.
        if (!IsImageScan && !IsOffset && m_shared.cbCrossHatch->isChecked())
            draw(90.0, 0.4);
    }
    (IsImageScan ? m_shared.lblScanImgPattern : m_shared.lblScanVecPattern)->setPixmap(canvas);
}

// Keeps the minimum power from exceeding the maximum. The value just edited wins and the other
// follows: with a minimum of 30, a maximum lowered to 20 takes the minimum to 20 as well. Both
// fields of the pass are written at once.
void CutSettingEditBase::followPowerPair(QDoubleSpinBox *changed, QDoubleSpinBox *partner, float &changedField,
                                         float &partnerField, bool changedIsMax)
{
    if (loading)
        return;
    changedField = float(changed->value());
    const bool crossed = changedIsMax ? changed->value() < partner->value() : changed->value() > partner->value();
    if (!crossed)
        return;
    // Keeps slots that test loading quiet while the partner is set. It is lowered again straight
    // away, which is right because the method returns at the top if a load is running.
    loading = true;
    partner->setValue(changed->value());
    loading = false;
    partnerField = changedField;
}

// Runs when editing ends and not at each keystroke. Typing 80 passes through 8, which would
// already have pulled the minimum down.
void CutSettingEditBase::on_sbMaxPower_editingFinished()
{
    SubLayer &sub = shownSubLayer();
    followPowerPair(m_shared.sbMaxPower, m_shared.sbMinPower, sub.maxPower, sub.minPower, true);
}

void CutSettingEditBase::on_sbMinPower_editingFinished()
{
    SubLayer &sub = shownSubLayer();
    followPowerPair(m_shared.sbMinPower, m_shared.sbMaxPower, sub.minPower, sub.maxPower, false);
}

// Runs during a load as well, so the state of the fields follows the mode that was loaded. An
// index of -1 stands for a stored mode the box does not list, and ditherModeStored gets the
// current mode to fall back on.
void CutSettingEditBase::on_cbImgMode_currentIndexChanged(int index)
{
    updateDitherPreview();
    const int mode = ditherModeStored(index, current.ditherMode);
    // The ramp length applies to threshold images (mode 0) only.
    enableWidgets({m_shared.lblRampLength_Image, m_shared.sbRampLength_Image}, mode == 0);
    // With a protocol that has no minimum power, the field is still used for mode 9, where the
    // power varies with the grey value. With other protocols it is left alone here.
    if (protocol && !protocol->SupportsMinPower())
        enableWidgets({m_shared.lblMinPower, m_shared.sbMinPower}, mode == 9);
    imageModeChosen(mode);
}

void CutSettingEditBase::on_sbKerf_valueChanged(double value)
{
    UpdateKerfLabel(float(value));
}

void CutSettingEditBase::UpdateKerfLabel(float value)
{
    // The sign gives the direction: -0.1 reads Inward, 0.1 Outward, and zero switches the offset
    // off.
    m_shared.lblKerfDir->setText(value == 0.0f ? tr("(off)", "no kerf offset")
                                 : value < 0.0f ? tr("Inward", "kerf offset inward toward shape")
                                                : tr("Outward", "kerf offset outward from shape"));
}

void CutSettingEditBase::on_cbPassThrough_clicked(bool checked)
{
    const Shared &c = m_shared;
    if (checked) {
        // Has to come before the widgets are disabled. A change of mode runs
        // on_cbImgMode_currentIndexChanged, which enables the ramp length for mode 0 and the
        // grouping buttons for any mode but 9; in the other order those would end up enabled.
        c.cbImgMode->setCurrentIndex(0);
        enableWidgets({c.cbImgMode, c.sbImgDPI, c.sbImgInterval, c.sbRampLength_Image, c.rbMergeAll_Image,
                       c.rbMergeGroups_Image, c.rbIndependent_Image},
                      false);
        const int angle = c.sbImgAngle->value();
        // To the nearest quarter turn, negative angles alike (a plain truncation took -100 to 0).
        if (angle % 90 != 0)
            c.sbImgAngle->setValue((angle >= 0 ? angle + 45 : angle - 45) / 90 * 90);
    } else {
        enableWidgets({c.cbImgMode, c.cbImgBiDir, c.sbImgDPI, c.sbImgInterval, c.rbMergeAll_Image,
                       c.rbMergeGroups_Image, c.rbIndependent_Image},
                      true);
        // Left out of the list above because it comes back only if the mode is threshold.
        c.sbRampLength_Image->setEnabled(ditherModeStored(c.cbImgMode->currentIndex(), current.ditherMode) == 0);
    }
}

void CutSettingEditBase::on_sbRampLength_valueChanged(double value)
{
    // The option for outer ramps has no meaning without a ramp, so it is open only for a length
    // other than zero.
    m_shared.cbRampOuter->setEnabled(value != 0.0);
}

void CutSettingEditBase::on_sbHalftoneCells_valueChanged(double)
{
    updateDitherPreview();
}

void CutSettingEditBase::on_sbHalftoneAngle_valueChanged(double)
{
    updateDitherPreview();
}

QString CutSettingEditBase::ditherModeText(int mode) const
{
    switch (mode) {
    case 0:
        return tr("Threshold: simple black/white - use for outlines,\nor images dithered outside of %1.")
            .arg(QStringLiteral("Zentrel"));
    case 1:
        return tr("Ordered: Good for cartoon or simple, unshaded\nimages. Good shading, but visibly patterned.",
                  "ordered, as in regular / patterned");
    case 2:
        return tr("Atkinson: A good 'in-between' mode for solid-color\n or smooth shaded images.");
    case 3:
        return tr("Dithered: Floyd-Steinberg diffusion dithering.\nGood choice for smooth shaded or photo images.");
    case 4:
        return tr("Stucki: High quality dithering. Slightly faster than Jarvis\na good choice for smooth shaded or photo "
                  "images.");
    case 5:
        return tr("Jarvis: High quality dithering. Usually the best\nchoice for smooth shaded or photo images.");
    case 6:
        return tr("Newsprint: Emulates newspaper halftone. Good shading, but visibly\npatterned. Good for higher DPI "
                  "settings, or Smoothie controllers.");
    case 7:
        return tr("Halftone: Good quality shading for high DPI.\nLike newsprint but with variable cell size.");
    case 8:
        return tr("Sketch: Useful for line drawings or handwriting - tries to detect edges.");
    case 9:
        return tr("With a CO2 laser, this is variable depth (3D), not shading.\nWith a diode this can give great "
                  "shading, but is harder to use than dithering.");
    default:
        // Tested here and not as a case of its own. A mode without a description gives an empty
        // text, which clears the label.
        if (mode == slicedImageMode)
            return tr("Used for deep engraving with a grayscale 3D Relief image");
        return QString();
    }
}

// Refreshes everything that depends on the image mode: description, grouping buttons, the editor's
// own parameters and the sample picture. The first three are done before the sample is needed, so
// they work even if it could not be loaded.
void CutSettingEditBase::updateDitherPreview()
{
    // The sample is loaded and scaled once and then kept, since this runs at every step of the
    // halftone fields. A failed load leaves it null and is tried again next time.
    if (ditherPreviewImage.isNull()) {
        const QImage sample(QStringLiteral(":/res/icons/DitherPreview.png"));
        if (!sample.isNull())
            ditherPreviewImage = sample.scaled(384, 138, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const Shared &c = m_shared;
    const int mode = ditherModeStored(c.cbImgMode->currentIndex(), current.ditherMode);
    c.lblDitherDesc->setText(ditherModeText(mode));
    enableWidgets({c.rbIndependent_Image, c.rbMergeGroups_Image, c.rbMergeAll_Image}, mode != 9);
    showImageModeParameters(mode);
    if (ditherPreviewImage.isNull())
        return;
    QImage result;
    if (mode == slicedImageMode) {
        // A relief is burnt slice by slice: nothing to dither, the sample shows as solid.
        result = QImage(384, 138, QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::black);
    } else {
        // For halftone the cell size in pixels is the sample's resolution divided by the cells per
        // inch: 20 cells at 200 dots give cells of 10 pixels. The other modes go through the
        // general ditherer with their mode number.
        DitherEngine engine;
        engine.init(1.0f);
        // The sample counts as 200 dots per inch.
        result = mode == 7 ? engine.halftone(ditherPreviewImage, 200.0f / float(c.sbHalftoneCells->value()),
                                             float(c.sbHalftoneAngle->value()))
                           : engine.ditherImage(ditherPreviewImage, mode, 128);
    }
    const QPixmap pixmap = QPixmap::fromImage(result);
    // If no picture came out, the label keeps the last one.
    if (pixmap.isNull())
        return;
    ditherPreviewPixmap = pixmap;
    c.lblDitherPreview->setPixmap(ditherPreviewPixmap);
}

// Load and store steps both editors share.

bool CutSettingEditBase::beginLoad()
{
    // The result tells the calling editor whether the layer is linked. The widgets are unlocked
    // first, so a lock from the layer shown before does not carry over.
    const bool linked = loadLinkLabel();
    setLinkLocked(true);
    // Must run while loading is down, otherwise the tabs of the former layer stay. During a tab
    // switch it deliberately does nothing, and the line below picks up the newly chosen tab.
    rebuildSubLayerTabs(-1);
    currentSubLayer = m_shared.tabCuts->currentIndex();
    if (currentSubLayer < 0 || currentSubLayer >= current.subLayers.size())
        currentSubLayer = 0;
    return linked;
}

// Shows the name of the linked library entry and the button to undo the link. The result can be
// true while no label shows, namely when the link has no entry or the entry's name is empty. For a
// single setting the link is not even resolved.
bool CutSettingEditBase::loadLinkLabel()
{
    QString linkText;
    const bool linked = !singleSetting && current.resolveLibraryLink();
    if (linked && current.libraryEntry)
        linkText = current.libraryEntry->displayName(DistanceScale, DistanceUnitLabel);
    m_shared.lblLinkPath->setVisible(!linkText.isEmpty());
    m_shared.pbUnlink->setVisible(!linkText.isEmpty());
    m_shared.lblLinkPath->setText(linkText.isEmpty() ? QString() : tr("Linked to: ") + linkText);
    return linked;
}

void CutSettingEditBase::loadLayerHeader()
{
    QColor colour = current.layer ? current.layer->colour : QColor(Qt::black);
    // A layer without a valid colour is shown in black. The style sheet needs two hex digits per
    // channel, so pure red becomes #ff0000.
    if (!colour.isValid())
        colour = Qt::black;
    m_shared.frColor->setStyleSheet(
        QString::asprintf("QFrame {background-color: #%02x%02x%02x}", colour.red(), colour.green(), colour.blue()));
    m_shared.leLayerName->setText(current.name);
}

// Fills the tab and perforation fields. The ranges are set before the values, because a spin box
// clamps a value to the range it has at that moment. The range of the tab spacing depends on the
// tab size, so loadTabSpacing sets it later.
void CutSettingEditBase::loadTabValues(const SubLayer &sub)
{
    const Shared &c = m_shared;
    SetupDistanceSpinBox(c.sbPerfCut, 0.01f, 1000.0f, 0.1f, 2);
    SetupDistanceSpinBox(c.sbPerfSkip, 0.01f, 1000.0f, 0.1f, 2);
    c.lblTabSize->setText(tr("Tab Size (%1)").arg(DistanceUnitLabel));
    SetupDistanceSpinBox(c.sbTabSize, 0.1f, 100.0f, 0.1f, 2);
    // A reference, so the corrections below change the edited layer itself and not only what is
    // shown. The same value goes into shapeTabs to keep the two records alike.
    TabSettings &tabs = current.layerTabs;
    // A layer that asks for even spacing without one, or for a count below one, opens usable.
    if (tabs.tabsUseSpacing && tabs.tabSpacing <= 0.0f) {
        tabs.tabSpacing = 50.0f;
        current.shapeTabs.tabSpacing = 50.0f;
    } else if (!tabs.tabsUseSpacing && tabs.tabCount < 1) {
        tabs.tabCount = 1;
        current.shapeTabs.tabCount = 1;
    }
    c.cbPerforationMode->setChecked(sub.perforate);
    c.sbPerfCut->setValue(distanceShown(sub.perfLen));
    c.sbPerfSkip->setValue(distanceShown(sub.perfSkip));
    c.sbTabSpacing->setValue(distanceShown(tabs.tabSpacing));
    c.sbTabCount->setValue(tabs.tabCount);
    c.sbTabCountMax->setValue(tabs.tabCountMax);
    c.sbTabSize->setValue(distanceShown(tabs.tabSize));
    c.sbTabCutPower->setValue(wholeNumberShown(tabs.tabCutPower));
    c.cbTabsLimitMax->setChecked(tabs.limitMaxTabs);
    c.cbSkipInner->setChecked(tabs.skipInnerTabs);
    enableWidgets({c.sbPerfCut, c.sbPerfSkip}, sub.perforate);
    c.rbTabsAuto->setChecked(!tabs.manualTabs);
    c.rbTabsManual->setChecked(tabs.manualTabs);
    c.rbTabUseSpacing->setChecked(tabs.tabsUseSpacing);
    c.rbTabUseCount->setChecked(!tabs.tabsUseSpacing);
    // Counts the line passes, since the warning is meant for layers with two or more of them.
    int lines = 0;
    for (const SubLayer &s : qAsConst(current.subLayers))
        lines += s.type == 0 ? 1 : 0;
    c.lblTabWarning->setVisible(lines >= 2);
    c.grp_Tabs->setChecked(sub.tabsEnabled);
}

void CutSettingEditBase::loadCutModes(const SubLayer &sub)
{
    QComboBox *modes = m_shared.cbCutMode;
    modes->clear();
    // An image pass keeps its type: the box then names it and cannot change it.
    if (sub.type == 4) {
        modes->addItem(tr("Image"));
        modes->setEnabled(false);
        return;
    }
    modes->setEnabled(true);
    for (int type = 0; type < 3; ++type)
        modes->addItem(cutTypeName(type));
    // The type serves as the index. A type outside 0 to 2 leaves the box without a choice, and
    // storePassTypeAndCount then keeps the stored type.
    modes->setCurrentIndex(sub.type);
}

// A pass has one grouping value, so both pages are set from it. On storing, storeRampAndGrouping
// reads only the page that belongs to the pass.
void CutSettingEditBase::loadScanGrouping(int scanOpt)
{
    const Shared &c = m_shared;
    c.rbIndependent->setChecked(scanOpt == 0);
    c.rbMergeGroups->setChecked(scanOpt == 1);
    c.rbMergeAll->setChecked(scanOpt == 2);
    c.rbIndependent_Image->setChecked(scanOpt == 0);
    c.rbMergeGroups_Image->setChecked(scanOpt == 1);
    c.rbMergeAll_Image->setChecked(scanOpt == 2);
}

// The interval and the lines per inch are two views of one stored value: 0.1 mm is 254 lines per
// inch. Both boxes are filled from the pass and not from each other, so neither picks up the
// rounding of the other.
void CutSettingEditBase::loadIntervalAndRamp(const SubLayer &sub)
{
    const Shared &c = m_shared;
    c.sbInterval->setValue(lineIntervalShown(sub.interval));
    c.sbLinesPerInch->setValue(linesPerInch(sub.interval));
    c.sbAngle->setValue(wholeNumberShown(sub.angle));
    SetupDistanceSpinBox(c.sbRampLength, 0.0f, 10.0f, 0.25f, 2);
    c.sbRampLength->setValue(distanceShown(sub.rampLength));
    c.cbRampOuter->setChecked(sub.rampOuter);
    // Set here as well, because the slot of the ramp length does not run when the value loaded
    // equals the one already shown.
    c.cbRampOuter->setEnabled(sub.rampLength != 0.0f);
    SetupDistanceSpinBox(c.sbRampLength_Image, 0.0f, 10.0f, 0.25f, 2);
    c.sbRampLength_Image->setValue(distanceShown(sub.rampLength));
    c.sbRampLength_Image->setEnabled(current.ditherMode == 0);
}

void CutSettingEditBase::loadImageValues(const SubLayer &sub)
{
    const Shared &c = m_shared;
    c.cbNegative->setChecked(current.negative);
    c.cbPassThrough->setChecked(current.passThrough);
    // A mode the box has no item for shows as no choice and is kept as stored unless the user
    // picks one.
    const int mode = current.ditherMode;
    c.cbImgMode->setCurrentIndex(mode >= 0 && mode < c.cbImgMode->count() ? mode : -1);
    c.sbImgDPI->setValue(wholeNumberShown(current.dpi));
    // Derived from the stored DPI and not from the pass, as the DPI is what counts for images.
    c.sbImgInterval->setValue(imageIntervalShown(current.dpi));
    c.sbImgAngle->setValue(wholeNumberShown(sub.angle));
    c.cbImgBiDir->setChecked(sub.bidir);
    c.sbNumPasses_Image->setValue(sub.numPasses);
    c.sbHalftoneCells->setValue(current.cellsPerInch);
    c.sbHalftoneAngle->setValue(current.halftoneAngle);
}

// Runs once the tab size is shown, since the smallest spacing is that size plus 1 mm. The value is
// set a second time because loadTabValues set it under the old range, which may have clamped it.
void CutSettingEditBase::loadTabSpacing()
{
    SetupDistanceSpinBox(m_shared.sbTabSpacing, FromDisplayDistance(float(m_shared.sbTabSize->value())) + 1.0f,
                         2000.0f, 1.0f, 2);
    m_shared.sbTabSpacing->setValue(distanceShown(current.layerTabs.tabSpacing));
    UpdateTabsUI();
}

// Needs currentSubLayer to be settled, as it looks for output among the other passes. With pass 0
// on and pass 1 off, the box is locked while pass 0 is shown and open while pass 1 is.
void CutSettingEditBase::loadSubLayerOutput(const SubLayer &sub)
{
    QCheckBox *output = m_shared.cbSubOutput;
    m_shared.txtSubLayerName->setText(sub.subname);
    output->setChecked(sub.suboutput);
    output->setToolTip(tr("Enable or disable this sublayer"));
    bool otherOutput = false;
    for (int i = 0; i < current.subLayers.size(); ++i)
        otherOutput = otherOutput || (i != currentSubLayer && current.subLayers[i].suboutput);
    output->setEnabled(otherOutput);
    if (!otherOutput)
        output->setToolTip(tr("You cannot disable the last or only sub-layer"));
}

// Writes into the pass handed in and not into current; storeShownSubLayer puts the finished pass
// there. Each of the kept functions is given the old value next to its box, so the field must
// still hold the stored value when it is called.
void CutSettingEditBase::storeCommonValues(SubLayer &sub)
{
    sub.suboutput = m_shared.cbSubOutput->isChecked();
    sub.speed = keptSpeed(m_shared.sbSpeed, sub.speed);
    sub.minPower = keptPlain(m_shared.sbMinPower, sub.minPower);
    sub.maxPower = keptPlain(m_shared.sbMaxPower, sub.maxPower);
    sub.kerf = keptDistance(m_shared.sbKerf, sub.kerf);
}

// The page type names the page whose controls hold the values, while the cut mode box names the
// type to store. The pass count is therefore read by page.
void CutSettingEditBase::storePassTypeAndCount(SubLayer &sub, int pageType)
{
    // Returns before the cut mode box is read. For an image pass that box holds one entry at index
    // 0, which would turn the pass into a line pass.
    if (pageType == 4) {
        sub.numPasses = keptCount(m_shared.sbNumPasses_Image, sub.numPasses);
        sub.zPerPass = 0.0f;
        return;
    }
    // A pass type the box does not offer stays as it is.
    if (m_shared.cbCutMode->currentIndex() >= 0)
        sub.type = m_shared.cbCutMode->currentIndex();
    const bool scan = pageType == 1 || pageType == 2;
    sub.numPasses = keptCount(scan ? m_shared.sbNumPasses_Scan : m_shared.sbNumPasses, sub.numPasses);
}

void CutSettingEditBase::storeScanValues(SubLayer &sub, bool image)
{
    const Shared &c = m_shared;
    if (image) {
        // Works from the DPI as it was before this store, so storeImageLayerValues has to run
        // later.
        storeImageInterval(sub);
        sub.angle = keptWholeBox(c.sbImgAngle, sub.angle);
        sub.bidir = c.cbImgBiDir->isChecked();
    } else {
        sub.interval = keptInterval(c.sbInterval, sub.interval);
        sub.angle = keptWholeBox(c.sbAngle, sub.angle);
        sub.floodFill = c.cbFloodFill->isChecked();
        sub.bidir = c.cbBiDirectional->isChecked();
    }
}

void CutSettingEditBase::storeImageLayerValues(bool imagePage)
{
    const Shared &c = m_shared;
    current.negative = c.cbNegative->isChecked();
    current.passThrough = c.cbPassThrough->isChecked();
    current.ditherMode = ditherModeStored(c.cbImgMode->currentIndex(), current.ditherMode);
    // The halftone values are read only if the image page was the one in use; otherwise the stored
    // ones stay.
    if (imagePage) {
        current.cellsPerInch = keptPlain(c.sbHalftoneCells, current.cellsPerInch);
        current.halftoneAngle = keptPlain(c.sbHalftoneAngle, current.halftoneAngle);
    }
    // After the image interval, which follows from the DPI stored before.
    current.dpi = keptWholeBox(c.sbImgDPI, current.dpi);
}

// Collects the tab options into the edited copy. The live record of the real layer gets most of
// the same values from the slots while the user works.
void CutSettingEditBase::storeTabValues()
{
    const Shared &c = m_shared;
    TabSettings &tabs = current.layerTabs;
    tabs.manualTabs = c.rbTabsManual->isChecked();
    tabs.tabSize = keptDistance(c.sbTabSize, tabs.tabSize);
    tabs.tabCutPower = keptWholeBox(c.sbTabCutPower, tabs.tabCutPower);
    tabs.skipInnerTabs = c.cbSkipInner->isChecked();
    tabs.tabsUseSpacing = c.rbTabUseSpacing->isChecked();
    tabs.tabCount = keptCount(c.sbTabCount, tabs.tabCount);
    tabs.tabCountMax = keptCount(c.sbTabCountMax, tabs.tabCountMax);
    tabs.limitMaxTabs = c.cbTabsLimitMax->isChecked();
    tabs.tabSpacing = keptDistance(c.sbTabSpacing, tabs.tabSpacing);
}

void CutSettingEditBase::storeTabsAndPerforation(SubLayer &sub)
{
    sub.tabsEnabled = m_shared.grp_Tabs->isChecked();
    sub.perforate = m_shared.cbPerforationMode->isChecked();
    // The lengths are read only while perforation is on, so switching it off keeps the last stored
    // pair for the next time.
    if (sub.perforate) {
        sub.perfLen = keptDistance(m_shared.sbPerfCut, sub.perfLen);
        sub.perfSkip = keptDistance(m_shared.sbPerfSkip, sub.perfSkip);
    }
}

// Reads ramp and grouping from the page that belongs to the pass. The image page has no choice for
// outer ramps, so an image pass always stores it as off.
void CutSettingEditBase::storeRampAndGrouping(SubLayer &sub, bool image)
{
    const Shared &c = m_shared;
    if (image) {
        sub.rampLength = keptDistance(c.sbRampLength_Image, sub.rampLength);
        sub.rampOuter = false;
    } else {
        sub.rampLength = keptDistance(c.sbRampLength, sub.rampLength);
        sub.rampOuter = c.cbRampOuter->isChecked();
    }
    // None checked (a grouping the radios cannot show) keeps it.
    if ((image ? c.rbIndependent_Image : c.rbIndependent)->isChecked())
        sub.scanOpt = 0;
    else if ((image ? c.rbMergeGroups_Image : c.rbMergeGroups)->isChecked())
        sub.scanOpt = 1;
    else if ((image ? c.rbMergeAll_Image : c.rbMergeAll)->isChecked())
        sub.scanOpt = 2;
}

void CutSettingEditBase::storeImageInterval(SubLayer &sub)
{
    // The image interval follows from the DPI, which is what is stored.
    const float fromDpi = current.dpi > 0.0f ? 25.4f / current.dpi : sub.interval;
    const float interval = keptInterval(m_shared.sbImgInterval, fromDpi);
    // Writes only if the box gave another interval or the stored one differs from the DPI by more
    // than a millionth. At 0.1 mm a stored 0.2 is replaced, while a difference in the last float
    // digit is left alone, so storing unchanged values does not alter the pass.
    if (interval != fromDpi || std::abs(sub.interval - fromDpi) > 1e-6f * fromDpi)
        sub.interval = interval;
}

// The last step of a store: puts the finished pass into current, then copies the whole layer into
// cutSettings. currentSubLayer and currentIndex must still name the pass and layer the controls
// were filled from. The real layer behind sourceSettings is not written here.
void CutSettingEditBase::storeShownSubLayer(const SubLayer &sub)
{
    current.subLayers[currentSubLayer] = sub;
    // Comes after the pass is in place, so that it works on the new state, and before the copy, so
    // that cutSettings receives its result too.
    current.updateTabsEnabled();
    if (currentIndex >= 0 && currentIndex < cutSettings.size())
        cutSettings[currentIndex] = current;
}

#include "CutSettingEditBase.h"

#include "CutLayer.h"
#include "CutLibraryEntry.h"
#include "CutSettingHelp.h"
#include "DeviceProfile.h"
#include "DisplayUnitsSpinBox.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "LayerCutSettings.h"
#include "MessageBoxes.h"
#include "PaletteIcons.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>

// Q_INIT_RESOURCE must run outside any namespace; a static library's pictures are only linked
// in through it.
static void initCutSettingEditResources()
{
    Q_INIT_RESOURCE(cutsettingsedit);
}

namespace {

template <typename T>
T *child(QObject *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QLatin1String(name));
    Q_ASSERT_X(w, "CutSettingEditBase", name);
    return w;
}

QVector<Shape *> shapesOf(const CutSetting *setting)
{
    if (!setting || !CurrentDocument)
        return {};
    return CurrentDocument->shapesOnLayer(setting->layer);
}

} // namespace

CutSettingEditBase::CutSettingEditBase(QWidget *parent) : QDialog(parent)
{
    static const bool registered = (initCutSettingEditResources(), true);
    Q_UNUSED(registered);
}

CutSettingEditBase::~CutSettingEditBase() = default;

void CutSettingEditBase::finishConstruction()
{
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

    if (GlobalPrefs && GlobalPrefs->simpleMode)
        setWindowTitle(QStringLiteral("%1 (%2)").arg(windowTitle(), tr("Beginner Mode")));

    iconLine = QIcon(QStringLiteral(":/res/icons/type_cut.png"));
    iconFill = QIcon(QStringLiteral(":/res/icons/type_fill.png"));
    iconOffsetFill = QIcon(QStringLiteral(":/res/icons/type_offset_fill.png"));

    QTabBar *tabs = m_shared.tabCuts;
    tabs->setMaximumHeight(int(float(tabs->height()) * 0.8f));
    connect(tabs, &QTabBar::tabMoved, this, &CutSettingEditBase::on_tabMoved);
    setMinimumHeight(minimumSizeHint().height());
    adjustSize();
}

void CutSettingEditBase::showEvent(QShowEvent *)
{
    const QSize hint = sizeHint();
    resize(qMin(hint.width(), 500), hint.height());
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

void CutSettingEditBase::setLayers(QVector<CutSetting *> layers, int index, Protocol *newProtocol)
{
    singleSetting = false;
    cutSettings.clear();
    sourceSettings.clear();
    for (CutSetting *layer : layers) {
        layer->shapeTabs.cleared = false;
        cutSettings.append(*layer);
        sourceSettings.append(layer);
    }
    if (cutSettings.isEmpty())
        return;
    index = qBound(0, index, cutSettings.size() - 1);
    loadCurrent(cutSettings[index]);
    currentIndex = index;
    updateTabRecords();
    protocol = newProtocol;
    fillPalette();
    loadControls();
}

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

void CutSettingEditBase::fillPalette()
{
    loading = true;
    QListWidget *list = m_shared.lwPalette;
    list->clear();
    list->setMaximumWidth(44);
    for (int i = 0; i < cutSettings.size(); ++i) {
        const CutSetting &s = cutSettings[i];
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

void CutSettingEditBase::rebuildSubLayerTabs(int select)
{
    if (loading || tabsRebuilding)
        return;
    QTabBar *tabs = m_shared.tabCuts;
    const QSignalBlocker block(tabs);
    if (tabs->count() > 0) {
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
            tabs->addTab(QString());
        }
    }
    m_shared.btnRemoveSubLayer->setEnabled(count > 1);
    m_shared.btnAddSubLayer->setEnabled(count < MaxSubLayers);
    m_shared.btnCloneSubLayer->setEnabled(count < MaxSubLayers);
    tabs->setShape(QTabBar::RoundedNorth);
    tabs->setMovable(subLayerTabsMovable());
    tabs->setExpanding(false);
    if (currentSubLayer < 0 || currentSubLayer >= count)
        currentSubLayer = 0;
    tabs->setCurrentIndex(currentSubLayer);
}

void CutSettingEditBase::setLinkLocked(bool enabled)
{
    m_shared.grp_Tabs->setCheckable(enabled);
    for (QWidget *w : qAsConst(linkLockedWidgets))
        w->setEnabled(enabled);
}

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

void CutSettingEditBase::on_tabCuts_currentChanged(int index)
{
    if (loading)
        return;
    if (!tabMoved) {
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

void CutSettingEditBase::on_tabMoved(int from, int to)
{
    if (loading)
        return;
    tabMoved = true;
    const int count = current.subLayers.size();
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
    on_buttonBox_accepted();
    const CutSetting *def = deviceDefault();
    current.subLayers.append(def && !def->subLayers.isEmpty() ? def->subLayers.first() : SubLayer());
    rebuildSubLayerTabs(current.subLayers.size() - 1);
    loadControls();
}

void CutSettingEditBase::on_btnCloneSubLayer_clicked()
{
    if (current.subLayers.size() >= MaxSubLayers)
        return;
    on_buttonBox_accepted();
    const SubLayer copy = shownSubLayer();
    current.subLayers.append(copy);
    rebuildSubLayerTabs(current.subLayers.size() - 1);
    loadControls();
    updateTabRecords();
    SendLaserEvent(LE_Repaint);
}

void CutSettingEditBase::on_btnRemoveSubLayer_clicked()
{
    const int i = m_shared.tabCuts->currentIndex();
    if (i < 0 || i >= current.subLayers.size() || current.subLayers.size() <= 1)
        return;
    current.subLayers.remove(i);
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
    const bool output = loading ? m_shared.cbSubOutput->isChecked() : current.subLayers[currentSubLayer].suboutput;
    m_shared.tabCuts->setTabTextColor(currentSubLayer,
                                      output ? QApplication::palette().color(QPalette::Text) : QColor(Qt::red));
}

void CutSettingEditBase::on_pbClearAllTabs_clicked()
{
    ClearTabs();
}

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
    if (!asked)
        return true;
    source->shapeTabs.cleared = true;
    source->shapeTabs.manualTabs = true;
    for (Shape *s : shapes)
        s->clearTabs();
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
    current.LinkPath.clear();
    loadControls();
}

void CutSettingEditBase::UpdateTabsUI()
{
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
    m_shared.cbTabsLimitMax->setChecked(t.limitMaxTabs);
    for (Shape *s : shapesOf(source))
        s->markChanged();
    UpdateTabsUI();
    SendLaserEvent(LE_Repaint);
}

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
        for (Shape *s : shapesOf(source))
            s->setTabsEnabled(!manualTabs);
    }
    UpdateTabsUI();
    SendLaserEvent(LE_Repaint);
}

void CutSettingEditBase::TabsUpdateLimits()
{
    const float sizeMm = FromDisplayDistance(float(m_shared.sbTabSize->value()));
    SetupDistanceSpinBox(m_shared.sbTabSpacing, sizeMm + 1.0f, 2000.0f, 1.0f, 2);
}

void CutSettingEditBase::on_rbTabsAuto_clicked(bool checked)
{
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

void CutSettingEditBase::on_sbTabCount_valueChanged(int n)
{
    CutSetting *source = sourceLayer();
    if (loading || !source)
        return;
    ShapeTabSettings &t = source->shapeTabs;
    t.tabCount = n;
    if (t.limitMaxTabs && n > t.tabCountMax) {
        t.tabCountMax = n;
        m_shared.sbTabCountMax->setValue(n);
    }
    markSourceShapesChanged();
    SendLaserEvent(LE_Repaint);
}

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
    on_buttonBox_accepted();
    const bool enabled = shownSubLayer().tabsEnabled;
    if (CutSetting *source = sourceLayer())
        source->shapeTabs.tabsEnabled = enabled;
    UpdateTabsUI();
    TabGenChanged(enabled, m_shared.rbTabsManual->isChecked(), false);
    updateTabRecords();
    SendLaserEvent(LE_Repaint);
}

QVector<CutSetting *> &CutSettingEditBase::deviceDefaults(DeviceProfile &profile) const
{
    return current.isImage() ? profile.DefaultImageCutList : profile.DefaultCutList;
}

void CutSettingEditBase::replaceDeviceDefaults(QVector<CutSetting *> &list, QVector<CutSetting *> replacement)
{
    // The profile owns its entries: those that are not carried over go now.
    for (CutSetting *old : qAsConst(list))
        if (!replacement.contains(old))
            delete old;
    list = std::move(replacement);
}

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
        auto *entry = new CutSetting;
        entry->copy(model, -1);
        entry->name = layer->name;
        entry->takeLayerFrom(*layer);
        entry->priority = layer->priority;
        all.append(entry);
    }
    replaceDeviceDefaults(deviceDefaults(*CurrentDevice), all);
}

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

/*
 * Keeps the quick settings panel and the selected CutSetting in step, in both directions. redraw
 * copies the edited sub-layer into the boxes while quickUpdating is set, so that handlers asking
 * editsIgnored don't take those writes for user input. Cut edits travel back as undo steps, after
 * conversion from displayed to stored units. Both directions share quickTabIndex as the choice of
 * sub-layer, while quickTabMoving and quickTabSwitching stop the tab bar from being rebuilt during
 * its own changes.
 */
#include "QuickCutSettings.h"

#include "CutLayer.h"
#include "CutLibraryEntry.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "LayerPanelState.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "QNumEntry.h"
#include "WheelFocusGuard.h"
#include "UndoChangeCutSetting.h"
#include "UndoEditMaterialHeight.h"
#include "UndoManager.h"
#include "UndoReplaceCutSetting.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>

#include <cmath>

namespace {

// Gives null when the form has no child of that name and type.
template <typename T>
T *child(QWidget *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}

// The tolerance absorbs float-to-double noise: 0.1f widens to about 0.1000000015, which counts as
// equal to 0.1.
bool differs(double shown, double value)
{
    return std::fabs(shown - value) > 0.0001;
}

void writeBox(QDoubleSpinBox *box, double value)
{
    if (differs(box->value(), value))
        box->setValue(value);
}

// Indexed by SubLayer::type, so only 0 to 2 are valid; reloadTabs skips other types before it
// looks here.
const char *const TypeIcons[] = {":/res/icons/type_cut.png", ":/res/icons/type_fill.png",
                                 ":/res/icons/type_offset_fill.png"};

// The number is one-based: index 0 with the subname "Outline" gives "1 Outline". An empty subname
// falls back to the name of the type.
QString tabText(int index, const SubLayer &sub)
{
    return QStringLiteral("%1 %2").arg(index + 1).arg(sub.subname.isEmpty() ? cutTypeName(sub.type) : sub.subname);
}

// The display modes in which the interval box stays in millimetres beside inch lengths.
bool intervalBoxInMillimetres()
{
    return DisplayUnitsIndex == 4 || DisplayUnitsIndex == 5;
}

void addStep(UndoNode *step)
{
    GlobalUndoManager.addUndo(step);
}

} // namespace

// The form must already hold its widgets, because they are looked up once here and the other
// methods use the pointers without a null check.
QuickCutSettings::QuickCutSettings(Context context) : m_context(std::move(context))
{
    QWidget *f = m_context.form;
    sbSpeed = child<QDoubleSpinBox>(f, "sbSpeed");
    sbMinPower = child<QDoubleSpinBox>(f, "sbMinPower");
    sbMaxPower = child<QDoubleSpinBox>(f, "sbMaxPower");
    sbFrequency = child<QDoubleSpinBox>(f, "sbFrequency");
    sbQPulseWidth = child<QDoubleSpinBox>(f, "sbQPulseWidth");
    sbMaterialHeight = child<QDoubleSpinBox>(f, "sbMaterialHeight");
    sbSupportHeight = child<QDoubleSpinBox>(f, "sbSupportHeight");
    sbNumberOfPasses = child<QSpinBox>(f, "sbNumberOfPasses");
    sbInterval = child<QNumEntry>(f, "sbInterval");
    cbLaserEnabled = child<QCheckBox>(f, "cbLaserEnabled");
    rbLaser1 = child<QRadioButton>(f, "rbLaser1");
    rbLaser2 = child<QRadioButton>(f, "rbLaser2");
    tabCuts = child<QTabBar>(f, "tabCuts");
    stackCutInfo = child<QStackedWidget>(f, "stackCutInfo");
    gbCutInfoBox = child<QGroupBox>(f, "gbCutInfoBox");
    lblCutColor = child<QLabel>(f, "lblCutColor");
    lblMinPower = child<QLabel>(f, "lblMinPower");
    lblInterval = child<QLabel>(f, "lblInterval");
    lblLinkPath = child<QLabel>(f, "lblLinkPath");
    WheelFocusGuard::guardFields(gbCutInfoBox);
}

// A false result also promises that selected() is not null, which the handlers rely on when they
// use the setting straight afterwards.
bool QuickCutSettings::editsIgnored() const
{
    return *m_context.suppressEdits || m_context.state->quickUpdating || !m_context.selected();
}

// A tab index left over from a setting with more sub-layers falls back to the first: index 2 with
// two sub-layers gives 0. The setting needs at least one sub-layer.
int QuickCutSettings::editedIndex(const CutSetting *s) const
{
    const int index = m_context.state->quickTabIndex;
    return index >= 0 && index < s->subLayers.size() ? index : 0;
}

const SubLayer &QuickCutSettings::edited(const CutSetting *s) const
{
    return s->subLayers.at(editedIndex(s));
}

// Null when no callback was given or the callback has none to offer, so callers test the result
// before asking about abilities.
Protocol *QuickCutSettings::protocol() const
{
    return m_context.protocol ? m_context.protocol() : nullptr;
}

bool QuickCutSettings::secondLaserShown() const
{
    Protocol *p = protocol();
    // Both low bits of the mask must be set: a mask of 3 passes, while 1 or 2 does not, whatever
    // the radio button says.
    return p && p->LaserCount() > 1 && (p->LaserMask() & 3) == 3 && rbLaser2->isChecked();
}

// Callers set quickUpdating first, otherwise each box written here would come back through its
// handler as an edit.
void QuickCutSettings::showLaserValues(const SubLayer &sub)
{
    const bool second = secondLaserShown();
    cbLaserEnabled->setChecked(rbLaser1->isChecked() ? sub.enableLaser1 : sub.enableLaser2);
    writeBox(sbMinPower, second ? sub.minPower2 : sub.minPower);
    writeBox(sbMaxPower, second ? sub.maxPower2 : sub.maxPower);
}

// Must choose its unit the same way as intervalMm, or a value shown and read back would change
// without being edited.
void QuickCutSettings::showInterval(float mm)
{
    if (intervalBoxInMillimetres())
        sbInterval->setValue(mm);
    else
        sbInterval->setValueInUnits(mm, QNumEntry::Units_Millimetres);
}

float QuickCutSettings::intervalMm() const
{
    return intervalBoxInMillimetres() ? sbInterval->value() : sbInterval->valueInUnits(QNumEntry::Units_Millimetres);
}

void QuickCutSettings::redraw()
{
    LayerPanelState &state = *m_context.state;
    CutSetting *s = m_context.selected();
    Protocol *p = protocol();
    // A setting linked to a library entry shows the link page instead of the boxes, so none of
    // them needs filling.
    if (s && s->resolveLibraryLink()) {
        tabCuts->hide();
        const CutLibraryEntry *entry = s->libraryEntry;
        lblLinkPath->setText(QCoreApplication::translate("MainWindow", "Linked to: ")
                             + entry->displayName(DistanceScale, DistanceUnitLabel));
        stackCutInfo->setCurrentIndex(1);
        return;
    }
    if (s && s->subLayers.size() > 1) {
        reloadTabs(s);
        stackCutInfo->setCurrentIndex(0);
    } else {
        tabCuts->hide();
        stackCutInfo->setCurrentIndex(0);
        // Without a setting there are no values to show, but the minimum power box still follows
        // what the device supports. Below this block s is not null.
        if (!s) {
            gbCutInfoBox->setEnabled(false);
            const bool minShown = !p || p->SupportsMinPower();
            lblMinPower->setVisible(minShown);
            sbMinPower->setVisible(minShown);
            return;
        }
    }
    gbCutInfoBox->setEnabled(true);
    const QColor colour = s->layer ? s->layer->colour : QColor(Qt::black);
    // Each colour part is padded to two hex digits, so 255, 128, 10 becomes #ff800a; unpadded, the
    // 10 would give a single digit and a wrong colour.
    lblCutColor->setStyleSheet(QStringLiteral("QLabel { background-color : #%1%2%3; }")
                                   .arg(colour.red(), 2, 16, QChar('0'))
                                   .arg(colour.green(), 2, 16, QChar('0'))
                                   .arg(colour.blue(), 2, 16, QChar('0')));
    const int type = s->subLayers.first().type;
    // The boxes are disabled and keep their old values. Returning before quickUpdating is set
    // means that there is no flag to reset.
    if (type == 5) {
        gbCutInfoBox->setEnabled(false);
        return;
    }
    state.quickUpdating = true;
    const bool minShown = !p || p->SupportsMinPower();
    // For type 4 the box is usable without a protocol, with one that supports minimum power, or
    // with dither mode 9. A default power in force disables it again further down.
    bool minEnabled = type == 4 ? (!p || p->SupportsMinPower() || s->ditherMode == 9) : true;
    const SubLayer sub = edited(s);
    if (p) {
        if (p->PowerAdjustable()) {
            const bool defaulted = p->SupportsDefaultPower() && sub.defaultPower1;
            if (defaulted)
                minEnabled = false;
            sbMaxPower->setEnabled(!defaulted);
        } else {
            sbMaxPower->setEnabled(false);
        }
    }
    // isVisibleTo ignores whether the panel itself is on screen; isVisible would report false for
    // a hidden panel and make the comparison meaningless.
    if (sbMinPower->isVisibleTo(gbCutInfoBox) != minShown) {
        lblMinPower->setVisible(minShown);
        sbMinPower->setVisible(minShown);
    }
    lblMinPower->setEnabled(minEnabled);
    sbMinPower->setEnabled(minEnabled);
    showLaserValues(sub);

    sbSpeed->setEnabled(!(p && p->SupportsDefaultSpeed() && sub.defaultSpeed));
    // The limit is in stored units, so the box maximum is divided by the scale: a maximum of 60000
    // at SpeedScale 60 gives 1000. A galvo profile with its own MaxSpeed replaces it. Only the
    // shown value is capped; the sub-layer keeps its speed.
    float limit = float(sbSpeed->maximum()) / SpeedScale;
    float galvoLimit = 0.0f;
    DeviceProfile *device = m_context.device ? m_context.device() : nullptr;
    if (p && p->IsGalvo() && device && device->GetFloat("MaxSpeed", galvoLimit))
        limit = galvoLimit;
    writeBox(sbSpeed, double(qMin(sub.speed, limit) * SpeedScale));
    if (sbNumberOfPasses->value() != sub.numPasses)
        sbNumberOfPasses->setValue(sub.numPasses);

    // Type 0 has no use for an interval, so the box is disabled and keeps the number it last
    // showed.
    const bool scans = sub.type != 0;
    lblInterval->setEnabled(scans);
    sbInterval->setEnabled(scans);
    if (scans)
        showInterval(sub.interval);

    if (p && p->IsGalvo()) {
        // Stored in hertz and shown in kilohertz: 20000 appears as 20, pulled into the range of
        // the box when it lies outside.
        const double kHz = qBound(sbFrequency->minimum(), double(sub.frequency) / 1000.0, sbFrequency->maximum());
        sbFrequency->setValue(kHz);
        writeBox(sbFrequency, kHz);
        if (p->SupportsPulseWidth() && differs(sbQPulseWidth->value(), double(sub.QPulseWidth)))
            sbQPulseWidth->setValue(double(sub.QPulseWidth));
    }
    state.quickUpdating = false;
}

void QuickCutSettings::reloadTabs(CutSetting *setting)
{
    LayerPanelState &state = *m_context.state;
    // During a drag or a tab switch the bar is the sender of the change, and rebuilding it would
    // remove tabs under its own signal.
    if (state.quickTabMoving || state.quickTabSwitching || !setting)
        return;
    // Removing and adding tabs moves the current index; unblocked, that would reach tabChanged,
    // overwrite quickTabIndex and start another redraw. The earlier block state is put back at the
    // end.
    const bool wasBlocked = tabCuts->blockSignals(true);
    // Brings an index from a longer setting back into range: 3 with two sub-layers becomes 1.
    state.quickTabIndex = qBound(0, state.quickTabIndex, setting->subLayers.size() - 1);
    while (tabCuts->count() > 0)
        tabCuts->removeTab(0);
    if (!setting->subLayers.isEmpty() && setting->subLayers.first().type != 4) {
        for (int i = 0; i < setting->subLayers.size(); ++i) {
            const SubLayer &sub = setting->subLayers.at(i);
            if (sub.type < 0 || sub.type > 2)
                continue;
            const int tab = tabCuts->addTab(QIcon(QLatin1String(TypeIcons[sub.type])), tabText(i, sub));
            // Red text marks a sub-layer whose output is switched off.
            if (!sub.suboutput)
                tabCuts->setTabTextColor(tab, Qt::red);
        }
        tabCuts->setShape(QTabBar::RoundedNorth);
        tabCuts->setMovable(true);
        tabCuts->setCurrentIndex(state.quickTabIndex);
        tabCuts->show();
    } else {
        tabCuts->hide();
    }
    tabCuts->blockSignals(wasBlocked);
}

// A galvo device may go down to 0.001 mm, ten times finer than the 0.01 mm of the others; both end
// at 100 mm.
void QuickCutSettings::fitToDevice()
{
    Protocol *p = protocol();
    if (p && p->IsGalvo())
        sbInterval->setRange(0.001f, 100.0f, 0.01f, 4, QNumEntry::Units_Millimetres);
    else
        sbInterval->setRange(0.01f, 100.0f, 0.01f, 3, QNumEntry::Units_Millimetres);
}

void QuickCutSettings::speedChanged()
{
    if (editsIgnored())
        return;
    CutSetting *s = m_context.selected();
    const float speed = float(sbSpeed->value()) / SpeedScale;
    // The value is compared in stored units, so a signal without a real change leaves no undo
    // step. At SpeedScale 60, a box value of 6000 compares as 100.
    if (speed != edited(s).speed)
        addStep(new UndoChangeCutSetting(s, 8, speed, m_context.state->quickTabIndex));
}

// Callers check editsIgnored first, since the selected setting is used here untested. The radio
// button decides which laser's field is compared and changed.
void QuickCutSettings::applyMinPower(float value)
{
    CutSetting *s = m_context.selected();
    const bool second = rbLaser2->isChecked();
    if (value != (second ? edited(s).minPower2 : edited(s).minPower))
        addStep(new UndoChangeCutSetting(s, second ? 5 : 2, value, m_context.state->quickTabIndex));
}

void QuickCutSettings::applyMaxPower(float value)
{
    CutSetting *s = m_context.selected();
    const bool second = rbLaser2->isChecked();
    if (value != (second ? edited(s).maxPower2 : edited(s).maxPower))
        addStep(new UndoChangeCutSetting(s, second ? 6 : 3, value, m_context.state->quickTabIndex));
}

void QuickCutSettings::minPowerChanged()
{
    if (!editsIgnored())
        applyMinPower(float(sbMinPower->value()));
}

void QuickCutSettings::maxPowerChanged()
{
    if (!editsIgnored())
        applyMaxPower(float(sbMaxPower->value()));
}

// Leaving a power box never leaves the minimum above the maximum.
void QuickCutSettings::minPowerFinished()
{
    if (editsIgnored())
        return;
    const float value = float(sbMinPower->value());
    applyMinPower(value);
    const SubLayer &sub = edited(m_context.selected());
    // A minimum of 60 entered over a maximum of 40 raises the maximum to 60 too, so the value just
    // typed wins.
    if (value > (rbLaser2->isChecked() ? sub.maxPower2 : sub.maxPower))
        applyMaxPower(value);
}

void QuickCutSettings::maxPowerFinished()
{
    if (editsIgnored())
        return;
    const float value = float(sbMaxPower->value());
    applyMaxPower(value);
    const SubLayer &sub = edited(m_context.selected());
    // The mirror case: a maximum of 20 entered under a minimum of 35 pulls the minimum down to 20.
    if (value < (rbLaser2->isChecked() ? sub.minPower2 : sub.minPower))
        applyMinPower(value);
}

void QuickCutSettings::passesChanged()
{
    if (editsIgnored())
        return;
    CutSetting *s = m_context.selected();
    if (sbNumberOfPasses->value() != edited(s).numPasses)
        addStep(new UndoChangeCutSetting(s, 31, sbNumberOfPasses->value(), m_context.state->quickTabIndex));
}

void QuickCutSettings::intervalFinished()
{
    if (editsIgnored())
        return;
    CutSetting *s = m_context.selected();
    const float mm = intervalMm();
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // this also protects the division below.
    if (mm == edited(s).interval || !(mm > 0.0f))
        return;
    *m_context.intervalEditing = true;
    const int sub = m_context.state->quickTabIndex;
    if (s->subLayers.first().type == 4) {
        // The interval and its per-inch counterpart must agree, so they change in one group and
        // are undone together: 0.1 mm gives 25.4 / 0.1 = 254.
        GlobalUndoManager.beginGroup();
        GlobalUndoManager.setGroupName(QCoreApplication::translate("MainWindow", "Set scan interval"));
        addStep(new UndoChangeCutSetting(s, 35, mm, sub));
        addStep(new UndoChangeCutSetting(s, 40, 25.4f / mm, sub));
        GlobalUndoManager.endGroup();
    } else {
        addStep(new UndoChangeCutSetting(s, 35, mm, sub));
    }
    *m_context.intervalEditing = false;
}

void QuickCutSettings::frequencyChanged()
{
    if (editsIgnored())
        return;
    CutSetting *s = m_context.selected();
    // Back from kilohertz to the stored hertz: 20 becomes 20000.
    const float hz = float(sbFrequency->value() * 1000.0);
    if (hz != float(edited(s).frequency))
        addStep(new UndoChangeCutSetting(s, 52, hz, m_context.state->quickTabIndex));
}

void QuickCutSettings::pulseWidthChanged()
{
    if (editsIgnored())
        return;
    CutSetting *s = m_context.selected();
    const float width = float(sbQPulseWidth->value());
    if (width != edited(s).QPulseWidth)
        addStep(new UndoChangeCutSetting(s, 53, width, m_context.state->quickTabIndex));
}

void QuickCutSettings::laserEnabledChanged(int state)
{
    if (editsIgnored())
        return;
    // With neither radio button checked there is no laser to assign the change to, and no step is
    // added.
    const int field = rbLaser1->isChecked() ? 29 : rbLaser2->isChecked() ? 30 : -1;
    if (field >= 0)
        addStep(new UndoChangeCutSetting(m_context.selected(), field, state != 0, m_context.state->quickTabIndex));
}

void QuickCutSettings::materialHeightChanged()
{
    // The height belongs to the document, not to a cut setting, so this works with no layer
    // selected and asks for a document instead of calling editsIgnored.
    ProjectDocument *document = m_context.document();
    if (*m_context.suppressEdits || !document)
        return;
    const float height = float(sbMaterialHeight->value()) / DistanceScale;
    if (height != document->materialHeight)
        addStep(new UndoEditMaterialHeight(height, document->materialHeight));
}

void QuickCutSettings::supportHeightChanged()
{
    if (*m_context.suppressEdits || !m_context.prefs)
        return;
    const float height = float(sbSupportHeight->value()) / DistanceScale;
    // Goes straight into the preferences, so unlike the material height it is not undoable.
    if (height != m_context.prefs->supportHeight)
        m_context.prefs->supportHeight = height;
}

void QuickCutSettings::laserChosen(bool checked)
{
    CutSetting *s = m_context.selected();
    // Only the button being switched on matters; the one being switched off has nothing to show.
    if (!checked || !s)
        return;
    m_context.state->quickUpdating = true;
    showLaserValues(edited(s));
    m_context.state->quickUpdating = false;
}

void QuickCutSettings::tabChanged(int index)
{
    LayerPanelState &state = *m_context.state;
    // A pending interval goes to the sub-layer it was typed for.
    if (!state.quickTabMoving && sbInterval->hasFocus())
        intervalFinished();
    state.quickTabIndex = index;
    // An index change that belongs to a drag only records the new position and ends the move; the
    // values are not redrawn.
    if (state.quickTabMoving) {
        state.quickTabMoving = false;
        return;
    }
    // Lets redraw fill the boxes for the new sub-layer while reloadTabs leaves the bar alone.
    state.quickTabSwitching = true;
    redraw();
    state.quickTabSwitching = false;
    state.quickTabMoving = false;
}

void QuickCutSettings::tabMoved(int from, int to)
{
    // Set before the undo step is added, so that a reloadTabs call in the meantime keeps the bar
    // as it was dragged. tabChanged clears it.
    m_context.state->quickTabMoving = true;
    CutSetting *s = m_context.selected();
    if (!s || from >= s->subLayers.size() || to >= s->subLayers.size() || from < 0 || to < 0)
        return;
    // The reordering is done on a copy, and the undo step receives both the setting and the copy.
    // Moving 0 to 2 turns A, B, C into B, C, A.
    CutSetting copy(*s);
    if (from != to)
        copy.subLayers.move(from, to);
    // Labels carry their position, so tabs between the two places need new numbers as well: "1 A",
    // "2 B" becomes "1 B", "2 A".
    for (int i = 0; i < tabCuts->count() && i < copy.subLayers.size(); ++i)
        tabCuts->setTabText(i, tabText(i, copy.subLayers.at(i)));
    addStep(new UndoReplaceCutSetting(s, copy, false));
}

/*
 * Moves a cut optimisation record into the form and back, either for the project or for the user's
 * defaults. load() fills the widgets and keeps the ranks it read; store() reads the widgets and
 * reuses those ranks if the order list is the same. The order lives twice, in m_order and in the
 * list widget, and both must change together, row for row. Edits stay in the form until the dialog
 * is accepted, which writes the project's record, or until they are stored as defaults, which
 * writes only the preferences.
 */
#include "OptimizationSettingsDialog2.h"
#include "ui_OptimizationSettingsDialog2.h"

#include "HelpPage.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "Prefs.h"

#include <QKeyEvent>
#include <QListWidgetItem>

namespace {

// The fields this dialog edits, compared on their own: the record's own equality also weighs
// the cut-selected preference, which would make an untouched record look changed.
bool sameEditedOptimizeFields(const OptimizeSettings &a, const OptimizeSettings &b)
{
    return a.byLayer == b.byLayer && a.byGroup == b.byGroup && a.byPriority == b.byPriority
            && a.whichDirection == b.whichDirection && a.innerToOuter == b.innerToOuter
            && a.byDirection == b.byDirection && a.reduceTravel == b.reduceTravel
            && a.hideBacklash == b.hideBacklash && a.reduceDirChanges == b.reduceDirChanges
            && a.optimalEntryPoint == b.optimalEntryPoint && a.chooseCorners == b.chooseCorners
            && a.allowReverse == b.allowReverse && a.removeOverlaps == b.removeOverlaps
            && a.overlapDist == b.overlapDist;
}

} // namespace

OptimizationSettingsDialog2::OptimizationSettingsDialog2(OptimizeSettings *record, Prefs *prefs, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::OptimizationSettingsDialog2>()), m_record(record), m_prefs(prefs)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Without a record the form shows the built-in defaults, and accepting it writes nothing.
    load(record ? *record : OptimizeSettings());
}

OptimizationSettingsDialog2::~OptimizationSettingsDialog2() = default;

QString OptimizationSettingsDialog2::helpPage()
{
    return QStringLiteral("/OptimizationSettings.html");
}

QRadioButton *OptimizationSettingsDialog2::directionButton(int direction) const
{
    // Gives null outside 0 to 3; the callers loop over just those four values and so use the
    // result unchecked.
    switch (direction) {
    case 0: return ui->rbTopDown;
    case 1: return ui->rbBottomUp;
    case 2: return ui->rbLeftToRight;
    case 3: return ui->rbRightToLeft;
    default: return nullptr;
    }
}

void OptimizationSettingsDialog2::clearOrder()
{
    m_order.clear();
    ui->lwOpts->clear();
}

// A kind already listed moves to the top, while a new one goes to the bottom. With Layer, Group in
// the list, asking for Group gives Group, Layer; asking for Priority instead gives Layer, Group,
// Priority.
void OptimizationSettingsDialog2::addOrRaise(int kind)
{
    const int row = m_order.indexOf(kind);
    if (row >= 0) {
        m_order.remove(row);
        m_order.prepend(kind);
        // takeItem() runs first, as an argument, so the item has left its old row before it is
        // inserted at the top.
        ui->lwOpts->insertItem(0, ui->lwOpts->takeItem(row));
        return;
    }
    // Indexed by Kind, so the order must follow the enum. The texts are only marked here and
    // translated by tr() when an item is made.
    static const char *const texts[] = {QT_TR_NOOP("Order by Group"), QT_TR_NOOP("Order by Layer"),
                                        QT_TR_NOOP("Order by Priority")};
    auto *item = new QListWidgetItem(tr(texts[kind]));
    item->setData(Qt::UserRole, kind);
    ui->lwOpts->addItem(item);
    m_order.append(kind);
}

void OptimizationSettingsDialog2::load(const OptimizeSettings &v)
{
    clearOrder();
    // Each position takes Layer, then Group, then Priority; a position past the list is unused.
    for (int position = 0; position < 3; ++position) {
        if (v.byLayer == position && !m_order.contains(Kind_Layer))
            addOrRaise(Kind_Layer);
        if (v.byGroup == position && !m_order.contains(Kind_Group))
            addOrRaise(Kind_Group);
        if (v.byPriority == position && !m_order.contains(Kind_Priority))
            addOrRaise(Kind_Priority);
    }
    // The baseline for store(). A reset also passes through here, so the ranks of the defaults
    // then replace those of the project's record.
    m_loadedOrder = m_order;
    m_loadedRanks[Kind_Group] = v.byGroup;
    m_loadedRanks[Kind_Layer] = v.byLayer;
    m_loadedRanks[Kind_Priority] = v.byPriority;
    ui->cbInnerToOuter->setChecked(v.innerToOuter);
    ui->cbByDirection->setChecked(v.byDirection);
    ui->cbReduceTravel->setChecked(v.reduceTravel);
    ui->cbReduceDirectionChanges->setChecked(v.reduceDirChanges);
    ui->cbChooseBestStart->setChecked(v.optimalEntryPoint);
    ui->cbChooseCorners->setChecked(v.chooseCorners);
    ui->cbChooseBestDirection->setChecked(v.allowReverse);
    ui->cbRemoveOverlaps->setChecked(v.removeOverlaps);
    ui->sbOverlapDist->setValue(double(v.overlapDist));
    ui->cbChooseCorners->setEnabled(v.optimalEntryPoint);
    // Auto-exclusive buttons cannot all be cleared while the rule holds.
    for (int d = 0; d < 4; ++d) {
        QRadioButton *b = directionButton(d);
        // With the rule lifted, a direction outside 0 to 3 can leave all four buttons clear.
        b->setAutoExclusive(false);
        b->setChecked(d == v.whichDirection);
        b->setAutoExclusive(true);
        b->setEnabled(v.byDirection);
    }
    ui->lblOverlapDist->setEnabled(v.removeOverlaps);
    ui->sbOverlapDist->setEnabled(v.removeOverlaps);
    // Last, so that its slot can lock the boxes it governs.
    ui->cbHideBacklash->setChecked(v.hideBacklash);
    // Called directly because setChecked() sends no signal when the box was already ticked, and
    // the values set above would then stay unlocked.
    if (v.hideBacklash)
        on_cbHideBacklash_stateChanged(Qt::Checked);
}

void OptimizationSettingsDialog2::store(OptimizeSettings *v) const
{
    // Compares the lists, not whether a button was pressed, so an order changed and put back
    // counts as untouched. With loaded ranks 0, 0, 1 for Layer, Group, Priority, an untouched list
    // writes 0, 0, 1 again; after moving Priority to the top it writes 1, 2, 0. In a changed list,
    // a kind that is absent gets -1 from indexOf().
    const bool untouched = m_order == m_loadedOrder;
    auto rank = [&](int kind) { return untouched ? m_loadedRanks[kind] : m_order.indexOf(kind); };
    v->byLayer = rank(Kind_Layer);
    v->byGroup = rank(Kind_Group);
    v->byPriority = rank(Kind_Priority);
    v->innerToOuter = ui->cbInnerToOuter->isChecked();
    v->byDirection = ui->cbByDirection->isChecked();
    v->reduceTravel = ui->cbReduceTravel->isChecked();
    v->reduceDirChanges = ui->cbReduceDirectionChanges->isChecked();
    v->hideBacklash = ui->cbHideBacklash->isChecked();
    v->optimalEntryPoint = ui->cbChooseBestStart->isChecked();
    v->chooseCorners = ui->cbChooseCorners->isChecked();
    v->allowReverse = ui->cbChooseBestDirection->isChecked();
    v->removeOverlaps = ui->cbRemoveOverlaps->isChecked();
    v->overlapDist = float(ui->sbOverlapDist->value());
    // If no button is checked, the direction already in the record stays.
    for (int d = 0; d < 4; ++d)
        if (directionButton(d)->isChecked())
            v->whichDirection = d;
}

void OptimizationSettingsDialog2::on_OptimizationSettingsDialog2_accepted()
{
    if (!m_record)
        return;
    // A copy is needed because store() overwrites the record in place; the document is reported as
    // modified only if an edited field differs.
    const OptimizeSettings before = *m_record;
    store(m_record);
    if (!sameEditedOptimizeFields(before, *m_record))
        SendLaserEvent(LE_DocumentModified);
}

void OptimizationSettingsDialog2::on_pbOrderByGroup_clicked() { addOrRaise(Kind_Group); }
void OptimizationSettingsDialog2::on_pbOrderByLayer_clicked() { addOrRaise(Kind_Layer); }
void OptimizationSettingsDialog2::on_pbOrderByPriority_clicked() { addOrRaise(Kind_Priority); }

void OptimizationSettingsDialog2::on_pbRemove_clicked()
{
    const int row = ui->lwOpts->currentRow();
    if (row < 0 || row >= m_order.size())
        return;
    // takeItem() hands the item over to the caller, so it has to be deleted here. The same row
    // then leaves m_order to keep both lists aligned.
    delete ui->lwOpts->takeItem(row);
    m_order.remove(row);
}

void OptimizationSettingsDialog2::on_cbByDirection_stateChanged(int arg1)
{
    for (int d = 0; d < 4; ++d)
        directionButton(d)->setEnabled(arg1 != 0);
}

void OptimizationSettingsDialog2::on_cbChooseBestStart_stateChanged(int arg1)
{
    ui->cbChooseCorners->setEnabled(arg1 != 0);
}

void OptimizationSettingsDialog2::on_pbSetAsDefaults_clicked()
{
    if (!m_prefs)
        return;
    // Starts from the current preferences so that fields store() does not write keep their values.
    OptimizeSettings v = OptimizeSettings::fromPrefs(*m_prefs);
    store(&v);
    Prefs &p = *m_prefs;
    p.optimizeByLayer = v.byLayer;
    p.optimizeByGroup = v.byGroup;
    p.optimizeByPriority = v.byPriority;
    p.optimizeWhichDirection = v.whichDirection;
    p.optimizeInnerToOuter = v.innerToOuter;
    p.optimizeByDirection = v.byDirection;
    p.optimizeReduceTravel = v.reduceTravel;
    p.optimizeHideBacklash = v.hideBacklash;
    p.optimizeReduceDirChanges = v.reduceDirChanges;
    p.optimizeOptimalEntryPoint = v.optimalEntryPoint;
    p.optimizeChooseCorners = v.chooseCorners;
    p.optimizeAllowReverse = v.allowReverse;
    p.optimizeRemoveOverlaps = v.removeOverlaps;
    p.optimizeOverlapDist = v.overlapDist;
}

void OptimizationSettingsDialog2::on_pbResetToDefaults_clicked()
{
    clearOrder();
    // Shift asks for the built-in defaults in place of the user's own. Either way only the form
    // changes; the project's record waits for acceptance.
    if (KeyboardModifiers::shiftHeld() || !m_prefs) {
        // A fresh record holds the built-in defaults.
        load(OptimizeSettings());
        ui->cbHideBacklash->setChecked(false);
    } else {
        load(OptimizeSettings::fromPrefs(*m_prefs));
    }
    ui->lblOverlapDist->setEnabled(ui->cbRemoveOverlaps->isChecked());
    ui->sbOverlapDist->setEnabled(ui->cbRemoveOverlaps->isChecked());
}

void OptimizationSettingsDialog2::on_cbHideBacklash_stateChanged(int arg1)
{
    // The order matters: ticking cbChooseBestStart can fire its slot, which enables
    // cbChooseCorners, and the later turn of cbChooseCorners in this loop locks it again.
    // Unticking unlocks the boxes but leaves them ticked.
    QCheckBox *const governed[] = {ui->cbReduceTravel, ui->cbChooseBestStart, ui->cbChooseCorners,
                                   ui->cbChooseBestDirection};
    for (QCheckBox *b : governed) {
        if (arg1 != 0)
            b->setChecked(true);
        b->setEnabled(arg1 == 0);
    }
}

void OptimizationSettingsDialog2::on_cbRemoveOverlaps_stateChanged(int arg1)
{
    ui->lblOverlapDist->setEnabled(arg1 != 0);
    ui->sbOverlapDist->setEnabled(arg1 != 0);
}

void OptimizationSettingsDialog2::keyPressEvent(QKeyEvent *event)
{
    // Other keys must reach QDialog, which handles Escape and Enter.
    if (event->key() != Qt::Key_F1) {
        QDialog::keyPressEvent(event);
        return;
    }
    openHelpPage(m_prefs, helpPage());
}

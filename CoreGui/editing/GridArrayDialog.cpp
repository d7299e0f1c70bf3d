/*
 * Builds a grid of shapes in one of two ways: through an ArrayShape that regenerates itself, or as
 * loose instances held in m_copies. setupMode points m_active at the parameters of the chosen way
 * and gathers the sources and their common box. Edits then reach updatePreview, which clears the
 * last result, reads the controls through writeParams, generates again and shows the total size.
 * Typing a total size runs the other way: countsFromTotals works out counts from it and then calls
 * updatePreview. A new array is the dialog's to delete until commitVirtualArray gives it up.
 */
#include "GridArrayDialog.h"
#include "ui_GridArrayDialog.h"

#include "ArrayShape.h"
#include "DisplayUnits.h"
#include "DisplayUnitsSpinBox.h"
#include "LaserEvent.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"

#include <QShowEvent>

#include <cmath>

namespace {

bool deviceMirrorFlag(const Prefs *prefs, bool y)
{
    return prefs && (y ? prefs->mirrorY : prefs->mirrorX);
}

// A count as the box takes it; a pitch of 0 fits any count, which is no count at all.
int boundedCount(float n)
{
    // Overlapping items can produce a negative count whose magnitude is the wanted one, so the
    // sign is dropped first. NaN and infinity end as 1.
    n = std::fabs(n);
    if (!std::isfinite(n) || n < 1.0f)
        return 1;
    return n > 200.0f ? 200 : int(n);
}

} // namespace

// Turns a total extent into a number of items of size d. c is the distance between centres when
// fromCentre is set, otherwise the gap between facing edges, negative when items overlap. The
// result lies between 1 and 200.
int gridCountForTotal(float total, float d, float c, bool fromCentre)
{
    const float W = total;
    if (d == 0.0f || W <= d)
        return 1;
    if (fromCentre) {
        // No room for a second item, or a zero pitch that would divide by zero below.
        if (W < d + c || c == 0.0f)
            return 1;
        // n items span d + (n - 1) x c. With W 100, d 10 and c 30 this gives 120 / 30 = 4, and 10
        // + 3 x 30 is 100 again.
        return boundedCount(std::floor((std::fabs(c) + W - d) / std::fabs(c)));
    }
    // n items and n - 1 gaps span n x d + (n - 1) x c. With W 100, d 10 and c 5 this gives 105 /
    // 15 = 7, which fills 70 + 30 = 100.
    if (c >= 0.0f)
        return boundedCount(std::floor((c + W) / (c + d)));
    // Here items overlap. With W 100, d 10 and c -5 the quotient is 95 / 5 = 19, spanning 190 - 90
    // = 100. With c -15 each item steps backwards by 5: 85 / -5 is -17, taking off 2 gives -19,
    // and boundedCount makes it 19.
    if (std::fabs(c) <= 2.0f * d) {
        const float q = std::ceil((c + W) / (c + d));
        // A gap of exactly -d puts all items on one spot; the divisor is then 0 and the quotient
        // infinite.
        if (!std::isfinite(q))
            return 1;
        float n = q;
        if (std::fabs(c) > d)
            n -= 2.0f;
        return boundedCount(n);
    }
    return boundedCount(std::floor((std::fabs(c) - 2.0f * d + W) / (d - W)));
}

GridArrayDialog::GridArrayDialog(QWidget *parent, bool virtualByDefault, ArrayShape *editArray, Prefs *prefs)
    : QDialog(parent), ui(std::make_unique<Ui::GridArrayDialog>()), m_prefs(prefs)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // An existing array can only be edited as a virtual one at first, whatever the caller's
    // default says.
    m_virtual = virtualByDefault || editArray;
    if (editArray) {
        m_edited = editArray;
        m_array = editArray;
        m_saved = editArray->params.parametersOnly();
        m_editing = true;
        ui->cbVirtualArray->setChecked(true);
    } else {
        m_array = new ArrayShape;
        m_array->mirrorXAtSetup = deviceMirrorFlag(m_prefs, false);
        m_array->mirrorYAtSetup = deviceMirrorFlag(m_prefs, true);
        // The new array joins the document right away so that its preview is part of it.
        // discardTemporaryArray takes it out again unless it was committed.
        if (CurrentDocument)
            CurrentDocument->addShape(m_array, false);
        ui->cbVirtualArray->setChecked(m_virtual);
    }
}

GridArrayDialog::~GridArrayDialog()
{
    // Clears the preview first, while the array it may belong to still exists. An array that is to
    // survive must have gone through commitVirtualArray before this point.
    on_GridArrayDialog_cancelled();
    discardTemporaryArray();
}

QVector<Shape *> GridArrayDialog::activeSources() const
{
    if (m_virtual)
        return m_array ? m_array->sources() : QVector<Shape *>();
    return m_copies.sources;
}

void GridArrayDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window.
    // Setting up again then would overwrite what the user has entered.
    if (event->spontaneous())
        return;
    setupMode(true);
    updatePreview();
}

void GridArrayDialog::setupMode(bool init)
{
    // The stored choice replaces the constructor's default when preferences exist. setChecked
    // emits no clicked signal, so the mode switch slot does not run.
    if (init && !m_editing && m_prefs)
        ui->cbVirtualArray->setChecked(m_prefs->gridArrayCreateVirtual);
    m_virtual = ui->cbVirtualArray->isChecked();
    if (m_virtual) {
        if (!m_array)
            return;
        m_active = &m_array->params;
        // The selection is added only while the array is empty, so switching modes back and forth
        // does not add the same sources twice.
        if (!m_editing && m_array->sources().isEmpty() && CurrentSelection)
            for (Shape *s : CurrentSelection->shapes)
                m_array->addSource(s, true);
        if (m_array->sources().isEmpty())
            return;
        m_array->regenerate(true);
    } else {
        m_active = &m_copies;
        m_copies.lastMirrorX = deviceMirrorFlag(m_prefs, false);
        m_copies.lastMirrorY = deviceMirrorFlag(m_prefs, true);
        m_copies.sources.clear();
        if (m_editing && m_edited)
            m_copies.sources = m_edited->sources();
        else if (CurrentSelection)
            m_copies.sources = CurrentSelection->shapes;
        if (m_copies.sources.isEmpty())
            return;
    }
    const QVector<Shape *> sources = activeSources();
    // first() needs a non-empty list; both branches above have returned already if there were no
    // sources.
    m_sourceBounds = sources.first()->boundingBox();
    for (int i = 1; i < sources.size(); ++i)
        m_sourceBounds.include(sources.at(i)->boundingBox());
    // A mode switch ends here and keeps the values in the controls; only the first setup fills
    // them.
    if (!init)
        return;
    for (QDoubleSpinBox *box : {ui->sbColSpacing, ui->sbRowSpacing, ui->sbColShift, ui->sbRowShift})
        SetupDistanceSpinBox(box, -3000, 3000, 1, 3);
    if (m_editing) {
        // Blocks the preview while the controls are filled one by one. Otherwise the first change
        // would run writeParams and overwrite the very parameters still being read.
        m_updating = true;
        fillFromParams(*m_active);
        ui->cbSelectResults->hide();
        ui->cbGroupResults->hide();
        if (m_prefs) {
            ui->cbSelectResults->setChecked(m_prefs->gridArraySelectResults);
            ui->cbGroupResults->setChecked(m_prefs->gridArrayGroupResults);
        }
        m_updating = false;
    } else {
        fillFromPrefs();
    }
}

void GridArrayDialog::fillFromParams(const ArrayParams &p)
{
    ui->sbCols->setValue(p.numCols);
    ui->sbRows->setValue(p.numRows);
    ui->sbColSpacing->setValue(p.colSpace * DistanceScale);
    ui->sbRowSpacing->setValue(p.rowSpace * DistanceScale);
    ui->sbColShift->setValue(p.colShift * DistanceScale);
    ui->sbRowShift->setValue(p.rowShift * DistanceScale);
    (p.colSpaceFromCenter ? ui->rbColSpaceCenters : ui->rbColSpaceEdges)->setChecked(true);
    (p.rowSpaceFromCenter ? ui->rbRowSpaceCenters : ui->rbRowSpaceEdges)->setChecked(true);
    // Set directly, because the stored spacing already matches the radio button and must not be
    // converted by setColumnSpacingMode.
    m_colCentres = p.colSpaceFromCenter;
    m_rowCentres = p.rowSpaceFromCenter;
    ui->cbColReverse->setChecked(p.colReverseDir);
    ui->cbRowReverse->setChecked(p.rowReverseDir);
    ui->cbColShiftHalf->setChecked(p.colShiftByHalf);
    ui->cbRowShiftHalf->setChecked(p.rowShiftByHalf);
    ui->cbColMirrorAltsX->setChecked(p.colXMirror);
    ui->cbColMirrorAltsY->setChecked(p.colYMirror);
    ui->cbRowMirrorAltsX->setChecked(p.rowXMirror);
    ui->cbRowMirrorAltsY->setChecked(p.rowYMirror);
    ui->cbRandomOrientation->setChecked(p.randomRotation);
    ui->sbRandomSeed->setValue(p.randomSeed);
    ui->cbIncVariableText->setChecked(p.incVariableText);
    ui->sbVariableInc->setValue(p.incAmount);
    // Set by hand, as setChecked does not emit the clicked signal that normally updates this box.
    // The state-changed slots for the boxes below stay silent too when the state was the same
    // before.
    ui->sbVariableInc->setEnabled(p.incVariableText);
    ui->sbColShift->setEnabled(!p.colShiftByHalf);
    ui->sbRowShift->setEnabled(!p.rowShiftByHalf);
    ui->sbRandomSeed->setEnabled(p.randomRotation);
}

void GridArrayDialog::fillFromPrefs()
{
    // The value-changed slots run here and rebuild the preview as the boxes are set.
    const Prefs defaults;
    const Prefs &p = m_prefs ? *m_prefs : defaults;
    ui->sbColSpacing->setValue(p.gridArrayXSpace * DistanceScale);
    ui->sbRowSpacing->setValue(p.gridArrayYSpace * DistanceScale);
    ui->cbColReverse->setChecked(p.gridArrayXReverse);
    ui->cbRowReverse->setChecked(p.gridArrayYReverse);
    (p.gridArrayBetweenCentersX ? ui->rbColSpaceCenters : ui->rbColSpaceEdges)->setChecked(true);
    (p.gridArrayBetweenCentersY ? ui->rbRowSpaceCenters : ui->rbRowSpaceEdges)->setChecked(true);
    m_colCentres = p.gridArrayBetweenCentersX;
    m_rowCentres = p.gridArrayBetweenCentersY;
    ui->cbColShiftHalf->setChecked(p.gridArrayXShiftByHalf);
    ui->cbRowShiftHalf->setChecked(p.gridArrayYShiftByHalf);
    ui->cbRandomOrientation->setChecked(p.gridArrayRandomOrientation);
    ui->sbRandomSeed->setValue(p.gridArrayRandomSeed);
    ui->sbRandomSeed->setEnabled(p.gridArrayRandomOrientation);
    ui->cbSelectResults->setChecked(p.gridArraySelectResults);
    ui->cbGroupResults->setChecked(p.gridArrayGroupResults);
    // accept stores the half-shift choices but no shift distances, so these start at 0.
    ui->sbColShift->setValue(0);
    ui->sbRowShift->setValue(0);
}

// The inverse of fillFromParams: lengths are divided by DistanceScale here and multiplied there,
// so the parameters do not depend on the unit shown.
void GridArrayDialog::writeParams(ArrayParams *p) const
{
    p->numCols = ui->sbCols->value();
    p->numRows = ui->sbRows->value();
    p->colSpace = float(ui->sbColSpacing->value()) / DistanceScale;
    p->rowSpace = float(ui->sbRowSpacing->value()) / DistanceScale;
    p->colShift = float(ui->sbColShift->value()) / DistanceScale;
    p->rowShift = float(ui->sbRowShift->value()) / DistanceScale;
    p->colSpaceFromCenter = ui->rbColSpaceCenters->isChecked();
    p->rowSpaceFromCenter = ui->rbRowSpaceCenters->isChecked();
    p->colReverseDir = ui->cbColReverse->isChecked();
    p->rowReverseDir = ui->cbRowReverse->isChecked();
    p->colShiftByHalf = ui->cbColShiftHalf->isChecked();
    p->rowShiftByHalf = ui->cbRowShiftHalf->isChecked();
    p->colXMirror = ui->cbColMirrorAltsX->isChecked();
    p->colYMirror = ui->cbColMirrorAltsY->isChecked();
    p->rowXMirror = ui->cbRowMirrorAltsX->isChecked();
    p->rowYMirror = ui->cbRowMirrorAltsY->isChecked();
    p->randomRotation = ui->cbRandomOrientation->isChecked();
    p->randomSeed = ui->sbRandomSeed->value();
    p->incVariableText = ui->cbIncVariableText->isChecked();
    p->incAmount = ui->sbVariableInc->value();
}

// Also the first step of each preview. It clears the mode named by m_virtual, so it has to run
// before that flag changes.
void GridArrayDialog::on_GridArrayDialog_cancelled()
{
    if (m_virtual) {
        if (m_array)
            m_array->params.clearInstances();
        return;
    }
    // Copies leave the document before clearInstances, while the list still names them.
    if (CurrentDocument)
        for (Shape *copy : qAsConst(m_copies.instances))
            CurrentDocument->removeShape(copy, true);
    m_copies.clearInstances();
}

void GridArrayDialog::updatePreview()
{
    if (m_updating)
        return;
    on_GridArrayDialog_cancelled();
    if (activeSources().isEmpty() || !m_active)
        return;
    // Comes after the clearing and before generating, since both modes generate from *m_active.
    writeParams(m_active);
    Rect2 result;
    if (m_virtual) {
        m_array->markContentChanged();
        m_array->invalidate();
        m_array->regenerate(true);
        result = m_array->boundingBox();
    } else {
        // The total size covers the sources as well as the generated copies.
        result = m_sourceBounds;
        m_copies.generateInstances(false);
        for (Shape *copy : qAsConst(m_copies.instances)) {
            if (CurrentDocument)
                CurrentDocument->addShape(copy, true);
            result.include(copy->boundingBox());
        }
    }
    const double width = double(result.width * DistanceScale);
    const double height = double(result.height * DistanceScale);
    if (m_followTotals) {
        // Without the blockers the new totals would call countsFromTotals, which would change the
        // counts again.
        const QSignalBlocker blockWidth(ui->sbTotalWidth);
        const QSignalBlocker blockHeight(ui->sbTotalHeight);
        ui->sbTotalWidth->setValue(width);
        ui->sbTotalHeight->setValue(height);
    }
    // The count is rows times columns, so a 3 x 4 grid shows 12, with the source position
    // included.
    ui->lblTotalSize->setText(tr("Total Size: %1 %3 x %2 %3  (Count: %4)")
                                      .arg(width)
                                      .arg(height)
                                      .arg(DistanceUnitLabel)
                                      .arg(m_active->numRows * m_active->numCols));
    SendLaserEvent(LE_Repaint);
}

void GridArrayDialog::countsFromTotals()
{
    if (!m_active)
        return;
    float width = float(ui->sbTotalWidth->value()) / DistanceScale;
    // Shifted rows make the grid wider, so a positive row shift is taken off before the columns
    // are counted. A width of 120 with a shift of 20 leaves 100, which holds 7 columns of width 10
    // at gaps of 5. Column shifts reduce the height in the same way.
    if (m_active->rowShift > 0)
        width -= m_active->rowShift;
    float height = float(ui->sbTotalHeight->value()) / DistanceScale;
    if (m_active->colShift > 0)
        height -= m_active->colShift;
    const int cols = gridCountForTotal(width, m_sourceBounds.width, m_active->colSpace, m_active->colSpaceFromCenter);
    const int rows = gridCountForTotal(height, m_sourceBounds.height, m_active->rowSpace, m_active->rowSpaceFromCenter);
    {
        // Both counts change silently so that one preview follows with the new pair, not one in
        // between with a new column count and an old row count.
        const QSignalBlocker blockCols(ui->sbCols);
        const QSignalBlocker blockRows(ui->sbRows);
        ui->sbCols->setValue(cols);
        ui->sbRows->setValue(rows);
    }
    // The totals keep what the user typed; the size text shows the real size.
    m_followTotals = false;
    updatePreview();
    m_followTotals = true;
}

void GridArrayDialog::setColumnSpacingMode(bool centres)
{
    // Clicking the button that is already active emits clicked again; without this check the width
    // would be added a second time.
    if (centres == m_colCentres)
        return;
    m_colCentres = centres;
    // Converts the value so that the layout stays the same: a gap of 5 between sources 10 wide
    // becomes a centre distance of 15, and back. The flag holds off the preview until the number
    // and the mode agree.
    m_updating = true;
    const double width = double(m_sourceBounds.width * DistanceScale);
    ui->sbColSpacing->setValue(ui->sbColSpacing->value() + (centres ? width : -width));
    m_updating = false;
    updatePreview();
}

void GridArrayDialog::setRowSpacingMode(bool centres)
{
    if (centres == m_rowCentres)
        return;
    m_rowCentres = centres;
    m_updating = true;
    const double height = double(m_sourceBounds.height * DistanceScale);
    ui->sbRowSpacing->setValue(ui->sbRowSpacing->value() + (centres ? height : -height));
    m_updating = false;
    updatePreview();
}

// Gives up the array without deleting it. The pointer is dropped in either case, so the caller
// needs its own before calling; after that the destructor leaves the array alone.
void GridArrayDialog::commitVirtualArray(bool remove)
{
    if (remove && m_array && CurrentDocument)
        CurrentDocument->removeShape(m_array, true);
    m_array = nullptr;
}

void GridArrayDialog::restoreVirtualArray()
{
    on_GridArrayDialog_cancelled();
    discardTemporaryArray();
}

void GridArrayDialog::discardTemporaryArray()
{
    // An edited array belongs to the document and is never deleted here.
    if (m_editing || !m_array)
        return;
    // Instances go first, then the document's reference, then the array itself.
    m_array->params.clearInstances();
    if (CurrentDocument)
        CurrentDocument->removeShape(m_array, true);
    delete m_array;
    m_array = nullptr;
}

void GridArrayDialog::on_cbVirtualArray_clicked()
{
    const bool virtualChecked = ui->cbVirtualArray->isChecked();
    // Grouping and selecting results apply to loose copies only.
    ui->cbGroupResults->setEnabled(!virtualChecked);
    ui->cbSelectResults->setEnabled(!virtualChecked);
    // Shrinks the array to a single cell so that its old grid does not stay visible in the other
    // mode. Switching back to virtual restores the counts, as updatePreview reads them from the
    // boxes.
    if (m_array) {
        m_array->params.numCols = 1;
        m_array->params.numRows = 1;
        m_array->regenerate(true);
    }
    // The checkbox has already flipped but m_virtual still names the old mode, so this clears the
    // old preview. setupMode then takes over the new mode.
    on_GridArrayDialog_cancelled();
    setupMode(false);
    updatePreview();
}

void GridArrayDialog::accept()
{
    // A single cell is not an array, so the user is asked first. No keeps the dialog open; Yes
    // goes on to a normal accept with the counts still at 1.
    if (m_virtual && m_active && m_active->numCols == 1 && m_active->numRows == 1) {
        const QString text = m_editing
                                     ? tr("A virtual array cannot be of 1x1 size.\nIf you continue, the virtual array "
                                          "will be removed.\nAre you sure you want to continue?\nClick Yes to "
                                          "continue and remove.\nClick No to return and alter the size.")
                                     : tr("A virtual array cannot be of 1x1 size.\nIf you continue, no virtual array "
                                          "will be created.\nAre you sure you want to continue?\nClick Yes to cancel "
                                          "array creation.\nClick No to return and alter the size.");
        if (!ShowWarningMessage(tr("Invalid virtual array size"), text, true, false, this))
            return;
    }
    // Preferences are written only on acceptance, so a cancelled dialog leaves them as they were.
    if (Prefs *p = m_prefs) {
        p->gridArrayBetweenCentersX = ui->rbColSpaceCenters->isChecked();
        p->gridArrayBetweenCentersY = ui->rbRowSpaceCenters->isChecked();
        p->gridArrayXSpace = float(ui->sbColSpacing->value()) / DistanceScale;
        p->gridArrayYSpace = float(ui->sbRowSpacing->value()) / DistanceScale;
        p->gridArrayXReverse = ui->cbColReverse->isChecked();
        p->gridArrayYReverse = ui->cbRowReverse->isChecked();
        p->gridArrayCreateVirtual = ui->cbVirtualArray->isChecked();
        p->gridArrayXShiftByHalf = ui->cbColShiftHalf->isChecked();
        p->gridArrayYShiftByHalf = ui->cbRowShiftHalf->isChecked();
        p->gridArrayRandomOrientation = ui->cbRandomOrientation->isChecked();
        p->gridArrayRandomSeed = ui->sbRandomSeed->value();
        // Both boxes are hidden while an array is edited, so their state is not a choice the user
        // made.
        if (!m_editing) {
            p->gridArraySelectResults = ui->cbSelectResults->isChecked();
            p->gridArrayGroupResults = ui->cbGroupResults->isChecked();
        }
    }
    PostLaserEvent(LE_StoreWindowState);
    QDialog::accept();
}

void GridArrayDialog::on_GridArrayDialog_accepted() {}
// These slots also run when code sets a value, so filling the controls relies on m_updating or
// signal blockers to keep previews from running midway.
void GridArrayDialog::on_sbCols_valueChanged(int) { updatePreview(); }
void GridArrayDialog::on_sbRows_valueChanged(int) { updatePreview(); }
void GridArrayDialog::on_sbTotalWidth_valueChanged(double) { countsFromTotals(); }
void GridArrayDialog::on_sbTotalHeight_valueChanged(double) { countsFromTotals(); }
void GridArrayDialog::on_sbColSpacing_valueChanged(double) { updatePreview(); }
void GridArrayDialog::on_sbRowSpacing_valueChanged(double) { updatePreview(); }
void GridArrayDialog::on_rbColSpaceCenters_clicked(bool checked) { setColumnSpacingMode(checked); }
// The edge buttons pass the opposite value, because the argument means centre distance.
void GridArrayDialog::on_rbColSpaceEdges_clicked(bool checked) { setColumnSpacingMode(!checked); }
void GridArrayDialog::on_rbRowSpaceCenters_clicked(bool checked) { setRowSpacingMode(checked); }
void GridArrayDialog::on_rbRowSpaceEdges_clicked(bool checked) { setRowSpacingMode(!checked); }
void GridArrayDialog::on_cbColReverse_clicked() { updatePreview(); }
void GridArrayDialog::on_cbColMirrorAltsX_clicked() { updatePreview(); }
void GridArrayDialog::on_cbColMirrorAltsY_clicked() { updatePreview(); }
void GridArrayDialog::on_cbRowReverse_clicked() { updatePreview(); }
void GridArrayDialog::on_cbRowMirrorAltsX_clicked() { updatePreview(); }
void GridArrayDialog::on_cbRowMirrorAltsY_clicked() { updatePreview(); }
void GridArrayDialog::on_sbColShift_valueChanged(double) { updatePreview(); }
void GridArrayDialog::on_sbRowShift_valueChanged(double) { updatePreview(); }
void GridArrayDialog::on_sbVariableInc_valueChanged(int) { updatePreview(); }
void GridArrayDialog::on_sbRandomSeed_valueChanged(int) { updatePreview(); }

void GridArrayDialog::on_cbIncVariableText_clicked(bool checked)
{
    ui->sbVariableInc->setEnabled(checked);
    updatePreview();
}

void GridArrayDialog::on_cbColShiftHalf_stateChanged(int state)
{
    // A half shift replaces the typed distance, so the box is locked while it is on. State 0 is
    // unchecked.
    ui->sbColShift->setEnabled(state == 0);
    updatePreview();
}

void GridArrayDialog::on_cbRowShiftHalf_stateChanged(int state)
{
    ui->sbRowShift->setEnabled(state == 0);
    updatePreview();
}

void GridArrayDialog::on_cbRandomOrientation_stateChanged(int state)
{
    // The seed matters only while random orientation is on.
    ui->sbRandomSeed->setEnabled(state != 0);
    updatePreview();
}

/*
 * Runs the slot resizing window: it filters the selection, feeds the sizes from the boxes to the
 * resizer and records the outcome for undo. setSelection has to come before the window is shown,
 * because the first showEvent scans the shapes it analysed. After that a changed size or tolerance
 * goes to the resizer in millimetres, followed by a new scan and a repaint. Apply commits and then
 * analyses the shapes that now stand, so the window can go on working; the boxes' values outlive
 * it through remembered.
 */
#include "SlotResizerDialog.h"
#include "ui_SlotResizerDialog.h"

#include "DisplayUnits.h"
#include "DisplayUnitsSpinBox.h"
#include "LaserEvent.h"
#include "Shape.h"
#include "UndoAddNewShapes.h"
#include "UndoChangeSelection.h"
#include "UndoDeleteShapes.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QProgressDialog>

SlotResizerDialog::Remembered &SlotResizerDialog::remembered()
{
    // One set for the program run: the constructor reads it and the destructor writes it, without
    // the display scale, so the sizes survive a change of display unit between two openings.
    static Remembered values;
    return values;
}

SlotResizerDialog::SlotResizerDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::SlotResizerDialog>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    for (QLabel *label : {ui->lblOldUnits, ui->lblNewUnits, ui->lblTolUnits})
        label->setText(DistanceUnitLabel);
    const Remembered &r = remembered();
    // Set before the boxes are, so their value-changed slots find the resizer ready.
    m_resizer.tolerance = r.tolerance;
    m_resizer.newSize = r.newSize;
    m_resizer.oldSize = r.oldSize;
    // The blockers last until the constructor ends. setupUi has connected the slots by then, and
    // without the blockers filling the boxes would start scans before there is a selection.
    const QSignalBlocker blockOld(ui->sbOldSize);
    const QSignalBlocker blockNew(ui->sbNewSize);
    const QSignalBlocker blockTolerance(ui->sbTolerance);
    if (DisplayUnitsIndex >= 2) {
        SetupDistanceSpinBox(ui->sbOldSize, 0, 200, 0.5f, 3);
        SetupDistanceSpinBox(ui->sbNewSize, 0, 200, 0.5f, 3);
        SetupDistanceSpinBox(ui->sbTolerance, 0, 5, 0.05f, 3);
    }
    ui->sbOldSize->setValue(double(r.oldSize * DistanceScale));
    ui->sbNewSize->setValue(double(r.newSize * DistanceScale));
    ui->sbTolerance->setValue(double(r.tolerance * DistanceScale));
}

SlotResizerDialog::~SlotResizerDialog()
{
    Remembered &r = remembered();
    r.tolerance = float(ui->sbTolerance->value()) / DistanceScale;
    r.newSize = float(ui->sbNewSize->value()) / DistanceScale;
    r.oldSize = float(ui->sbOldSize->value()) / DistanceScale;
}

void SlotResizerDialog::setSelection(const QVector<Shape *> &shapes)
{
    m_working.clear();
    bool grouped = false;
    bool unsupported = false;
    bool open = false;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        if (s->type() == Shape::Kind_Group) {
            // Groups are refused as a whole; their members are not looked at.
            grouped = true;
        } else if (s->testUser(Shape::locked) || (s->type() != Shape::Kind_Path && s->type() != Shape::Kind_Rect)) {
            unsupported = true;
        } else {
            m_working.append(s);
            if (!s->isClosed())
                open = true;
        }
    }
    if (grouped || unsupported || open) {
        QString text = tr("Your selection contains the following unsupported items:\n");
        if (grouped)
            text += tr("- Grouped shapes") + QLatin1Char('\n');
        if (unsupported)
            text += tr("- Shapes that are not paths or rectangles") + QLatin1Char('\n');
        if (open)
            text += tr("- Shapes that are not closed") + QLatin1Char('\n');
        ui->lblStatus->setText(text);
    }
    QProgressDialog progress(QCoreApplication::translate("CutBuilder", "Computing Inner/Outer shapes..."), QString(),
                             0, 1000, this);
    progress.setWindowModality(Qt::WindowModal);
    // Shown by hand, since no progress value is set that would make the dialog appear by itself.
    progress.show();
    m_resizer.analyzeShapes(m_working);
    progress.close();
}

QVector<Shape *> SlotResizerDialog::commit()
{
    QVector<Shape *> result;
    // Nothing to change: no undo group is opened and the working list stands.
    if (!m_resizer.resizedShapes(result))
        return m_working;
    QVector<Shape *> replaced;
    QVector<Shape *> added;
    const QVector<Shape *> analysed = m_resizer.shapes;
    for (int i = 0; i < result.size() && i < analysed.size(); ++i) {
        // result runs parallel to the analysed shapes, and a shape left as it is comes back as the
        // same pointer. Of three shapes with the second resized, one is replaced and one added.
        if (result.at(i) != analysed.at(i)) {
            replaced.append(analysed.at(i));
            added.append(result.at(i));
        }
    }
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(tr("Resize Slots"));
    // The replacements are added before they are selected, and the originals are deleted after the
    // selection has moved off them.
    GlobalUndoManager.addUndo(new UndoAddNewShapes(added));
    GlobalUndoManager.addUndo(new UndoChangeSelection(result));
    GlobalUndoManager.addUndo(new UndoDeleteShapes(replaced, false));
    GlobalUndoManager.endGroup();
    return result;
}

void SlotResizerDialog::finish()
{
    commit();
}

void SlotResizerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    m_resizer.scanSlots();
    SendLaserEvent(LE_Repaint);
}

void SlotResizerDialog::on_pbApply_clicked()
{
    // The replaced shapes have left the document, so the working list has to be built anew from
    // what commit returns.
    setSelection(commit());
    m_resizer.scanSlots();
    SendLaserEvent(LE_Repaint);
}

void SlotResizerDialog::on_sbOldSize_valueChanged(double arg1)
{
    m_resizer.oldSize = float(arg1) / DistanceScale;
    m_resizer.scanSlots();
    SendLaserEvent(LE_Repaint);
}

void SlotResizerDialog::on_sbNewSize_valueChanged(double arg1)
{
    m_resizer.newSize = float(arg1) / DistanceScale;
    m_resizer.scanSlots();
    SendLaserEvent(LE_Repaint);
}

void SlotResizerDialog::on_sbTolerance_valueChanged(double arg1)
{
    m_resizer.setTolerance(float(arg1) / DistanceScale);
    m_resizer.scanSlots();
    SendLaserEvent(LE_Repaint);
}

void SlotResizerDialog::on_rbSlotDepth_clicked(bool checked)
{
    if (checked)
        m_resizer.setMode(SlotResizer::Mode_SlotDepth);
}

void SlotResizerDialog::on_rbSlotWidth_clicked(bool checked)
{
    if (checked)
        m_resizer.setMode(SlotResizer::Mode_SlotWidth);
}

void SlotResizerDialog::on_rbTabHeight_clicked(bool checked)
{
    if (checked)
        m_resizer.setMode(SlotResizer::Mode_TabHeight);
}

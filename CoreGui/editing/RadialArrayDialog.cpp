/*
 * Keeps a live preview of a circular array: when a value that shapes it changes, the copies of the
 * last preview leave the document and new ones are generated. loadSettings takes the current
 * selection as sources on opening, fills the boxes and starts the first preview. Start, end, step
 * and count depend on one another, and m_updating keeps boxes set by code from causing rebuilds or
 * loops. accept stores the values and leaves the copies in place, while rejection and destruction
 * remove them.
 */
#include "RadialArrayDialog.h"
#include "ui_RadialArrayDialog.h"

#include "LaserEvent.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeList.h"

#include <QShowEvent>

RadialArrayDialog::RadialArrayDialog(Prefs *prefs, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::RadialArrayDialog>()), m_prefs(prefs)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_updating = false;
    updatePreview();
}

RadialArrayDialog::~RadialArrayDialog()
{
    // Copies still listed in m_params are deleted here, so whoever keeps an accepted preview must
    // have taken them out of the list before the dialog goes.
    on_buttonBox_rejected();
}

void RadialArrayDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised dialog must not take the selection again: the sources would
    // be listed twice and every copy made twice.
    if (event->spontaneous())
        return;
    loadSettings();
}

void RadialArrayDialog::loadSettings()
{
    on_buttonBox_rejected();
    m_params.sources = CurrentSelection ? CurrentSelection->shapes : QVector<Shape *>();
    if (m_params.sources.isEmpty())
        return;
    const Point2 centre = Shape::unionOfBounds(m_params.sources).center();
    const Prefs defaults;
    const Prefs &p = m_prefs ? *m_prefs : defaults;
    // Held over the next boxes so that their signals build no preview from half-loaded values. It
    // is released before the end angle is set, and the explicit calls below cover an end value
    // that did not change and so sent no signal.
    m_updating = true;
    ui->sbStart->setValue(double(p.radialArrayStart));
    ui->sbCopies->setValue(p.radialArrayNumCopies);
    ui->cbRotateObjects->setChecked(p.radialArrayRotateCopies);
    ui->cbUseLastSelected->setChecked(p.radialArrayUseLastAsCenter);
    ui->cbSelectResults->setChecked(p.radialArraySelectResults);
    ui->cbGroupResults->setChecked(p.radialArrayGroupResults);
    // Millimetres whatever the display unit: the centre is a point on the bed.
    ui->sbCenterX->setValue(double(centre.x));
    ui->sbCenterY->setValue(double(centre.y));
    m_updating = false;
    ui->sbEnd->setValue(double(p.radialArrayEnd));
    showStep();
    updatePreview();
}

void RadialArrayDialog::showStep()
{
    const bool wasUpdating = m_updating;
    m_updating = true;
    // Start 0, end 360 and 4 copies give a step of 90. The flag is put back to what it was, not to
    // false, because loadSettings reaches this through on_sbStart_valueChanged while it still
    // holds the flag.
    const float span = float(ui->sbEnd->value()) - float(ui->sbStart->value());
    ui->sbStep->setValue(double(span / float(ui->sbCopies->value())));
    m_updating = wasUpdating;
}

void RadialArrayDialog::updatePreview()
{
    if (m_updating)
        return;
    on_buttonBox_rejected();
    if (m_params.sources.isEmpty())
        return;
    m_params.startAngle = float(ui->sbStart->value());
    m_params.endAngle = float(ui->sbEnd->value());
    m_params.numCopies = ui->sbCopies->value();
    m_params.centerX = float(ui->sbCenterX->value());
    m_params.centerY = float(ui->sbCenterY->value());
    m_params.rotateCopies = ui->cbRotateObjects->isChecked();
    m_params.useLastAsCenter = ui->cbUseLastSelected->isChecked();
    m_params.incVariableText = ui->cbIncVariableText->isChecked();
    m_params.incAmount = ui->sbIncrementBy->value();
    m_params.generateCopies();
    if (CurrentDocument)
        for (Shape *copy : qAsConst(m_params.copies))
            CurrentDocument->addShape(copy, true);
    SendLaserEvent(LE_Repaint);
}

void RadialArrayDialog::on_buttonBox_rejected()
{
    if (CurrentDocument) {
        for (Shape *copy : qAsConst(m_params.copies)) {
            // Unlink, remove, and then free: discardCopies comes last because the document still
            // holds these pointers until the loop is done.
            CurrentDocument->removeLinkedShape(copy);
            CurrentDocument->removeShape(copy, true);
        }
    }
    m_params.discardCopies();
}

void RadialArrayDialog::accept()
{
    if (Prefs *p = m_prefs) {
        p->radialArrayStart = float(ui->sbStart->value());
        p->radialArrayEnd = float(ui->sbEnd->value());
        p->radialArrayNumCopies = ui->sbCopies->value();
        p->radialArrayRotateCopies = ui->cbRotateObjects->isChecked();
        p->radialArrayUseLastAsCenter = ui->cbUseLastSelected->isChecked();
        p->radialArraySelectResults = ui->cbSelectResults->isChecked();
        p->radialArrayGroupResults = ui->cbGroupResults->isChecked();
    }
    PostLaserEvent(LE_DeviceChanged);
    QDialog::accept();
}

void RadialArrayDialog::on_sbStart_valueChanged(double)
{
    showStep();
    updatePreview();
}

void RadialArrayDialog::on_sbEnd_valueChanged(double end)
{
    if (m_updating)
        return;
    m_updating = true;
    ui->sbStep->setValue(double((float(end) - float(ui->sbStart->value())) / float(ui->sbCopies->value())));
    m_updating = false;
    updatePreview();
}

void RadialArrayDialog::on_sbStep_valueChanged(double)
{
    if (m_updating)
        return;
    m_updating = true;
    // The count stays and the end moves: start 10, step 30 and 6 copies give an end of 190. The
    // flag stops on_sbEnd_valueChanged from recomputing the step that was just entered.
    ui->sbEnd->setValue(double(float(ui->sbStart->value()) + float(ui->sbStep->value()) * float(ui->sbCopies->value())));
    m_updating = false;
    updatePreview();
}

void RadialArrayDialog::on_sbCopies_valueChanged(int)
{
    if (m_updating)
        return;
    // A new count keeps the arc and changes the step: over 0 to 360 it goes from 90 to 60 when 4
    // copies become 6.
    showStep();
    updatePreview();
}

void RadialArrayDialog::on_sbCenterX_valueChanged(double) { updatePreview(); }
void RadialArrayDialog::on_sbCenterY_valueChanged(double) { updatePreview(); }
void RadialArrayDialog::on_cbUseLastSelected_clicked(bool) { updatePreview(); }
void RadialArrayDialog::on_cbRotateObjects_clicked(bool) { updatePreview(); }
void RadialArrayDialog::on_cbIncVariableText_stateChanged(int) { updatePreview(); }
void RadialArrayDialog::on_sbIncrementBy_valueChanged(int) { updatePreview(); }

/*
 * Previews an offset of the selection by running a builder and placing its results in the document
 * as temporary shapes. Changes to the distance, direction, corners or outer-only choice lead to
 * Preview(), which drops the previous results before it computes new ones. The busy flag keeps the
 * form's own setup, and a run already going, from starting another. Distances are handled in
 * millimetres throughout, whatever unit the entry shows. Saving the settings clears the previews
 * first, and the destructor clears those that are left.
 */
#include "OffsetDialog.h"
#include "ui_OffsetDialog.h"

#include "DisplayUnits.h"
#include "LaserEvent.h"
#include "OffsetBuilder.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"

#include <QTimer>

#include <cmath>

OffsetDialog::OffsetDialog(Prefs *prefs, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::OffsetDialog>()), m_builder(std::make_unique<OffsetBuilder>()),
      m_prefs(prefs)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Filling the distance entry below can fire its text slot, which would otherwise preview with
    // a half-filled form.
    m_busy = true;
    ui->sbDistance->setRange(0.0f, 1000.0f, 1.0f, 2, QNumEntry::Units_Millimetres);
    ui->sbDistance->setRange(0.0f, 40.0f, 0.0625f, 4, QNumEntry::Units_Inches);
    // Without preferences, a default-built record supplies the starting choices.
    Prefs fallback;
    const Prefs &p = prefs ? *prefs : fallback;
    ui->rbOutward->setChecked(p.offsetDirection == 0);
    ui->rbInward->setChecked(p.offsetDirection == 1);
    ui->rbBoth->setChecked(p.offsetDirection == 2);
    ui->rbRoundCorner->setChecked(p.offsetCorners == 0);
    ui->rbSquareCorner->setChecked(p.offsetCorners == 1);
    ui->rbMiteredCorner->setChecked(p.offsetCorners == 2);
    ui->cbOuterOnly->setChecked(p.offsetOuterOnly);
    ui->cbSelectResult->setChecked(p.offsetSelectOutput);
    ui->cbDeleteOriginal->setChecked(p.offsetDeleteOriginals);
    ui->cbOptimize->setChecked(p.offsetOptimizeOutput);
    const bool inches = DisplayUnitsIndex >= 2;
    ui->sbDistance->setUnits(inches ? QNumEntry::Units_Inches : QNumEntry::Units_Millimetres);
    // The stored distance is in millimetres even when the entry displays inches, so the unit is
    // named here.
    ui->sbDistance->setValueInUnits(p.offsetDistance, QNumEntry::Units_Millimetres);
    m_busy = false;
    // The first preview waits for the event loop; with the dialog as context, the timer does
    // nothing if the dialog is gone by then.
    QTimer::singleShot(10, this, &OffsetDialog::Preview);
}

OffsetDialog::~OffsetDialog()
{
    removePreviews();
}

float OffsetDialog::distanceInMillimetres()
{
    return ui->sbDistance->valueInUnits(QNumEntry::Units_Millimetres, true);
}

void OffsetDialog::removePreviews()
{
    // Iterates by reference so that the member slots themselves are nulled, which makes a second
    // call harmless. Each shape leaves the document before it is deleted, so that the document
    // isn't left pointing at freed memory.
    for (Shape *&preview : m_preview) {
        if (!preview)
            continue;
        if (CurrentDocument)
            CurrentDocument->removeShape(preview, true);
        delete preview;
        preview = nullptr;
    }
}

void OffsetDialog::Preview()
{
    if (m_busy)
        return;
    m_busy = true;
    removePreviews();
    const float distance = distanceInMillimetres();
    // Remembered so that on_sbDistance_editingFinished() can tell whether this value has been
    // previewed already.
    m_lastDistance = distance;
    // The sign carries the direction: 5 mm gives 5 for outward and -5 for inward. "Both" starts
    // with 5 and flips to -5 for the second pass.
    m_builder->distance = ui->rbInward->isChecked() ? -distance : distance;
    const bool both = ui->rbBoth->isChecked();
    m_builder->cornerStyle = ui->rbSquareCorner->isChecked()    ? OffsetBuilder::Corner_Square
                             : ui->rbMiteredCorner->isChecked() ? OffsetBuilder::Corner_Miter
                                                                : OffsetBuilder::Corner_Round;
    // The sources are the selection when the dialog first previews; the canvas only pans
    // meanwhile, so later previews keep them.
    if (!m_sourcesTaken) {
        // Set even when there is no selection, so a selection appearing later is not picked up.
        m_sourcesTaken = true;
        if (CurrentSelection)
            m_builder->inputs = CurrentSelection->shapes;
    }
    m_builder->outerOnly = ui->cbOuterOnly->isChecked();
    for (int i = 0; i < (both ? 2 : 1); ++i) {
        if (i == 1)
            m_builder->distance = -m_builder->distance;
        // Cleared before the run so that a run without a result leaves an empty slot, and again
        // afterwards because the shape now belongs to this dialog.
        m_builder->result = nullptr;
        m_builder->run(true, 0);
        m_preview[i] = m_builder->result;
        m_builder->result = nullptr;
        if (m_preview[i] && CurrentDocument)
            CurrentDocument->addShape(m_preview[i], true);
    }
    ++m_previewCount;
    m_busy = false;
    SendLaserEvent(LE_Repaint);
}

void OffsetDialog::previewUnlessBusy()
{
    if (!m_busy)
        Preview();
}

void OffsetDialog::on_sbDistance_textChanged(const QString &) { previewUnlessBusy(); }

void OffsetDialog::on_sbDistance_editingFinished()
{
    if (m_busy)
        return;
    // The text slot usually has previewed this value already; a difference below 0.0001 mm is not
    // worth another run.
    if (std::fabs(distanceInMillimetres() - m_lastDistance) >= 0.0001f)
        Preview();
}

void OffsetDialog::on_rbOutward_clicked() { previewUnlessBusy(); }
void OffsetDialog::on_rbInward_clicked() { previewUnlessBusy(); }
void OffsetDialog::on_rbBoth_clicked() { previewUnlessBusy(); }
void OffsetDialog::on_rbRoundCorner_clicked() { previewUnlessBusy(); }
void OffsetDialog::on_rbSquareCorner_clicked() { previewUnlessBusy(); }
void OffsetDialog::on_rbMiteredCorner_clicked() { previewUnlessBusy(); }
void OffsetDialog::on_cbOuterOnly_clicked() { previewUnlessBusy(); }

void OffsetDialog::saveSettings()
{
    // Comes before the null check, so the previews go even when there are no preferences to write.
    removePreviews();
    if (!m_prefs)
        return;
    Prefs &p = *m_prefs;
    p.offsetDistance = distanceInMillimetres();
    // These numbers must match the ones the constructor reads back into the radio buttons.
    if (ui->rbOutward->isChecked())
        p.offsetDirection = 0;
    else if (ui->rbInward->isChecked())
        p.offsetDirection = 1;
    else if (ui->rbBoth->isChecked())
        p.offsetDirection = 2;
    if (ui->rbRoundCorner->isChecked())
        p.offsetCorners = 0;
    else if (ui->rbSquareCorner->isChecked())
        p.offsetCorners = 1;
    else if (ui->rbMiteredCorner->isChecked())
        p.offsetCorners = 2;
    p.offsetOuterOnly = ui->cbOuterOnly->isChecked();
    p.offsetSelectOutput = ui->cbSelectResult->isChecked();
    p.offsetDeleteOriginals = ui->cbDeleteOriginal->isChecked();
    p.offsetOptimizeOutput = ui->cbOptimize->isChecked();
}

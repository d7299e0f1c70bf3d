/*
 * Closes the open paths of the current selection and previews the result live. The paths are
 * collected once, in the constructor; each change of tolerance or method undoes the last attempt
 * and runs the closer again with the new settings. Rejecting the dialog undoes the attempt, while
 * accepting leaves it applied.
 */
#include "CloseShapesWidget.h"
#include "ui_CloseShapesWidget.h"

#include "DisplayUnits.h"
#include "Shape.h"
#include "ShapeList.h"
#include "UndoManager.h"

CloseShapesWidget::CloseShapesWidget(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::CloseShapesWidget>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (CurrentSelection)
        for (Shape *s : CurrentSelection->shapes)
            if (s && s->type() == Shape::Kind_Path && !s->isClosed())
                m_closer.shapes.append(s);
    updatePreview();
}

CloseShapesWidget::~CloseShapesWidget() = default;

float CloseShapesWidget::thresholdFor(int sliderValue)
{
    // Squaring gives finer steps near zero: slider 10 yields 0.25, 20 yields 1 and 100 yields 25.
    const float root = 0.05f * float(sliderValue);
    return root * root;
}

void CloseShapesWidget::takeBack()
{
    if (!m_applied)
        return;
    // Clearing the flag lets the button box slot and reject() both call this while only one step
    // is undone.
    m_applied = false;
    GlobalUndoManager.undo();
}

void CloseShapesWidget::updatePreview()
{
    takeBack();
    const float threshold = thresholdFor(ui->hsTolerance->value());
    const bool moveEnds = ui->rbMoveEndsTogether->isChecked();
    // Only the label is converted to inches; the closer gets the unscaled threshold in either
    // case.
    if (DisplayUnitsIndex >= 2)
        ui->lblTolerance->setText(QString::asprintf("%1.5f in", double(threshold * DistanceScale)));
    else
        ui->lblTolerance->setText(QString::asprintf("%1.3f mm", double(threshold)));
    m_applied = m_closer.closeShapes(threshold, moveEnds);
    ui->lblResults->setText(tr("Found %1 open shapes, closed %2 shapes, %3 remain")
                                    .arg(m_closer.openCount)
                                    .arg(m_closer.closedCount)
                                    .arg(m_closer.openCount - m_closer.closedCount));
}

// Esc and the window's close button reject too; the attempt is taken back once.
void CloseShapesWidget::reject()
{
    takeBack();
    QDialog::reject();
}

void CloseShapesWidget::on_buttonBox_rejected() { takeBack(); }
void CloseShapesWidget::on_hsTolerance_valueChanged(int) { updatePreview(); }
void CloseShapesWidget::on_rbMoveEndsTogether_clicked() { updatePreview(); }
void CloseShapesWidget::on_rbJoinWithLine_clicked() { updatePreview(); }

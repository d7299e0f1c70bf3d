/*
 * Applies smoothing and line and arc fitting to the selected paths and shows the point, line and
 * curve counts before and after. The constructor collects the paths, counts them and applies the
 * form's starting settings at once. Each later change goes through apply(), which undoes the
 * previous result and runs the optimizer again. This relies on the dialog's own group being the
 * latest on the global undo stack.
 */
#include "OptimizeShapesDialog.h"
#include "ui_OptimizeShapesDialog.h"

#include "DisplayUnits.h"
#include "PathShape.h"
#include "ShapeList.h"
#include "UndoManager.h"

namespace {

// Adds to the totals in c, so the caller starts from zeroed counts. Anything but a path is
// skipped, and each primitive that is not a line counts as a curve.
void count(Shape *s, OptimizeShapesDialog::Counts *c)
{
    if (!s || s->type() != Shape::Kind_Path)
        return;
    auto *path = static_cast<PathShape *>(s);
    c->points += path->verts.size();
    for (const PathPrim &p : path->prims) {
        if (p.kind == PathPrim::Line)
            ++c->lines;
        else
            ++c->curves;
    }
}

QString distanceText(float mm)
{
    // Takes millimetres: 0.5 gives "0.500 mm", or "0.01969 in" when inches are displayed.
    if (DisplayUnitsIndex >= 2)
        return QString::asprintf("%1.5f in", double(mm / 25.4f));
    return QString::asprintf("%1.3f mm", double(mm));
}

} // namespace

OptimizeShapesDialog::OptimizeShapesDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::OptimizeShapesDialog>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (CurrentSelection)
        for (Shape *s : CurrentSelection->shapes)
            if (s && s->type() == Shape::Kind_Path)
                m_optimizer.shapes.append(s);
    // Must come before apply(), which may change the paths.
    for (Shape *s : qAsConst(m_optimizer.shapes))
        count(s, &m_before);
    apply();
}

OptimizeShapesDialog::~OptimizeShapesDialog()
{
    // Zero is QDialog::Rejected and also the result before the dialog finishes, so closing it
    // without accepting undoes the work.
    if (result() == 0 && m_applied)
        GlobalUndoManager.undo();
}

void OptimizeShapesDialog::apply()
{
    // Undoing first makes each run start from the source paths, so that tolerances do not build up
    // over slider moves.
    if (m_applied) {
        m_applied = false;
        GlobalUndoManager.undo();
    }
    // An unticked option passes zero. A smoothing slider at 20 gives 0.5 mm; a fit slider at 25
    // gives 0.05 mm.
    const float smoothing = ui->cbSmoothShapes->isChecked() ? ui->hsSmoothDist->value() * 0.025f : 0.0f;
    const float lineTolerance = ui->cbLineFit->isChecked() ? ui->hsLineFit->value() * 0.002f : 0.0f;
    const float arcTolerance = ui->cbArcFit->isChecked() ? ui->hsArcFit->value() * 0.002f : 0.0f;
    ui->lblSmoothDistance->setText(distanceText(smoothing));
    ui->lblLineTolerance->setText(distanceText(lineTolerance));
    ui->lblArcTolerance->setText(distanceText(arcTolerance));
    // The arc tolerance goes before the line tolerance here.
    m_applied = m_optimizer.run(smoothing, arcTolerance, lineTolerance);
    m_after = Counts();
    const QVector<Shape *> &result = m_optimizer.result;
    for (int i = 0; i < m_optimizer.shapes.size(); ++i) {
        // A missing or null result falls back to the source path, which keeps the totals
        // comparable.
        Shape *shape = i < result.size() && result.at(i) ? result.at(i) : m_optimizer.shapes.at(i);
        count(shape, &m_after);
    }
    ui->lblResults->setText(tr("%1 points  -=>  %2 points").arg(m_before.points).arg(m_after.points));
    ui->lblResults_stats->setText(tr("%1 lines / %2 curves -=>  %3 lines / %4 curves")
                                          .arg(m_before.lines)
                                          .arg(m_before.curves)
                                          .arg(m_after.lines)
                                          .arg(m_after.curves));
}

void OptimizeShapesDialog::on_cbSmoothShapes_clicked() { apply(); }
void OptimizeShapesDialog::on_hsSmoothDist_valueChanged(int) { apply(); }
void OptimizeShapesDialog::on_cbLineFit_clicked() { apply(); }
void OptimizeShapesDialog::on_hsLineFit_valueChanged(int) { apply(); }
void OptimizeShapesDialog::on_cbArcFit_clicked() { apply(); }
void OptimizeShapesDialog::on_hsArcFit_valueChanged(int) { apply(); }

#pragma once

#include "ShapeOptimizer.h"

#include <QDialog>

#include <memory>

namespace Ui {
class OptimizeShapesDialog;
}

// Smooths the selected paths and fits them to lines and arcs. Every change applies the result
// at once as one undo group, taking back the one before; a dialog that was not accepted takes
// back its last group when it goes.
class OptimizeShapesDialog : public QDialog
{
    Q_OBJECT

public:
    struct Counts
    {
        int points = 0;
        int lines = 0;
        int curves = 0;
    };

    explicit OptimizeShapesDialog(QWidget *parent = nullptr);
    ~OptimizeShapesDialog() override;

    bool applied() const { return m_applied; }
    Counts sourceCounts() const { return m_before; }
    Counts resultCounts() const { return m_after; }

private slots:
    void on_cbSmoothShapes_clicked();
    void on_hsSmoothDist_valueChanged(int value);
    void on_cbLineFit_clicked();
    void on_hsLineFit_valueChanged(int value);
    void on_cbArcFit_clicked();
    void on_hsArcFit_valueChanged(int value);

private:
    void apply();

    std::unique_ptr<Ui::OptimizeShapesDialog> ui;
    ShapeOptimizer m_optimizer;
    Counts m_before;
    Counts m_after;
    bool m_applied = false;
};

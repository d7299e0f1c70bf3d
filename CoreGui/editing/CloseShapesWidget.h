#pragma once

#include "ShapeCloser.h"

#include <QDialog>

#include <memory>

namespace Ui {
class CloseShapesWidget;
}

// Closes the selected open paths whose gaps are within a threshold chosen on a slider. Each
// change applies the closing at once as one "Close Shapes" step, taking back the one before;
// OK keeps the last result, Cancel takes it back.
class CloseShapesWidget : public QDialog
{
    Q_OBJECT

public:
    explicit CloseShapesWidget(QWidget *parent = nullptr);
    ~CloseShapesWidget() override;

    // The slider's distance: (0.05 x value) squared, in millimetres.
    static float thresholdFor(int sliderValue);
    bool applied() const { return m_applied; }
    void reject() override;

private slots:
    void on_hsTolerance_valueChanged(int value);
    void on_buttonBox_rejected();
    void on_rbMoveEndsTogether_clicked();
    void on_rbJoinWithLine_clicked();

private:
    void updatePreview();
    void takeBack();

    std::unique_ptr<Ui::CloseShapesWidget> ui;
    ShapeCloser m_closer;
    bool m_applied = false;
};

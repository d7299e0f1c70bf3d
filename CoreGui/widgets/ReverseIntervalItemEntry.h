#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QLabel;

// Modal editor of one scanning offset. The values are mm/s and mm; the boxes show them in the
// current display units.
class ReverseIntervalItemEntry : public QDialog
{
    Q_OBJECT
public:
    explicit ReverseIntervalItemEntry(QWidget *parent = nullptr);

    float speed = 100.0f;
    float lineShift = 0.0f;
    float startAdjust = 0.0f;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QDoubleSpinBox *sbSpeed = nullptr;
    QDoubleSpinBox *sbLineShift = nullptr;
    QDoubleSpinBox *sbStartAdjust = nullptr;
    QLabel *lblSpeedUnits = nullptr;
    QLabel *lblLineShiftUnits = nullptr;
    QLabel *lblStartAdjustUnits = nullptr;
    // What each box was filled with, so an untouched value comes back exactly.
    double m_shown[3] = {0, 0, 0};
};

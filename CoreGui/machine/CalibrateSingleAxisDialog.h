#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QLabel;

// Applies the ratio of a requested to a measured size to one value its opener holds.
class CalibrateSingleAxisDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CalibrateSingleAxisDialog(QWidget *parent = nullptr);

    void setAxisLabel(const QString &text);
    void setCurrentValue(double value);
    // Full precision; the field shows two decimals.
    double adjustedValue() const { return m_adjusted; }

public slots:
    void on_sbRequested_valueChanged(double arg1);
    void on_sbMeasured_valueChanged(double arg1);

private:
    void recompute();

    double m_requested = 100.0;
    double m_measured = 100.0;
    double m_current = 0.0;
    double m_adjusted = 0.0;
    QLabel *lblTitle;
    QDoubleSpinBox *sbRequested;
    QDoubleSpinBox *sbMeasured;
    QDoubleSpinBox *sbCurrent;
    QDoubleSpinBox *sbAdjusted;
};

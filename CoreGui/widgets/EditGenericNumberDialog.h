#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QLabel;

// Asks for one number within a range, under a label.
class EditGenericNumberDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditGenericNumberDialog(QWidget *parent = nullptr);

    void setLabel(const QString &text);
    void setRange(double minimum, double maximum);
    void setDecimals(int decimals);
    // Kept within the range and rounded to the box's decimals (one unless set).
    void setValue(double value);
    float value() const;
    QDoubleSpinBox *valueBox() const { return m_box; }

private:
    QLabel *m_label = nullptr;
    QDoubleSpinBox *m_box = nullptr;
};

#pragma once

#include <QDoubleSpinBox>

// The program's double spin box, used as the value box of compact labelled edits.
class ZTSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit ZTSpinBox(QWidget *parent = nullptr);
};

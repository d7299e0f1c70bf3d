/*
 * Passes the parent to QDoubleSpinBox and changes none of its defaults.
 */
#include "ZTSpinBox.h"

ZTSpinBox::ZTSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
}

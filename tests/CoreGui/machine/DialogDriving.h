#pragma once

#include "NamedChild.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

// Finding a dialog's widgets by object name and pressing its OK button, for the dialog tests.
namespace DialogDriving {

template<typename T>
T *w(QDialog &d, const char *name)
{
    return namedChild<T>(&d, name);
}

inline void ok(QDialog &d)
{
    w<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

} // namespace DialogDriving

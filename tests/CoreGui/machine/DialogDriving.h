#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

// Finding a dialog's widgets by object name and pressing its OK button, for the dialog tests.
namespace DialogDriving {

template<typename T>
T *w(QDialog &d, const char *name)
{
    T *child = d.findChild<T *>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

inline void ok(QDialog &d)
{
    w<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

} // namespace DialogDriving

#pragma once

#include <QString>

class QWidget;

// A widget made in code with the object name its slots and tests find it by.
template <class T>
T *namedWidget(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *w = new T(text, parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

#pragma once

#include <QCoreApplication>
#include <QString>

// Texts of the window's command services outside its classes, translated in the window's context.
inline QString tr(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("MainWindow", text, disambiguation);
}

// The same for files whose classes have a tr() of their own in another context.
inline QString trMain(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("MainWindow", text, disambiguation);
}

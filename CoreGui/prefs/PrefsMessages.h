#pragma once

#include <QCoreApplication>
#include <QString>

// Texts of the preferences' file functions, translated in one context, and the messages they
// hand back.
inline QString tr(const char *text)
{
    return QCoreApplication::translate("Prefs", text);
}

// Sets the caller's message when it asked for one.
inline void setMessage(QString *message, const QString &text)
{
    if (message)
        *message = text;
}

#pragma once

#include <QString>

// What the nesting hand-off needs of the desktop: the download folder, the clipboard, the
// browser, a message box and a file dialog. The main window passes one that reaches the real
// ones; tests pass a script.
class NestHost
{
public:
    virtual ~NestHost() = default;
    // The user's download folder; empty when there is none.
    virtual QString downloadFolder();
    virtual void setClipboardText(const QString &text) = 0;
    virtual void openUrl(const QString &url) = 0;
    // An information box; returns when the user closed it.
    virtual void showInformation(const QString &title, const QString &text) = 0;
    // The chosen file, or empty when the dialog was cancelled.
    virtual QString chooseFile(const QString &title, const QString &folder,
                               const QString &filter) = 0;
};

/*
 * Forwards four desktop requests to Qt and to the shared message box and file dialog helpers, with
 * the dialogs parented to the stored widget.
 */
#include "NestHost_Window.h"

#include "FileDialogs.h"
#include "MessageBoxes.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

void NestHost_Window::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

void NestHost_Window::openUrl(const QString &url)
{
    // Only a web address from the preferences is opened, never a local program.
    const QUrl address(url);
    // A text without a scheme, such as example/page, is ignored without a message.
    if (address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"))
        QDesktopServices::openUrl(address);
}

void NestHost_Window::showInformation(const QString &title, const QString &text)
{
    ShowInfoMessage(title, text, false, true, m_parent);
}

QString NestHost_Window::chooseFile(const QString &title, const QString &folder, const QString &filter)
{
    const QStringList chosen = showFileDialog(m_parent, title, {filter}, folder, FileDialog_Open);
    // An empty list becomes a null string, which is how the caller learns that nothing was chosen.
    return chosen.isEmpty() ? QString() : chosen.first();
}

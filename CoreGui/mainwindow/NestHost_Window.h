#pragma once

#include "NestHost.h"

class QWidget;

// The nesting hand-off's desktop seams in the window: the clipboard, the browser, the
// information box and the file dialog.
class NestHost_Window : public NestHost
{
public:
    explicit NestHost_Window(QWidget *parent) : m_parent(parent) {}

    void setClipboardText(const QString &text) override;
    void openUrl(const QString &url) override;
    void showInformation(const QString &title, const QString &text) override;
    QString chooseFile(const QString &title, const QString &folder, const QString &filter) override;

private:
    QWidget *m_parent;
};

#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Keeps the program's windows within the available area of their screen: a dialog that would
// open larger than the area is made as large as the area (its least size permitting) and moved
// onto it, so that its buttons are on the screen. Installed on the application by the main
// window; a window that sizes itself when shown calls fit() after doing so.
class ScreenFit : public QObject
{
public:
    explicit ScreenFit(QObject *parent = nullptr);

    // The window's size held to the available area of its screen, less what a frame adds.
    static QSize bounded(const QWidget *window, QSize size);
    // Resizes and moves the window into that area.
    static void fit(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

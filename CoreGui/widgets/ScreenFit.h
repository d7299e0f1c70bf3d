#pragma once

#include <QObject>
#include <QRect>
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
    static QSize bounded(const QWidget *window, QSize size, const QRect &area);
    // Resizes and moves the window into that area.
    static void fit(QWidget *window);
    // The same into the given area (the main window keeps a place across two screens).
    static void fit(QWidget *window, const QRect &area);
    // Fits the window into the area again once the window manager has framed it, should the
    // frame then reach past it: until then a frame's size is only assumed, and a title bar may
    // be taller.
    static void fitWhenFramed(QWidget *window, const QRect &area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

/*
 * Redirects arrow key presses from watched widgets to one target widget.
 */
#include "ArrowKeyHandler.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

ArrowKeyHandler::ArrowKeyHandler(QWidget *target) : QObject(target), m_target(target) {}

bool ArrowKeyHandler::eventFilter(QObject *watched, QEvent *event)
{
    // Sending to the target runs its own event filters, so without the watched test a handler
    // installed on the target would call itself endlessly.
    if (event->type() == QEvent::KeyPress && m_target && watched != m_target) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
            QCoreApplication::sendEvent(m_target, event);
            // Reports the key as handled, which keeps the watched widget from moving the focus.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

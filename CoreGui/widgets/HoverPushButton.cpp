/*
 * Runs one basic timer per button: entering starts it, leaving stops it, and its expiry reports
 * the rest.
 */
#include "HoverPushButton.h"

#include <QTimerEvent>

HoverPushButton::HoverPushButton(QWidget *parent) : QPushButton(parent) {}

void HoverPushButton::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    m_rest.start(RestMs, Qt::CoarseTimer, this);
    emit HoverEnter();
}

void HoverPushButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    m_rest.stop();
    emit HoverLeave();
}

void HoverPushButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_rest.timerId()) {
        QPushButton::timerEvent(event);
        return;
    }
    // A QBasicTimer repeats until it is stopped, so without this the signal would come again every
    // 200 ms.
    m_rest.stop();
    emit HoverTrigger();
}

#include "CameraCap.h"

#include "LaserEvent_Arg.h"

#include <QCoreApplication>

namespace {
// Built before main, as the capture library may be handed its address early.
CameraCap theCameraCap;
} // namespace

CameraCap &CameraCap::instance()
{
    return theCameraCap;
}

void CameraCap::postCaptureReady(void *data)
{
    QCoreApplication::postEvent(this, new LaserEvent_Arg(LE_CaptureReady, data),
                                Qt::NormalEventPriority);
}

bool CameraCap::event(QEvent *event)
{
    if (event->type() != QEvent::Type(LE_CaptureReady))
        return QObject::event(event);
    if (m_open && m_process)
        m_process(static_cast<LaserEvent_Arg *>(event)->arg);
    return true;
}

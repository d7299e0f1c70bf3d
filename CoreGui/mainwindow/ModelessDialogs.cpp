#include "ModelessDialogs.h"

#include "DebugLog.h"

#include <QDebug>
#include <QWidget>

void ModelessDialogs::open(QWidget *dialog, Callback onClosed, QWidget *keepEnabled)
{
    m_dialog = dialog;
    m_callback = std::move(onClosed);
    m_disabled.clear();
    const auto children = m_window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child == dialog || child == keepEnabled || !child->isEnabled() || child->isWindow())
            continue;
        child->setEnabled(false);
        m_disabled.append(child);
    }
    dialog->show();
}

void ModelessDialogs::closed(int result)
{
    if (!m_dialog)
        return;
    if (DebugLogging())
        qDebug() << "Modeless Closed " << result;
    for (const QPointer<QWidget> &child : qAsConst(m_disabled))
        if (child)
            child->setEnabled(true);
    m_disabled.clear();
    const Callback callback = std::move(m_callback);
    m_callback = nullptr;
    QWidget *dialog = m_dialog;
    m_dialog = nullptr;
    if (callback)
        callback(result);
    dialog->deleteLater();
}

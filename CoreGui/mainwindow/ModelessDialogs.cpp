/*
 * Runs one modeless tool dialog at a time in a window that is otherwise locked. open() records the
 * dialog and disables the window's other direct children; closed() undoes that, reports the result
 * and drops the dialog. beginTool() and endTool() bracket such a dialog, switching auto-save, tool
 * and canvas lock through optional hooks.
 */
#include "ModelessDialogs.h"

#include "DebugLog.h"

#include <QDebug>
#include <QWidget>

bool ModelessDialogs::raiseOpen() const
{
    if (!m_dialog)
        return false;
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
    return true;
}

bool ModelessDialogs::open(QWidget *dialog, Callback onClosed, const QList<QWidget *> &keepEnabled)
{
    if (!dialog)
        return false;
    if (m_dialog) {
        // A shortcut still reaches the window while its menus are disabled.
        if (dialog != m_dialog)
            dialog->deleteLater();
        raiseOpen();
        return false;
    }
    m_dialog = dialog;
    m_callback = std::move(onClosed);
    m_disabled.clear();
    const auto children = m_window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // Separate top-level windows parented to this one are direct children too; isWindow()
        // leaves them usable.
        if (child == dialog || keepEnabled.contains(child) || !child->isEnabled() || child->isWindow())
            continue;
        child->setEnabled(false);
        m_disabled.append(child);
    }
    dialog->show();
    return true;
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
    // Moved out first, so a closed() called again from inside the callback cannot run it twice.
    const Callback callback = std::move(m_callback);
    m_callback = nullptr;
    // The callback may delete the dialog itself: this guarded pointer then reads null and the
    // deleteLater() below is skipped.
    const QPointer<QWidget> dialog = m_dialog;
    if (callback)
        callback(result);
    if (m_dialog == dialog)
        m_dialog = nullptr;
    if (dialog)
        dialog->deleteLater();
}

void ModelessDialogs::beginTool(int toolId, bool lockCanvas)
{
    if (m_hooks.stopAutoSave)
        m_hooks.stopAutoSave();
    m_toolBefore = m_hooks.currentTool ? m_hooks.currentTool() : 1;
    if (m_hooks.setTool)
        m_hooks.setTool(toolId);
    if (lockCanvas && m_hooks.lockCanvas)
        m_hooks.lockCanvas(true);
}

void ModelessDialogs::endTool()
{
    if (m_hooks.restartAutoSave)
        m_hooks.restartAutoSave();
    if (m_hooks.setTool)
        m_hooks.setTool(m_toolBefore);
    if (m_hooks.lockCanvas)
        m_hooks.lockCanvas(false);
}

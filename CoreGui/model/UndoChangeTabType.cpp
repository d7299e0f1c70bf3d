/*
 * Switches a list of shapes to automatic or manual tabs at once on construction and back on undo.
 * When the first shape is on manual tabs, the active tab list of every shape is saved before the
 * switch. Both directions ask changes() first, so a step that alters nothing also sends no event.
 */
#include "UndoChangeTabType.h"

#include "LaserEvent.h"
#include "Shape.h"
#include "UndoChangeTabs.h"

UndoChangeTabType::UndoChangeTabType(QList<Shape *> shapes, bool automatic)
    : m_automatic(automatic)
{
    for (Shape *s : shapes) {
        if (s)
            m_shapes.append(s);
    }
    if (!m_shapes.isEmpty()) {
        // Must be read before redo() below, which changes the flags it depends on.
        m_wasAutomatic = !UndoChangeTabs::activeListManual(m_shapes.first());
        if (!m_wasAutomatic) {
            for (Shape *s : qAsConst(m_shapes))
                m_savedTabs.insert(s, s->tabs[s->activeTabList()]);
        }
    }
    redo();
}

QString UndoChangeTabType::name() const
{
    return QStringLiteral("Change tab type");
}

bool UndoChangeTabType::changes() const
{
    // An empty list has no first shape to decide: nothing to do.
    return !m_shapes.isEmpty() && m_wasAutomatic != m_automatic;
}

void UndoChangeTabType::redo()
{
    if (!changes())
        return;
    for (Shape *s : qAsConst(m_shapes)) {
        s->setTabsEnabled(m_automatic);
        s->markChanged();
    }
    SendLaserEvent(LE_TabsChanged);
}

void UndoChangeTabType::undo()
{
    if (!changes())
        return;
    for (Shape *s : qAsConst(m_shapes)) {
        s->setTabsEnabled(!m_automatic);
        // Positions exist only if the step started from manual tabs; they are put back after the
        // mode has been switched.
        if (!m_wasAutomatic) {
            auto it = m_savedTabs.constFind(s);
            if (it != m_savedTabs.constEnd())
                s->setTabs(it.value(), true);
        }
        s->markChanged();
    }
    SendLaserEvent(LE_TabsChanged);
}

/*
 * Writes a list of priorities onto a list of layers, matched by position. The old values are
 * collected before the first redo, and undo passes them through the same apply.
 */
#include "UndoChangeCutPriority_Bulk.h"

#include "CutSetting.h"
#include "LaserEvent.h"

UndoChangeCutPriority_Bulk::UndoChangeCutPriority_Bulk(QList<CutSetting *> settings,
                                                       QVector<int> newPriorities)
    : m_settings(std::move(settings)), m_newPriorities(std::move(newPriorities))
{
    // A null layer still adds an entry, 0, so that both lists keep the same positions; apply skips
    // it.
    for (CutSetting *c : qAsConst(m_settings))
        m_oldPriorities.append(c ? c->priority : 0);
    redo();
}

QString UndoChangeCutPriority_Bulk::name() const
{
    return QStringLiteral("Sort Layer Order");
}

void UndoChangeCutPriority_Bulk::apply(const QVector<int> &priorities)
{
    // A shorter priority list than layers leaves the rest as they are.
    const int n = qMin(m_settings.size(), priorities.size());
    for (int i = 0; i < n; ++i) {
        if (CutSetting *c = m_settings.at(i))
            c->priority = priorities.at(i);
    }
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}

void UndoChangeCutPriority_Bulk::redo()
{
    apply(m_newPriorities);
}

void UndoChangeCutPriority_Bulk::undo()
{
    apply(m_oldPriorities);
}

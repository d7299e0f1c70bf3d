/*
 * Gives a layer a new priority and shifts the layers in between to fill its old place and free the
 * new one; undo runs the same routine with the two places swapped.
 */
#include "UndoChangeCutPriority.h"

#include "CutSetting.h"
#include "LaserEvent.h"
#include "LayerLists.h"

namespace {

void shiftRange(int low, int high, int by)
{
    for (QVector<CutSetting *> *list : {&vectorLayers, &imageLayers}) {
        for (CutSetting *c : qAsConst(*list)) {
            if (c && c->priority >= low && c->priority <= high)
                c->priority += by;
        }
    }
}

} // namespace

UndoChangeCutPriority::UndoChangeCutPriority(CutSetting *setting, int newPriority)
    : m_setting(setting), m_newPriority(newPriority)
{
    if (setting)
        m_oldPriority = setting->priority;
    redo();
}

QString UndoChangeCutPriority::name() const
{
    return QStringLiteral("Change cut priority");
}

void UndoChangeCutPriority::apply(int from, int to)
{
    if (!m_setting)
        return;
    // From 2 to 5, priorities 3, 4 and 5 become 2, 3 and 4. The range includes the moved layer
    // itself, whose final value is therefore set after the shift.
    if (from < to)
        shiftRange(from, to, -1);
    else if (to < from)
        shiftRange(to, from, +1);
    m_setting->priority = to;
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}

void UndoChangeCutPriority::redo()
{
    apply(m_oldPriority, m_newPriority);
}

void UndoChangeCutPriority::undo()
{
    apply(m_newPriority, m_oldPriority);
}

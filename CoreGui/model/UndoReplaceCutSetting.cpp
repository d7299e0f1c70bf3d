#include "UndoReplaceCutSetting.h"

#include "LaserEvent.h"

UndoReplaceCutSetting::UndoReplaceCutSetting(CutSetting *target, const CutSetting &replacement,
                                             bool valuesOnly)
    : m_target(target), m_valuesOnly(valuesOnly)
{
    if (valuesOnly)
        m_other.copy(replacement, -1);
    else
        m_other = replacement;
    swap();
}

QString UndoReplaceCutSetting::name() const
{
    return QStringLiteral("Change cut settings");
}

void UndoReplaceCutSetting::swap()
{
    if (!m_target)
        return;
    if (m_valuesOnly) {
        CutSetting held;
        held.copy(*m_target, -1);
        m_target->copy(m_other, -1);
        m_other.copy(held, -1);
    } else {
        const CutSetting held(*m_target);
        *m_target = m_other;
        m_other = held;
    }
    // What was derived from the old values (the automatic tabs of its shapes) is stale now;
    // the swapped-in copy may carry a cleared flag from before.
    m_target->modified = true;
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_CutSettingChanged, m_target);
}

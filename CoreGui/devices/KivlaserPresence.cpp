/*
 * Folds a polled present flag into a change to act on, by comparing it with the state last
 * reported.
 */
#include "KivlaserPresence.h"

KivlaserPresence::Change KivlaserPresence::tick(bool present)
{
    Change change = Unchanged;
    if (present) {
        if (!(m_detected && m_shown)) {
            m_detected = true;
            change = NowPresent;
        }
    } else if (m_detected || !m_shown) {
        m_detected = false;
        change = NowAbsent;
    }
    m_shown = true;
    return change;
}

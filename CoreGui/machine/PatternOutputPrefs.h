#pragma once

#include "Prefs.h"

// While a test pattern goes out, the preferences that would reorder, trim or slow it are off:
// the pattern's own order stands, and it always runs whole. Restored on restore() or at the end.
class PatternOutputPrefs
{
public:
    PatternOutputPrefs()
    {
        if (!GlobalPrefs)
            return;
        m_optimize = GlobalPrefs->optimizeOptimizeCuts;
        m_showPosition = GlobalPrefs->showLaserPosition;
        m_simple = GlobalPrefs->simpleMode;
        GlobalPrefs->optimizeOptimizeCuts = false;
        GlobalPrefs->showLaserPosition = false;
        GlobalPrefs->simpleMode = false;
        m_held = GlobalPrefs;
    }
    ~PatternOutputPrefs() { restore(); }
    PatternOutputPrefs(const PatternOutputPrefs &) = delete;
    PatternOutputPrefs &operator=(const PatternOutputPrefs &) = delete;

    void restore()
    {
        if (!m_held)
            return;
        m_held->optimizeOptimizeCuts = m_optimize;
        m_held->showLaserPosition = m_showPosition;
        m_held->simpleMode = m_simple;
        m_held = nullptr;
    }

private:
    Prefs *m_held = nullptr;
    bool m_optimize = false;
    bool m_showPosition = false;
    bool m_simple = false;
};

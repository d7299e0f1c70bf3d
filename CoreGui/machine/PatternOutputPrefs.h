#pragma once

#include "Prefs.h"

// While a test pattern goes out, the preferences that would reorder, trim or slow it are off:
// the pattern's own order stands, and it always runs whole. Restored on restore() or at the end.
class PatternOutputPrefs
{
public:
    explicit PatternOutputPrefs(Prefs *prefs)
    {
        if (!prefs)
            return;
        m_optimize = prefs->optimizeOptimizeCuts;
        m_showPosition = prefs->showLaserPosition;
        m_simple = prefs->simpleMode;
        prefs->optimizeOptimizeCuts = false;
        prefs->showLaserPosition = false;
        prefs->simpleMode = false;
        m_held = prefs;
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

#include "CanvasPrefs.h"

#include "Prefs.h"

Prefs &CanvasPrefs()
{
    if (GlobalPrefs)
        return *GlobalPrefs;
    static Prefs defaults;
    return defaults;
}

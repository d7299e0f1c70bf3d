/*
 * Falls back on one shared, writable default record when none is given.
 */
#include "CanvasPrefs.h"

#include "Prefs.h"

Prefs &CanvasPrefs(Prefs *given)
{
    if (given)
        return *given;
    static Prefs defaults;
    return defaults;
}

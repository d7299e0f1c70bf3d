/*
 * Holds a project's optimisation options and keeps some of them in step with the global
 * preferences. The two selection options are effectively on when either the project or the
 * preferences have them on, and reading, assigning and comparing all apply that rule. Their
 * setters, like those of the origin and alignment, write to both sides. Everything also works
 * while GlobalPrefs is null, in which case the project's own values alone count.
 */
#include "OptimizeSettings.h"

#include "Prefs.h"

namespace {

bool prefCutSelected()
{
    return GlobalPrefs && GlobalPrefs->optimizeCutSelected;
}

bool prefUseSelectedOrigin()
{
    return GlobalPrefs && GlobalPrefs->optimizeUseSelectedOrigin;
}

} // namespace

OptimizeSettings OptimizeSettings::fromPrefs()
{
    // Default-constructed preferences stand in when no global ones exist, so the caller gets a
    // filled object in either case.
    Prefs fallback;
    return fromPrefs(GlobalPrefs ? *GlobalPrefs : fallback);
}

OptimizeSettings OptimizeSettings::fromPrefs(Prefs &p)
{
    OptimizeSettings o;
    o.byLayer = p.optimizeByLayer;
    o.byGroup = p.optimizeByGroup;
    o.byPriority = p.optimizeByPriority;
    o.whichDirection = p.optimizeWhichDirection;
    o.innerToOuter = p.optimizeInnerToOuter;
    o.byDirection = p.optimizeByDirection;
    o.reduceTravel = p.optimizeReduceTravel;
    o.hideBacklash = p.optimizeHideBacklash;
    o.reduceDirChanges = p.optimizeReduceDirChanges;
    o.chooseCorners = p.optimizeChooseCorners;
    o.allowReverse = p.optimizeAllowReverse;
    o.removeOverlaps = p.optimizeRemoveOverlaps;
    o.optimalEntryPoint = p.optimizeOptimalEntryPoint;
    o.overlapDist = p.optimizeOverlapDist;
    // The raw stored values are taken here, without combining them with the global preferences; p
    // may be a different object from GlobalPrefs.
    o.cutSelectedValue = p.optimizeCutSelected;
    o.useSelectedOriginValue = p.optimizeUseSelectedOrigin;
    o.cutOriginValue = p.cutOrigin();
    o.alignHValue = p.alignH();
    o.alignVValue = p.alignV();
    return o;
}

OptimizeSettings &OptimizeSettings::operator=(const OptimizeSettings &o)
{
    byLayer = o.byLayer;
    byGroup = o.byGroup;
    byPriority = o.byPriority;
    whichDirection = o.whichDirection;
    innerToOuter = o.innerToOuter;
    byDirection = o.byDirection;
    reduceTravel = o.reduceTravel;
    hideBacklash = o.hideBacklash;
    reduceDirChanges = o.reduceDirChanges;
    chooseCorners = o.chooseCorners;
    allowReverse = o.allowReverse;
    removeOverlaps = o.removeOverlaps;
    optimalEntryPoint = o.optimalEntryPoint;
    overlapDist = o.overlapDist;
    // Not a plain copy: a preference that is on turns the option on here even when o has it off.
    // The copy constructor, in contrast, takes the stored value unchanged.
    cutSelectedValue = prefCutSelected() || o.cutSelectedValue;
    useSelectedOriginValue = prefUseSelectedOrigin() || o.useSelectedOriginValue;
    cutOriginValue = o.cutOriginValue;
    alignHValue = o.alignHValue;
    alignVValue = o.alignVValue;
    return *this;
}

bool OptimizeSettings::operator==(const OptimizeSettings &o) const
{
    // The left side is the stored value and the right side is what operator= would store. With the
    // preference on and both stored values false the result is false, because assigning would
    // change this object to true.
    return cutSelectedValue == (prefCutSelected() || o.cutSelectedValue)
            && useSelectedOriginValue == (prefUseSelectedOrigin() || o.useSelectedOriginValue)
            && byLayer == o.byLayer && byGroup == o.byGroup && byPriority == o.byPriority
            && whichDirection == o.whichDirection && innerToOuter == o.innerToOuter
            && byDirection == o.byDirection && reduceTravel == o.reduceTravel
            && hideBacklash == o.hideBacklash && reduceDirChanges == o.reduceDirChanges
            && chooseCorners == o.chooseCorners && allowReverse == o.allowReverse
            && removeOverlaps == o.removeOverlaps && optimalEntryPoint == o.optimalEntryPoint
            && overlapDist == o.overlapDist && cutOriginValue == o.cutOriginValue
            && alignHValue == o.alignHValue && alignVValue == o.alignVValue;
}

bool OptimizeSettings::cutSelected() const
{
    return prefCutSelected() || cutSelectedValue;
}

void OptimizeSettings::setCutSelected(bool value)
{
    // Both sides have to be written: clearing only the project's value would leave cutSelected()
    // true as long as the preference is on.
    cutSelectedValue = value;
    if (GlobalPrefs)
        GlobalPrefs->optimizeCutSelected = value;
}

bool OptimizeSettings::useSelectedOrigin() const
{
    return prefUseSelectedOrigin() || useSelectedOriginValue;
}

void OptimizeSettings::setUseSelectedOrigin(bool value)
{
    // Written to both sides for the same reason as in setCutSelected.
    useSelectedOriginValue = value;
    if (GlobalPrefs)
        GlobalPrefs->optimizeUseSelectedOrigin = value;
}

void OptimizeSettings::setCutOrigin(int value)
{
    // The getter reads only the project's value; the preference is updated so that a later
    // fromPrefs() starts from the latest choice.
    cutOriginValue = value;
    if (GlobalPrefs)
        GlobalPrefs->setCutOrigin(value);
}

void OptimizeSettings::setAlignH(int value)
{
    alignHValue = value;
    if (GlobalPrefs)
        GlobalPrefs->setAlignH(value);
}

void OptimizeSettings::setAlignV(int value)
{
    alignVValue = value;
    if (GlobalPrefs)
        GlobalPrefs->setAlignV(value);
}

#pragma once

class Prefs;

// A project's job optimisation and job origin options. The two selection options are shared
// with the preferences: either side being set counts as set.
class OptimizeSettings
{
public:
    OptimizeSettings() = default;
    OptimizeSettings(const OptimizeSettings &other) = default;

    static OptimizeSettings fromPrefs();
    // The same from the given preferences rather than the global ones.
    static OptimizeSettings fromPrefs(Prefs &prefs);

    OptimizeSettings &operator=(const OptimizeSettings &other);
    // Whether assigning other would leave this unchanged.
    bool operator==(const OptimizeSettings &other) const;
    bool operator!=(const OptimizeSettings &other) const { return !(*this == other); }

    bool cutSelected() const;
    void setCutSelected(bool value);
    bool useSelectedOrigin() const;
    void setUseSelectedOrigin(bool value);
    int cutOrigin() const { return cutOriginValue; }
    void setCutOrigin(int value);
    int alignH() const { return alignHValue; }
    void setAlignH(int value);
    int alignV() const { return alignVValue; }
    void setAlignV(int value);

    int byLayer = 0;
    int byGroup = -1;
    int byPriority = 1;
    int whichDirection = 0;
    bool innerToOuter = true;
    bool byDirection = false;
    bool reduceTravel = true;
    bool hideBacklash = false;
    bool reduceDirChanges = false;
    bool chooseCorners = false;
    bool allowReverse = true;
    bool removeOverlaps = false;
    bool optimalEntryPoint = false;
    float overlapDist = 0.025f;
    bool cutSelectedValue = false;
    bool useSelectedOriginValue = false;
    int cutOriginValue = 2;
    int alignHValue = 2;
    int alignVValue = 0;
};

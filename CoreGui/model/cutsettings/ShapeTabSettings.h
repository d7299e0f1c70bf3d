#pragma once

#include "TabSettings.h"

class CutSetting;

// Second set of tab values of a layer, used for the shapes' second tab list while the cut
// settings editor works on the layer. It belongs to one CutSetting; copying takes the values only.
class ShapeTabSettings : public TabSettings
{
public:
    explicit ShapeTabSettings(CutSetting *owner = nullptr) : owner(owner) {}
    ShapeTabSettings(const ShapeTabSettings &o) : TabSettings(o), active(o.active), cleared(o.cleared) {}
    ShapeTabSettings &operator=(const ShapeTabSettings &o)
    {
        TabSettings::operator=(o);
        active = o.active;
        cleared = o.cleared;
        return *this;
    }

    void resetToDefaults();
    // Takes the owner's layer tab values and marks the owner's output stale.
    void copyFromCutSetting(bool forceEnabled);

    bool active = false;
    // Every tab of the layer's shapes was cleared while the cut settings editor was open.
    bool cleared = false;

private:
    CutSetting *owner;
};

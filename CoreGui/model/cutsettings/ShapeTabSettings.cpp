/*
 * Fills a layer's second tab set from its own tab values, or returns it to defaults without
 * touching cleared.
 */
#include "ShapeTabSettings.h"

#include "CutSetting.h"

void ShapeTabSettings::resetToDefaults()
{
    TabSettings::operator=(TabSettings());
    active = false;
}

void ShapeTabSettings::copyFromCutSetting(bool forceEnabled)
{
    if (!owner)
        return;
    TabSettings::operator=(owner->layerTabs);
    // Set after the assignment, which would otherwise overwrite it.
    tabsEnabled = owner->anyTabsEnabled() || forceEnabled;
    owner->modified = true;
    active = true;
}

/*
 * Holds a layer's tab options as plain values, with equality over all of them so that two layers'
 * tabs can be compared in one step.
 */
#pragma once

// The ten tab (bridge) values of a layer.
struct TabSettings
{
    // A field added to the struct must join this chain, or two settings that differ only there
    // count as equal.
    bool operator==(const TabSettings &o) const
    {
        return tabsEnabled == o.tabsEnabled && manualTabs == o.manualTabs && tabSize == o.tabSize
                && tabsUseSpacing == o.tabsUseSpacing && tabCount == o.tabCount
                && tabCountMax == o.tabCountMax && limitMaxTabs == o.limitMaxTabs
                && tabSpacing == o.tabSpacing && skipInnerTabs == o.skipInnerTabs
                && tabCutPower == o.tabCutPower;
    }
    bool operator!=(const TabSettings &o) const { return !(*this == o); }

    bool tabsEnabled = false;
    bool manualTabs = true;
    float tabSize = 0.5f;
    bool tabsUseSpacing = true;
    int tabCount = -1;
    int tabCountMax = -1;
    bool limitMaxTabs = false;
    float tabSpacing = 50.0f;
    bool skipInnerTabs = false;
    float tabCutPower = 0.0f;   // percent across a tab
};

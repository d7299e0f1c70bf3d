#pragma once

// The flags the layer list, the quick settings and the layer commands share; each guards
// against the widgets' own signals while the program writes them.
struct LayerPanelState
{
    int quickTabIndex = 0;          // the sub-layer the quick settings show and edit
    bool quickUpdating = false;     // the panel writes its own widgets
    bool quickTabMoving = false;    // a tab was dragged; the next current-tab change consumes it
    bool quickTabSwitching = false; // a tab change redraws the panel; the tabs stay
    bool cutListRebuilding = false; // the rows are rebuilt; selection changes are ignored
    bool airColumnShown = true;     // false for galvo devices
    bool paletteRestoring = false;  // the check marks go back after a refused assignment
};

#pragma once

#include <QString>

#include <vector>

class Prefs;

// One stored value of the record: its key in the preferences file and its member.
template <typename T>
struct PrefsField
{
    const char *key;
    T Prefs::*member;
};

// The stored scalar values that follow the plain reading rules, by type. The values with rules of
// their own ("units", the drag-handle switches, LoadDefaultCutLayers, EnableRTL) are not listed.
struct PrefsFields
{
    static const std::vector<PrefsField<bool>> &bools();
    static const std::vector<PrefsField<int>> &ints();
    static const std::vector<PrefsField<float>> &floats();
    static const std::vector<PrefsField<QString>> &strings();
    // Written and read only while SaveDragHandleStates is set.
    static const std::vector<PrefsField<bool>> &dragHandles();
};

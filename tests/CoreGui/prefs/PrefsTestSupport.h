#pragma once

class Prefs;

// The connection kinds the device records of these tests name.
void RegisterTestConnectionKinds();

// Gives every value that the preferences file stores a value other than its default.
void SetEveryStoredFieldAwayFromDefault(Prefs &p);

// Compares every stored value of `actual` with `expected` as it reads back from a file (the old
// library path is folded into the library list on reading).
void ExpectSameStoredFields(const Prefs &actual, const Prefs &expected);

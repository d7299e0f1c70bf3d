#pragma once

class Prefs;

// The preferences a canvas reads: the record it was given, or the defaults while it has none.
Prefs &CanvasPrefs(Prefs *given);

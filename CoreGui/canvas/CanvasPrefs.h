#pragma once

class Prefs;

// The preferences the canvas reads: the program's record, or the defaults while there is none.
Prefs &CanvasPrefs();

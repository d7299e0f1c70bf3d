#pragma once

#include <QString>

// The program-wide choice of shown units. Every length inside the program is millimetres and every
// speed mm/s; a value is shown as value * scale and a typed value is divided by the scale.

extern int DisplayUnitsIndex;
extern float DistanceScale; // display units per millimetre
extern float SpeedScale;    // display speed units per mm/s
extern QString DistanceUnitLabel;
extern QString SpeedUnitLabel;
extern QString SpeedUnitShortLabel;

// Index 0 mm with mm/s, 1 mm with mm/min, 2 in with in/s, 3 in with in/min, 4 in with mm/s,
// 5 in with mm/min. Any other index is remembered but changes nothing else.
void SetDisplayUnits(int index);

// Decimals a spin box needs to show `digits` decimals of millimetres (or mm/s) in the current units.
int DistanceDecimals(int digits);
int SpeedDecimals(int digits);

// Conversions between millimetres (mm/s) and the shown units.
inline float ToDisplayDistance(float mm) { return mm * DistanceScale; }
inline float FromDisplayDistance(float shown) { return shown / DistanceScale; }
inline float ToDisplaySpeed(float mmPerSec) { return mmPerSec * SpeedScale; }
inline float FromDisplaySpeed(float shown) { return shown / SpeedScale; }

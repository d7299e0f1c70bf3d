/*
 * Gives each field of a rotary set-up its starting value.
 */
#include "RotarySettings.h"

// The struct's members have no initialisers of their own, so a field missing from this list would
// start indeterminate.
RotarySettings::RotarySettings()
    : axis(0),
      stepsPerRotation(5000.0f),
      minSpeed(500),
      maxSpeed(3000),
      accelTime(100),
      returnSpeed(3000),
      homeSpeed(500),
      homeTimeout(10),
      isRotary(true),
      reverse(false),
      returnToStart(true),
      diameterMm(50.0f),
      objectDiameterMm(50.0f),
      isChuck(true),
      splitByShape(false),
      runWholeSlice(false),
      splitSizeMm(5.0f),
      splitOverlapMm(0.1f),
      maxShapeSizeMm(20.0f),
      outputCenter(-1.0f)
{
}

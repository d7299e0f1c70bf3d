#pragma once

// A galvo device's rotary attachment set-up, as it travels between the device profile, the galvo
// protocols, the rotary set-up dialog and the job output. The defaults are those of a new device;
// the galvo protocols read each keyed field over them from the profile's settings.
struct RotarySettings
{
    RotarySettings();

    int axis;                 // "rotaryAxis": 0 the X axis, 1 the Y axis
    float stepsPerRotation;   // "rotarySteps"
    int minSpeed;             // "rotaryMinSpeed"
    int maxSpeed;             // "rotaryMaxSpeed"
    int accelTime;            // "rotaryAccelTime"
    int returnSpeed;          // "rotaryReturnSpeed"
    // Not kept in the profile: the axis's homing speed and time-out and whether it turns.
    int homeSpeed;
    int homeTimeout;
    bool isRotary;
    bool reverse;             // "rotaryReverse"
    bool returnToStart;       // "rotaryReturnToStart"
    float diameterMm;         // "rotaryDiameter": the roller's or the chuck's
    float objectDiameterMm;   // "rotaryObjDiameter"
    bool isChuck;             // "rotaryIsChuck"
    bool splitByShape;        // "rotarySplitByShape"
    bool runWholeSlice;       // "rotaryRunWholeSlice"
    float splitSizeMm;        // "rotarySplitSize"
    float splitOverlapMm;     // "rotarySplitOverlap"
    float maxShapeSizeMm;     // "rotaryMaxShapeSize"
    float outputCenter;       // "rotaryOutputCenter"; -1 while none is set
};

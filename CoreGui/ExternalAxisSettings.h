#pragma once

// One external (extra) axis of a galvo device, as kept in the profile's "external<n>_" keys.
// Speeds and distances are in the units the board's axis driver takes.
struct ExternalAxisSettings
{
    int axis = 0;             // "external<n>_Axis"
    float steps = 0.0f;       // "external<n>_Steps"
    int minSpeed = 0;         // "external<n>_MinSpeed"
    int maxSpeed = 0;         // "external<n>_MaxSpeed"
    int accelTime = 0;        // "external<n>_AccelTime"
    int returnSpeed = 0;      // "external<n>_ReturnSpeed"
    int homeSpeed = 0;        // "external<n>_HomeSpeed"
    int homeTimeout = 0;      // "external<n>_HomeTimeout"
    bool isRotary = false;    // "external<n>_IsRotary"
    bool reverse = false;     // "external<n>_Reverse"
    bool returnToStart = false; // "external<n>_ReturnToStart"
    bool doHome = false;      // "external<n>_DoHome"
};

#pragma once

// Motion limits of a machine for the job time estimate, in mm/s and mm/s².
struct SimSettings
{
    float maxSpeedX = 500.0f;
    float maxSpeedY = 400.0f;
    float maxAccelX = 3000.0f;
    float maxAccelY = 3000.0f;
    float scanAccelX = 3000.0f;
    float scanAccelY = 3000.0f;
    float cornerTolerance = 0.01f;
    float minCornerSpeed = 1.0f;
    float rapidSpeed = 400.0f;
    bool fastWhiteScan = false;
    float fastWhiteScanSpeed = 400.0f;
    float speedFactor = 1.0f;
    float globalFactor = 1.0f;
};

#pragma once

// Where a scan line enters or leaves what is to be burnt, in scan-frame millimetres along the
// line, with the power factor of what begins there.
struct ScanCrossing
{
    float x = 0.0f;
    int winding = 1;        // +1 edge running towards larger scan-frame y, or a run's start
    float power = 1.0f;
};

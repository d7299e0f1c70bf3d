#pragma once

class DeviceProfile;
class Protocol;

// The motion limits of a machine that the job time estimate uses. Speeds mm/s, accelerations
// mm/s^2.
struct MachineDynamics
{
    float maxSpeedX = 500.0f;
    float maxSpeedY = 400.0f;
    float maxSpeedZ = 100.0f;
    float maxAccelX = 3000.0f;
    float maxAccelY = 3000.0f;
    float maxAccelZ = 1000.0f;
    float scanAccelX = 3000.0f;
    float scanAccelY = 3000.0f;
    float scanAccelZ = 1000.0f;
    float cornerTolerance = 0.01f;
    float minCornerSpeed = 1.0f;
    float rapidSpeed = 400.0f; // also the average of the X and Y speeds read from a controller
    bool fastWhiteScan = false;
    float fastWhiteScanSpeed = 400.0f;
    float speedFactor = 1.0f;
    float globalFactor = 1.0f;

    // The profile's thirteen "Sim_" keys; a key that is missing or of the wrong JSON type leaves
    // its value. The Z values are not stored. Both do nothing for a null profile.
    void readFromProfile(const DeviceProfile *profile);
    void writeToProfile(DeviceProfile *profile) const;
    // Asks the controller for its limits; false, the record unchanged, when it cannot tell.
    // Defined with the protocols.
    bool readFromController(Protocol *protocol);
};

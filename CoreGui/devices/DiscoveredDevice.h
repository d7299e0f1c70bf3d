#pragma once

#include "MachineDynamics.h"

#include <QJsonObject>
#include <QString>

// One controller found by the device discovery, in the form the device manager turns into a
// new profile.
struct DiscoveredDevice
{
    QString deviceType;
    QString port;
    float width = 0.0f;  // mm
    float height = 0.0f; // mm
    QString description;
    int maxPower = 0;    // GRBL $30
    int statusMask = 0;  // GRBL $10
    int laserMode = -1;  // GRBL $32; -1 when not reported
    int connectionKind = 0;
    bool perMinuteSpeeds = false;
    int baudRate = 115200; // 0: none stored
    bool homing = true;
    bool dtr = true;
    bool isDsp = false;
    bool isGalvo = false;
    bool supported = true;
    QJsonObject profileJson;
    MachineDynamics dynamics;
};

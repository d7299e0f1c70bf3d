#pragma once

#include <QByteArray>
#include <QVector>

// What a Tivane machine reports about itself: texts as the machine sends them, and the camera
// calibration values it keeps.
struct TivaneDeviceData
{
    QByteArray name;
    QByteArray hardwareVersion;
    QByteArray softwareVersion;
    QVector<float> cameraValues;
};

#pragma once

#include <QJsonValue>
#include <QString>
#include <QVector>

struct MachineDynamics;

// How a galvo device key is written into the profile's Settings object.
enum class GalvoKeyType { Int, Float, Bool, String };

// One setting of a galvo device (JCZFiber, MvkFiber): the value that applies while the key is
// missing, its unit as stored and the range the settings dialog accepts, also as stored.
struct GalvoDeviceKey
{
    const char *name;
    GalvoKeyType type;
    double defaultValue; // bools 0 or 1; unused for strings
    const char *unit;
    double minimum;
    double maximum; // equal to minimum where the dialog has no range
    int decimals;
    bool hasDefault = true; // false: missing means "not used" (CorrectionFile)
};

// Every galvo device key, each once.
const QVector<GalvoDeviceKey> &galvoDeviceKeys();
// Null for a name that is no galvo device key.
const GalvoDeviceKey *findGalvoDeviceKey(const QString &name);
// The default as the profile would hold it; undefined for a key without one or an unknown name.
QJsonValue galvoKeyDefault(const QString &name);

// The galvo starting values of the simulation limits; the fields not named keep their values.
void setGalvoSimDefaults(MachineDynamics &dynamics);

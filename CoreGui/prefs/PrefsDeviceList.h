#pragma once

#include <QJsonValue>
#include <QString>
#include <QVector>

class DeviceProfile;

// Reads the preferences' stored device list: a new list that the caller owns, empty for a value
// that is not an array. Elements that are not objects or do not read are skipped; a device
// without an identifier gets a fresh one.
QVector<DeviceProfile *> mapLegacyDeviceType(const QJsonValue &value);

// A new device identifier of at most 10 letters and digits that no device of `devices` has.
QString sanitizeDeviceName(const QVector<DeviceProfile *> &devices);

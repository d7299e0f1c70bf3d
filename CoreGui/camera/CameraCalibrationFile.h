#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class DeviceProfile;

// The ".ztcm" camera calibration document: up to thirteen camera keys of a device profile in an
// indented UTF-8 JSON object. Values size pictures and undistortion maps, so every value read
// from outside is checked before it reaches a profile.
class CameraCalibrationFile
{
public:
    static const char *const kFilter;
    static const qint64 kMaxFileBytes = 1024 * 1024;

    static QStringList keys();
    // Whether the key, if present in the object, holds a usable value (absent keys are valid).
    // Paired sizes are checked together: both or neither.
    static bool keyValid(const QJsonObject &object, const QString &key);
    // The first key that fails, or an empty string when the whole object passes.
    static QString firstInvalidKey(const QJsonObject &object);

    // Export: false (no file written) unless the profile holds the three lens keys.
    static bool write(const DeviceProfile &profile, const QString &path, QString *error);
    // Import: copies the thirteen keys into the profile only when the whole file passes.
    static bool read(DeviceProfile &profile, const QString &path, QString *error);
    // The checks of read over bytes already in memory; object receives the accepted document.
    static bool parse(const QByteArray &bytes, QJsonObject &object, QString *error);
};

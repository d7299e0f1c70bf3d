/*
 * Moves camera calibration between a device profile's settings and a JSON file, with one set of
 * per-key rules applied in both directions. Reading passes the loaded bytes through parse(), which
 * refuses the whole document at the first bad key, and the profile is touched only after that.
 * Writing drops bad values instead and then insists that the matrix and the distortion survived.
 * The list from keys() drives both checking and copying, so a key outside it neither enters a
 * profile nor reaches a file.
 */
#include "CameraCalibrationFile.h"

#include "laser/profile/DeviceProfile.h"
#include "SaveFileWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

const char *const CameraCalibrationFile::kFilter = "Camera Calibration Files (*.ztcm)";

namespace {

bool calFileFinite(const QJsonValue &v)
{
    return v.isDouble() && std::isfinite(v.toDouble());
}

bool calFileNumberIn(const QJsonValue &v, double low, double high)
{
    return calFileFinite(v) && v.toDouble() >= low && v.toDouble() <= high;
}

// Accepts whole numbers from 0 to 32767: 1920 passes, 1920.5 and -1 do not.
bool calFileSize(const QJsonValue &v)
{
    if (!calFileNumberIn(v, 0, 32767))
        return false;
    const double d = v.toDouble();
    return d == std::floor(d);
}

// Both counts are inclusive, and a single element that is not a finite number refuses the whole
// array.
bool calFileNumbers(const QJsonValue &v, int minCount, int maxCount)
{
    if (!v.isArray())
        return false;
    const QJsonArray a = v.toArray();
    if (a.size() < minCount || a.size() > maxCount)
        return false;
    for (const QJsonValue &e : a)
        if (!calFileFinite(e))
            return false;
    return true;
}

// The partner of a size key that must be present together with it.
QString calFilePartner(const QString &key)
{
    // Searched from either side, so cameraSizeX yields cameraSizeY and the reverse. A key without
    // a partner gives an empty string, which keyValid() takes as nothing more to check.
    static const char *const pairs[][2] = {{"cameraSizeX", "cameraSizeY"},
                                           {"cameraResolutionX", "cameraResolutionY"}};
    for (const auto &pair : pairs) {
        if (key == QLatin1String(pair[0]))
            return QLatin1String(pair[1]);
        if (key == QLatin1String(pair[1]))
            return QLatin1String(pair[0]);
    }
    return QString();
}

// A key without a branch here falls through to true, so a key added to keys() goes unchecked until
// it gets its own rule.
bool calFileValue(const QString &key, const QJsonValue &v)
{
    if (key == QLatin1String("cameraIsFisheye") || key == QLatin1String("isHeadCamera"))
        return v.isBool();
    if (key == QLatin1String("cameraSizeX") || key == QLatin1String("cameraSizeY")
        || key == QLatin1String("cameraResolutionX") || key == QLatin1String("cameraResolutionY"))
        return calFileSize(v);
    if (key == QLatin1String("cameraMatrix")) {
        if (!calFileNumbers(v, 9, 9))
            return false;
        const QJsonArray a = v.toArray();
        // fx and fy (column-major elements 0 and 4) of zero make the maps singular.
        return a.at(0).toDouble() > 0.0 && a.at(4).toDouble() > 0.0;
    }
    if (key == QLatin1String("distortionMatrix"))
        return calFileNumbers(v, 4, 8);
    if (key == QLatin1String("inversePerspective"))
        return calFileNumbers(v, 9, 9);
    // Zero is refused and 100 is still accepted.
    if (key == QLatin1String("mapScale") || key == QLatin1String("cameraScale"))
        return calFileFinite(v) && v.toDouble() > 0.0 && v.toDouble() <= 100.0;
    if (key == QLatin1String("cameraOffsetX") || key == QLatin1String("cameraOffsetY"))
        return calFileNumberIn(v, -10000.0, 10000.0);
    return true;
}

} // namespace

// The order decides which key an error message names when several are bad, since firstInvalidKey()
// stops at the first one.
QStringList CameraCalibrationFile::keys()
{
    return {QStringLiteral("cameraIsFisheye"),  QStringLiteral("cameraMatrix"),      QStringLiteral("distortionMatrix"),
            QStringLiteral("inversePerspective"), QStringLiteral("mapScale"),        QStringLiteral("cameraSizeX"),
            QStringLiteral("cameraSizeY"),      QStringLiteral("isHeadCamera"),      QStringLiteral("cameraScale"),
            QStringLiteral("cameraOffsetX"),    QStringLiteral("cameraOffsetY"),     QStringLiteral("cameraResolutionX"),
            QStringLiteral("cameraResolutionY")};
}

bool CameraCalibrationFile::keyValid(const QJsonObject &object, const QString &key)
{
    if (!object.contains(key))
        return true;
    if (!calFileValue(key, object.value(key)))
        return false;
    // A lone cameraSizeX fails here even if its own value is good.
    const QString partner = calFilePartner(key);
    return partner.isEmpty() || object.contains(partner);
}

QString CameraCalibrationFile::firstInvalidKey(const QJsonObject &object)
{
    for (const QString &key : keys())
        if (!keyValid(object, key))
            return key;
    return QString();
}

bool CameraCalibrationFile::parse(const QByteArray &bytes, QJsonObject &object, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // Tested before the JSON parser runs, so an oversized input costs no parsing. Together with
    // the extra byte that read() asks for, a file of 1 MiB passes and one byte more fails.
    if (bytes.size() > kMaxFileBytes)
        return fail(QObject::tr("The file is larger than 1 MiB."));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QObject::tr("The file is not a camera calibration document."));
    const QJsonObject all = doc.object();
    const QString bad = firstInvalidKey(all);
    if (!bad.isEmpty())
        return fail(QObject::tr("The file holds an unusable value for \"%1\".").arg(bad));
    // Emptied first so that old content of the caller's object cannot mix with the accepted keys.
    // On the failure paths above the object keeps what it had.
    object = QJsonObject();
    for (const QString &key : keys())
        if (all.contains(key))
            object.insert(key, all.value(key));
    return true;
}

bool CameraCalibrationFile::read(DeviceProfile &profile, const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Read one byte past the limit so an oversized file is seen without loading all of it.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    QJsonObject object;
    if (!parse(bytes, object, error))
        return false;
    // Keys in the file overwrite those in the profile; keys the file lacks keep their earlier
    // profile value.
    for (auto it = object.begin(); it != object.end(); ++it)
        profile.Settings.insert(it.key(), it.value());
    return true;
}

bool CameraCalibrationFile::write(const DeviceProfile &profile, const QString &path, QString *error)
{
    const QJsonObject &s = profile.Settings;
    if (!s.contains(QLatin1String("cameraIsFisheye")) || !s.contains(QLatin1String("cameraMatrix"))
        || !s.contains(QLatin1String("distortionMatrix"))) {
        if (error)
            *error = QObject::tr("The camera is not calibrated.");
        return false;
    }
    // A value the import would refuse (and the calibrator ignores) is left out, so that every
    // file written here can be read back.
    QJsonObject object;
    for (const QString &key : keys())
        if (s.contains(key) && keyValid(s, key))
            object.insert(key, s.value(key));
    // Presence was tested on the profile above, but the filter may since have dropped a matrix
    // that was there with a bad value.
    if (!object.contains(QLatin1String("cameraMatrix")) || !object.contains(QLatin1String("distortionMatrix"))) {
        if (error)
            *error = QObject::tr("The camera calibration is not usable.");
        return false;
    }
    return SaveFileWriter::write(path, QJsonDocument(object).toJson(QJsonDocument::Indented), error);
}

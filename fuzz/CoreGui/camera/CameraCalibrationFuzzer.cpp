// A camera calibration document from outside: parsed and checked as an import does, then, when
// accepted, loaded into a calibrator and turned into undistortion maps for a small picture.
#include "CameraCalibrationFile.h"
#include "LensCalibrator.h"

#include "laser/profile/DeviceProfile.h"

#include <QByteArray>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QJsonObject accepted;
    if (!CameraCalibrationFile::parse(bytes, accepted, nullptr))
        return 0;
    DeviceProfile profile;
    for (auto it = accepted.begin(); it != accepted.end(); ++it)
        profile.Settings.insert(it.key(), it.value());
    LensCalibrator cal;
    cal.loadCalibration(&profile);
    cal.lastImageSize = cv::Size(64, 48);
    if (cal.isCalibrated)
        cal.ComputeUndistortMaps();
    cv::Mat picture(48, 64, CV_8UC1, cv::Scalar(100));
    QImage out;
    cal.UndistortImage(picture, out, true);
    return 0;
}

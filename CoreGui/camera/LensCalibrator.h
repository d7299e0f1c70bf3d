#pragma once

#include <QImage>
#include <QSize>
#include <QVector>

#include <opencv2/core.hpp>

#include <vector>

class DeviceProfile;

// Turns a picture (optionally by +90 degrees) into an 8-bit matrix: 4 channels with opaque alpha
// when colour is set, else 1 grey channel. size receives the (turned) picture's size.
void QImageToMat(const QImage &image, cv::Mat &out, cv::Size &size, bool colour, bool rotate90);

// One camera's optics: the calibration kept in the device profile, the sample sets of a running
// lens calibration and the undistortion maps built from the result. Held by value, GUI thread only.
class LensCalibrator
{
public:
    enum PatternKind { Pattern_Circles = 0, Pattern_AprilTag = 1 };

    LensCalibrator();
    ~LensCalibrator();
    LensCalibrator(const LensCalibrator &) = delete;
    LensCalibrator &operator=(const LensCalibrator &) = delete;

    void reset();
    void loadCalibration(DeviceProfile *profile);
    void saveCalibration(DeviceProfile *profile);
    void storeInversePerspective(DeviceProfile *profile, const cv::Mat &homography, QSize size);

    float processImage(const QImage &captured, QImage &shown, bool &found, int &pointsFound, bool rotate90,
                       bool honeycombCheck);
    void commitSample();
    void revertSample();
    void rollbackSample(bool dropSets);
    void tryCalibrate();
    bool calibrate(cv::Size size, cv::Mat &matrix, cv::Mat &distortion);
    bool computeCalibration(cv::Size size, cv::Mat &matrix, cv::Mat &distortion,
                            const std::vector<std::vector<cv::Point2f>> &images,
                            const std::vector<std::vector<cv::Point3f>> &objects, std::vector<cv::Mat> &rvecs,
                            std::vector<cv::Mat> &tvecs, std::vector<float> &setErrors, double &rms);
    double computeReprojectionErrors(const std::vector<std::vector<cv::Point3f>> &objects,
                                     const std::vector<std::vector<cv::Point2f>> &images,
                                     const std::vector<cv::Mat> &rvecs, const std::vector<cv::Mat> &tvecs,
                                     const cv::Mat &matrix, const cv::Mat &distortion,
                                     std::vector<float> &setErrors) const;

    void ComputeUndistortMaps();
    void UndistortImage(const cv::Mat &source, QImage &out, bool colour);
    void UndistortImage(const QImage &source, QImage &out, bool colour, bool rotate90);
    void UndistortImage(const QImage &source, cv::Mat &out, bool colour, bool rotate90);
    // The matrix form without a picture in between: out shares the calibrator's buffer.
    void UndistortMat(const cv::Mat &source, cv::Mat &out);
    cv::Mat scaledCameraMatrix(QSize size);
    cv::Mat scaledInversePerspective(QSize size) const;

    // Pattern geometry of the two boards.
    static std::vector<cv::Point3f> circleGridPoints();
    static std::vector<cv::Point3f> aprilTagGridPoints();
    // The noise measure that flags a honeycomb bed behind the pattern; grey 8-bit input.
    static double imageNoiseLevel(const cv::Mat &grey);

    int cameraSizeX = 0;
    int cameraSizeY = 0;
    cv::Mat cameraMatrix;
    cv::Mat distCoeffs;
    bool hasInversePerspective = false;
    cv::Mat inversePerspective;
    float mapScale = 1.0f;
    bool isFisheye = false;
    bool isCalibrated = false;
    QVector<int> commitStack;
    int imageCount = 0;
    int captureIndex = 0;
    int committedCount = 0;
    float totalAvgError = 0.0f;
    int patternType = Pattern_AprilTag;
    std::vector<std::vector<cv::Point2f>> imagePointSets;
    std::vector<std::vector<cv::Point3f>> objectPointSets;
    float lastSetError = 0.0f;
    cv::Size lastImageSize;
    cv::Size mapSize;
    cv::Mat undistorted;
    bool mapsStale = true;
    cv::Mat map1;
    cv::Mat map2;

private:
    void dropSetsFrom(int index);
    void remapInto(const cv::Mat &source, const char *where);
};

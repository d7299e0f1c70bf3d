/*
 * Checks how a camera calibration passes between a device profile, the lens calibrator and a
 * calibration file. The profile's Settings, a JSON object, sits in the middle: LensCalibrator
 * turns its keys into OpenCV matrices and back, while CameraCalibrationFile writes them to disk
 * and takes them in again. Both directions are stricter than a plain copy, so tables of good and
 * bad values pin down which lists, sizes and numbers get through. The file tests also check that a
 * refused export leaves no file and a refused import leaves the profile unchanged.
 */
#include "CameraCalibrationFile.h"
#include "JsonNumbers.h"
#include "LensCalibrator.h"

#include "laser/profile/DeviceProfile.h"

#include <QFile>
#include "JsonNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Column by column: element i belongs to row i % 3, column i / 3. The skew of 3 at element 3 makes
// the matrix lopsided, so reading it row by row would put the 3 at (1, 0) and be noticed.
const QJsonArray kMatrix = numbers({1000, 0, 0, 3, 990, 0, 640, 480, 1});

} // namespace

TEST(CameraCalibrationKeys, LoadReadsColumnMajorMatrices)
{
    DeviceProfile p;
    p.Settings.insert("cameraSizeX", 1280);
    p.Settings.insert("cameraSizeY", 960);
    p.Settings.insert("cameraMatrix", kMatrix);
    p.Settings.insert("distortionMatrix", numbers({-0.1, 0.02, 0.001, 0.002, 0.003}));
    p.Settings.insert("inversePerspective", numbers({1, 0, 0.001, 0, 1, 0, 15, -7, 1}));
    p.Settings.insert("mapScale", 1.25);
    LensCalibrator cal;
    cal.loadCalibration(&p);
    EXPECT_TRUE(cal.isCalibrated);
    EXPECT_FALSE(cal.isFisheye);
    EXPECT_EQ(cal.cameraSizeX, 1280);
    EXPECT_EQ(cal.cameraSizeY, 960);
    EXPECT_DOUBLE_EQ(cal.cameraMatrix.at<double>(0, 1), 3);   // skew: element 3
    EXPECT_DOUBLE_EQ(cal.cameraMatrix.at<double>(1, 2), 480); // cy: element 7
    EXPECT_DOUBLE_EQ(cal.cameraMatrix.at<double>(1, 0), 0);
    EXPECT_EQ(cal.distCoeffs.rows, 5);
    EXPECT_TRUE(cal.hasInversePerspective);
    // Element 2 is row 2, column 0, and element 6, the 15, is row 0, column 2, by the same column
    // order as the camera matrix.
    EXPECT_DOUBLE_EQ(cal.inversePerspective.at<double>(2, 0), 0.001);
    EXPECT_DOUBLE_EQ(cal.inversePerspective.at<double>(0, 2), 15);
    EXPECT_FLOAT_EQ(cal.mapScale, 1.25f);
}

// What a distortion list and a matrix load as, by lens model and length.
TEST(CameraCalibrationKeys, LoadTakesOnlyUsableLists)
{
    // The row count shows what was read, apart from whether the whole is usable. A bad matrix
    // still leaves five distortion rows with calibrated false, while a bad distortion list leaves
    // none.
    struct Case { const char *name; bool fisheye; QJsonValue matrix; QJsonValue distortion; bool calibrated; int rows; };
    const QJsonArray eight = numbers({1, 2, 3, 4, 5, 6, 7, 8});
    const Case cases[] = {
        {"standard, eight numbers load as five", false, kMatrix, eight, true, 5},
        {"standard, four numbers load as four", false, kMatrix, numbers({1, 2, 3, 4}), true, 4},
        {"fisheye, five numbers load as four", true, kMatrix, numbers({1, 2, 3, 4, 5}), true, 4},
        {"three numbers are too few", false, kMatrix, numbers({1, 2, 3}), false, 0},
        {"matrix of eight", false, numbers({1000, 0, 0, 0, 990, 0, 640, 480}), eight, false, 5},
        {"matrix of ten", false, numbers({1000, 0, 0, 0, 990, 0, 640, 480, 1, 1}), eight, false, 5},
        {"no distortion", false, kMatrix, QJsonValue(), false, 0},
        {"distortion of text", false, kMatrix, QJsonValue("0.1,0.2,0.3,0.4"), false, 0},
        {"fx of zero is unusable", false, numbers({0, 0, 0, 0, 990, 0, 640, 480, 1}), eight, false, 5},
        {"infinite coefficient", false, kMatrix, numbers({1, 2, 3, std::numeric_limits<double>::infinity()}), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceProfile p;
        p.Settings.insert("cameraIsFisheye", c.fisheye);
        p.Settings.insert("cameraMatrix", c.matrix);
        // A null in the table stands for a missing key, so nothing is inserted for it.
        if (!c.distortion.isUndefined() && !c.distortion.isNull())
            p.Settings.insert("distortionMatrix", c.distortion);
        LensCalibrator cal;
        // Starts as true so that a load that fails has to clear it; a stale flag would otherwise
        // pass as calibrated.
        cal.isCalibrated = true;
        cal.loadCalibration(&p);
        EXPECT_EQ(cal.isCalibrated, c.calibrated);
        EXPECT_EQ(cal.isFisheye, c.fisheye);
        EXPECT_EQ(cal.distCoeffs.rows, c.rows);
    }
    // The matrix is still read when the distortion is missing.
    DeviceProfile p;
    p.Settings.insert("cameraMatrix", kMatrix);
    LensCalibrator cal;
    cal.loadCalibration(&p);
    EXPECT_FALSE(cal.isCalibrated);
    EXPECT_DOUBLE_EQ(cal.cameraMatrix.at<double>(0, 0), 1000);
}

TEST(CameraCalibrationKeys, LoadDropsUnpairedOrOversizedSizes)
{
    struct Case { QJsonValue x; QJsonValue y; int wantX; };
    // A size counts only as a pair of whole numbers in range: 1296 without a height, 40000, -1 and
    // 12.5 all end as 0.
    const Case cases[] = {{1296, 972, 1296}, {1296, QJsonValue(), 0}, {40000, 972, 0}, {-1, 972, 0}, {12.5, 972, 0}};
    for (const Case &c : cases) {
        DeviceProfile p;
        p.Settings.insert("cameraSizeX", c.x);
        if (!c.y.isNull())
            p.Settings.insert("cameraSizeY", c.y);
        LensCalibrator cal;
        // A leftover from an earlier load. A refused size must become 0, not keep the 77.
        cal.cameraSizeX = 77;
        cal.loadCalibration(&p);
        EXPECT_EQ(cal.cameraSizeX, c.wantX) << c.x.toDouble();
    }
}

TEST(CameraCalibrationKeys, SaveWritesLensKeysOnly)
{
    DeviceProfile p;
    // Present before the save, to show which keys it leaves alone.
    p.Settings.insert("cameraSizeX", 640);
    p.Settings.insert("cameraSizeY", 480);
    p.Settings.insert("mapScale", 2.0);
    LensCalibrator cal;
    cal.isFisheye = true;
    // Mat_ is filled row by row, whereas the profile wants columns. The skew 1 at row 0, column 1
    // is therefore expected at element 3, and 320 and 240 at elements 6 and 7.
    cal.cameraMatrix = (cv::Mat_<double>(3, 3) << 700, 1, 320, 0, 710, 240, 0, 0, 1);
    cal.distCoeffs = (cv::Mat_<double>(4, 1) << 0.1, 0.2, 0.3, 0.4);
    // The calibrator holds an alignment and a mapScale of 3 as well, but saving the lens must not
    // write them: inversePerspective stays absent and mapScale remains 2.
    cal.inversePerspective = cv::Mat::eye(3, 3, CV_64F);
    cal.hasInversePerspective = true;
    cal.mapScale = 3.0f;
    cal.saveCalibration(&p); // size 0: the earlier size keys stay
    EXPECT_EQ(p.Settings.value("cameraSizeX").toInt(), 640);
    EXPECT_EQ(p.Settings.value("cameraMatrix").toArray(), numbers({700, 0, 0, 1, 710, 0, 320, 240, 1}));
    EXPECT_EQ(p.Settings.value("distortionMatrix").toArray(), numbers({0.1, 0.2, 0.3, 0.4}));
    EXPECT_TRUE(p.Settings.value("cameraIsFisheye").toBool());
    EXPECT_FALSE(p.Settings.contains("inversePerspective"));
    EXPECT_EQ(p.Settings.value("mapScale").toDouble(), 2.0);

    // With both sizes set, the save now replaces the earlier 640 x 480.
    cal.cameraSizeX = 1296;
    cal.cameraSizeY = 972;
    cal.saveCalibration(&p);
    EXPECT_EQ(p.Settings.value("cameraSizeY").toInt(), 972);

    LensCalibrator back;
    back.loadCalibration(&p);
    EXPECT_TRUE(back.isCalibrated);
    // The values pass through JSON as doubles without being turned into text, so the difference
    // has to be exactly zero.
    EXPECT_EQ(cv::norm(back.cameraMatrix, cal.cameraMatrix, cv::NORM_INF), 0.0);
    // A null profile must be tolerated both ways; the test passes here simply by not crashing.
    cal.saveCalibration(nullptr);
    cal.loadCalibration(nullptr);
}

TEST(CameraCalibrationFile, ExportNeedsTheLensKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lens.ztcm");
    DeviceProfile p;
    p.Settings.insert("cameraMatrix", kMatrix);
    p.Settings.insert("cameraIsFisheye", false);
    // Without distortionMatrix the lens is incomplete. The export has to fail before it leaves a
    // file behind, not merely report false.
    EXPECT_FALSE(CameraCalibrationFile::write(p, path, nullptr));
    EXPECT_FALSE(QFile::exists(path));

    p.Settings.insert("distortionMatrix", numbers({0.1, 0.2, 0.3, 0.4, 0.5}));
    // Neither this key nor camResX belongs to the exported set, so both must be missing from the
    // key list checked below.
    p.Settings.insert("backgroundAdjust", numbers({1, 2, 3, 4}));
    p.Settings.insert("camResX", 640);
    ASSERT_TRUE(CameraCalibrationFile::write(p, path, nullptr));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Looked for in the raw bytes, because the layout is lost once the text is parsed.
    EXPECT_TRUE(bytes.contains("\n    \"cameraIsFisheye\": false")); // four-space indent
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(o.keys(), (QStringList{"cameraIsFisheye", "cameraMatrix", "distortionMatrix"}));

    // What we write is always read back.
    DeviceProfile q;
    // An import merges: keys the file does not have keep the profile's own values, here the four
    // nines.
    q.Settings.insert("backgroundAdjust", numbers({9, 9, 9, 9}));
    ASSERT_TRUE(CameraCalibrationFile::read(q, path, nullptr));
    EXPECT_EQ(q.Settings.value("cameraMatrix").toArray(), kMatrix);
    EXPECT_EQ(q.Settings.value("backgroundAdjust").toArray(), numbers({9, 9, 9, 9}));

    // A profile value the import would refuse stays out of the file; a bad lens key writes none.
    p.Settings.insert("mapScale", 0.0);
    // The export leaves out a size without its partner, and a mapScale of 0, instead of failing.
    // Were they written, the import would refuse the whole file.
    p.Settings.insert("cameraSizeX", 640); // without cameraSizeY
    ASSERT_TRUE(CameraCalibrationFile::write(p, path, nullptr));
    DeviceProfile r;
    ASSERT_TRUE(CameraCalibrationFile::read(r, path, nullptr));
    EXPECT_FALSE(r.Settings.contains("mapScale"));
    EXPECT_FALSE(r.Settings.contains("cameraSizeX"));
    p.Settings.insert("cameraMatrix", numbers({0, 0, 0, 0, 990, 0, 640, 480, 1}));
    // A fresh name, since the earlier exports already made lens.ztcm and its existence would prove
    // nothing.
    const QString other = dir.filePath("other.ztcm");
    EXPECT_FALSE(CameraCalibrationFile::write(p, other, nullptr));
    EXPECT_FALSE(QFile::exists(other));
}

TEST(CameraCalibrationFile, ImportCopiesTheThirteenKeys)
{
    QJsonObject o;
    o.insert("cameraIsFisheye", true);
    o.insert("cameraMatrix", kMatrix);
    o.insert("distortionMatrix", numbers({0.1, 0.2, 0.3, 0.4}));
    o.insert("inversePerspective", numbers({1, 0, 0, 0, 1, 0, 0, 0, 1}));
    o.insert("mapScale", 0.5);
    o.insert("cameraSizeX", 1296);
    o.insert("cameraSizeY", 972);
    o.insert("isHeadCamera", true);
    o.insert("cameraScale", 1.5);
    o.insert("cameraOffsetX", -300);
    o.insert("cameraOffsetY", 240);
    o.insert("cameraResolutionX", 640);
    o.insert("cameraResolutionY", 480);
    // The last three of the sixteen keys are not taken over. They are ignored without an error, so
    // a file with extra keys still imports.
    o.insert("backgroundAdjust", numbers({1, 2, 3, 4}));
    o.insert("camResX", 1);
    o.insert("somethingElse", 1);
    QJsonObject accepted;
    QString error;
    ASSERT_TRUE(CameraCalibrationFile::parse(QJsonDocument(o).toJson(), accepted, &error)) << error.toStdString();
    EXPECT_EQ(accepted.size(), 13);
    EXPECT_FALSE(accepted.contains("backgroundAdjust"));
    EXPECT_FALSE(accepted.contains("camResX"));
    EXPECT_FALSE(accepted.contains("somethingElse"));
}

// Values from a file size pictures and maps; a bad one refuses the whole file, naming the key.
TEST(CameraCalibrationFile, ImportRefusesUnusableValues)
{
    // pairKey names the other half of a size, added with a valid 480, so that the refusal is due
    // to the value under test and not to a missing partner.
    struct Case { const char *key; QJsonValue value; const char *pairKey; };
    const Case cases[] = {
        {"cameraMatrix", numbers({0, 0, 0, 0, 990, 0, 640, 480, 1}), nullptr},
        {"cameraMatrix", numbers({1000, 0, 0, 0, -5, 0, 640, 480, 1}), nullptr},
        {"cameraMatrix", numbers({1000, 0, 0, 0, 990, 0, 640, 480}), nullptr},
        {"cameraMatrix", "1000", nullptr},
        {"distortionMatrix", numbers({1, 2, 3}), nullptr},
        {"distortionMatrix", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9}), nullptr},
        {"inversePerspective", numbers({1, 0, 0, 0, 1, 0, 0, 0}), nullptr},
        {"mapScale", 0, nullptr},
        {"mapScale", 100.5, nullptr},
        {"cameraScale", -1, nullptr},
        {"cameraOffsetX", 10000.5, nullptr},
        {"cameraOffsetY", "240", nullptr},
        {"cameraSizeX", 32768, "cameraSizeY"},
        {"cameraSizeX", 640.5, "cameraSizeY"},
        {"cameraSizeX", 640, nullptr}, // without its partner
        {"cameraResolutionY", 480, nullptr},
        {"cameraIsFisheye", 1, nullptr},
        {"isHeadCamera", "true", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        QJsonObject o;
        o.insert("cameraMatrix", kMatrix);
        // Replaces the good matrix when the case is about cameraMatrix; otherwise the good matrix
        // stays and the case's value is the only bad one.
        o.insert(c.key, c.value);
        if (c.pairKey)
            o.insert(c.pairKey, 480);
        QJsonObject accepted;
        QString error;
        EXPECT_FALSE(CameraCalibrationFile::parse(QJsonDocument(o).toJson(), accepted, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.key))) << error.toStdString();
    }
    // Limits themselves pass.
    QJsonObject edge;
    // The refused 100.5, 10000.5 and 32768 lie just beyond these limits. A size of 0 is allowed,
    // and so is a file without any lens matrix.
    edge.insert("mapScale", 100);
    edge.insert("cameraOffsetX", -10000);
    edge.insert("cameraSizeX", 0);
    edge.insert("cameraSizeY", 32767);
    QJsonObject accepted;
    EXPECT_TRUE(CameraCalibrationFile::parse(QJsonDocument(edge).toJson(), accepted, nullptr));
}

TEST(CameraCalibrationFile, ImportLeavesProfileOnFailure)
{
    QTemporaryDir dir;
    struct Case { const char *name; QByteArray bytes; };
    // Well-formed JSON with a valid key, so only its length can get it refused: the padding alone
    // is 1048576 bytes, and the text around it takes it over 1 MiB.
    QByteArray big = "{\"cameraIsFisheye\": false, \"pad\": \"";
    big.append(QByteArray(1024 * 1024, 'x'));
    big.append("\"}");
    // In the last case 1e400 is beyond the range of a double. The valid cameraIsFisheye before it
    // differs from the profile's false, so an import that copied keys until it met a bad one would
    // be caught.
    const Case cases[] = {{"array", "[1, 2]"},
                          {"truncated", "{\"cameraMatrix\": [1000, 0, 0"},
                          {"over 1 MiB", big},
                          {"bad value", "{\"cameraIsFisheye\": true, \"mapScale\": 1e400}"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("in.ztcm");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing writes out what is buffered; the import opens the path by itself and must find
        // the whole content.
        f.close();
        DeviceProfile p;
        p.Settings.insert("cameraIsFisheye", false);
        // A snapshot by value, so the comparison covers the whole profile and not just the keys in
        // the file.
        const QJsonObject before = p.Settings;
        QString error;
        EXPECT_FALSE(CameraCalibrationFile::read(p, path, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(p.Settings, before);
    }
    DeviceProfile p;
    // A file that does not exist is an ordinary failure, and the error pointer may be null.
    EXPECT_FALSE(CameraCalibrationFile::read(p, dir.filePath("missing.ztcm"), nullptr));
    EXPECT_STREQ(CameraCalibrationFile::kFilter, "Camera Calibration Files (*.ztcm)");
}

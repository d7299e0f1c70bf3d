/*
 * Runs the lens calibration wizard from end to end against a scripted camera: presets, captures,
 * scoring, skipping, going back and what Finish stores. The fixture swaps the scripted source into
 * the shared CameraCap, points the global preferences and main window at its own objects, and
 * undoes all of it after each test. Pictures arrive either through capture(), which clicks the
 * button and waits for the camera, or through deliver(), which calls the wizard's slot directly
 * with a picture and a request id. Results are read from the widgets, the wizard's calibrator, the
 * profile settings and the recorded events.
 */
#include "LensCalibrationWizard.h"

#include "CameraCalibrationFile.h"
#include "CameraTestRig.h"
#include "JsonNumbers.h"
#include "LaserEvent.h"
#include "LensBoardFiles.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "UrlRecorder.h"
#include "Protocol_Dummy.h"
#include "WaitFor.h"
#include "laser/profile/DeviceProfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for the main window: records the LaserEvents the wizard sends, in order.
struct EventRecorder : QObject
{
    // Event numbers in order of arrival, kept as int so a test can compare the whole list at once.
    QVector<int> types;
    bool event(QEvent *e) override
    {
        // Events in the LE range end here; all others take the normal QObject way, so timers and
        // deferred deletes still work on this object.
        if (e->type() >= QEvent::Type(LE_First) && e->type() <= QEvent::Type(LE_Last)) {
            types.append(int(e->type()));
            return true;
        }
        return QObject::event(e);
    }
};

// A machine that keeps a copy of the lens data and counts its writes.
class LensProtocol : public Protocol_Dummy
{
public:
    // Counts the request and reports success without sending anything.
    bool WriteLensData() override
    {
        ++writes;
        return true;
    }
    int writes = 0;
};

// Differs from Protocol_Dummy only in the head it reports, which is what the wizard goes by when
// it picks camera and pictures.
class Kivlaser2Head : public Protocol_Dummy
{
public:
    MakerHead MakerHeadCommands() override { return MakerHead::Kivlaser2; }
};

// CameraCap is one object for the whole program, so what SetUp() puts into it must be taken out by
// TearDown(), or the next test inherits it.
struct LensWizard : ::testing::Test
{
    void SetUp() override
    {
        GlobalPrefs = &prefs;
        CurrentMainWindow = &events;
        auto owned = std::make_unique<CaptureLibrary_Source>();
        // The tests go on scripting the source through this plain pointer after its ownership has
        // passed to the capture object.
        source = owned.get();
        CameraCap &cap = CameraCap::instance();
        cap.setNetworkSettings(quietCameraNetwork());
        cap.setLibrary(std::move(owned));
        cap.init(nullptr);
    }
    void TearDown() override
    {
        // The wizard goes first, while the camera, profile and preferences it works with still
        // exist. The stock library then replaces the scripted one, after which source must not be
        // used.
        wizard.reset();
        CameraCap &cap = CameraCap::instance();
        cap.closeCamera();
        cap.setLibrary(std::make_unique<CaptureLibrary>());
        // Drops what is still queued for any receiver, so no event of this test is delivered
        // during the next one.
        QCoreApplication::removePostedEvents(nullptr);
        CurrentMainWindow = nullptr;
        GlobalPrefs = nullptr;
    }

    // A wizard over one scripted camera of the given size, shown and previewing.
    void open(int width, int height, Protocol *protocol = nullptr,
              const QString &initialId = QStringLiteral("/dev/video7"),
              const QString &cameraName = QStringLiteral("Bench Camera"))
    {
        CaptureLibrary_Source::Device d;
        d.name = cameraName;
        d.path = QStringLiteral("/dev/video7");
        // Photos at the full size; the camera object previews a type of at most 2.3 megapixels.
        d.types = {captureType(width, height), captureType(width / 4, height / 4)};
        // The type list holds the full size and a quarter of it; at 2592 x 1944 the smaller one is
        // 648 x 486, well below the preview limit.
        source->devices = {d};
        source->picturePattern = lensboards::circlePicturePattern();
        // Profile, protocol and camera id are plain members and have to be set between
        // construction and show().
        wizard = std::make_unique<LensCalibrationWizard>();
        wizard->profile = &profile;
        wizard->protocol = protocol;
        wizard->initialCameraId = initialId;
        // The wizard is the context object, so the connection ends with it and a second open() in
        // the same test does not count each picture twice.
        QObject::connect(&CameraCap::instance(), &CameraCap::processCapturedImage, wizard.get(),
                         [this](int, const QImage &) { ++processed; });
        wizard->show();
        // Next becomes enabled once the camera previews. With an empty id no camera is asked for,
        // so there is nothing to wait for and the caller does its own waiting.
        if (!initialId.isEmpty())
            ASSERT_TRUE(waitFor([this] { return button("pbNext")->isEnabled(); }));
    }

    // Finds a widget by its object name. EXPECT is used because ASSERT works only in functions
    // returning void; a missing widget is reported by name and null is returned.
    template <class T> T *w(const char *name) const
    {
        T *child = wizard->findChild<T *>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QPushButton *button(const char *name) const { return w<QPushButton>(name); }
    int page() const { return w<QStackedWidget>("stackedWidget")->currentIndex(); }
    QString status() const { return w<QLabel>("lblCaptureStatus")->text(); }
    // Each item's data is an index into LensCalibrationWizard::presets(), not its row: for a 3840
    // x 2160 camera row 2 holds entry 8.
    QList<int> presetEntries() const
    {
        QList<int> entries;
        auto *box = w<QComboBox>("cbCameraPreset");
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemData(i).toInt();
        return entries;
    }
    void choosePreset(int entry)
    {
        auto *box = w<QComboBox>("cbCameraPreset");
        // For an entry that is not offered findData() gives -1, which clears the selection; the
        // check below then stops any entry above 0.
        box->setCurrentIndex(box->findData(entry));
        ASSERT_EQ(box->currentData().toInt(), entry);
    }
    // Capture through the camera, waiting until the wizard has processed the photo.
    void capture()
    {
        // Read before the click, so a photo that comes in during the click itself is counted too.
        const int before = processed;
        ASSERT_TRUE(button("pbCapture")->isEnabled());
        button("pbCapture")->click();
        ASSERT_TRUE(waitFor([&] { return processed > before; }));
        EXPECT_EQ(button("pbCapture")->text(), QStringLiteral("Capture"));
    }
    // A picture handed to the wizard as the camera object would deliver it.
    void deliver(int requestId, const QImage &picture)
    {
        // Calls the slot by name and, within one thread, has finished when it returns, so the
        // status can be read at once. A request id seen before is ignored by the wizard, so each
        // new picture needs its own.
        ASSERT_TRUE(QMetaObject::invokeMethod(wizard.get(), "processCapturedImage", Q_ARG(int, requestId),
                                              Q_ARG(QImage, picture)));
    }
    // Picks the circle grid, the standard lens and no preset, the choice that leads to the capture
    // page. Needs open() to have been called.
    void startFullCalibration()
    {
        w<QComboBox>("cbCalibrationPattern")->setCurrentIndex(0);
        w<QRadioButton>("rbStandardLens")->setChecked(true);
        choosePreset(0);
        button("pbNext")->click();
        ASSERT_EQ(page(), 1);
    }

    Prefs prefs;
    EventRecorder events;
    DeviceProfile profile;
    // Borrowed: owned by CameraCap from SetUp() until TearDown() installs another library.
    CaptureLibrary_Source *source = nullptr;
    std::unique_ptr<LensCalibrationWizard> wizard;
    // Counts delivered pictures and is never set back, which is why capture() compares it with an
    // earlier value.
    int processed = 0;
};

QImage blankPicture()
{
    // Even grey of the same size as the rendered boards: no pattern to find, and nothing that
    // could pass for a honeycomb.
    QImage blank(1296, 972, QImage::Format_Grayscale8);
    blank.fill(200);
    return blank;
}

} // namespace

TEST(LensPresets, OurFilesMatchTheTable)
{
    const QVector<LensPreset> &table = LensCalibrationWizard::presets();
    // Entry 0 is no preset, entry 1 the precalibrated camera, then come six, four and two files
    // for the three camera sizes: 1 + 1 + 6 + 4 + 2 = 14. The indexes matter, since other tests
    // choose presets by them.
    ASSERT_EQ(table.size(), 14);
    EXPECT_EQ(table.at(0).name, QStringLiteral("(None - do full calibration)"));
    // Entry 1 carries no real camera size; it is offered whatever the size, as the size test
    // further down shows.
    EXPECT_EQ(QSize(table.at(1).width, table.at(1).height), QSize(0, 1));
    for (int i = 2; i < table.size(); ++i) {
        const LensPreset &p = table.at(i);
        SCOPED_TRACE(p.path.toStdString());
        const QSize expected = i <= 7 ? QSize(2592, 1944) : i <= 11 ? QSize(3840, 2160) : QSize(3264, 2448);
        EXPECT_EQ(QSize(p.width, p.height), expected);
        QFile file(p.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject object;
        QString error;
        // Our files pass the import checks and hold only the three lens keys.
        EXPECT_TRUE(CameraCalibrationFile::parse(file.readAll(), object, &error)) << error.toStdString();
        // QJsonObject returns its keys sorted, so the expected list is in alphabetical order and a
        // further key would fail.
        EXPECT_EQ(object.keys(), (QStringList{"cameraIsFisheye", "cameraMatrix", "distortionMatrix"}));
        EXPECT_EQ(object.value("cameraIsFisheye").toBool(), p.fisheye);
        // The fisheye model has four coefficients, the standard one is stored with five.
        EXPECT_EQ(object.value("distortionMatrix").toArray().size(), p.fisheye ? 4 : 5);
        LensCalibrator lens;
        // Set beforehand, so the check below can tell whether reading a preset touches the flag.
        lens.isCalibrated = true;
        ASSERT_TRUE(LensCalibrationWizard::readPresetFile(p.path, lens));
        EXPECT_EQ(lens.isFisheye, p.fisheye);
        EXPECT_TRUE(lens.isCalibrated) << "left as it was";
        EXPECT_EQ(lens.distCoeffs.rows, p.fisheye ? 4 : 5);
        const double fx = lens.cameraMatrix.at<double>(0, 0);
        EXPECT_EQ(fx, object.value("cameraMatrix").toArray().at(0).toDouble());
        // The list holds the matrix column by column: item 6 is row 0, column 2, the x of the
        // optical centre. Read by rows, item 6 would be the 0 in the bottom left corner.
        EXPECT_EQ(lens.cameraMatrix.at<double>(0, 2), object.value("cameraMatrix").toArray().at(6).toDouble());
        // The optical centre must lie within 10 pixels of the picture's middle, so between 1286
        // and 1306 for a width of 2592. This catches a file made for another size.
        EXPECT_NEAR(lens.cameraMatrix.at<double>(0, 2), p.width / 2.0, 10.0);
    }
    LensCalibrator lens;
    EXPECT_FALSE(LensCalibrationWizard::readPresetFile(QStringLiteral(":/res/misc/absent.ztcm"), lens));
}

// A preset with short lists: the matrix stays the identity rather than turning singular,
// and the missing fisheye coefficients are 0.
TEST(LensPresets, ShortListsLeaveAUsableMatrix)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.ztcm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three of nine matrix values and two of four coefficients.
    file.write(R"({"cameraIsFisheye": true, "cameraMatrix": [700, 0, 0], "distortionMatrix": [0.1, 0.2]})");
    file.close();
    LensCalibrator lens;
    ASSERT_TRUE(LensCalibrationWizard::readPresetFile(path, lens));
    EXPECT_TRUE(lens.isFisheye);
    // Counts the items that differ from the identity; 0 means that even the 700 that was given is
    // not taken over.
    EXPECT_EQ(cv::countNonZero(lens.cameraMatrix != cv::Mat::eye(3, 3, CV_64F)), 0);
    ASSERT_EQ(lens.distCoeffs.rows, 4);
    EXPECT_EQ(lens.distCoeffs.at<double>(0), 0.1);
    EXPECT_EQ(lens.distCoeffs.at<double>(1), 0.2);
    EXPECT_EQ(lens.distCoeffs.at<double>(3), 0.0);
}

TEST_F(LensWizard, PresetsAreOfferedByTheCameraSize)
{
    struct Case
    {
        int width, height;
        QList<int> entries;
    };
    // The last size matches no file and is left with the two general entries.
    const Case cases[] = {
        {2592, 1944, {0, 1, 2, 3, 4, 5, 6, 7}},
        {3840, 2160, {0, 1, 8, 9, 10, 11}},
        {3264, 2448, {0, 1, 12, 13}},
        {1296, 972, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        open(c.width, c.height);
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Lens Calibration Wizard"));
        EXPECT_EQ(page(), 0);
        EXPECT_FALSE(button("pbBack")->isEnabled());
        EXPECT_EQ(wizard->chosenCameraId, QStringLiteral("/dev/video7"));
        EXPECT_EQ(presetEntries(), c.entries);
        EXPECT_FALSE(w<QComboBox>("cbCameraPreset")->isHidden());
        // The size recorded is that of the photo, not of the quarter-size type used for the
        // preview.
        EXPECT_EQ(QSize(wizard->lens().cameraSizeX, wizard->lens().cameraSizeY), QSize(c.width, c.height));
        // Closed here, so the next open() can exchange the device list without a wizard still
        // using the old one.
        wizard.reset();
    }
}

TEST_F(LensWizard, TurnedCamerasGetNoPresetsAndASwappedSize)
{
    // Has to be set before open(), since the size and the preset list are worked out as the camera
    // opens.
    prefs.cameraRotate90 = true;
    open(2592, 1944);
    EXPECT_TRUE(w<QComboBox>("cbCameraPreset")->isHidden());
    EXPECT_TRUE(w<QLabel>("lblUsePreset")->isHidden());
    EXPECT_TRUE(w<QLabel>("lblUsePresetDesc")->isHidden());
    EXPECT_EQ(QSize(wizard->lens().cameraSizeX, wizard->lens().cameraSizeY), QSize(1944, 2592));
    // Next goes to the captures: no preset applies.
    button("pbNext")->click();
    ASSERT_EQ(page(), 1);
    // The picture is turned before the search: the board is found and the sizes read turned.
    deliver(1, lensboards::circlePictures().at(0));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Image 1 (972 x 1296) Pattern found - Score: ")))
        << status().toStdString();
    // The turned picture is fitted to a height of 400: 972 x 400 / 1296 = 300.
    EXPECT_EQ(w<QLabel>("lblCapResult")->pixmap(Qt::ReturnByValue).size(), QSize(300, 400));
    // The size now follows the delivered picture, no longer the camera's full photo size of 1944 x
    // 2592.
    EXPECT_EQ(QSize(wizard->lens().cameraSizeX, wizard->lens().cameraSizeY), QSize(972, 1296));
}

// Without the dock's camera the list starts on "None"; choosing it again closes the camera.
TEST_F(LensWizard, NoCameraKeepsNextDisabled)
{
    open(1296, 972, nullptr, QString());
    auto *list = w<QListWidget>("lvCameras");
    // "None" and the one scripted camera.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("None"));
    EXPECT_FALSE(button("pbNext")->isEnabled());
    EXPECT_TRUE(w<QComboBox>("cbCameraPreset")->isHidden());
    // Selecting the row is enough to open the camera; the preview then comes up on its own, hence
    // the wait.
    list->setCurrentRow(1);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Bench Camera"));
    ASSERT_TRUE(waitFor([this] { return button("pbNext")->isEnabled(); }));
    EXPECT_EQ(CameraCap::instance().currentCameraId(), QStringLiteral("/dev/video7"));
    list->setCurrentRow(0);
    EXPECT_FALSE(button("pbNext")->isEnabled());
    EXPECT_TRUE(w<QComboBox>("cbCameraPreset")->isHidden());
    EXPECT_TRUE(CameraCap::instance().currentCameraId().isEmpty());
}

// Finish stores the preset, asks the machine to write its copy and tells the window to save the
// preferences (1003) and refresh the camera dock (1033).
TEST_F(LensWizard, FinishSavesAndWritesTheMachineCopy)
{
    for (const bool withProtocol : {true, false}) {
        SCOPED_TRACE(withProtocol);
        // Starts with the opposite fisheye flag, so the later false proves that it was written,
        // and with an alignment that must survive the save.
        profile.Settings = QJsonObject{{"cameraIsFisheye", true}, {"inversePerspective", numbers({1, 0, 0, 0, 1, 0, 0, 0, 1})}};
        events.types.clear();
        // Declared before the wizard is opened, as the wizard holds only a plain pointer; the
        // reset at the end of the loop body ends the wizard first.
        std::unique_ptr<LensProtocol> protocol;
        if (withProtocol)
            protocol = std::make_unique<LensProtocol>();
        open(2592, 1944, protocol.get());
        choosePreset(1); // precalibrated camera
        button("pbNext")->click();
        // A preset goes from page 0 straight to the last page, passing over the captures on page
        // 1.
        ASSERT_EQ(page(), 2);
        EXPECT_EQ(button("pbNext")->text(), QStringLiteral("Finish"));
        EXPECT_TRUE(button("pbNext")->isEnabled());
        // Choosing a preset must have no effect outside the wizard until Finish is pressed.
        EXPECT_TRUE(events.types.isEmpty());
        button("pbNext")->click();
        EXPECT_EQ(wizard->result(), int(QDialog::Accepted));
        EXPECT_FALSE(wizard->alignNext);
        // The precalibrated camera is stored as an identity matrix with zero distortion.
        EXPECT_EQ(profile.Settings.value("cameraMatrix").toArray(), numbers({1, 0, 0, 0, 1, 0, 0, 0, 1}));
        EXPECT_EQ(profile.Settings.value("distortionMatrix").toArray(), numbers({0, 0, 0, 0, 0}));
        EXPECT_EQ(profile.Settings.value("cameraIsFisheye"), QJsonValue(false));
        EXPECT_EQ(profile.Settings.value("cameraSizeX").toInt(), 2592);
        EXPECT_EQ(profile.Settings.value("cameraSizeY").toInt(), 1944);
        EXPECT_TRUE(profile.Settings.contains("inversePerspective")) << "the lens save leaves the alignment";
        if (protocol)
            EXPECT_EQ(protocol->writes, 1);
        // The full list is compared, so a missing, doubled or swapped event fails. It is the same
        // with and without a machine.
        EXPECT_EQ(events.types, (QVector<int>{1003, 1033}));
        EXPECT_TRUE(CameraCap::instance().currentCameraId().isEmpty()) << "the camera is released";
        wizard.reset();
    }
}

TEST_F(LensWizard, AFilePresetIsStoredAndAlignCameraAsksForAlignment)
{
    open(3840, 2160);
    // One of the four entries, 8 to 11, offered for this size.
    choosePreset(9); // a standard lens of ours
    button("pbNext")->click();
    ASSERT_EQ(page(), 2);
    button("pbAlignCamera")->click();
    EXPECT_EQ(wizard->result(), int(QDialog::Accepted));
    // This button accepts like Finish and differs in setting alignNext, by which the caller learns
    // to go on with the alignment.
    EXPECT_TRUE(wizard->alignNext);
    const QJsonArray matrix = profile.Settings.value("cameraMatrix").toArray();
    ASSERT_EQ(matrix.size(), 9);
    EXPECT_EQ(matrix.at(0).toDouble(), 1920.0);
    EXPECT_EQ(profile.Settings.value("distortionMatrix").toArray().size(), 5);
    EXPECT_EQ(profile.Settings.value("cameraIsFisheye"), QJsonValue(false));
}

TEST_F(LensWizard, CancelSavesNothing)
{
    profile.Settings = QJsonObject{{"mapScale", 1.5}};
    open(2592, 1944);
    choosePreset(1);
    button("pbNext")->click();
    ASSERT_EQ(page(), 2);
    button("pbCancel")->click();
    EXPECT_EQ(wizard->result(), int(QDialog::Rejected));
    // Compares the whole object, so a key added by mistake fails as well as a changed one.
    EXPECT_EQ(profile.Settings, (QJsonObject{{"mapScale", 1.5}}));
    EXPECT_TRUE(events.types.isEmpty());
    EXPECT_TRUE(CameraCap::instance().currentCameraId().isEmpty());
}

TEST_F(LensWizard, ACaptureIsScoredAndADeliveredTwiceCaptureCountsOnce)
{
    open(1296, 972);
    startFullCalibration();
    EXPECT_FALSE(w<QCheckBox>("cbHoneycombCheck")->isHidden());
    EXPECT_TRUE(w<QCheckBox>("cbHoneycombCheck")->isChecked());
    EXPECT_FALSE(button("pbNext")->isEnabled());
    EXPECT_TRUE(button("pbBack")->isEnabled());
    // A honeycomb bed behind the pattern: a fine grid of dark dots all over the picture.
    QImage honeycomb(1296, 972, QImage::Format_Grayscale8);
    // Every third row and column is dark, leaving bright blocks of 2 x 2: in each 3 x 3 cell five
    // pixels are 20 and four are 230.
    for (int y = 0; y < honeycomb.height(); ++y)
        for (int x = 0; x < honeycomb.width(); ++x)
            honeycomb.scanLine(y)[x] = (x % 3 == 0 || y % 3 == 0) ? 20 : 230;
    deliver(5, honeycomb);
    // The picture is turned down before it counts, so the number stays at 0 and Next stays off.
    EXPECT_EQ(status(), QStringLiteral("Image 0 (1296 x 972) Noisy image (honeycomb visible?) - try again"));
    EXPECT_FALSE(button("pbNext")->isEnabled());
    EXPECT_FALSE(w<QLabel>("lblTicTac")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(w<QLabel>("lblTicTac")->pixmap(Qt::ReturnByValue).height(), 120);
    capture();
    const QString line = status();
    const QRegularExpression expected(
        QStringLiteral("^Image 1 \\(1296 x 972\\) Pattern found - Score: (\\d+\\.\\d\\d) - Great! Click Next$"));
    const QRegularExpressionMatch match = expected.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    // The status must show the calibrator's own error for this capture, rounded to two decimals.
    EXPECT_EQ(match.captured(1), QString::asprintf("%.2f", double(wizard->lens().lastSetError)));
    EXPECT_TRUE(button("pbNext")->isEnabled());
    EXPECT_EQ(button("pbNext")->text(), QStringLiteral("Next"));
    EXPECT_FALSE(w<QLabel>("lblCapResult")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(w<QLabel>("lblCapResult")->pixmap(Qt::ReturnByValue).size(), QSize(400, 300));

    // The same capture delivered again is not processed again.
    deliver(77, lensboards::circlePictures().at(1));
    // A new picture at the same position replaces the earlier one, so the count is 1 again and not
    // 2.
    EXPECT_EQ(wizard->lens().imageCount, 1);
    ASSERT_EQ(wizard->lens().imagePointSets.size(), 1u) << "the first capture was reset at position 1";
    deliver(77, lensboards::circlePictures().at(1));
    // The id 77 has already been handled, so this delivery changes nothing, though the picture
    // itself would be accepted.
    EXPECT_EQ(wizard->lens().imageCount, 1);
    EXPECT_EQ(wizard->lens().imagePointSets.size(), 1u);
    EXPECT_EQ(button("pbCapture")->text(), QStringLiteral("Capture"));
    EXPECT_TRUE(button("pbCapture")->isEnabled());
}

// A capture without the pattern disables Next at positions 1 to 5 (indexes 0 to 4); later
// positions keep the button as it was.
TEST_F(LensWizard, AFailedCaptureDisablesNextOnlyEarly)
{
    open(1296, 972);
    startFullCalibration();
    const QVector<QImage> &good = lensboards::circlePictures();
    // Raised before each delivery: a repeated id would be ignored and the status would still speak
    // of the picture before.
    int id = 100;
    for (int index = 0; index < 9; ++index) {
        SCOPED_TRACE(index);
        ASSERT_EQ(wizard->lens().captureIndex, index);
        deliver(++id, good.at(index));
        ASSERT_TRUE(button("pbNext")->isEnabled()) << status().toStdString();
        deliver(++id, blankPicture());
        EXPECT_TRUE(status().endsWith(QStringLiteral("Pattern NOT found - try again"))) << status().toStdString();
        // At index 4 the blank picture turns Next off; at index 5 it stays on, as enough positions
        // are behind it.
        EXPECT_EQ(button("pbNext")->isEnabled(), index >= 5);
        if (index < 8) {
            // At the early positions the good picture is delivered once more under a new id, since
            // Next is needed to move on. The last position, index 8, is not left.
            if (!button("pbNext")->isEnabled())
                deliver(++id, good.at(index));
            button("pbNext")->click();
        }
    }
}

// After five positions a good calibration may skip the rest; Back from the end makes the last
// position's sets pending again, and a new capture there replaces them.
TEST_F(LensWizard, SkipAfterFivePositionsAndBackFromTheEnd)
{
    open(1296, 972);
    startFullCalibration();
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        capture();
        ASSERT_TRUE(button("pbNext")->isEnabled()) << status().toStdString();
        button("pbNext")->click();
        // Up to the fourth position each new one starts with Next off; the fifth is left out
        // because the button then turns into Skip.
        if (k < 4)
            EXPECT_FALSE(button("pbNext")->isEnabled());
    }
    ASSERT_EQ(wizard->lens().captureIndex, 5);
    // Checked ahead of the button: Skip is meant for a good calibration, so a poor one should show
    // up here as the cause.
    ASSERT_LE(wizard->lens().totalAvgError, 0.3f) << "rendered boards calibrate well";
    EXPECT_EQ(button("pbNext")->text(), QStringLiteral("Skip"));
    EXPECT_TRUE(button("pbNext")->isEnabled());
    // Taken as measured, since the later checks are about the change in the number of sets, not
    // its value.
    const size_t sets = wizard->lens().imagePointSets.size();
    // Three clicks lead from index 5 to index 8, the ninth and last position, without adding a
    // set.
    for (int skip = 6; skip <= 8; ++skip) {
        button("pbNext")->click(); // no capture at this position
        EXPECT_EQ(wizard->lens().captureIndex, skip);
        EXPECT_EQ(button("pbNext")->text(), QStringLiteral("Skip"));
    }
    EXPECT_EQ(wizard->lens().imagePointSets.size(), sets);
    capture();
    button("pbNext")->click();
    ASSERT_EQ(page(), 2);
    EXPECT_EQ(button("pbNext")->text(), QStringLiteral("Finish"));
    // Leaving a position commits its sets; the last capture adds one to those held before.
    EXPECT_EQ(wizard->lens().committedCount, int(sets) + 1);

    button("pbBack")->click();
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(button("pbNext")->text(), QStringLiteral("Next"));
    EXPECT_FALSE(button("pbNext")->isEnabled());
    // Going back lowers only the committed count. The set itself stays in the list until a new
    // capture takes its place, so the two numbers differ by one here.
    EXPECT_EQ(wizard->lens().committedCount, int(sets)) << "the last position's set is pending again";
    EXPECT_EQ(wizard->lens().imagePointSets.size(), sets + 1);
    capture();
    EXPECT_EQ(wizard->lens().imagePointSets.size(), sets + 1) << "replaced, not added";
    button("pbNext")->click();
    ASSERT_EQ(page(), 2);
    button("pbNext")->click();
    EXPECT_EQ(wizard->result(), int(QDialog::Accepted));
    EXPECT_EQ(profile.Settings.value("cameraMatrix").toArray().size(), 9);
    EXPECT_EQ(profile.Settings.value("distortionMatrix").toArray().size(), 5);
    // The pictures were drawn with a focal length of 1100, and one percent of error is allowed.
    EXPECT_NEAR(profile.Settings.value("cameraMatrix").toArray().at(0).toDouble(), 1100.0, 11.0);
}

TEST_F(LensWizard, BackWalksThePositionsToTheFirstPage)
{
    open(1296, 972);
    // Index 1 is the AprilTag board. The lens choice is left alone on purpose, so the initial one
    // can be checked below.
    w<QComboBox>("cbCalibrationPattern")->setCurrentIndex(1);
    choosePreset(0);
    button("pbNext")->click();
    ASSERT_EQ(page(), 1);
    EXPECT_TRUE(w<QCheckBox>("cbHoneycombCheck")->isHidden()) << "no honeycomb check for AprilTags";
    EXPECT_TRUE(wizard->lens().isFisheye) << "fisheye is the initial lens";
    EXPECT_EQ(wizard->lens().patternType, int(LensCalibrator::Pattern_AprilTag));
    button("pbBack")->click();
    EXPECT_EQ(page(), 0);
    EXPECT_FALSE(button("pbBack")->isEnabled());
    // The camera was not closed on the way, so Next does not have to wait for a new preview.
    EXPECT_TRUE(button("pbNext")->isEnabled()) << "the camera still previews";
}

// On a Kivlaser 2 the machine's own camera is chosen without the dock's, and the positions are
// shown with the machine's own pictures.
TEST_F(LensWizard, AKivlaser2UsesItsOwnCameraAndPictures)
{
    Kivlaser2Head protocol;
    open(1296, 972, &protocol, QString(), QStringLiteral("K2 Camera"));
    // open() does not wait when the id is empty, so the wait for the machine's own camera is done
    // here.
    ASSERT_TRUE(waitFor([this] { return button("pbNext")->isEnabled(); }));
    EXPECT_EQ(w<QListWidget>("lvCameras")->currentRow(), 1);
    choosePreset(0);
    button("pbNext")->click();
    ASSERT_EQ(page(), 1);
    const QPixmap shown = w<QLabel>("lblTicTac")->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(shown.isNull());
    // The expected picture is scaled to the shown size with the same mode as the label's; another
    // mode would give slightly different pixels and the exact comparison would fail.
    const QImage own = QPixmap(QStringLiteral(":/res/kivlaser/K2_tictac_1.jpg"))
                           .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .toImage();
    EXPECT_EQ(shown.toImage(), own);
}

// The pattern's download link points into the help pages the preferences name.
TEST_F(LensWizard, ThePatternLinkOpensTheHelpPage)
{
    // Set before open(), since the link's text is built from it.
    prefs.helpBaseUrl = QStringLiteral("https://help.example.org/docs");
    open(1296, 972);
    auto *link = w<QLabel>("label_8");
    EXPECT_TRUE(link->text().contains(QStringLiteral("Click here to download the calibration pattern")));
    // Has to exist before the link is activated, so that the address is recorded.
    UrlRecorder urls;
    ASSERT_TRUE(link->text().contains(QStringLiteral("href=\"https://help.example.org/docs/camera\"")))
        << link->text().toStdString();
    // Emits the label's signal in place of a mouse click on the text.
    emit link->linkActivated(QStringLiteral("https://help.example.org/docs/camera"));
    EXPECT_EQ(urls.opened, QList<QUrl>{QUrl(QStringLiteral("https://help.example.org/docs/camera"))});
}

// The chosen camera's picture reaches the wizard's camera view.
TEST_F(LensWizard, TheCameraViewShowsTheChosenCamera)
{
    // Must be set before open(), as the frame is sent when the preview starts.
    source->frameOnPreview = true;
    open(1296, 972);
    auto *view = w<QStackedWidget>("swPreview");
    auto *label = w<QLabel>("lblImage");
    ASSERT_TRUE(waitFor([&] { return !label->pixmap(Qt::ReturnByValue).isNull(); }));
    // Page 1 of the view is the one in use once there is a picture.
    EXPECT_EQ(view->currentIndex(), 1);
}

// A refused photo leaves the button as it was; a photo kept on disk by the camera is removed.
TEST_F(LensWizard, RefusedCapturesAndSavedPhotos)
{
    open(1296, 972);
    startFullCalibration();
    // With the camera closed under the wizard the next photo request is refused.
    CameraCap::instance().closeCamera();
    // Enabled by hand, because click() does nothing on a disabled button and the refusal would not
    // be reached.
    button("pbCapture")->setEnabled(true);
    button("pbCapture")->click();
    EXPECT_EQ(button("pbCapture")->text(), QStringLiteral("Capture"));
    EXPECT_TRUE(button("pbCapture")->isEnabled());

    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("capture.jpg"));
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    file.close();
    // The signal is emitted directly, as if the camera had stored its photo itself; the file must
    // be gone by the time the emission returns.
    emit CameraCap::instance().imageSaved(3, photo);
    EXPECT_FALSE(QFile::exists(photo));
}

// On the AprilTag board the status counts the markers.
TEST_F(LensWizard, AprilTagCapturesCountTheMarkers)
{
    open(1296, 972);
    w<QComboBox>("cbCalibrationPattern")->setCurrentIndex(1);
    w<QRadioButton>("rbStandardLens")->setChecked(true);
    button("pbNext")->click();
    // No preset was chosen here: for this size the entry selected at the start leads to the
    // captures.
    ASSERT_EQ(page(), 1);
    const lensboards::Lens lens = lensboards::standardLens();
    cv::Mat rvec, tvec;
    // The middle of the board: six columns span 5 x 30 + 24 = 174 units and nine rows 8 x 30 + 24
    // = 264, so the centre is (87, 132).
    lensboards::pose(0, cv::Point2d(87, 132), 462, rvec, tvec);
    deliver(1, lensboards::render(lensboards::flatTags(), lensboards::idealPlaces(lens), lens, rvec, tvec));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Image 1 (1296 x 972) 54 Markers found - Score: ")))
        << status().toStdString();
    EXPECT_TRUE(button("pbNext")->isEnabled());
    deliver(2, blankPicture());
    // The failed capture clears this position, so the image count falls from 1 back to 0, while
    // the markers found before no longer appear.
    EXPECT_EQ(status(), QStringLiteral("Image 0 (1296 x 972) Pattern NOT found - try again"));
}

// A last capture rejected as an outlier leaves the calibrator uncalibrated with the matrices of
// the run that held it; Finish stores the calibration of the sets that were kept.
TEST_F(LensWizard, FinishAfterARejectedCaptureStoresTheKeptSets)
{
    open(1296, 972);
    startFullCalibration();
    const QVector<QImage> &good = lensboards::circlePictures();
    // Fills indexes 0 to 7 with ids 1 to 8, leaving the last position for the capture that does
    // not fit.
    for (int index = 0; index < 8; ++index) {
        deliver(index + 1, good.at(index));
        button("pbNext")->click();
    }
    ASSERT_EQ(wizard->lens().captureIndex, 8);
    ASSERT_EQ(button("pbNext")->text(), QStringLiteral("Skip"));
    // The same board through another lens: its points do not fit the others. (Rendered sharp, so
    // the honeycomb check is off.)
    w<QCheckBox>("cbHoneycombCheck")->setChecked(false);
    const lensboards::Lens other = lensboards::fisheyeLens();
    cv::Mat rvec, tvec;
    // The nearer distance makes up for the shorter focal length: 700 / 300 is about 2.3 pixels a
    // unit against 1100 / 420, about 2.6. The board is thus found at a similar size and fails by
    // its distortion, not by being missed.
    lensboards::pose(8, cv::Point2d(76, 109), 300, rvec, tvec);
    deliver(20, lensboards::render(lensboards::flatCircles(), lensboards::idealPlaces(other), other, rvec, tvec));
    // Makes sure the capture was found and then rejected; if it were accepted, the rest would only
    // repeat an ordinary Finish.
    ASSERT_EQ(wizard->lens().lastSetError, 8888.0f) << status().toStdString();
    ASSERT_FALSE(wizard->lens().isCalibrated);
    // Being past the fifth position, the rejected capture does not turn Next off.
    ASSERT_TRUE(button("pbNext")->isEnabled());
    button("pbNext")->click();
    ASSERT_EQ(page(), 2);
    button("pbNext")->click();
    const QJsonArray matrix = profile.Settings.value("cameraMatrix").toArray();
    ASSERT_EQ(matrix.size(), 9);
    // Items 0, 4, 6 and 7 are the two focal lengths and the optical centre of the lens the first
    // eight pictures were drawn with, each allowed one percent. A matrix still bent by the
    // rejected picture, whose focal length is 700, should fall outside.
    EXPECT_NEAR(matrix.at(0).toDouble(), 1100.0, 11.0);
    EXPECT_NEAR(matrix.at(4).toDouble(), 1090.0, 10.9);
    EXPECT_NEAR(matrix.at(6).toDouble(), 650.0, 6.5);
    EXPECT_NEAR(matrix.at(7).toDouble(), 480.0, 4.8);
}

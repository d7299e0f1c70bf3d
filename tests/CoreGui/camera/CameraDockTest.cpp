// The camera dock: choosing the device's camera, its status, the saved adjustment and the
// camera data files, over a scripted camera.
#include "CameraDockRig.h"

#include "CameraCalibrationFile.h"
#include "DialogScript.h"
#include "QDynamicComboBox.h"
#include "WaitFor.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include "JsonNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stores a lens with its centre at 648, 486, half of 1296 x 972, and no distortion. No cameraSizeX
// or cameraSizeY is written, so the dock has to supply the size itself.
void calibrate(DeviceProfile &d)
{
    d.Settings.insert("cameraIsFisheye", false);
    d.Settings.insert("cameraMatrix", numbers({1000, 0, 0, 0, 1000, 0, 648, 486, 1}));
    d.Settings.insert("distortionMatrix", numbers({0, 0, 0, 0, 0}));
}

QStringList itemTexts(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The message boxes asked, without the file dialogs.
QVector<DialogScript::Question> messages(const DialogScript &script)
{
    QVector<DialogScript::Question> out;
    // The script records file dialogs along with message boxes. They are dropped here so that a
    // test can say that no message was shown even though a file was picked.
    for (const DialogScript::Question &q : script.questions())
        if (q.kind != QLatin1String("file"))
            out.append(q);
    return out;
}

// A camera becomes ready through signals from another thread, so tests wait for the overlay button
// instead of checking it right after the choice. The result is false when the wait runs out.
bool live(CameraDockRig &r)
{
    return waitFor([&r] { return r.dock->pbUpdateOverlay->isEnabled(); });
}

} // namespace

TEST(CameraDock, StartsWithItsControlsAsTheWindowKnowsThem)
{
    CameraDockRig r;
    CameraControlWidget &d = *r.dock;
    EXPECT_EQ(d.objectName(), QStringLiteral("dwCamera"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Camera Control"));
    // The lookup goes by object name, so renaming a widget in the dock breaks this list even if
    // the member keeps its name.
    for (const char *name : {"cbCamera", "pbUpdateOverlay", "pbTrace", "pbSave", "cbAutoExposure", "hsExposure",
                             "cbFade", "sbWidth", "sbHeight", "sbXShift", "sbYShift", "cbShowBackground", "lblStatus",
                             "swPreviewStack", "cvViewfinder", "lblImg"})
        EXPECT_NE(d.findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
    EXPECT_FALSE(d.pbUpdateOverlay->isEnabled());
    EXPECT_FALSE(d.pbTrace->isEnabled());
    EXPECT_TRUE(d.pbSave->isEnabled());
    EXPECT_EQ(d.sbXShift->minimum(), -500.0);
    EXPECT_EQ(d.sbWidth->maximum(), 50.0);
    EXPECT_EQ(d.lastRequestId, INT_MAX);
    // The whole list is compared: one command, and it is a disabling one. A brief enabling during
    // construction would show up as an extra entry.
    EXPECT_EQ(r.captureCommand, QVector<bool>{false}) << "the window's capture command starts disabled";
}

TEST(CameraDock, NoneClosesTheCameraAndAChosenCameraIsRemembered)
{
    CameraDockRig r;
    // Called directly in place of opening the popup, since this is the step that fills the list.
    r.dock->on_cbCamera_popupShown();
    EXPECT_EQ(itemTexts(r.dock->cbCamera), (QStringList{"None", "Camera A", "Camera B"}));
    // Row 0 is None, so cameras start at row 1 and row 2 is Camera B at /dev/video1.
    r.dock->cbCamera->setCurrentIndex(2);
    EXPECT_EQ(r.device.LastCamera, QStringLiteral("/dev/video1"));
    EXPECT_EQ(r.dock->currentCameraId(), QStringLiteral("/dev/video1"));
    ASSERT_TRUE(live(r));
    EXPECT_TRUE(r.rig.cap.isPreviewing());
    // Checked only after live, because the window's command is enabled once the camera is ready
    // and not when it is chosen.
    EXPECT_EQ(r.captureCommand.last(), true);

    r.dock->cbCamera->setCurrentIndex(0);
    // Choosing None is a decision of the user and clears the stored camera. A failed search in
    // setCamera does not.
    EXPECT_TRUE(r.device.LastCamera.isEmpty());
    EXPECT_FALSE(r.rig.cap.isPreviewing());
    EXPECT_FALSE(r.dock->pbUpdateOverlay->isEnabled());
    EXPECT_TRUE(r.dock->cbCamera->toolTip().isEmpty());
}

TEST(CameraDock, ARebuiltListKeepsTheChosenCamera)
{
    CameraDockRig r;
    r.dock->on_cbCamera_popupShown();
    r.dock->cbCamera->setCurrentIndex(2);
    ASSERT_TRUE(live(r));
    // Kept as a base, so that the later check counts only openings caused by the rebuild.
    const int opened = r.rig.source->openCount;

    SCOPED_TRACE("a new camera listed before the chosen one");
    // The new device pushes Camera B from row 2 to row 3. A selection restored by row would land
    // on Camera New, so it has to be found again by identifier.
    r.rig.source->devices.insert(1, sourceCamera(QStringLiteral("Camera New"), QStringLiteral("/dev/video5")));
    r.dock->on_cbCamera_popupShown();
    EXPECT_EQ(itemTexts(r.dock->cbCamera), (QStringList{"None", "Camera A", "Camera New", "Camera B"}));
    EXPECT_EQ(r.dock->currentCameraId(), QStringLiteral("/dev/video1"));
    EXPECT_EQ(r.rig.source->openCount, opened) << "a rebuild opens nothing";

    SCOPED_TRACE("a list shorter than the remembered place");
    r.dock->cbCamera->setCurrentIndex(3);
    r.rig.source->devices = {sourceCamera(QStringLiteral("Camera A"), QStringLiteral("/dev/video0"))};
    r.dock->on_cbCamera_popupShown();
    // Only None and Camera A are left, so row 3 no longer exists. The result must be -1 and not 0,
    // because row 0 means None and would close a camera that is still running.
    EXPECT_EQ(r.dock->cbCamera->currentIndex(), -1);
    EXPECT_TRUE(r.rig.cap.isPreviewing()) << "the open camera stays open";
}

TEST(CameraDock, SetCameraByIdentifier)
{
    CameraDockRig r;
    r.dock->setCamera(QStringLiteral("/dev/video0"));
    EXPECT_EQ(r.dock->currentCameraId(), QStringLiteral("/dev/video0"));
    ASSERT_TRUE(live(r));
    const int opened = r.rig.source->openCount;

    SCOPED_TRACE("the current camera again: settings reloaded, camera not reopened");
    // The lens data arrives while the camera is already open. Setting the same identifier again is
    // the only step that can bring it into lens, and openCount shows it does so without a second
    // opening.
    calibrate(r.device);
    r.dock->setCamera(QStringLiteral("/dev/video0"));
    EXPECT_EQ(r.rig.source->openCount, opened);
    EXPECT_TRUE(r.dock->lens.isCalibrated);

    SCOPED_TRACE("an identifier no camera has");
    r.dock->setCamera(QStringLiteral("/dev/gone"));
    // The miss falls back to the None row and stops the preview but leaves LastCamera alone, so a
    // camera that is only unplugged can be found again later.
    EXPECT_EQ(r.dock->cbCamera->currentIndex(), 0);
    EXPECT_FALSE(r.rig.cap.isPreviewing());
    EXPECT_EQ(r.device.LastCamera, QStringLiteral("/dev/video0")) << "the stored camera is not forgotten by a miss";
}

TEST(CameraDock, StatusAndTheSizeACalibrationLacks)
{
    // The size is filled in only for a calibrated device that lacks it. With the 90 degree turn
    // the camera's 1296 x 972 is stored as 972 x 1296, while the tip keeps naming the unturned
    // resolution.
    struct Case
    {
        const char *name;
        bool calibrated;
        bool rotate;
        QString tip;
        int sizeX, sizeY;
    };
    const Case cases[] = {
        {"uncalibrated", false, false, QStringLiteral("Resolution: 1296x972\nNot Calibrated, Not Aligned"), 0, 0},
        {"calibrated without size", true, false, QStringLiteral("Resolution: 1296x972\nCalibrated, Not Aligned"), 1296, 972},
        {"turned by 90 degrees", true, true, QStringLiteral("Resolution: 1296x972\nCalibrated: 972x1296\nNot Aligned"), 972, 1296},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CameraDockRig r;
        // The turn and the calibration have to be in place before setCamera, since the size is
        // written in the course of opening the camera.
        r.prefs.cameraRotate90 = c.rotate;
        if (c.calibrated)
            calibrate(r.device);
        r.dock->setCamera(QStringLiteral("/dev/video0"));
        ASSERT_TRUE(live(r));
        EXPECT_EQ(r.dock->cbCamera->toolTip(), c.tip);
        int x = 0, y = 0;
        r.device.GetInt("cameraSizeX", x);
        r.device.GetInt("cameraSizeY", y);
        EXPECT_EQ(x, c.sizeX);
        EXPECT_EQ(y, c.sizeY);
    }
}

TEST(CameraDock, SaveStoresTheAdjustmentAndAsksForThePreferencesToBeSaved)
{
    CameraDockRig r;
    r.dock->sbWidth->setValue(2.5);
    r.dock->sbHeight->setValue(-1.0);
    r.dock->sbXShift->setValue(10.5);
    r.dock->sbYShift->setValue(-3.0);
    r.dock->on_pbSave_clicked();
    QVector<double> stored;
    ASSERT_TRUE(r.device.GetFloatList("backgroundAdjust", stored));
    // The list has no names, so the order is its format: width, height, x shift, y shift. Four
    // different values make any swap visible.
    EXPECT_EQ(stored, (QVector<double>{2.5, -1.0, 10.5, -3.0}));
    // Asks only whether the event is among those recorded, since others may come along with it.
    EXPECT_TRUE(r.events.types.contains(LE_DeviceChanged));

    SCOPED_TRACE("loaded back into a new dock");
    // The second rig takes over the global pointers and clears them when it goes. From here on
    // only the settings of r are read, not its dock.
    CameraDockRig again;
    again.device.Settings = r.device.Settings;
    again.dock->loadCameraSettings();
    EXPECT_EQ(again.dock->sbXShift->value(), 10.5);
    EXPECT_EQ(again.dock->sbHeight->value(), -1.0);
}

TEST(CameraDock, ExportNeedsTheLensAndTheFileComesBack)
{
    struct Case
    {
        const char *name;
        // Writing needs the three lens keys together. The second case has three keys as well but
        // lacks cameraIsFisheye and distortionMatrix, so its menu entry is enabled and the export
        // still refuses.
        QStringList keys;
        bool enabled;
        bool written;
    };
    const Case cases[] = {
        {"lens, no alignment", {"cameraIsFisheye", "cameraMatrix", "distortionMatrix"}, true, true},
        {"alignment and matrix only", {"inversePerspective", "mapScale", "cameraMatrix"}, true, false},
        {"two keys", {"cameraMatrix", "mapScale"}, false, false},
    };
    const QJsonObject all{{"cameraIsFisheye", false},
                          {"cameraMatrix", numbers({1000, 0, 0, 0, 1000, 0, 648, 486, 1})},
                          {"distortionMatrix", numbers({0, 0, 0, 0, 0})},
                          {"inversePerspective", numbers({1, 0, 0, 0, 1, 0, 0, 0, 1})},
                          {"mapScale", 1.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CameraDockRig r;
        for (const QString &k : c.keys)
            r.device.Settings.insert(k, all.value(k));
        // The caller owns the returned menu. It is built before the check because the enabled
        // state belongs to the settings just inserted.
        std::unique_ptr<QMenu> menu(r.dock->buildContextMenu());
        EXPECT_EQ(r.dock->actionExport_Camera_Settings->isEnabled(), c.enabled);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cam"));
        DialogScript script;
        if (c.written)
            script.answerFiles({path});
        // Called directly, past the menu, so the two key case reaches the handler although its
        // action is disabled. The handler must therefore check the data on its own.
        r.dock->on_actionExport_Camera_Settings_triggered();
        EXPECT_TRUE(script.unexpected().isEmpty());
        EXPECT_EQ(QFile::exists(path + QStringLiteral(".ztcm")), c.written) << "the extension is added";
        if (!c.written) {
            // One question in all means the refusal comes before any file dialog is opened.
            ASSERT_EQ(script.questions().size(), 1);
            EXPECT_EQ(script.questions().first().title, QStringLiteral("Camera data is incomplete"));
            continue;
        }
        EXPECT_EQ(r.prefs.lastExportPath, dir.path());
        DeviceProfile back;
        ASSERT_TRUE(CameraCalibrationFile::read(back, path + QStringLiteral(".ztcm"), nullptr));
        // Read into an empty profile and compared as a whole, so a lost key, an added key or a
        // changed number each fails.
        EXPECT_EQ(back.Settings, r.device.Settings);
    }
}

TEST(CameraDock, ImportChangesOnlyWhatTheFileHolds)
{
    CameraDockRig r;
    calibrate(r.device);
    r.device.Settings.insert("mapScale", 1.0);
    // A copy taken before the first import, against which all cases are compared.
    const QJsonObject before = r.device.Settings;
    QTemporaryDir dir;
    auto file = [&dir](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QLatin1String(name));
        // The file is closed when f goes out of scope, so the bytes are on disk before the path is
        // used.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    struct Case
    {
        const char *name;
        QString path;
        double mapScale;
        QString message;
    };
    // The cases share one dock and run in this order. The good file comes last because it changes
    // mapScale for good, and the failing ones expect to find the 1.0 set above.
    const Case cases[] = {
        {"not JSON", file("bad.ztcm", "{ mapScale: "), 1.0, QStringLiteral("File open failed")},
        {"a bad value", file("nan.ztcm", R"({"mapScale": "wide"})"), 1.0, QStringLiteral("File open failed")},
        {"missing", dir.filePath(QStringLiteral("none.ztcm")), 1.0, QStringLiteral("File open failed")},
        {"mapScale alone", file("scale.ztcm", R"({"mapScale": 1.25, "other": 3})"), 1.25, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogScript script;
        script.answerFiles({c.path});
        r.dock->on_actionImport_Camera_Settings_triggered();
        double scale = 0;
        scale = r.device.Settings.value("mapScale").toDouble();
        EXPECT_DOUBLE_EQ(scale, c.mapScale);
        QJsonObject rest = r.device.Settings;
        // mapScale has its own check, so it is taken out of both sides. What is left also shows
        // that the unknown key "other" was not carried into the settings.
        rest.remove("mapScale");
        QJsonObject expected = before;
        expected.remove("mapScale");
        EXPECT_EQ(rest, expected) << "nothing else changes";
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages(script).isEmpty());
            EXPECT_FLOAT_EQ(r.dock->lens.mapScale, 1.25f) << "the lens is reloaded";
        } else {
            ASSERT_FALSE(messages(script).isEmpty());
            EXPECT_EQ(messages(script).first().title, c.message);
        }
    }
}

// The steps build on each other: unfaded gives 1, hidden gives 0, and fading while hidden must
// first bring the background back, since 0.5 of a hidden picture would show nothing.
TEST(CameraDock, FadeAndShowSetTheCanvasOpacity)
{
    CameraDockRig r;
    r.dock->cbFade->setChecked(false);
    EXPECT_EQ(r.canvas.captureOpacity, 1.0f);
    r.dock->cbShowBackground->setChecked(false);
    EXPECT_EQ(r.canvas.captureOpacity, 0.0f);
    r.dock->cbFade->setChecked(true);
    EXPECT_TRUE(r.dock->cbShowBackground->isChecked()) << "fading shows the background";
    EXPECT_EQ(r.canvas.captureOpacity, 0.5f);
}

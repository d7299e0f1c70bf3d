/*
 * Exercises CameraCap against a scripted capture library, so that device lists, frames, photos and
 * device loss can be staged without hardware. A test fills rig.source with devices and switches,
 * then runs init, refreshCameraList and an open call in that order, and reads the outcome from
 * both rig.cap and the source's own counters. Frames, photos and events come from the library's
 * thread, while the label and the signal receivers live in the GUI thread. Tests of that path
 * therefore call sync to let the library thread finish and then waitFor to let the GUI thread
 * handle what was queued. What holds between those two calls is often the point of the test.
 */
#include "CameraTestRig.h"

#include "LaserEvent_Arg.h"
#include "WaitFor.h"

#include <QCameraInfo>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives a device with a working brightness control and leaves the exposure control at its
// defaults, which the dock side sees as a camera without exposure. The path doubles as the camera
// identifier. Tests that need other controls change the returned copy before handing it to the
// source.
CaptureLibrary_Source::Device sourceDevice(const QVector<CaptureType> &types)
{
    CaptureLibrary_Source::Device d;
    d.name = QStringLiteral("Bench Camera");
    d.path = QStringLiteral("/dev/video0");
    d.types = types;
    d.brightness.id = 9963776;
    d.brightness.value = 128;
    d.brightness.minimum = 0;
    d.brightness.maximum = 255;
    d.brightness.mode = 2;
    return d;
}

// Opens the rig's first library device.
bool openSourceCamera(CameraTestRig &rig)
{
    // The order matters: init takes the library into use, refreshCameraList fills the list, and
    // openCameraAt(0) indexes that list. Without the refresh there would be no entry to open.
    rig.cap.init(nullptr);
    return rig.cap.refreshCameraList() >= 1 && rig.cap.openCameraAt(0, &rig.view.stack);
}

// Records what reaches a receiver in the GUI thread, and in which thread.
struct PhotoReceiver : QObject
{
    std::vector<int> ids;
    std::vector<QSize> sizes;
    // Starts true and is only ever ANDed, so one photo in a wrong thread keeps it false. It is
    // also true when no photo came, so the ids have to be checked as well.
    bool allInGuiThread = true;
};

} // namespace

TEST(CameraCap, OneInstanceExistsBeforeMain)
{
    // Comparing addresses shows that two calls give the same object and not two equal ones.
    EXPECT_EQ(&CameraCap::instance(), &CameraCap::instance());
    EXPECT_TRUE(CameraCap::instance().currentCameraId().isEmpty());
    // Looking a type up by its name does not register it and gives the unknown type for a name
    // that is not registered, so equality ties this exact spelling to the type.
    EXPECT_EQ(QMetaType::type("ZTCamInfo"), qMetaTypeId<ZTCamInfo>());
    const QVariant v = QVariant::fromValue(ZTCamInfo{QStringLiteral("A"), QStringLiteral("/dev/video2")});
    EXPECT_EQ(v.value<ZTCamInfo>().id, QStringLiteral("/dev/video2"));
    // An int cannot be converted to ZTCamInfo, so value() returns a default constructed one with
    // an empty name instead of failing.
    EXPECT_TRUE(QVariant(42).value<ZTCamInfo>().name.isEmpty());
}

// A type is first held against a target shape, 4:3 or 16:9. Of those that fit, the largest area
// gives the photo size, and the largest within 2,304,000 pixels gives the preview. So 2800 x 1800
// with 5,040,000 pixels is the photo size while 1280 x 720 previews.
TEST(CameraCap, CaptureTypeChoice)
{
    struct Case
    {
        const char *name;
        QVector<CaptureType> types;
        // An index into types as the device lists them, not into a filtered list. The photo size
        // may belong to a different entry than the preview.
        int previewIndex; // -1: none chosen
        int photoWidth, photoHeight;
    };
    // The figures sit right on the limits. 2800 / 1800 is 1.5556, which is 0.2222 from both 1.3333
    // and 1.7778. 1600 x 900 and 1500 x 960 both have 1,440,000 pixels, so only their order can
    // decide. 2000 x 1152 is exactly 2,304,000 pixels and still previews, while 2014 x 1144 is
    // 2,304,016, just 16 too many.
    const Case cases[] = {
        {"every type too far from the target shape", {captureType(1000, 1000), captureType(500, 500)}, -1, 0, 0},
        // 2800 x 1800 lies exactly between 4:3 and 16:9, so the target is 16:9 and 640 x 480 is out.
        {"equal distances choose 16:9",
         {captureType(2800, 1800), captureType(1280, 720), captureType(640, 480)}, 1, 2800, 1800},
        {"first of equal areas, wide first", {captureType(1600, 900), captureType(1500, 960)}, 0, 1600, 900},
        {"first of equal areas, narrow first", {captureType(1500, 960), captureType(1600, 900)}, 0, 1500, 960},
        {"2,304,000 pixels may preview", {captureType(2000, 1152), captureType(1280, 720)}, 0, 2000, 1152},
        {"more than 2,304,000 pixels may not", {captureType(2014, 1144), captureType(1280, 720)}, 1, 2014, 1144},
        {"no types at all", {}, -1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps the source's usedType, photo size and controlsRead from
        // carrying over; controlsRead is expected to be exactly 1 below.
        CameraTestRig rig;
        rig.source->devices = {sourceDevice(c.types)};
        ASSERT_TRUE(openSourceCamera(rig));
        EXPECT_EQ(rig.source->usedType, c.previewIndex);
        EXPECT_EQ(int(rig.source->photoWidth), c.photoWidth);
        EXPECT_EQ(int(rig.source->photoHeight), c.photoHeight);
        // The -1 start values show that captureSize writes its outputs even when it returns false:
        // the cases without a chosen type expect 0 x 0, not -1.
        int w = -1, h = -1;
        EXPECT_EQ(rig.cap.captureSize(w, h), c.previewIndex >= 0);
        EXPECT_EQ(w, c.photoWidth);
        EXPECT_EQ(h, c.photoHeight);
        EXPECT_EQ(rig.source->controlsRead, 1) << "the controls are read whatever the types";
        // Even a device whose types were all rejected, or that has none, must offer its brightness
        // range, since its controls are read independently of the type choice.
        int lo = 0, hi = 0, value = 0;
        bool manual = false;
        EXPECT_TRUE(rig.cap.brightnessRange(lo, hi, value, manual));
        EXPECT_EQ(hi, 255);
        EXPECT_EQ(value, 128);
    }
}

TEST(CameraCap, CameraListByLibraryState)
{
    {
        SCOPED_TRACE("library devices, named by card and addressed by path");
        CameraTestRig rig;
        auto second = sourceDevice({});
        second.name = QStringLiteral("Side Camera");
        second.path = QStringLiteral("/dev/video2");
        auto unnamed = sourceDevice({});
        unnamed.name.clear();
        // The unnamed device stands in the middle on purpose. Side Camera is third in the library
        // but second in cameraList, so an index into one list does not fit the other, and opening
        // must map between them.
        rig.source->devices = {sourceDevice({}), unnamed, second};
        rig.cap.init(nullptr);
        ASSERT_EQ(rig.cap.refreshCameraList(), 2) << "a device without a name is skipped";
        EXPECT_EQ(rig.cap.cameraList.at(1).name, QStringLiteral("Side Camera"));
        EXPECT_EQ(rig.cap.cameraList.at(1).id, QStringLiteral("/dev/video2"));
        EXPECT_TRUE(rig.cap.openCamera(QStringLiteral("/dev/video2"), &rig.view.stack));
        EXPECT_FALSE(rig.cap.openCamera(QStringLiteral("/dev/video9"), &rig.view.stack));
        // The list has two entries, so 3 lies past its end and -1 before its start. Both must be
        // refused without touching an element.
        EXPECT_FALSE(rig.cap.openCameraAt(3, &rig.view.stack));
        EXPECT_FALSE(rig.cap.openCameraAt(-1, &rig.view.stack));
    }
    {
        SCOPED_TRACE("library in use without a device list: no Qt cameras either");
        CameraTestRig rig;
        // The library still loads here, it just cannot enumerate. Falling back to Qt cameras would
        // mix two sources, so the list has to stay empty whatever the machine has attached.
        rig.source->withDeviceList = false;
        rig.cap.init(nullptr);
        EXPECT_EQ(rig.cap.refreshCameraList(), 0);
    }
    // Two ways to end up without the library. With loads false it is wanted but fails to load;
    // with loads true it could load but is switched off. Both must lead to the Qt list.
    for (bool loads : {false, true}) {
        SCOPED_TRACE(loads ? "library switched off: Qt cameras" : "no library: Qt cameras");
        CameraTestRig rig;
        rig.source->loads = loads;
        rig.source->devices = {sourceDevice({})};
        // Set ahead of init, because init is where the library is taken into use.
        rig.cap.setUseCaptureLibrary(!loads);
        rig.cap.init(nullptr);
        EXPECT_EQ(rig.cap.isLibraryLoaded(), false);
        // The expected count is asked from Qt at run time, so the test does not depend on how many
        // cameras the machine has.
        EXPECT_EQ(rig.cap.refreshCameraList(), QCameraInfo::availableCameras().size());
        EXPECT_FALSE(rig.cap.openCamera(QStringLiteral("no such camera"), &rig.view.stack)) << "an unknown id opens nothing";
        EXPECT_TRUE(rig.cap.closeCamera());
        EXPECT_TRUE(rig.cap.currentCameraId().isEmpty());
    }
}

TEST(CameraCap, ClosingWithNothingOpenIsTrue)
{
    CameraTestRig rig;
    // Closed once before init and once after it, since there is nothing to release in either state
    // and a caller should not have to know which one it is in.
    EXPECT_TRUE(rig.cap.closeCamera());
    rig.cap.init(nullptr);
    EXPECT_TRUE(rig.cap.closeCamera());
    EXPECT_FALSE(rig.cap.isPreviewing());
    EXPECT_FALSE(rig.cap.takePhoto(true));
    int w = -1, h = -1;
    EXPECT_TRUE(rig.cap.captureSize(w, h)) << "400 x 300 until a camera opens";
    EXPECT_EQ(w, 400);
    // Neither close may reach the library's release call, because no device was ever opened.
    EXPECT_EQ(rig.source->deinitCount, 0);
}

TEST(CameraCap, FramesOfTheLibraryThreadReachTheLabelInTheGuiThread)
{
    CameraTestRig rig;
    rig.source->devices = {sourceDevice({captureType(640, 480)})};
    // The generated frame is 80 x 60 although the device type is 640 x 480. The later shape check
    // therefore measures the frame that was delivered.
    rig.source->generatedWidth = 80;
    rig.source->generatedHeight = 60;
    ASSERT_TRUE(openSourceCamera(rig));
    bool ready = false;
    QObject receiver;
    // The receiver object gives the connection a thread: a signal sent from elsewhere is queued to
    // the GUI thread, so ready is written only there and needs no lock.
    QObject::connect(&rig.cap, &CameraCap::readyForCapture, &receiver, [&ready](bool r) { ready = r; });
    ASSERT_TRUE(rig.cap.startPreview());
    EXPECT_TRUE(rig.cap.isPreviewing());
    rig.source->deliverFrame();
    // Waits for the library thread without running the GUI event loop. The frame is then sure to
    // have been handed over, yet cannot have been drawn, which makes the next check independent of
    // timing.
    rig.source->sync();
    EXPECT_FALSE(rig.view.showsPicture()) << "handed over as an event, not drawn from the library thread";
    ASSERT_TRUE(waitFor([&] { return rig.view.showsPicture(); }));
    EXPECT_TRUE(ready);
    // Fitted into the label at the frame's own 4:3.
    const QSize shown = rig.view.pictureSize();
    // Whole pixels cannot always hold 4:3 exactly. A height of 100, for example, gives a width of
    // 133 and a ratio of 1.33 against 1.3333, well within the 0.05 allowed.
    EXPECT_NEAR(double(shown.width()) / shown.height(), 80.0 / 60.0, 0.05);
    EXPECT_EQ(rig.view.stack.currentIndex(), 1);
}

TEST(CameraCap, AFrameStillQueuedAfterCloseIsDropped)
{
    CameraTestRig rig;
    rig.source->devices = {sourceDevice({captureType(640, 480)})};
    ASSERT_TRUE(openSourceCamera(rig));
    ASSERT_TRUE(rig.cap.startPreview());
    rig.source->deliverFrame();
    rig.source->sync(); // the event is queued, not yet handled
    // Closes in the gap between posting and handling. The frame event already in the queue now
    // belongs to a camera that is gone.
    EXPECT_TRUE(rig.cap.closeCamera());
    EXPECT_EQ(rig.source->deinitCount, 1);
    // Delivers the waiting events of rig.cap on the spot. Without this the label would be empty
    // just because nothing had been handled yet, and the check below would prove nothing.
    QCoreApplication::sendPostedEvents(&rig.cap);
    EXPECT_FALSE(rig.view.showsPicture());
}

TEST(CameraCap, PhotoIdsComeFromOneCounterAndReachReceiversQueued)
{
    CameraTestRig rig;
    rig.source->devices = {sourceDevice({captureType(640, 480)})};
    rig.source->generatedWidth = 32;
    rig.source->generatedHeight = 24;
    ASSERT_TRUE(openSourceCamera(rig));
    PhotoReceiver receiver;
    // Taken outside the handler, so the handler compares its own thread with the one the test runs
    // in.
    QThread *gui = QThread::currentThread();
    QObject::connect(&rig.cap, &CameraCap::processCapturedImage, &receiver,
                     [&receiver, gui](int id, const QImage &img) {
                         receiver.ids.push_back(id);
                         receiver.sizes.push_back(img.size());
                         receiver.allInGuiThread = receiver.allInGuiThread && QThread::currentThread() == gui;
                     });
    // All three photos are asked for before the event loop runs again, so their ids must be given
    // out at the request or in the library thread, not when a receiver is served.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rig.cap.takePhoto(false));
    rig.source->sync();
    EXPECT_TRUE(receiver.ids.empty()) << "queued to the GUI thread";
    ASSERT_TRUE(waitFor([&] { return receiver.ids.size() == 3; }));
    // Comparing the whole vector checks the start at 1, the order, and that no id is skipped or
    // repeated.
    EXPECT_EQ(receiver.ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(receiver.sizes.at(2), QSize(32, 24));
    EXPECT_TRUE(receiver.allInGuiThread);
}

// Two steps are told apart: the device state is dropped as soon as the library thread has handled
// the event, and the signal reaches the GUI thread later.
TEST(CameraCap, ALostDeviceIsClearedFromTheLibraryThread)
{
    CameraTestRig rig;
    rig.source->devices = {sourceDevice({captureType(640, 480)})};
    ASSERT_TRUE(openSourceCamera(rig));
    int lo, hi, value;
    bool manual;
    // Must succeed first. Otherwise the refusal after the event could come from a control that
    // never worked.
    ASSERT_TRUE(rig.cap.brightnessRange(lo, hi, value, manual));
    std::vector<bool> readiness;
    QObject receiver;
    QObject::connect(&rig.cap, &CameraCap::readyForCapture, &receiver, [&](bool r) { readiness.push_back(r); });
    rig.source->sendEvent(5);
    // After this the event is handled in the library thread, but the GUI loop has not run. The
    // refusals below thus cannot depend on a queued signal.
    rig.source->sync();
    EXPECT_FALSE(rig.cap.brightnessRange(lo, hi, value, manual)) << "the device is gone at once";
    EXPECT_FALSE(rig.cap.takePhoto(false));
    ASSERT_TRUE(waitFor([&] { return !readiness.empty(); }));
    // Exactly one false is expected, with no true before it and no second report of the same loss.
    EXPECT_EQ(readiness, std::vector<bool>{false});
    EXPECT_TRUE(rig.cap.closeCamera());
    EXPECT_EQ(rig.source->deinitCount, 0) << "no device is left to release";
}

TEST(CameraCap, BrightnessAndExposureControls)
{
    struct Case
    {
        const char *name;
        bool exposureSupported;
        bool accepted;
        bool manual;
        bool expectSet;
        // Read only when expectSet is true, so the 0 of the refusing case has no meaning of its
        // own. Modes 2 and 1 stand for the manual and the automatic setting.
        int expectMode;
    };
    const Case cases[] = {
        {"manual value taken", true, true, true, true, 2},
        {"automatic mode taken", true, true, false, true, 1},
        {"the camera refuses", true, false, true, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CameraTestRig rig;
        auto dev = sourceDevice({captureType(640, 480)});
        // An id of -1 marks a control the camera does not have.
        dev.exposure.id = c.exposureSupported ? 10094850 : -1;
        dev.exposure.minimum = 3;
        dev.exposure.maximum = 2047;
        dev.exposure.value = 250;
        dev.exposure.mode = 1;
        rig.source->devices = {dev};
        rig.source->paramAccepted = c.accepted;
        ASSERT_TRUE(openSourceCamera(rig));
        int lo = 0, hi = 0, value = 0;
        // Starts as the opposite of what is expected, so that the false below must have been
        // written from mode 1 and is not a leftover.
        bool manual = true;
        ASSERT_TRUE(rig.cap.exposureRange(lo, hi, value, manual));
        EXPECT_EQ(lo, 3);
        EXPECT_EQ(hi, 2047);
        EXPECT_EQ(value, 250);
        EXPECT_FALSE(manual);
        EXPECT_EQ(rig.cap.setExposure(400, c.manual), c.expectSet);
        if (c.expectSet) {
            // One single entry means the value was sent once. The mode is read from
            // rig.source->devices because dev was copied into that list and no longer changes.
            EXPECT_EQ(rig.source->paramValues, QVector<int>{400});
            EXPECT_EQ(rig.source->devices.at(0).exposure.mode, c.expectMode);
        }
    }
    {
        SCOPED_TRACE("a camera without the control");
        CameraTestRig rig;
        auto dev = sourceDevice({captureType(640, 480)});
        dev.brightness.id = -1;
        rig.source->devices = {dev};
        ASSERT_TRUE(openSourceCamera(rig));
        int lo, hi, value;
        bool manual;
        EXPECT_FALSE(rig.cap.brightnessRange(lo, hi, value, manual));
        // sourceDevice leaves exposure untouched, so this covers a control that was not described
        // at all, next to the brightness one explicitly set to -1.
        EXPECT_FALSE(rig.cap.exposureRange(lo, hi, value, manual));
    }
}

// The window shuts the camera down after the event loop has ended: nothing of the network
// manager may wait for a loop to delete it, or it outlives the application object.
TEST(CameraCap, ShutDownTakesTheNetworkManagerAtOnce)
{
    CameraTestRig rig;
    rig.cap.init(nullptr);
    ASSERT_EQ(rig.cap.findChildren<QNetworkAccessManager *>().size(), 1);
    rig.cap.shutdown();
    // No events are processed between shutdown and this line. A manager left to deleteLater would
    // still be a child here and fail the check.
    EXPECT_TRUE(rig.cap.findChildren<QNetworkAccessManager *>().isEmpty());
    rig.cap.init(nullptr);
    EXPECT_EQ(rig.cap.findChildren<QNetworkAccessManager *>().size(), 1) << "the next init makes a new one";
}

TEST(CameraCap, LibraryLifeFollowsTheWindowContract)
{
    CameraTestRig rig;
    rig.source->devices = {sourceDevice({captureType(640, 480)})};
    rig.cap.setUseCaptureLibrary(true);
    // A shutdown ahead of the first init must do no harm and must not keep the following init from
    // loading the library.
    rig.cap.shutdown();
    rig.cap.init(nullptr);
    EXPECT_TRUE(rig.cap.isLibraryLoaded());
    EXPECT_EQ(rig.cap.refreshCameraList(), 1);

    rig.cap.setUseCaptureLibrary(true);
    EXPECT_EQ(rig.cap.refreshCameraList(), 1) << "the same value changes nothing";
    // Switching off releases the library at once, while switching on only records the wish. Hence
    // the list falls back to the Qt cameras until init runs again.
    rig.cap.setUseCaptureLibrary(false);
    rig.cap.setUseCaptureLibrary(true);
    EXPECT_EQ(rig.cap.refreshCameraList(), QCameraInfo::availableCameras().size())
        << "released; only the next init brings it back";
    rig.cap.init(nullptr);
    EXPECT_EQ(rig.cap.refreshCameraList(), 1);

    rig.source->powerRestarts = true;
    ASSERT_TRUE(rig.cap.openCameraAt(0, &rig.view.stack));
    // Nothing here calls startPreview. The preview can only come from the message being passed on
    // to the library, which the source has been told to answer with a restart.
    rig.cap.handleNativeEvent(0x12, 0);
    EXPECT_EQ(rig.source->powerMessages, 1);
    ASSERT_TRUE(waitFor([&] { return rig.source->CAP_IsPreviewing(nullptr); })) << "the preview restarts after a resume";

    rig.cap.shutdown();
    EXPECT_FALSE(rig.cap.isLibraryLoaded());
    // With the library released, the same message must go nowhere, so the count stays at the 1
    // reached before.
    rig.cap.handleNativeEvent(0x12, 0);
    EXPECT_EQ(rig.source->powerMessages, 1);
}

TEST(CameraCap, AScriptedCameraWithAPreviewIntervalShowsFramesByItself)
{
    CameraTestRig rig;
    rig.source->devices = {sourceDevice({captureType(640, 480)})};
    // With an interval the source sends frames on its own timer, whereas the other tests push each
    // one with deliverFrame.
    rig.source->previewIntervalMs = 20;
    ASSERT_TRUE(openSourceCamera(rig));
    ASSERT_TRUE(rig.cap.startPreview());
    EXPECT_TRUE(waitFor([&] { return rig.view.showsPicture(); })) << "no deliverFrame was asked";
}

// Closing waits for a timed frame under way: it once called the callback just cleared.
TEST(CameraCap, ClosingAPreviewingScriptedCameraWaitsForItsTimedFrame)
{
    // Whether a frame is being made at the moment of closing is a matter of timing, so one round
    // could pass by luck. Ten rounds raise the chance of an overlap.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        CameraTestRig rig;
        rig.source->devices = {sourceDevice({captureType(1600, 1200)})};
        // A large picture keeps the frame in its encoding while the camera closes.
        rig.source->generatedWidth = 1600;
        rig.source->generatedHeight = 1200;
        // At 1 ms the next frame is due almost as soon as the last one is done, so one is likely
        // under way when the round ends. The rig then goes out of scope while still previewing,
        // and that is the close being tried.
        rig.source->previewIntervalMs = 1;
        ASSERT_TRUE(openSourceCamera(rig));
        ASSERT_TRUE(rig.cap.startPreview());
        ASSERT_TRUE(waitFor([&] { return rig.view.showsPicture(); }));
    }
}

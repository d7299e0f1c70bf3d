/*
 * Drives the network cameras of CameraCap from end to end on the loopback: datagrams stand for
 * camera announcements, and an in-test HTTP server answers the requests for config, preview and
 * photos. A test first tells the server how to answer and adjusts the rig's settings, and then
 * starts the camera object, which receives those settings. A UDP camera has to be heard before it
 * can be opened, whereas the Wi-Fi camera is listed from the settings alone. Results come back as
 * signals while the event loop runs, so most checks wait for a condition first. Wi-Fi previews
 * also use the program-wide CurrentDevice, which those tests point at a local profile and set back
 * to null.
 */
#include "CameraTestRig.h"

#include "DeviceProfile.h"
#include "ProgramPointers.h"
#include "VersionFileServer.h"
#include "WaitFor.h"

#include <QBuffer>
#include <QDockWidget>
#include <QMainWindow>
#include <QNetworkReply>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

QByteArray cameraJpeg(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, as a buffer has no file name from which it could be derived.
    picture.save(&buffer, "JPG");
    return bytes;
}

// Binding to port 0 lets the system pick an unused number. The probe closes on return, which
// leaves the number to the listener that is started later.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// Sends one datagram to the listener from the given loopback address.
void announce(quint16 port, const char *from, const QByteArray &payload)
{
    // The listener knows a camera by the address its datagram came from, so binding the sender is
    // what makes one machine look like several cameras. A failed ASSERT here leaves just this
    // function; the calling test goes on.
    QUdpSocket sender;
    ASSERT_TRUE(sender.bind(QHostAddress(QString::fromLatin1(from)), 0)) << from;
    ASSERT_EQ(sender.writeDatagram(payload, QHostAddress(QHostAddress::LocalHost), port), payload.size());
}

// The list is rebuilt on each call, so this can serve as a waitFor condition that turns true once
// an announcement has been read.
bool listed(CameraCap &cap, const QString &id)
{
    cap.refreshCameraList();
    for (const ZTCamInfo &c : cap.cameraList)
        if (c.id == id)
            return true;
    return false;
}

QStringList listedIds(CameraCap &cap)
{
    cap.refreshCameraList();
    QStringList ids;
    for (const ZTCamInfo &c : cap.cameraList)
        ids.append(c.id);
    return ids;
}

// A camera object whose announcement listener is on the loopback and whose UDP camera at
// 127.0.0.1 is served by the in-test server.
struct NetworkRig : CameraTestRig
{
    NetworkRig()
    {
        CameraCap::NetworkSettings net = quietCameraNetwork();
        net.announcePort = freeUdpPort();
        // The choice of interface is replaced because the regular one, wiredInterface, refuses the
        // loopback.
        net.listensOn = [](const QNetworkInterface &iface) {
            return iface.flags().testFlag(QNetworkInterface::IsLoopBack);
        };
        // The test server's port is known only at run time. With it as the stream port, a camera
        // heard at the loopback address is answered by that server.
        net.streamPort = quint16(QUrl(server.address()).port());
        // A download that is to succeed gets a bound no loaded machine reaches; a row that waits
        // for the camera's time-out asks for the short one.
        net.configTimeoutMs = 30000;
        net.downloadTimeoutMs = 30000;
        net.previewLimit = 256 * 1024;
        settings = net;
        source->withDeviceList = false; // only the network cameras are listed
    }
    // Must come before start(), which hands the settings to the camera object. The rows with a
    // silent server would otherwise wait out the 30 seconds set above.
    void waitsForTimeouts()
    {
        settings.configTimeoutMs = 300;
        settings.downloadTimeoutMs = 400;
    }
    void start()
    {
        cap.setNetworkSettings(settings);
        cap.init(nullptr);
    }
    // Hears the camera at 127.0.0.1 and opens it.
    bool openUdpCamera()
    {
        // Any payload of at least one byte counts as an announcement. Opening waits until the
        // camera is listed, and false also covers a camera that was never heard.
        announce(settings.announcePort, "127.0.0.1", "!");
        if (!waitFor([this] { return listed(cap, QStringLiteral("ZTUDP:127.0.0.1")); }))
            return false;
        return cap.openCamera(QStringLiteral("ZTUDP:127.0.0.1"), &view.stack);
    }
    int requestsOf(const QString &path) const { return server.requested.count(path); }

    VersionFileServer server;
    CameraCap::NetworkSettings settings;
};

const QString ConfigPath = QStringLiteral("/config");
const QString PreviewPath = QStringLiteral("/streamJpg/2");
const QString PhotoPath = QStringLiteral("/streamJpg/0");

} // namespace

TEST(NetworkCameras, AnnouncementsListCamerasOnceInTheOrderHeard)
{
    NetworkRig rig;
    rig.start();
    ASSERT_EQ(rig.cap.udpListenerCount(), 1);
    const quint16 port = rig.settings.announcePort;
    announce(port, "127.0.0.2", QByteArray()); // zero bytes: not an announcement
    announce(port, "127.0.0.1", "x");
    announce(port, "127.0.0.1", "x");
    announce(port, "127.0.0.3", "x");
    // The camera waited for was announced last, so once it is listed the earlier datagrams have
    // been read as well. The repeated sender must then appear once, and the empty datagram must
    // have added nothing.
    ASSERT_TRUE(waitFor([&] { return listed(rig.cap, QStringLiteral("ZTUDP:127.0.0.3")); }));
    EXPECT_EQ(listedIds(rig.cap), (QStringList{QStringLiteral("ZTUDP:127.0.0.1"), QStringLiteral("ZTUDP:127.0.0.3")}));
    EXPECT_EQ(rig.cap.cameraList.at(0).name, QStringLiteral("ZT IP Camera @ 127.0.0.1"));
}

TEST(NetworkCameras, TheListOfHeardCamerasIsCapped)
{
    NetworkRig rig;
    rig.start();
    // Each round sends from an address of its own, so 70 different cameras ask for 64 places. The
    // first ones heard keep theirs, and number 70 finds the list full.
    for (int i = 1; i <= 70; ++i)
        announce(rig.settings.announcePort, QByteArray("127.0.1." + QByteArray::number(i)).constData(), "x");
    // One timer round reads every datagram that is waiting, so the list is complete once full.
    ASSERT_TRUE(waitFor([&] { return rig.cap.refreshCameraList() == 64; }));
    EXPECT_FALSE(listed(rig.cap, QStringLiteral("ZTUDP:127.0.1.70")));
}

TEST(NetworkCameras, OnlyWiredInterfacesGetListeners)
{
    // The expectation is worked out for each interface of the machine that runs the test, since no
    // fixed list would hold everywhere.
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const bool expected = iface.flags().testFlag(QNetworkInterface::IsRunning)
                              && iface.flags().testFlag(QNetworkInterface::CanMulticast)
                              && !iface.flags().testFlag(QNetworkInterface::IsLoopBack)
                              && iface.type() == QNetworkInterface::Ethernet;
        EXPECT_EQ(CameraCap::wiredInterface(iface), expected) << iface.name().toStdString();
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            EXPECT_FALSE(CameraCap::wiredInterface(iface));
    }
}

// The app tests run the real program with ZT_CAMERA_LISTEN=0, which must keep it off every
// interface; anything else leaves the listeners as they are.
TEST(NetworkCameras, EnvironmentCanLeaveOutTheListeners)
{
    const QByteArray old = qgetenv("ZT_CAMERA_LISTEN");
    // qgetenv returns an empty array both for an unset variable and for an empty one, so a
    // separate flag is needed to restore the right state at the end.
    const bool had = qEnvironmentVariableIsSet("ZT_CAMERA_LISTEN");
    struct Case
    {
        const char *value;
        bool listens;
    };
    for (const Case &c : {Case{"0", false}, Case{"1", true}, Case{"", true}}) {
        qputenv("ZT_CAMERA_LISTEN", c.value);
        // A listensOn function that is empty means no listening at all. EXPECT rather than ASSERT
        // lets the test reach the lines that restore the variable.
        EXPECT_EQ(bool(CameraCap::startSettings().listensOn), c.listens) << c.value;
    }
    qunsetenv("ZT_CAMERA_LISTEN");
    EXPECT_TRUE(bool(CameraCap::startSettings().listensOn));
    if (had)
        qputenv("ZT_CAMERA_LISTEN", old);
}

TEST(NetworkCameras, OpeningReadsTheStreamList)
{
    struct Case
    {
        const char *name;
        std::function<void(VersionFileServer &)> serve;
        int width, height;
    };
    const Case cases[] = {
        {"largest stream",
         [](VersionFileServer &s) {
             // The adjoining literals form one JSON text with two streams. The larger one, 1920 by
             // 1080, must win, and the part from the @ on is not part of the size.
             s.serve(ConfigPath, R"({"Stream":{"0":{"resolution":{"value":"1920x1080@30"}},)"
                                 R"("2":{"resolution":{"value":"640x360@30"}}}})");
         },
         1920, 1080},
        {"no Stream member", [](VersionFileServer &s) { s.serve(ConfigPath, R"({"Other":1})"); }, 0, 0},
        {"not found", [](VersionFileServer &) {}, 0, 0},
        {"connection closed", [](VersionFileServer &s) { s.closeOn(ConfigPath); }, 0, 0},
        {"silent camera times out", [](VersionFileServer &s) { s.hangOn(ConfigPath); }, 0, 0},
        {"body past 64 KiB",
         [](VersionFileServer &s) {
             // The text is valid JSON and names a size right at its start, but 70 * 1024 = 71680
             // bytes exceed the limit of 65536. A size of 0 shows that the body was dropped as a
             // whole and not read in part.
             s.serve(ConfigPath, R"({"Stream":{"0":{"resolution":{"value":"1920x1080@30"}}}, "pad":")"
                                     + QByteArray(70 * 1024, 'p') + "\"}");
         },
         0, 0},
        {"endless body", [](VersionFileServer &s) { s.streamOn(ConfigPath, QByteArray(4096, 'j')); }, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetworkRig rig;
        c.serve(rig.server);
        // The short time-outs are for rows whose server keeps silent. Using them everywhere could
        // fail a good download on a busy machine.
        if (rig.server.hangs())
            rig.waitsForTimeouts();
        rig.start();
        std::vector<bool> readiness;
        // Declared after the rig and the vector, the receiver is destroyed first and takes the
        // connection with it. Signals sent while the rig is torn down then cannot reach a vector
        // that is already gone. It is connected before opening so that the signal sent during
        // opening is caught.
        QObject receiver;
        QObject::connect(&rig.cap, &CameraCap::readyForCapture, &receiver, [&](bool r) { readiness.push_back(r); });
        ASSERT_TRUE(rig.openUdpCamera()) << "the camera opens whatever its config says";
        // Starting from -1 shows that a failing captureSize still writes 0 to both.
        int w = -1, h = -1;
        EXPECT_EQ(rig.cap.captureSize(w, h), c.width > 0);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // One signal, and it says ready: a config that is missing, broken or too long must not
        // hold back the camera or announce it twice.
        EXPECT_EQ(readiness, std::vector<bool>{true});
        EXPECT_EQ(rig.view.stack.currentIndex(), 1);
        EXPECT_EQ(rig.cap.currentCameraId(), QStringLiteral("ZTUDP:127.0.0.1"));
    }
}

TEST(NetworkCameras, PreviewLoopShowsPicturesOneDownloadAtATime)
{
    NetworkRig rig;
    rig.server.serve(PreviewPath, cameraJpeg(48, 36), "image/jpeg");
    rig.start();
    ASSERT_TRUE(rig.openUdpCamera());
    ASSERT_TRUE(rig.cap.startPreview());
    EXPECT_TRUE(rig.cap.isPreviewing());
    // Three requests mean that at least two downloads have ended and been followed by another, so
    // the limit of one open connection below is tested across rounds.
    ASSERT_TRUE(waitFor([&] { return rig.view.showsPicture() && rig.requestsOf(PreviewPath) >= 3; }));
    // Fitted into the label at the picture's own 4:3.
    const QSize shown = rig.view.pictureSize();
    EXPECT_NEAR(double(shown.width()) / shown.height(), 48.0 / 36.0, 0.05);
    EXPECT_EQ(rig.server.maxOpenConnections, 1) << "the next download starts after the last one ended";
    rig.cap.closeCamera();
    EXPECT_FALSE(rig.cap.isPreviewing());
    // Read after closing, because the loop may still have asked up to that moment.
    const int asked = rig.requestsOf(PreviewPath);
    QTest::qWait(300); // past the 200 ms after which the loop would have asked again
    EXPECT_EQ(rig.requestsOf(PreviewPath), asked) << "closing ends the loop";
}

TEST(NetworkCameras, FailedPreviewDownloadsKeepTheLoopGoing)
{
    struct Case
    {
        const char *name;
        std::function<void(VersionFileServer &)> serve;
    };
    const Case cases[] = {
        {"endless multipart stream", [](VersionFileServer &s) { s.streamOn(PreviewPath, cameraJpeg(64, 48)); }},
        {"silent camera", [](VersionFileServer &s) { s.hangOn(PreviewPath); }},
        {"not a picture", [](VersionFileServer &s) { s.serve(PreviewPath, "<html>busy</html>"); }},
        {"connection closed", [](VersionFileServer &s) { s.closeOn(PreviewPath); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetworkRig rig;
        c.serve(rig.server);
        if (rig.server.hangs())
            rig.waitsForTimeouts();
        rig.start();
        ASSERT_TRUE(rig.openUdpCamera());
        ASSERT_TRUE(rig.cap.startPreview());
        // A second request proves that the loop outlived the first failure. The endless stream
        // does not end by itself, so the camera object has to cut that download off before it can
        // ask again.
        ASSERT_TRUE(waitFor([&] { return rig.requestsOf(PreviewPath) >= 2; }));
        EXPECT_FALSE(rig.view.showsPicture());
    }
}

TEST(NetworkCameras, NothingIsShownAfterCloseEvenWithADownloadInFlight)
{
    NetworkRig rig;
    rig.server.slowOn(PreviewPath, cameraJpeg(16, 16), 20);
    rig.start();
    ASSERT_TRUE(rig.openUdpCamera());
    ASSERT_TRUE(rig.cap.startPreview());
    // At this point the server has the request, but its slowed answer is still on the way, which
    // is the state in which closing is to be tested.
    ASSERT_TRUE(waitFor([&] { return rig.requestsOf(PreviewPath) == 1; }));
    EXPECT_TRUE(rig.cap.closeCamera());
    // Long enough for a late picture or a further request to show itself.
    QTest::qWait(300);
    EXPECT_FALSE(rig.view.showsPicture());
    EXPECT_EQ(rig.requestsOf(PreviewPath), 1);
}

TEST(NetworkCameras, UdpPhotos)
{
    struct Case
    {
        const char *name;
        std::function<void(VersionFileServer &)> serve;
        bool delivered;
    };
    // In the failing rows no photo signal may come, yet the camera must become ready again;
    // otherwise one bad download would block later photos.
    const Case cases[] = {
        {"a photo", [](VersionFileServer &s) { s.serve(PhotoPath, cameraJpeg(80, 60), "image/jpeg"); }, true},
        // A camera that takes its time (as on a loaded machine) still delivers within the program's bound.
        {"a photo sent slowly", [](VersionFileServer &s) { s.slowOn(PhotoPath, cameraJpeg(80, 60), 1); }, true},
        {"not found", [](VersionFileServer &) {}, false},
        {"not a picture", [](VersionFileServer &s) { s.serve(PhotoPath, "nope"); }, false},
        {"silent camera", [](VersionFileServer &s) { s.hangOn(PhotoPath); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetworkRig rig;
        c.serve(rig.server);
        if (rig.server.hangs())
            rig.waitsForTimeouts();
        rig.start();
        ASSERT_TRUE(rig.openUdpCamera());
        std::vector<int> ids;
        std::vector<bool> readiness;
        QObject receiver;
        QObject::connect(&rig.cap, &CameraCap::processCapturedImage, &receiver,
                         [&](int id, const QImage &img) {
                             ids.push_back(id);
                             EXPECT_EQ(img.size(), QSize(80, 60));
                         });
        QObject::connect(&rig.cap, &CameraCap::readyForCapture, &receiver, [&](bool r) { readiness.push_back(r); });
        // True means that a download has started. The photo itself comes later through
        // processCapturedImage.
        ASSERT_TRUE(rig.cap.takePhoto(true));
        // The event loop has not run since the call, so this one signal must have been sent from
        // within takePhoto.
        EXPECT_EQ(readiness, std::vector<bool>{false});
        // The camera is ready again at each part of a download, so a delivered row waits for its photo.
        ASSERT_TRUE(waitFor([&] { return readiness.size() >= 2 && readiness.back() && (!c.delivered || !ids.empty()); }));
        // The first photo of a UDP camera carries the number 1.
        EXPECT_EQ(ids, c.delivered ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST(NetworkCameras, TheWifiCameraIsPolledOnceAtATime)
{
    NetworkRig rig;
    // The Wi-Fi camera is listed only if the machine owns the client address, and the loopback
    // address always qualifies.
    rig.settings.wifiClientAddress = QStringLiteral("127.0.0.1");
    rig.settings.wifiCameraAddress = QStringLiteral("127.0.0.1");
    rig.settings.wifiCameraPort = quint16(QUrl(rig.server.address()).port());
    rig.settings.wifiCameraName = QStringLiteral("Shop Camera");
    const QString poll = QStringLiteral("/camera/take_photo");
    rig.server.serve(poll, cameraJpeg(120, 90), "image/jpeg");
    rig.start();
    const QString id = QStringLiteral("ZTHTTP: Shop Camera");
    ASSERT_TRUE(listed(rig.cap, id));
    ASSERT_TRUE(rig.cap.openCamera(id, &rig.view.stack));
    int w, h;
    // The size is known before any picture has arrived and differs from the 120 by 90 that the
    // server sends, so it cannot come from a download.
    ASSERT_TRUE(rig.cap.captureSize(w, h));
    EXPECT_EQ(QSize(w, h), QSize(4032, 3024));

    std::vector<int> ids;
    QObject receiver;
    QObject::connect(&rig.cap, &CameraCap::processCapturedImage, &receiver,
                     [&](int requestId, const QImage &) { ids.push_back(requestId); });
    // A Wi-Fi photo is the latest polled picture, and before the preview has run there is none to
    // hand over.
    EXPECT_FALSE(rig.cap.takePhoto(true));
    EXPECT_TRUE(ids.empty()) << "no picture has arrived yet";

    DeviceProfile device;
    // The pointer refers to a local object, so it is set back to null further down, once the
    // camera is closed.
    CurrentDevice = &device;
    ASSERT_TRUE(rig.cap.startPreview());
    ASSERT_TRUE(waitFor([&] { return rig.view.showsPicture(); }, 30000));
    // False does not mean failure here: no download is started, and the picture already at hand
    // goes out through the signal during the call. The check of ids right after it therefore needs
    // no wait.
    EXPECT_FALSE(rig.cap.takePhoto(true)) << "delivered before the call returns";
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_GE(ids.at(0), 2) << "each shown picture advanced the counter";
    EXPECT_EQ(rig.server.maxOpenConnections, 1);
    // deleteLater takes effect when the deferred-delete event is handled. Handling those events
    // now leaves at most the one poll in flight to be counted; replies piling up over the rounds
    // would show.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LE(rig.cap.findChildren<QNetworkReply *>().size(), 1) << "finished polls are deleted";
    rig.cap.closeCamera();
    EXPECT_FALSE(rig.view.showsPicture()) << "closing empties the label";
    CurrentDevice = nullptr;
    // Reopened without a preview, the camera has no picture of its own yet. The count must stay at
    // 1, which shows that closing dropped the old one.
    ASSERT_TRUE(rig.cap.openCamera(id, &rig.view.stack));
    EXPECT_FALSE(rig.cap.takePhoto(true));
    EXPECT_EQ(ids.size(), 1u) << "the last opening's picture is not a photo of this one";
}

TEST(NetworkCameras, OneUdpPhotoAtATime)
{
    NetworkRig rig;
    rig.server.slowOn(PhotoPath, cameraJpeg(8, 8), 1);
    rig.start();
    ASSERT_TRUE(rig.openUdpCamera());
    std::vector<int> ids;
    QObject receiver;
    QObject::connect(&rig.cap, &CameraCap::processCapturedImage, &receiver,
                     [&](int id, const QImage &) { ids.push_back(id); });
    ASSERT_TRUE(rig.cap.takePhoto(false));
    // Refused while the first is running, not queued: the checks below find one photo, numbered 1,
    // and one request.
    EXPECT_FALSE(rig.cap.takePhoto(false)) << "the first download is still running";
    ASSERT_TRUE(waitFor([&] { return !ids.empty(); }));
    EXPECT_EQ(ids, std::vector<int>{1});
    EXPECT_EQ(rig.requestsOf(PhotoPath), 1);
}

TEST(NetworkCameras, TheWifiCameraNeedsItsNetwork)
{
    NetworkRig rig;
    rig.settings.wifiClientAddress = QStringLiteral("192.0.2.77"); // an address this machine does not have
    rig.start();
    for (const ZTCamInfo &c : rig.cap.cameraList)
        EXPECT_FALSE(c.id.startsWith(QLatin1String("ZTHTTP:")));
    // The total is 0 because the rig leaves out the device list and nothing was announced.
    EXPECT_EQ(rig.cap.refreshCameraList(), 0);
}

namespace {

// The Wi-Fi camera of the rig, served by its in-test server at the poll path.
const QString PollPath = QStringLiteral("/camera/take_photo");

// This calls start() itself, so the caller must set up the server and other settings beforehand
// and must not have started the rig. The device has to outlive the preview, and the caller sets
// CurrentDevice back to null. The chain stops at the first step that fails, so no preview starts
// on a camera that did not open.
bool openWifiCamera(NetworkRig &rig, DeviceProfile &device)
{
    rig.settings.wifiClientAddress = QStringLiteral("127.0.0.1");
    rig.settings.wifiCameraAddress = QStringLiteral("127.0.0.1");
    rig.settings.wifiCameraPort = quint16(QUrl(rig.server.address()).port());
    rig.settings.wifiCameraName = QStringLiteral("Shop Camera");
    rig.start();
    CurrentDevice = &device;
    const QString id = QStringLiteral("ZTHTTP: Shop Camera");
    return listed(rig.cap, id) && rig.cap.openCamera(id, &rig.view.stack) && rig.cap.startPreview();
}

} // namespace

// A 1280 x 960 picture in a dock of 484 px: the dock keeps its width and the picture is fitted
// into it at 4:3 (the label once took the picture's size, widened the dock over the canvas and
// stretched the picture to the label's shape).
TEST(NetworkCameras, APictureFitsTheDockAtItsOwnAspectRatio)
{
    NetworkRig rig;
    rig.server.serve(PollPath, cameraJpeg(1280, 960), "image/jpeg");
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    auto *dock = new QDockWidget(QStringLiteral("Camera Control"), &window);
    // setWidget makes the dock the parent of the stack, although the stack is a member of the
    // rig's view and not a heap object. It has to be taken out again before the window goes.
    dock->setWidget(&rig.view.stack);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.resize(1600, 1000);
    window.show();
    window.resizeDocks({dock}, {484}, Qt::Horizontal);
    QCoreApplication::processEvents();
    // Measured after the events have run, since the layout may settle on a width other than the
    // 484 asked for. The check compares with what the dock really got.
    const int before = dock->width();
    DeviceProfile device;
    ASSERT_TRUE(openWifiCamera(rig, device));
    ASSERT_TRUE(waitFor([&] { return rig.view.showsPicture(); }, 30000));
    // A picture that changes the label's size hint moves the layout in later events, so a few
    // rounds are run before the width is compared.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_LE(std::abs(dock->width() - before), 2) << "the dock keeps the width it was given";
    const QSize shown = rig.view.pictureSize();
    EXPECT_NEAR(double(shown.width()) / shown.height(), 4.0 / 3.0, 0.02);
    EXPECT_LE(shown.width(), rig.view.label->width());
    EXPECT_LE(shown.height(), rig.view.label->height());
    rig.cap.closeCamera();
    // The window is declared after the rig and is destroyed first, deleting its children. Without
    // these two lines it would delete the stack, which the rig destroys itself.
    dock->setWidget(nullptr);
    rig.view.stack.setParent(nullptr);
    CurrentDevice = nullptr;
}

// A camera that fails says why, in the dock where its picture would be; the next picture ends it.
TEST(NetworkCameras, AFailingCameraNamesTheCause)
{
    const struct
    {
        const char *name;
        std::function<void(VersionFileServer &)> serve;
        const char *words;
    } rows[] = {
        {"a body that is no picture", [](VersionFileServer &s) { s.serve(PollPath, "<html>busy</html>"); },
         "no picture"},
        {"a picture past the limit", [](VersionFileServer &s) { s.serve(PollPath, QByteArray(4096, 'x')); },
         "too large"},
        {"no answer", [](VersionFileServer &s) { s.hangOn(PollPath); }, "did not answer in time"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        NetworkRig rig;
        // Polled pictures are held to the photo limit: 4096 bytes exceed 1024, though they would
        // pass the rig's preview limit. The 17 bytes of the busy page stay below it, so that row
        // fails at decoding and names another cause.
        rig.settings.photoLimit = 1024;
        row.serve(rig.server);
        if (rig.server.hangs())
            rig.waitsForTimeouts();
        DeviceProfile device;
        ASSERT_TRUE(openWifiCamera(rig, device));
        // Just a part of the message is compared, so the rest of its wording may change. The words
        // have to tell the three causes apart.
        ASSERT_TRUE(waitFor([&] { return rig.view.label->text().contains(QLatin1String(row.words)); }, 30000))
            << rig.view.label->text().toStdString();
        EXPECT_FALSE(rig.view.showsPicture());
        rig.cap.closeCamera();
        CurrentDevice = nullptr;
    }
}

// The head-camera overlay: the compositor's grid and feathering by hand, and the whole capture
// with the head driven over a GRBL controller on a pseudo-terminal and a scripted camera.
#include "CameraDockRig.h"

#include "BitmapShape.h"
#include "MachineLink.h"
#include "OverlayCompositor.h"
#include "StoppableProtocols.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A GRBL board whose head is at once where a G0/G1 line sends it.
class MovingGrbl : public GrblResponder
{
public:
    using GrblResponder::GrblResponder;
    // stop() is called here and not left to a base destructor: answerLine() writes movesMutex and
    // visited, which are gone once this destructor has ended.
    ~MovingGrbl() override { stop(); }

    // Hands out a copy made under the lock, so a test can walk the list while further lines are
    // still being answered.
    QList<QPointF> moves()
    {
        std::lock_guard<std::mutex> lock(movesMutex);
        return visited;
    }

protected:
    // Only listens in: both ways out return false, and the gain is the new position and the entry
    // in visited.
    bool answerLine(const QByteArray &line) override
    {
        static const QRegularExpression word(QStringLiteral("([XY])(-?[0-9.]+)"));
        const QString text = QString::fromLatin1(line);
        // The test is loose: G01 and G17 pass it too. That does no harm, as a line without an X or
        // Y word leaves moved false and records nothing.
        if (!text.startsWith(QLatin1String("$J=")) && !text.contains(QLatin1String("G0"))
            && !text.contains(QLatin1String("G1")))
            return false;
        // Relative mode is read from this line alone and is not carried over from an earlier G91.
        const bool relative = text.contains(QLatin1String("G91"));
        bool moved = false;
        auto it = word.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            // An axis the line does not name keeps its last value. From (60, 255), "G0 X180" gives
            // (180, 255), and "$J=G91 X10" then gives (190, 255).
            float &axis = m.captured(1) == QLatin1String("X") ? x : y;
            axis = relative ? axis + m.captured(2).toFloat() : m.captured(2).toFloat();
            moved = true;
        }
        if (moved) {
            setPosition(x, y);
            std::lock_guard<std::mutex> lock(movesMutex);
            visited.append(QPointF(x, y));
        }
        return false;
    }

private:
    float x = 0.0f, y = 0.0f;
    // Guards visited, which answerLine() fills and moves() copies; x and y are used by
    // answerLine() alone and need no lock.
    std::mutex movesMutex;
    QList<QPointF> visited;
};

// A camera that takes every photo request and never answers it.
class SilentSource : public CaptureLibrary_Source
{
public:
    bool CAP_TakePhoto(void *, CapturePhotoCallback, void *) override { return true; }
};

// One machine, one scripted camera and the dock between them. The caller runs connect() and then
// openCamera(), and each returns false when its part does not come up.
struct HeadRig
{
    explicit HeadRig(float w = 400, float h = 300) : dock(w, h)
    {
        dock.device.Width = w;
        dock.device.Height = h;
        dock.device.HomeOnStartup = false;
        dock.device.Settings.insert("isHeadCamera", true);
        dock.device.Settings.insert("cameraScale", 4.0);
        dock.device.Settings.insert("cameraOffsetX", 0.0);
        dock.device.Settings.insert("cameraOffsetY", 0.0);
        dock.device.Settings.insert("cameraResolutionX", 640.0);
        dock.device.Settings.insert("cameraResolutionY", 480.0);
        // The path must equal the one openCamera() selects, and 640 x 480 must agree with the
        // cameraResolution settings above and the generated picture size below.
        dock.rig.source->devices = {sourceCamera(QStringLiteral("Head"), QStringLiteral("/dev/video0"), 640, 480)};
        dock.rig.source->generatedWidth = 640;
        dock.rig.source->generatedHeight = 480;
    }
    ~HeadRig()
    {
        // The global pointer goes first, since protocol dies with this object. The protocol's
        // thread is stopped before the serial port it uses is closed, and responder is still null
        // when connect() gave up early.
        CurrentProtocol = nullptr;
        protocol.StopThread();
        if (responder)
            responder->stop();
        serial.Close();
    }
    bool connect()
    {
        if (!pty.valid())
            return false;
        // The responder has to be running before protocol.Start(), so that the first lines sent
        // find an answer.
        responder = std::make_unique<MovingGrbl>(pty.master, 128);
        responder->start();
        protocol.SetDeviceProfile(&dock.device);
        serial.SetPortName(pty.path);
        protocol.SetConnection(&serial);
        if (!protocol.Start())
            return false;
        // Being connected is not enough: the probe must have reached stage 2 and the stream thread
        // must be Ready, or the capture could start in the middle of the start-up exchange.
        const bool ready = waitUntil([&] {
            return protocol.IsConnected() && !protocol.IsBusy() && protocol.streamThread->connectProbeStage == 2
                && protocol.streamThread->state == Protocol_GCode_Thread::Ready;
        });
        CurrentProtocol = &protocol;
        return ready;
    }
    bool openCamera()
    {
        dock.dock->setCamera(QStringLiteral("/dev/video0"));
        // The update button becoming enabled is the sign that the camera is up.
        return waitFor([this] { return dock.dock->pbUpdateOverlay->isEnabled(); });
    }

    // Members are destroyed from the last to the first, so dock, whose device profile the protocol
    // points to, outlives protocol, and pty outlives the responder that works on its master side.
    CameraDockRig dock;
    PtyPair pty;
    std::unique_ptr<MovingGrbl> responder;
    TestGrbl protocol;
    Connection_Serial_Async serial;
};

} // namespace

TEST(OverlayCompositor, GridAndResolutionOfTheBed)
{
    struct Case
    {
        // The bed in mm, the pixels per mm expected from a request for 16, and the resulting image
        // size. 1000 x 600 at 16 would be 16000 x 9600 pixels; the expected density is halved to
        // 8, which gives 8000 x 4800.
        float w, h;
        float ppm;
        QSize composite;
    };
    // A 640 x 480 picture at 4 pixels per mm is a 160 x 120 mm tile; the grid steps 3/4 of it.
    const Case cases[] = {
        {400, 300, 16, QSize(6400, 4800)},
        {1000, 600, 8, QSize(8000, 4800)},
    };
    for (const Case &c : cases) {
        OverlayCompositor o;
        o.resolution = Point2(640, 480);
        o.scale = Point2(4, 4);
        o.setup(Rect2(0, 0, c.w, c.h), 16, Point2(c.w, c.h), false, false);
        EXPECT_FLOAT_EQ(o.pixelsPerMm, c.ppm);
        EXPECT_EQ(o.composite.size(), c.composite);
        EXPECT_EQ(o.composite.dotsPerMeterX(), int(c.ppm * 1000));
        EXPECT_FLOAT_EQ(o.step.x, 120.0f);
        EXPECT_FLOAT_EQ(o.step.y, 90.0f);
        EXPECT_EQ(qAlpha(o.composite.pixel(10, 10)), 0) << "transparent until a tile lands";
    }
    OverlayCompositor o;
    o.resolution = Point2(640, 480);
    o.scale = Point2(4, 4);
    o.setup(Rect2(0, 0, 400, 300), 16, Point2(400, 300), false, false);
    // Four stops at x 60, 180, 300 and 420 are needed to reach the far edge at 340, as three would
    // end at 300. In y, 45, 135, 225 and 315 pass 255 in the same way.
    EXPECT_FLOAT_EQ(o.columns, 4.0f);
    EXPECT_FLOAT_EQ(o.rows, 4.0f);
    // Half a step in from the area's edges: x 60 .. 340, y 45 .. 255.
    EXPECT_FLOAT_EQ(o.captureRect.x, 60.0f);
    EXPECT_FLOAT_EQ(o.captureRect.width, 280.0f);
    EXPECT_FLOAT_EQ(o.captureRect.y, 45.0f);
    EXPECT_FLOAT_EQ(o.captureRect.height, 210.0f);

    SCOPED_TRACE("a selection: only its bounds, centred on them");
    // The same object is set up again, so nothing of the full bed may remain. 160 x 120 mm at 16
    // pixels per mm is 2560 x 1920, and the centre is 100 + 80 by 50 + 60.
    o.setup(Rect2(100, 50, 160, 120), 16, Point2(400, 300), false, false);
    EXPECT_EQ(o.composite.size(), QSize(2560, 1920));
    EXPECT_FLOAT_EQ(o.viewRect.center().x, 180.0f);
    EXPECT_FLOAT_EQ(o.viewRect.center().y, 110.0f);
    EXPECT_FLOAT_EQ(o.columns, 2.0f);
}

TEST(OverlayCompositor, FeatheringRampsTheAlphaOfTheOverlappingEdges)
{
    OverlayCompositor o;
    // 16 pixels: fw = fh = int(16 x 0.125 + 0.5) = 2; the ramp is 0, then 1 x 255 / 2 = 127.
    auto tile = [] {
        QImage t(16, 16, QImage::Format_ARGB32);
        t.fill(qRgba(10, 20, 30, 255));
        return t;
    };
    QImage left = tile();
    // With (false, true) the left edge is ramped and the right one stays opaque; the (true, false)
    // call further down ramps the right edge and the top row.
    o.featherTile(left, false, true);
    EXPECT_EQ(qAlpha(left.pixel(0, 5)), 0);
    EXPECT_EQ(qAlpha(left.pixel(1, 5)), 127);
    EXPECT_EQ(qAlpha(left.pixel(2, 5)), 255);
    EXPECT_EQ(qAlpha(left.pixel(15, 5)), 255);
    EXPECT_EQ(qRed(left.pixel(1, 5)), 10) << "colour untouched";

    QImage right = tile();
    o.featherTile(right, true, false);
    EXPECT_EQ(qAlpha(right.pixel(15, 8)), 0);
    EXPECT_EQ(qAlpha(right.pixel(14, 8)), 127);
    EXPECT_EQ(qAlpha(right.pixel(0, 8)), 255);
    EXPECT_EQ(qAlpha(right.pixel(7, 0)), 0) << "top row";
    EXPECT_EQ(qAlpha(right.pixel(7, 1)), 127);
    // Where two ramps cross, the alphas multiply: 127 x 127 / 255 is 63 in whole numbers.
    EXPECT_EQ(qAlpha(right.pixel(14, 1)), 127 * 127 / 255) << "both ramps";
}

TEST(HeadCameraOverlay, DrivesTheHeadOverTheBedAndComposites)
{
    for (bool aligned : {false, true}) {
        SCOPED_TRACE(aligned ? "aligned" : "no alignment");
        HeadRig r;
        // Nine numbers of an identity matrix, enough to count as an alignment without bending the
        // picture.
        if (aligned)
            r.dock.device.Settings.insert("inversePerspective", QJsonArray{1, 0, 0, 0, 1, 0, 0, 0, 1});
        ASSERT_TRUE(r.connect());
        ASSERT_TRUE(r.openCamera());
        EXPECT_TRUE(r.dock.dock->isHeadCamera);
        // The call returns only when the capture is over, so the checks below can follow without
        // waiting.
        r.dock.dock->on_pbUpdateOverlay_clicked();
        EXPECT_EQ(r.dock.dock->progressMax, 64) << "16 positions, 4 steps each";
        EXPECT_EQ(r.dock.dock->progress, nullptr);

        // Rows from the top (y 255) down, odd rows right to left; positions past the bed are
        // clamped to it (x 420 to 400, y -15 to 0).
        QList<QPointF> want;
        for (int row = 0; row < 4; ++row)
            for (int n = 0; n < 4; ++n) {
                const int column = row % 2 == 0 ? n : 3 - n;
                // Row 0 runs 60, 180, 300, 400 at y 255; row 1 runs back from 400 to 60 at y 165;
                // row 3 would be at 255 - 270 = -15 and lands on 0.
                want.append(QPointF(std::min(60 + column * 120.0, 400.0), std::max(255 - row * 90.0, 0.0)));
            }
        QList<QPointF> got;
        // Several lines may name the same place, so repeats in a row count once. A return to an
        // earlier place would still show up as an extra entry.
        for (const QPointF &p : r.responder->moves())
            if (got.isEmpty() || got.last() != p)
                got.append(p);
        EXPECT_EQ(got, want);

        BitmapShape *shown = r.dock.canvas.backgroundCapture();
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(shown->sourceImage, nullptr);
        EXPECT_NEAR(shown->width, 400.0f, 0.01f);
        EXPECT_NEAR(shown->transform.dx, 200.0f, 1e-3) << "centred on the area";
        const QImage &composite = *shown->sourceImage;
        int opaque = 0;
        // A coarse sample is enough: at 6400 x 4800 a step of 97 looks at 66 x 50 pixels instead
        // of some 30 million.
        for (int y = 0; y < composite.height(); y += 97)
            for (int x = 0; x < composite.width(); x += 97)
                opaque += qAlpha(composite.pixel(x, y)) > 0 ? 1 : 0;
        if (aligned)
            EXPECT_GT(opaque, 0);
        else
            EXPECT_EQ(opaque, 0) << "without an alignment every tile is empty";
    }
}

TEST(HeadCameraOverlay, ASilentCameraEndsTheCaptureAndKeepsTheComposite)
{
    HeadRig r;
    auto silent = std::make_unique<SilentSource>();
    // The silent source offers the same devices, so openCamera() still finds /dev/video0.
    silent->devices = r.dock.rig.source->devices;
    // The plain pointer is taken before the move below gives the object to the capture object;
    // afterwards silent is empty.
    r.dock.rig.source = silent.get();
    r.dock.rig.cap.setLibrary(std::move(silent));
    r.dock.rig.cap.init(nullptr);
    CameraDockContext c;
    c.camera = &r.dock.rig.cap;
    c.canvas = &r.dock.canvas;
    // Bounds the wait for a picture that never comes, so the test takes about a second at this
    // step.
    c.pictureWaitMs = 1000;
    r.dock.dock->setContext(c);
    ASSERT_TRUE(r.connect());
    ASSERT_TRUE(r.openCamera());
    r.dock.dock->on_pbUpdateOverlay_clicked();
    EXPECT_FALSE(r.dock.dock->waitingForCapture);
    EXPECT_EQ(r.dock.dock->progress, nullptr) << "the modal progress is gone";
    // The raw list is counted here, without joining repeats, so even a second line to the same
    // place would fail.
    EXPECT_EQ(r.responder->moves().size(), 1) << "stopped at the first position";
    ASSERT_NE(r.dock.canvas.backgroundCapture(), nullptr) << "the composite so far stays";
}

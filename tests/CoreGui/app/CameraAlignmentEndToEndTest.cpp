// A new user aligns the overhead camera: a 600 x 400 GRBL device on a pseudo-terminal, Laser
// Tools > Calibrate Camera Alignment, Overhead, 100% Scale, Start; the camera then sees what the
// job burned (drawn from the G-code the controller received), Capture Image, the four marks,
// Finish; Update Overlay lays the picture under the design with every mark where it was burned.
#include "BitmapInteractionWidget.h"
#include "BitmapShape.h"
#include "DeviceProfile.h"
#include "CameraAlignmentWizard.h"
#include "CameraCap.h"
#include "CameraControlWidget.h"
#include "CameraTypeChooser.h"
#include "CaptureLibrary_Source.h"
#include "DialogScript.h"
#include "EditWindow.h"
#include "GrblResponder.h"
#include "MainWindow.h"
#include "NextModal.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "Startup.h"
#include "WaitFor.h"
#include "connection/PtyPair.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

// A camera whose photos are the picture the test last gave it, delivered from a thread of its own.
class PlayingCamera : public CaptureLibrary_Source
{
public:
    // A std::thread destroyed while still joinable ends the process, so each delivery is waited
    // for here, before the members go.
    ~PlayingCamera() override
    {
        for (std::thread &t : threads)
            t.join();
    }
    // The picture is encoded before the lock is taken, so the mutex is held just for the swap of
    // the bytes. PNG loses nothing, so the drawn colours arrive unchanged.
    void play(const QImage &picture)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        std::lock_guard<std::mutex> lock(mutex);
        shown = bytes;
    }
    // Copies the current picture under the lock and returns true at once; the callback runs later,
    // or meanwhile, on a new thread. A play() after this call does not alter the photo already on
    // its way.
    bool CAP_TakePhoto(void *lib, CapturePhotoCallback callback, void *context) override
    {
        QByteArray bytes;
        {
            std::lock_guard<std::mutex> lock(mutex);
            bytes = shown;
        }
        // Until the first play() the base class answers, so the camera already works while the
        // dock and the wizard are being set up.
        if (bytes.isEmpty())
            return CaptureLibrary_Source::CAP_TakePhoto(lib, callback, context);
        // Everything is captured by value because the thread outlives this call; its own
        // QByteArray keeps the bytes alive until the callback has returned.
        threads.emplace_back([bytes, callback, context] {
            callback(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()), context);
        });
        return true;
    }

private:
    std::mutex mutex;
    QByteArray shown;
    std::vector<std::thread> threads;
};

// Where the camera over the bed sees a point of the bed (mm, y up).
struct BedCamera
{
    // Four corner pairs fix the perspective. Picture rows count downwards, so the bed's front edge
    // (y = 0) lies near row 900 and its back edge near row 100. The front edge is 1020 pixels wide
    // and the back one 900, a slant that a mere scale and shift could not undo.
    BedCamera()
    {
        const std::vector<cv::Point2f> bed{{0, 0}, {600, 0}, {600, 400}, {0, 400}};
        const std::vector<cv::Point2f> seen{{140, 910}, {1160, 890}, {1090, 110}, {190, 80}};
        toCamera = cv::getPerspectiveTransform(bed, seen);
    }
    QPointF map(QPointF mm) const
    {
        // perspectiveTransform works on lists of points and divides by the perspective term
        // itself; the bed's corner (0, 0) comes out at (140, 910).
        std::vector<cv::Point2f> in{cv::Point2f(float(mm.x()), float(mm.y()))}, out;
        cv::perspectiveTransform(in, out, toCamera);
        return QPointF(out[0].x, out[0].y);
    }
    cv::Mat toCamera;
};

struct Burn
{
    QPointF from, to;
};

// The burning moves of a GRBL job: G1 with the laser on (M3/M4 and S above 0).
QVector<Burn> burnsOf(const QList<QByteArray> &lines)
{
    // A letter and its number, with or without spaces between the words: "G1X10.5Y-3S200" gives G
    // 1, X 10.5, Y -3 and S 200. F is matched but has no effect below.
    static const QRegularExpression word(QStringLiteral("([GMXYSF])(-?[0-9]*\\.?[0-9]+)"));
    QVector<Burn> burns;
    QPointF at(0, 0);
    // These modes and the power carry over from line to line, while motion is set anew for each
    // line: a line counts as a burn only with a G1 of its own.
    bool relative = false, laser = false;
    double power = 0;
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromLatin1(raw).trimmed();
        // Comments and $ commands are skipped whole, since letters and digits inside them would be
        // taken for words.
        if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('$')))
            continue;
        int motion = -1;
        bool hasX = false, hasY = false;
        double x = 0, y = 0;
        auto it = word.globalMatch(line);
        // All words of a line are gathered before the move is worked out, so their order within
        // the line does not matter: an S or M4 after the X still applies to that move.
        while (it.hasNext()) {
            const auto m = it.next();
            const QChar letter = m.captured(1).at(0);
            const double v = m.captured(2).toDouble();
            if (letter == QLatin1Char('G')) {
                if (v == 0 || v == 1)
                    motion = int(v);
                else if (v == 90)
                    relative = false;
                else if (v == 91)
                    relative = true;
            } else if (letter == QLatin1Char('M')) {
                if (v == 3 || v == 4)
                    laser = true;
                else if (v == 5)
                    laser = false;
            } else if (letter == QLatin1Char('S')) {
                power = v;
            } else if (letter == QLatin1Char('X')) {
                hasX = true;
                x = v;
            } else if (letter == QLatin1Char('Y')) {
                hasY = true;
                y = v;
            }
        }
        // A line without an axis, such as "M4 S0" or "G91", has updated the modes above and moves
        // nothing.
        if (!hasX && !hasY)
            continue;
        // An axis that is not given keeps its old value. From (200, 290), "X21" leads to (221,
        // 290) in relative mode and to (21, 290) in absolute mode.
        QPointF next = at;
        if (hasX)
            next.setX(relative ? at.x() + x : x);
        if (hasY)
            next.setY(relative ? at.y() + y : y);
        if (motion == 1 && laser && power > 0)
            burns.append({at, next});
        // Travel moves advance the position too; otherwise the next burn would start from the
        // wrong place.
        at = next;
    }
    return burns;
}

QImage cameraPicture(const BedCamera &camera, const QVector<Burn> &burns)
{
    // The size matches the camera type and the lens calibration given in the test.
    QImage img(1296, 972, QImage::Format_RGB32);
    // The wood's grey value is 225 and the burn's is 31, well to either side of the 120 at which
    // darkCentre() calls a pixel dark.
    img.fill(QColor(235, 225, 205));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 30, 20), 1.4));
    // A perspective keeps straight lines straight, so mapping the two ends of a burn is enough.
    for (const Burn &b : burns)
        p.drawLine(camera.map(b.from), camera.map(b.to));
    return img;
}

// The centre of each mark as burned: the middle of the two 21 mm lines of its cross.
QVector<QPointF> burnedMarks(const QVector<Burn> &burns)
{
    // The corners of a 180 mm square around (300, 200), the middle of the 600 x 400 bed, clockwise
    // from the back left. The marks are clicked and compared in this order.
    const QVector<QPointF> near{{210, 290}, {390, 290}, {390, 110}, {210, 110}};
    QVector<QPointF> centres;
    for (const QPointF &n : near) {
        QPointF sum;
        int count = 0;
        for (const Burn &b : burns) {
            const QPointF d = b.to - b.from;
            const double length = std::hypot(d.x(), d.y());
            const QPointF mid = (b.from + b.to) / 2;
            // The length picks out the lines of a cross among the job's other burns, and the 6 mm
            // limit ties each to its corner. Lines burned more than once simply enter the mean
            // again.
            if (length > 20.5 && length < 21.5 && std::hypot(mid.x() - n.x(), mid.y() - n.y()) < 6) {
                sum += mid;
                ++count;
            }
        }
        // A mark that was not found keeps its place in the list, with a position far off the bed
        // that fails the 0.5 mm check at the end of the test.
        centres.append(count ? sum / count : QPointF(-1000, -1000));
    }
    return centres;
}

// The middle of the dark pixels of the background within 12 mm of a point (world mm).
bool darkCentre(BitmapShape &shown, QPointF around, QPointF &found)
{
    const QImage &img = *shown.sourceImage;
    // The bitmap's extent in mm, centred on its local origin. With w = 600 and 1200 columns, the
    // middle of column 0 lies at -300 + 0.25 = -299.75.
    const double w = shown.width, h = shown.height;
    double sx = 0, sy = 0, n = 0;
    for (int row = 0; row < img.height(); ++row)
        for (int col = 0; col < img.width(); ++col) {
            // Row 0 of the stored picture lies at the bitmap's bottom.
            const Point2 local(float(-w / 2 + (col + 0.5) * w / img.width()), float(-h / 2 + (row + 0.5) * h / img.height()));
            const Point2 world = shown.transform.map(local);
            // The arms of a cross reach 10.5 mm from its centre, so the circle holds a whole mark
            // that is in place, and the mean of its dark pixels is the centre.
            if (std::hypot(world.x - around.x(), world.y - around.y()) > 12.0)
                continue;
            if (qGray(img.pixel(col, row)) < 120) {
                sx += world.x;
                sy += world.y;
                n += 1;
            }
        }
    // Fewer than ten dark pixels are no mark; found is then left as it was.
    if (n < 10)
        return false;
    found = QPointF(sx / n, sy / n);
    return true;
}

template <class W>
W *child(QWidget *parent, const char *name)
{
    return parent->findChild<W *>(QLatin1String(name));
}

// A failed ASSERT leaves this helper alone: the failure is recorded, but the caller carries on
// with its next line.
void click(QPushButton *button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

TEST(CameraAlignmentEndToEnd, MarksBurnedByTheJobLieWhereTheOverlayShowsThem)
{
    ProgramSandbox box;
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    GrblResponder grbl(pty.master, 128);
    // The controller must be answering before the program opens the port, whose path goes into the
    // preferences below.
    grbl.start();
    // A calibrated lens without distortion, so the picture is the camera's own.
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1", "cameraIsFisheye": false,
         "cameraMatrix": [1000, 0, 0, 0, 1000, 0, 648, 486, 1], "distortionMatrix": [0, 0, 0, 0, 0],
         "cameraSizeX": 1296, "cameraSizeY": 972}}]})")
                                 .arg(pty.path)
                                 .toUtf8();
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), prefs));

    auto owned = std::make_unique<PlayingCamera>();
    // Ownership passes to CameraCap with setLibrary(); this pointer stays for play(), which is
    // called during the run.
    PlayingCamera *camera = owned.get();
    CaptureLibrary_Source::Device device;
    device.name = QStringLiteral("Bed Camera");
    device.path = QStringLiteral("/dev/video0");
    CaptureType type;
    type.width = 1296;
    type.height = 972;
    type.fps = 30;
    device.types = {type};
    camera->devices = {device};
    camera->generatedWidth = 1296;
    camera->generatedHeight = 972;
    CameraCap::NetworkSettings net;
    net.group = QHostAddress();
    net.listensOn = [](const QNetworkInterface &) { return false; };
    net.wifiClientAddress.clear();
    CameraCap::instance().setNetworkSettings(net);
    CameraCap::instance().setLibrary(std::move(owned));

    const BedCamera bedCamera;
    // Declared outside the program's run, because the positions are compared after it has ended.
    QVector<QPointF> burned;
    QVector<QPointF> shownAt;
    QString failure;
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), box.path(QStringLiteral("prefs"))});
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        // An ASSERT returns from the function it stands in. Inside this inner lambda it skips the
        // remaining steps but still reaches quit(), without which the program would go on running
        // after a failure.
        [&] {
            // The controller has to be connected, idle and through its connect probe before a job
            // can be started. The null checks come first, as the protocol and its thread may not
            // be there yet.
            ASSERT_TRUE(waitFor([] {
                auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
                return g && g->IsConnected() && !g->IsBusy() && g->streamThread
                       && g->streamThread->connectProbeStage == 2 && g->streamThread->state == Protocol_GCode_Thread::Ready;
            }));
            CameraControlWidget *dock = window.cameraDock();
            ASSERT_NE(dock, nullptr);
            dock->setCamera(QStringLiteral("/dev/video0"));
            ASSERT_TRUE(waitFor([dock] { return dock->pbUpdateOverlay->isEnabled(); }));

            // Both handlers are set up before the action is triggered: the dialogs are modal, so
            // the code after trigger() cannot drive them.
            onNextModal<CameraTypeChooser>([](CameraTypeChooser *d) { d->findChild<QPushButton *>(QStringLiteral("pbOverhead"))->click(); });
            bool driven = false;
            onNextModal<CameraAlignmentWizard>([&](CameraAlignmentWizard *w) {
                [&] {
                    // The first page, index 0, is passed over because the preferences already hold
                    // a lens calibration.
                    ASSERT_EQ(w->stackedWidget->currentIndex(), 1) << "the lens is calibrated";
                    ASSERT_TRUE(waitFor([w] { return w->pbNext->isEnabled(); })) << "the dock's camera is chosen";
                    click(w->pbNext);
                    ASSERT_EQ(w->stackedWidget->currentIndex(), 2);
                    click(w->pbScale100);
                    // Has to come before Start, since the lines collected from here on are read as
                    // the whole job.
                    grbl.resetJob();
                    click(w->pbStart);
                    auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
                    // The line count keeps the wait from ending before the job has been sent; the
                    // limit is two minutes.
                    ASSERT_TRUE(waitFor([&] { return g->transferDone && !g->IsBusy() && grbl.jobLines().size() > 100; }, 120000));
                    const QVector<Burn> burns = burnsOf(grbl.jobLines());
                    ASSERT_GT(burns.size(), 50);
                    burned = burnedMarks(burns);
                    // The picture has to be in place before Capture Image, or the photo would show
                    // no burned marks.
                    camera->play(cameraPicture(bedCamera, burns));
                    click(w->pbNext);
                    ASSERT_EQ(w->stackedWidget->currentIndex(), 3);
                    click(w->pbCapture);
                    ASSERT_TRUE(waitFor([w] { return w->pbNext->isEnabled(); }));
                    click(w->pbNext);
                    ASSERT_EQ(w->stackedWidget->currentIndex(), 5);
                    for (const QPointF &mark : burned) {
                        const QPointF px = bedCamera.map(mark);
                        // The preview's y runs against the picture's rows, so pixel (648, 486) is
                        // passed as (648, -486).
                        QPointF view(px.x(), -px.y());
                        emit w->bmPreview->imageDoubleClicked(view);
                    }
                    ASSERT_TRUE(w->pbNext->isEnabled()) << "four marks";
                    click(w->pbNext);
                    ASSERT_EQ(w->stackedWidget->currentIndex(), 6);
                    // Set before the last click, which finishes the wizard. If a step above failed
                    // it stays false, and reject() closes the dialog so that it does not hold up
                    // the test.
                    driven = true;
                    click(w->pbNext);
                }();
                if (!driven)
                    w->reject();
            });
            window.findChild<QAction *>(QStringLiteral("actionCalibrate_Camera_Alignment"))->trigger();
            ASSERT_TRUE(driven);
            ASSERT_TRUE(CurrentDevice->HasSetting("inversePerspective"));

            ASSERT_TRUE(waitFor([dock] { return dock->pbUpdateOverlay->isEnabled(); })) << "the dock has its camera back";
            ASSERT_TRUE(dock->lens.hasInversePerspective);
            click(dock->pbUpdateOverlay);
            auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
            // The overlay arrives some time after the click, as the photo is delivered on another
            // thread; on a timeout the dock's status text goes into the message.
            ASSERT_TRUE(waitFor([canvas] { return canvas->backgroundCapture() != nullptr; })) << dock->lblStatus->text().toStdString();
            for (const QPointF &mark : burned) {
                QPointF found;
                ASSERT_TRUE(darkCentre(*canvas->backgroundCapture(), mark, found));
                shownAt.append(found);
            }
        }();
        QCoreApplication::quit();
    });
    grbl.stop();
    // Failures inside the program's run did not end the test itself, so the sizes are checked
    // before the loop indexes both lists.
    ASSERT_EQ(burned.size(), 4);
    ASSERT_EQ(shownAt.size(), 4);
    const QVector<QPointF> nominal{{210, 290}, {390, 290}, {390, 110}, {210, 110}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(std::hypot(burned[i].x() - nominal[i].x(), burned[i].y() - nominal[i].y()), 0.5)
            << "the target burns at the bed's centre";
        // Compared with where the mark was really burned, not with its nominal place, so this
        // limit covers the way through camera, wizard and overlay.
        EXPECT_LT(std::hypot(shownAt[i].x() - burned[i].x(), shownAt[i].y() - burned[i].y()), 1.0)
            << "mark " << i + 1 << " burned at " << burned[i].x() << ", " << burned[i].y() << " shown at "
            << shownAt[i].x() << ", " << shownAt[i].y();
    }
}

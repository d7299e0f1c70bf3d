/*
 * Builds a complete camera dock for tests out of a scripted camera, a canvas, preferences and a
 * device profile. The constructor first sets the program's global pointers and the bed size, then
 * loads two cameras, and creates the dock last, since the dock relies on all of them. What the
 * dock asks of the window lands in plain lists: LaserEvents in EventRecorder, the callbacks in
 * captureCommand, startFrom and traced. The destructor takes things down in the opposite order and
 * clears the global pointers.
 */
#pragma once

#include "CameraControlWidget.h"
#include "CameraTestRig.h"
#include "EditWindow.h"
#include "LaserEvent.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "WorkArea.h"
#include "laser/profile/DeviceProfile.h"

#include <QEvent>
#include <QVector>

#include <memory>

// Stands in for the main window as the receiver of LaserEvents.
class EventRecorder : public QObject
{
public:
    // Both ends of the range count. Recorded events are reported as handled and stop here; all
    // others keep QObject's normal treatment.
    bool event(QEvent *e) override
    {
        if (e->type() >= QEvent::Type(LE_First) && e->type() <= QEvent::Type(LE_Last)) {
            types.append(int(e->type()));
            return true;
        }
        return QObject::event(e);
    }
    QVector<int> types;
};

// The default 1296 x 972 is 4:3, and its centre is 648, 486, the point used in the tests' camera
// matrix.
inline CaptureLibrary_Source::Device sourceCamera(const QString &name, const QString &path, int w = 1296, int h = 972)
{
    CaptureLibrary_Source::Device d;
    d.name = name;
    d.path = path;
    d.types = {captureType(w, h)};
    return d;
}

// A camera dock over a scripted camera, a canvas and a 600 x 400 mm device, with the program's
// pointers set for its life.
struct CameraDockRig
{
    explicit CameraDockRig(float bedW = 600.0f, float bedH = 400.0f)
    {
        GlobalPrefs = &prefs;
        CurrentDevice = &device;
        CurrentMainWindow = &events;
        device.Width = bedW;
        device.Height = bedH;
        // WorkArea is a single shared object, so its bed size outlives the rig and each rig has to
        // set its own.
        WorkArea::instance().setBedSize(Point2(bedW, bedH));
        WorkArea::instance().setBedSizeSecondary(Point2(bedW, bedH));
        events.types.clear();
        canvas.setPrefs(&prefs);
        canvas.resize(bedW, bedH);
        rig.source->devices = {sourceCamera(QStringLiteral("Camera A"), QStringLiteral("/dev/video0")),
                               sourceCamera(QStringLiteral("Camera B"), QStringLiteral("/dev/video1"))};
        rig.cap.init(nullptr);
        CameraDockContext c;
        c.camera = &rig.cap;
        c.canvas = &canvas;
        // The callbacks keep this, so a rig must stay where it was built and must not be copied or
        // moved.
        c.setCaptureEnabled = [this](bool on) { captureCommand.append(on); };
        c.setStartFrom = [this](int mode, bool) { startFrom.append(mode); };
        c.traceImage = [this](BitmapShape *b) { traced.append(b); };
        dock = std::make_unique<CameraControlWidget>(nullptr, std::move(c));
    }
    ~CameraDockRig()
    {
        // Goes first by hand. The recording lists are declared after dock and would otherwise be
        // destroyed before it, leaving its callbacks to write into dead vectors. The global
        // pointers must also still be set while it closes.
        dock.reset();
        canvas.clearBackgroundCapture();
        canvas.setPrefs(nullptr);
        CurrentMainWindow = nullptr;
        CurrentDevice = nullptr;
        GlobalPrefs = nullptr;
    }

    Prefs prefs;
    DeviceProfile device;
    EventRecorder events;
    CameraTestRig rig;
    EditWindow canvas;
    std::unique_ptr<CameraControlWidget> dock;
    QVector<bool> captureCommand;
    QVector<int> startFrom;
    QVector<BitmapShape *> traced;
};

#pragma once

#include "JobRoad.h"
#include "Point2.h"
#include "Rect2.h"

#include <QSet>
#include <QVector>

#include <functional>

class DeviceProfile;
class Prefs;
class ProjectDocument;
class Protocol;
class Shape;
class ShapeList;
class QWidget;
struct JobParameters;

// The Frame and outline frame buttons: what each collects and checks, and the trace of the job's
// rectangle or convex outline through the active protocol, laser off or firing at the Move
// dock's power. Galvo heads get their framing dialog instead.
class FrameCommands
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        // What the galvo framing dialog answered when it closed.
        struct AdvancedAnswer
        {
            bool result = false;
            bool startAfter = false; // the user left it asking to start the job
        };
        // The galvo framing dialog over the shapes with its four option values, modally;
        // instances are the shapes that virtual arrays generated for it.
        virtual AdvancedAnswer showAdvancedFrame(const QVector<Shape *> &shapes, const QSet<Shape *> &instances, int a,
                                                 int b, int c, int d) = 0;
        // The Start button, a moment after the dialog closed.
        virtual void queueStart() {}
        virtual void uncheckCutSelected() {}
        // Variable texts render their output values while set.
        virtual void setOutputRendering(bool on) { (void)on; }
        virtual void applyRotaryState() {}
        // A job, a frame or a Stop is handed to the machine now: nothing asked for before it
        // (a Position Laser target waiting for the move before) goes after it. what names the
        // command for the user ("a frame").
        virtual void workHandedOver(const QString &what) { Q_UNUSED(what) }
    };

    struct Context
    {
        std::function<Protocol *()> protocol;
        std::function<DeviceProfile *()> device;
        std::function<ProjectDocument *()> document;
        std::function<ShapeList *()> selection;
        std::function<JobRoad::Panel()> panel;
        // The tool's edit and the value being typed committed, so that the frame is the job.
        std::function<void()> commitEdits;
        JobRoad *road = nullptr;
        Prefs *prefs = nullptr;
        Host *host = nullptr;
        QWidget *parent = nullptr;
        const Transform2 *outputTransform = nullptr;
        // The Move dock: the jog speed box in mm/s, the fire power in percent, the fire button.
        std::function<float()> jogSpeedMmS;
        std::function<float()> firePowerPct;
        std::function<bool()> fireChecked;
        // "LaserFrame_Enable" of the device: fire while framing without Shift.
        std::function<bool()> fireWhileFraming;
    };

    static constexpr float FallbackSpeedMmS = 50.0f;

    explicit FrameCommands(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }

    void frame();
    void outlineFrame();
    // Galvo framing: the shapes in the field go to the framing dialog; the dialog's result.
    // With startAfter, the dialog's request to start the job is handed back instead of queued.
    bool runAdvancedFrame(int a, int b, int c, int d, bool *startAfter = nullptr);
    // speed 0 takes the jog speed; power 0 may fire at the Move dock's power.
    bool frameBounds(const Rect2 &jobBounds, const Rect2 &frameRect, float speed, float powerPct, bool keepFire);
    bool frameOutline(const QVector<Point2> &outline, const JobParameters &params, float speed, float powerPct,
                      bool keepFire);

    // The speed and power a trace uses, from what the caller gave.
    float frameSpeed(float given) const;
    float framePower(float given, Qt::KeyboardModifiers modifiers) const;
    // The outline of the output as the outline frame traces it; false with a warning shown.
    bool collectOutline(QVector<Point2> &outline, JobParameters &params, const JobRoad::Panel &panel);

private:
    // The edits committed and the machine's earlier requests let go, before a frame is collected.
    void beginFrame();
    bool deviceReachable(Protocol *p) const;
    void warnNothingToFrame(const JobRoad::Panel &panel, bool anyOutside);
    void refire(Protocol *p, bool keepFire);
    // The device asks for the frame to be traced over and over, and can do it.
    bool continuousFraming(Protocol *p) const;
    void frameContinuously(Protocol *p, const QVector<Point2> &points, const JobParameters &params, float speed,
                           float powerPct, bool fire);

    Context m_ctx;
};

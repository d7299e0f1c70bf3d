/*
 * Collects the area a job covers and has the active protocol trace it, as a rectangle or as a
 * convex hull; for a galvo head the shapes go to a dialog of the host instead. A button press runs
 * in a fixed order: device checked, variable data reloaded, edits committed, output rendering
 * switched on, shapes collected. For a traced frame, rendering goes off again before anything is
 * sent; for the dialog, only after it closes. Everything about the window is reached through the
 * context, whose callbacks and pointers are mostly tested before use, so a partly filled context
 * makes a command do less or nothing.
 */
#include "FrameCommands.h"

#include "ArrayShape.h"
#include "ConvexHull.h"
#include "CutSetting.h"
#include "DeviceFlags.h"
#include "DeviceProfile.h"
#include "FrameContinuous.h"
#include "GroupShape.h"
#include "JobParameters.h"
#include "KeyboardModifiers.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "Shape.h"
#include "ShapeIterator.h"
#include "ShapeList.h"
#include "VariableTextSettings.h"
#include "WorkArea.h"

#include <QCoreApplication>
#include <QSet>

#include <cmath>
#include <memory>

namespace {

// The work-area test of the outline frame counts the edges as inside.
constexpr float EdgeTolerance = 0.0002f;
// The hull tolerance for the walk over the whole document; a selection uses one worked out from
// the preferences instead.
constexpr float WalkTolerance = 0.5f;

void noDeviceFound(bool critical, QWidget *parent)
{
    const QString title = tr("No device found");
    const QString text = tr("The laser does not appear to be connected to your computer");
    if (critical)
        ShowCriticalMessage(title, text, false, true, parent);
    else
        ShowWarningMessage(title, text, false, true, parent);
}

// Whether the walk of the outline frame takes a shape: unlayered shapes always, layered ones on a
// frame layer that outputs or is a tool layer.
bool framesInOutline(const Shape *s)
{
    const CutSetting *cs = s->cutSetting;
    if (!cs)
        return true;
    // A tool layer needs only its frame flag, a normal layer needs output as well. An output layer
    // with frame off is therefore skipped here, though framesInDialog() takes it.
    return cs->frame && (cs->isTool() || cs->doOutput);
}

// Whether the galvo framing dialog takes a shape: unlayered shapes, output layers, and tool
// layers set to frame.
bool framesInDialog(const Shape *s)
{
    const CutSetting *cs = s->cutSetting;
    return !cs || cs->doOutput || (cs->isTool() && cs->frame);
}

// The data file of variable texts may have changed since it was read: a frame shows the rows the
// job will burn. A missing file leaves the rows as they were.
void reloadVariableData()
{
    GlobalVariableText.loadFile(false);
}

bool insideArea(Shape *s, const Rect2 &area)
{
    return area.contains(s->boundingBox(), EdgeTolerance);
}

} // namespace

FrameCommands::FrameCommands(Context context) : m_ctx(std::move(context))
{
}

// Comes before any shape is read, so that the collected geometry includes the committed edits.
// runAdvancedFrame() calls it itself, which is why the galvo branches of the two buttons leave
// before their own call.
void FrameCommands::beginFrame()
{
    if (m_ctx.commitEdits)
        m_ctx.commitEdits();
    // At once: collecting the frame runs the event loop, where a waiting target would go first.
    if (m_ctx.host)
        m_ctx.host->workHandedOver(tr("a frame"));
}

bool FrameCommands::deviceReachable(Protocol *p) const
{
    // A galvo board is reached by its own link; the connection an Mvk device is given reports
    // present with no board there, and the framing dialog then traced nothing.
    if (p->IsGalvo())
        return p->IsConnected();
    // For other devices either answer is enough: able to send now, or a connection available.
    return p->CanSend() || p->ConnectionAvailable();
}

// Takes the first usable value of three: the caller's, the jog speed box, the fallback. Zero,
// negative, NaN and infinite values are all passed over. With 0 given and a jog speed of 120 the
// result is 120; with 0 given and a jog speed of 0 it is 50.
float FrameCommands::frameSpeed(float given) const
{
    if (given > 0.0f && std::isfinite(given))
        return given;
    const float jog = m_ctx.jogSpeedMmS ? m_ctx.jogSpeedMmS() : 0.0f;
    return jog > 0.0f && std::isfinite(jog) ? jog : FallbackSpeedMmS;
}

float FrameCommands::framePower(float given, Qt::KeyboardModifiers modifiers) const
{
    DeviceProfile *device = m_ctx.device ? m_ctx.device() : nullptr;
    // A power the caller gave is returned unchanged. Only a zero can be replaced by the dock's
    // fire power, and only on a device with its fire option enabled.
    if (given != 0.0f || !deviceBool(device, "LaserFire_Enable", false))
        return given;
    const bool fireWhileFraming = m_ctx.fireWhileFraming && m_ctx.fireWhileFraming();
    // Either the device setting or a held Shift is enough to fire; without both the trace runs at
    // zero power.
    if (!fireWhileFraming && !(modifiers & Qt::ShiftModifier))
        return 0.0f;
    return m_ctx.firePowerPct ? m_ctx.firePowerPct() : 0.0f;
}

// Sends the fire command once more after a trace if the fire button is still checked. Button and
// power are read anew here, since both may have changed while the continuous dialog was open. An
// empty command is not sent.
void FrameCommands::refire(Protocol *p, bool keepFire)
{
    if (!keepFire || !m_ctx.fireChecked || !m_ctx.fireChecked())
        return;
    const float power = m_ctx.firePowerPct ? m_ctx.firePowerPct() : 0.0f;
    const QByteArray fire = p->FireCommand(power);
    if (!fire.isEmpty())
        p->SendRawCommand(fire, false);
}

bool FrameCommands::continuousFraming(Protocol *p) const
{
    DeviceProfile *device = m_ctx.device ? m_ctx.device() : nullptr;
    bool continuous = false;
    // GetBool fills the variable, so its call has to stand left of the test of that variable. A
    // device without the setting counts as not continuous.
    return device && device->GetBool("ContinuousFrame", continuous) && continuous && p->SupportsContinuousFrame();
}

void FrameCommands::frameContinuously(Protocol *p, const QVector<Point2> &points, const JobParameters &params,
                                      float speed, float powerPct, bool fire)
{
    // Traced again whenever the head comes to rest, until the user closes the dialog.
    FrameContinuous dialog(m_ctx.parent);
    dialog.protocol = p;
    dialog.framePoints = points;
    // The dialog gets the address of the caller's parameters, not a copy. That holds because
    // exec() blocks until the dialog closes; a dialog shown without blocking would outlive them.
    dialog.frameSettings = &params;
    dialog.speed = speed;
    dialog.power = powerPct;
    dialog.laserOn = fire;
    dialog.exec();
}

// The two rectangles have different roles: jobBounds sets the origin and the job parameters,
// frameRect is what gets traced. The result is false without a protocol or road, otherwise what
// the protocol reports for the single trace.
bool FrameCommands::frameBounds(const Rect2 &jobBounds, const Rect2 &frameRect, float speed, float powerPct,
                                bool keepFire)
{
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    if (!p || !m_ctx.road)
        return false;
    const JobRoad::Panel panel = m_ctx.panel ? m_ctx.panel() : JobRoad::Panel();
    Point2 origin;
    // With absolute coordinates the origin keeps its default; other start modes take it from the
    // alignment point of the job's bounds.
    if (panel.startFrom != JobRoad::AbsoluteCoords && m_ctx.prefs)
        origin = m_ctx.prefs->alignPoint(jobBounds);
    JobParameters params;
    m_ctx.road->jobParameters(params, panel, origin, 0.0f, jobBounds);
    // The button's state is read before the trace and handed along with it; refire() asks again
    // afterwards.
    const bool fire = m_ctx.fireChecked && m_ctx.fireChecked();
    // frame() has already announced this through beginFrame(), but a direct caller of this public
    // method has not.
    if (m_ctx.host)
        m_ctx.host->workHandedOver(tr("a frame"));
    if (continuousFraming(p)) {
        // The continuous dialog traces a list of points, so the rectangle is handed over as its
        // corners.
        const auto corners = frameRect.corners();
        frameContinuously(p, QVector<Point2>(corners.begin(), corners.end()), params, frameSpeed(speed),
                          framePower(powerPct, panel.modifiers), fire);
        refire(p, keepFire);
        // The dialog's own result is not read: having run it counts as framed.
        return true;
    }
    const bool sent = p->ShowFrame(frameRect, params, frameSpeed(speed), framePower(powerPct, panel.modifiers), fire,
                                   false);
    refire(p, keepFire);
    return sent;
}

// Unlike frameBounds(), this computes no origin or parameters. The caller passes finished ones,
// which must belong to the same outline, as collectOutline() delivers them together.
bool FrameCommands::frameOutline(const QVector<Point2> &outline, const JobParameters &params, float speed,
                                 float powerPct, bool keepFire)
{
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    if (!p)
        return false;
    const JobRoad::Panel panel = m_ctx.panel ? m_ctx.panel() : JobRoad::Panel();
    const bool fire = m_ctx.fireChecked && m_ctx.fireChecked();
    if (m_ctx.host)
        m_ctx.host->workHandedOver(tr("a frame"));
    if (continuousFraming(p)) {
        frameContinuously(p, outline, params, frameSpeed(speed), framePower(powerPct, panel.modifiers), fire);
        refire(p, keepFire);
        return true;
    }
    const bool sent = p->ShowTightFrame(outline, params, frameSpeed(speed), framePower(powerPct, panel.modifiers),
                                        fire, false);
    refire(p, keepFire);
    return sent;
}

// Picks one of four messages from two questions: is the job limited to the selection, and was some
// shape left out for lying outside the work area. It only informs and changes no setting.
void FrameCommands::warnNothingToFrame(const JobRoad::Panel &panel, bool anyOutside)
{
    if (!panel.cutSelected) {
        if (anyOutside)
            ShowWarningMessage(tr("No Layers set to Output within bounds"),
                               tr("None of the shapes in the enabled layers\nare within the working area of the "
                                  "machine."),
                               false, true, m_ctx.parent);
        else
            ShowWarningMessage(tr("No Layers set to Output"), tr("You have no layers in your project set to output."),
                               false, true, m_ctx.parent);
    } else if (anyOutside) {
        ShowWarningMessage(tr("Nothing Selected within bounds"),
                           tr("You have 'Cut Selected Graphics' enabled, but nothing in your\nselection is within the "
                              "working area of the machine."),
                           false, true, m_ctx.parent);
    } else {
        ShowWarningMessage(tr("Nothing Selected"),
                           tr("You have 'Cut Selected Graphics' enabled, but have not selected anything."), false,
                           true, m_ctx.parent);
    }
}

void FrameCommands::frame()
{
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    if (!p || p->IsBusy() || !m_ctx.road)
        return;
    // Tested before the edits are committed and the host is told of a frame, so a missing device
    // leaves both untouched.
    if (!deviceReachable(p)) {
        noDeviceFound(true, m_ctx.parent);
        return;
    }
    reloadVariableData();
    if (p->IsGalvo()) {
        runAdvancedFrame(1, 1, 1, 1);
        return;
    }
    beginFrame();
    const JobRoad::Panel panel = m_ctx.panel ? m_ctx.panel() : JobRoad::Panel();
    // Switched on before the bounds are computed, since variable texts may have another size with
    // their output values. The rotary state is applied at the same point, also ahead of the
    // bounds.
    if (m_ctx.host) {
        m_ctx.host->setOutputRendering(true);
        m_ctx.host->applyRotaryState();
    }
    // Shapes outside the work area are dropped only with absolute coordinates; in the other start
    // modes the preference has no effect here.
    const bool discard = panel.startFrom == JobRoad::AbsoluteCoords && m_ctx.prefs
                         && m_ctx.prefs->discardOutOfBoundsShapes;
    // A rectangle counts as found when some shape gave it an extent.
    auto found = [](const Rect2 &r) { return r.width > 0.0f || r.height > 0.0f; };
    Rect2 frameRect, outputRect;
    bool outsideFrame = false, outsideOutput = false;
    const bool haveFrame = m_ctx.road->computeOutputBounds(frameRect, true, discard, outsideFrame, panel)
                           && found(frameRect);
    // The second pass differs from the first only in its flag and runs only if the first found
    // something. The first rectangle then places the job and the second is the one traced.
    const bool haveOutput = haveFrame
                            && m_ctx.road->computeOutputBounds(outputRect, false, discard, outsideOutput, panel)
                            && found(outputRect);
    if (m_ctx.host)
        m_ctx.host->setOutputRendering(false);
    if (haveFrame && haveOutput) {
        frameBounds(frameRect, outputRect, 0.0f, 0.0f, true);
        return;
    }
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    // An empty or absent document ends silently; the warnings are for a project that has shapes of
    // which none qualified.
    if (!haveFrame && (!doc || doc->isEmpty()))
        return;
    warnNothingToFrame(panel, outsideFrame || outsideOutput);
}

// Builds the hull from the selection or from a walk over the document, and fills the parameters
// from the bounds of the same job. A message is shown from here only for an empty selection or a
// walk that took nothing; the other false returns, such as an empty hull, are silent. The caller
// switches output rendering on and off around it.
bool FrameCommands::collectOutline(QVector<Point2> &outline, JobParameters &params, const JobRoad::Panel &panel)
{
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (!p || !doc || !m_ctx.road)
        return false;
    ConvexHull hull;
    params = JobParameters();
    // The tolerance for selected shapes is four times coarser on devices not based on G-code.
    // Without preferences that gives 0.05 for G-code and 0.2 for the rest.
    const float factor = p->IsGCodeBased() ? 1.0f : 4.0f;
    const float tolerance = factor * (m_ctx.prefs ? m_ctx.prefs->outputTolerance : 0.05f);
    const bool discard = panel.startFrom == JobRoad::AbsoluteCoords && m_ctx.prefs
                         && m_ctx.prefs->discardOutOfBoundsShapes;
    Rect2 bounds;
    bool anyOutside = false;
    if (!m_ctx.road->computeOutputBounds(bounds, true, discard, anyOutside, panel))
        return false;
    Point2 origin;
    if (panel.startFrom != JobRoad::AbsoluteCoords && m_ctx.prefs)
        origin = m_ctx.prefs->alignPoint(bounds);
    m_ctx.road->jobParameters(params, panel, origin, 0.0f, bounds);

    if (panel.cutSelected) {
        ShapeList *selection = m_ctx.selection ? m_ctx.selection() : nullptr;
        if (!selection || selection->count() == 0) {
            ShowWarningMessage(tr("Nothing Selected"),
                               tr("You have 'Cut Selected Graphics' enabled, but have not selected anything."), false,
                               true, m_ctx.parent);
            return false;
        }
        QVector<ArrayShape *> arrays;
        // Selected shapes go into the hull without the layer and work-area tests that the document
        // walk applies.
        for (Shape *s : qAsConst(selection->shapes)) {
            hull.addShape(s, tolerance);
            if (s->ownerArray && s->ownerArray->type() == Shape::Kind_VirtualArray) {
                auto *a = static_cast<ArrayShape *>(s->ownerArray);
                // Several selected shapes may share one array; listing it once keeps its copies
                // from being generated again for each of them.
                if (!arrays.contains(a))
                    arrays.append(a);
            }
        }
        // Only the selected instances of an array go out with a selection.
        for (ArrayShape *a : qAsConst(arrays)) {
            // The flag belongs to the document's own array, so its former value is put back once
            // the copies are made.
            const bool wasSelectedOnly = a->selectedOnly;
            a->selectedOnly = true;
            for (Shape *copy : a->instances()) {
                hull.addShape(copy, tolerance);
                // The copies belong to the caller. Each is deleted only after the hull has taken
                // it in.
                delete copy;
            }
            a->selectedOnly = wasSelectedOnly;
        }
    } else {
        const Rect2 area(0.0f, 0.0f, WorkArea::instance().width, WorkArea::instance().height);
        int taken = 0;
        // Counts what passed as well as adding it, so that a walk which took nothing can be told
        // apart and warned about.
        auto take = [&](Shape *s) {
            if (!framesInOutline(s) || (discard && !insideArea(s, area)))
                return;
            hull.addShape(s, WalkTolerance);
            ++taken;
        };
        for (ShapeIterator it(doc->firstShape()); it.current(); it.next(true)) {
            Shape *s = it.current();
            // A group adds no outline of its own; the same holds for groups inside an array copy
            // below.
            if (s->type() == Shape::Kind_Group)
                continue;
            if (s->type() == Shape::Kind_VirtualArray) {
                for (Shape *copy : static_cast<ArrayShape *>(s)->instances()) {
                    // Owns the copy while the inner iterator walks it, so it must not be released
                    // before that loop ends.
                    std::unique_ptr<Shape> owned(copy);
                    for (ShapeIterator inner(copy); inner.current(); inner.next(true))
                        if (inner.current()->type() != Shape::Kind_Group)
                            take(inner.current());
                }
                continue;
            }
            take(s);
        }
        if (taken == 0) {
            ShowWarningMessage(tr("No Layers set to Output"),
                               discard ? tr("You have no layers in your project set to output\nor all shapes are "
                                            "crossing or outside the workspace boundary.")
                                       : tr("You have no layers in your project set to output."),
                               false, true, m_ctx.parent);
            return false;
        }
    }
    // The transform has to be in place before compute() runs. Without one the hull keeps its
    // default.
    if (m_ctx.outputTransform)
        hull.transform = *m_ctx.outputTransform;
    hull.compute();
    outline = hull.hull;
    return !outline.isEmpty();
}

void FrameCommands::outlineFrame()
{
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (!doc || doc->isEmpty() || !p || p->IsBusy())
        return;
    if (!deviceReachable(p)) {
        noDeviceFound(false, m_ctx.parent);
        return;
    }
    reloadVariableData();
    if (p->IsGalvo()) {
        runAdvancedFrame(1, 1, 1, 1);
        return;
    }
    beginFrame();
    if (m_ctx.host) {
        m_ctx.host->setOutputRendering(true);
        m_ctx.host->applyRotaryState();
    }
    // Read once and passed on, so the origin and the choice between selection and document rest on
    // the same panel state.
    const JobRoad::Panel panel = m_ctx.panel ? m_ctx.panel() : JobRoad::Panel();
    QVector<Point2> outline;
    JobParameters params;
    const bool ready = collectOutline(outline, params, panel);
    // Stands between collecting and tracing so that a failed collection switches rendering off
    // too.
    if (m_ctx.host)
        m_ctx.host->setOutputRendering(false);
    // The zeros ask for the jog speed and for the power framePower() decides; a checked fire
    // button is fired again afterwards.
    if (ready)
        frameOutline(outline, params, 0.0f, 0.0f, true);
}

// Gathers the single shapes inside the work area, shows them in the host's dialog and returns its
// answer. The four numbers go through to the dialog untouched. If no shape qualifies, no dialog
// opens, a message says why and the result is false.
bool FrameCommands::runAdvancedFrame(int a, int b, int c, int d, bool *startAfter)
{
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (!p || !doc || !m_ctx.road)
        return false;
    beginFrame();
    const JobRoad::Panel panel = m_ctx.panel ? m_ctx.panel() : JobRoad::Panel();
    ShapeList *selection = m_ctx.selection ? m_ctx.selection() : nullptr;
    if (m_ctx.host)
        m_ctx.host->setOutputRendering(true);
    const Rect2 area = m_ctx.road->workArea();
    QVector<Shape *> shapes;
    QSet<Shape *> instances;
    // The copies a virtual array generates live as long as the dialog.
    std::vector<std::unique_ptr<Shape>> copies;
    bool anyOutside = false;
    // A std::function because it calls itself: groups are opened member by member and virtual
    // arrays copy by copy, at any depth. Only single shapes reach the list, and those from an
    // array are also noted in the set of instances.
    std::function<void(Shape *, bool)> collect = [&](Shape *s, bool generated) {
        if (s->type() == Shape::Kind_Group) {
            for (Shape *m = static_cast<GroupShape *>(s)->firstChild(); m; m = m->nextShape())
                collect(m, generated);
            return;
        }
        if (s->type() == Shape::Kind_VirtualArray) {
            for (Shape *copy : static_cast<ArrayShape *>(s)->instances()) {
                // Ownership is taken before the copy is collected, as the shape list holds bare
                // pointers into it.
                copies.emplace_back(copy);
                collect(copy, true);
            }
            return;
        }
        if (!framesInDialog(s))
            return;
        // Outside shapes are dropped whatever the start mode or the discard preference says. The
        // flag only chooses the message if nothing remains.
        if (!insideArea(s, area)) {
            anyOutside = true;
            return;
        }
        shapes.append(s);
        if (generated)
            instances.insert(s);
    };
    if (panel.cutSelected) {
        if (selection)
            for (Shape *s : qAsConst(selection->shapes))
                collect(s, false);
    } else {
        for (Shape *s = doc->firstShape(); s; s = s->nextShape())
            collect(s, false);
    }

    Host::AdvancedAnswer answer;
    if (!shapes.isEmpty() && m_ctx.host)
        answer = m_ctx.host->showAdvancedFrame(shapes, instances, a, b, c, d);
    // Noted before the list is cleared, because the choice between answer and warning below
    // depends on it.
    const bool framed = !shapes.isEmpty();
    shapes.clear();
    instances.clear();
    // Destroys the generated copies, so it follows the dialog and the clearing of the containers
    // that point to them.
    copies.clear();
    if (m_ctx.host)
        m_ctx.host->setOutputRendering(false);
    if (framed) {
        // The caller's flag is only ever set to true, so it must start out false. Without such a
        // flag the start is queued at the host.
        if (answer.startAfter && startAfter)
            *startAfter = true;
        else if (answer.startAfter && m_ctx.host)
            m_ctx.host->queueStart();
        return answer.result;
    }
    // A selection whose shapes were all refused gets the layer or bounds message too; the offer
    // below is for an empty selection.
    if (!panel.cutSelected || (selection && selection->count() > 0)) {
        if (anyOutside)
            ShowWarningMessage(tr("No shapes in bounds"),
                               tr("You have no shapes within the work area of your machine set to output."), false,
                               true, m_ctx.parent);
        else
            ShowWarningMessage(tr("No Layers set to Output"), tr("You have no layers in your project set to output."),
                               false, true, m_ctx.parent);
    } else if (!ShowWarningTwoButtonMessage(tr("Nothing Selected"),
                                            tr("You have 'Cut Selected Graphics' enabled, but have not selected "
                                               "anything."),
                                            tr("Turn off Cut Selected"), true, m_ctx.parent)
               && m_ctx.host) {
        // Reached when the two-button message returns false. The frame is not retried; the user
        // has to press the button again.
        m_ctx.host->uncheckCutSelected();
    }
    return false;
}

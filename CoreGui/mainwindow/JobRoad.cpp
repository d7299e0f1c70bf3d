/*
 * Takes the user's shapes from the project to the laser or to a saved job. startJobChecked asks
 * the questions that come before a start, and runJob collects the shapes, measures their bounds
 * and calls generateAndOutput. That method filters the shapes, builds a CutBuilder plan, checks it
 * against the work area and has the Protocol turn it into bytes, which finishMode saves, starts or
 * uploads. Project, device, protocol and host window are reached through the callbacks and
 * pointers in m_ctx, many of which may be empty. Marks left on array shapes and the custom start
 * point are shared between steps, so they have to be cleared when a run ends.
 */
#include "JobRoad.h"

#include "ArrayShape.h"
#include "BitmapShape.h"
#include "BurnShare.h"
#include "CutBuilder.h"
#include "CutSetting.h"
#include "CutTimeEstimator.h"
#include "CylinderCorrectionCheck.h"
#include "DebugLog.h"
#include "DeviceFlags.h"
#include "DeviceProfile.h"
#include "GroupShape.h"
#include "JobParameters.h"
#include "LaserEvent.h"
#include "MachineFiles.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "RotarySettings.h"
#include "Shape.h"
#include "ShapeIterator.h"
#include "ShapeList.h"
#include "VariableTextSettings.h"
#include "WorkArea.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QSet>

#include <cmath>

namespace {

// Slack handed to Rect2::contains, so that a shape lying flush with the edge is not dropped over
// float rounding. The later comparison in outOfBounds uses no slack.
constexpr float ContainTolerance = 0.0002f;
constexpr float Unbounded = 1e10f;
constexpr float FastPauseSeconds = 0.1f;

// Whether the plan burns anything: a path with a primitive (a dot is a primitive from a vertex
// to itself), or a shape of another kind, which the protocol cuts as itself. A picture whose
// every pixel is white leaves an empty scan, and its job would be header and trailer alone.
bool planBurns(const CutBuilder &plan)
{
    for (const Shape *s : plan.output) {
        // The plan's output list can hold null entries, so each loop over it tests the pointer
        // first.
        if (!s)
            continue;
        if (s->type() != Shape::Kind_Path || !static_cast<const PathShape *>(s)->prims.isEmpty())
            return true;
    }
    return false;
}

float deviceFloat(DeviceProfile *device, const char *key, float fallback)
{
    // The fallback is loaded before the lookup, so a null device gives the fallback. The result of
    // the lookup is not tested: whatever it leaves in v is returned.
    float v = fallback;
    if (device)
        device->GetFloat(key, v);
    return v;
}

int deviceInt(DeviceProfile *device, const char *key, int fallback)
{
    int v = fallback;
    if (device)
        device->GetInt(key, v);
    return v;
}

// The shape's rectangle under the output transform; false when no part of it counts.
bool shapeRect(Shape *shape, const Transform2 &t, bool includeNonOutput, bool includeNonFrame, Rect2 &out)
{
    // unionOutputExtent raises the flag when it has put something into the rectangle. While the
    // flag is still false, out holds no usable rectangle and the caller has to skip the shape.
    bool started = false;
    shape->unionOutputExtent(t, &out, &started, includeNonOutput, includeNonFrame);
    return started;
}

// Touching an edge still counts as inside: with an area from 0 to 300, a right edge at 300 passes
// and one at 300.01 does not.
bool outOfBounds(const Rect2 &r, const Rect2 &area)
{
    return r.x < area.x || r.right() > area.right() || r.y < area.y || r.top() > area.top();
}

void warnTransferFailed(QWidget *parent)
{
    ShowCriticalMessage(tr("Transfer failed"),
                        tr("There was a problem sending data to the laser.\nThe machine may be busy or paused."), false,
                        true, parent);
}

} // namespace

JobRoad::JobRoad(Context context) : m_ctx(std::move(context))
{
}

// The flag is kept here even when there is no host to tell. Callers pair the calls tightly around
// a slow step, so that no early return leaves the flag on.
void JobRoad::setInProgress(bool on)
{
    m_inProgress = on;
    if (m_ctx.host)
        m_ctx.host->setOutputInProgress(on);
}

// Runs the questions in order: the device's own checklist, then the connection, then the port. A
// missing protocol is not reported here, since runJob has the message for it.
bool JobRoad::startJobChecked(const Panel &panel)
{
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    DeviceProfile *device = m_ctx.device ? m_ctx.device() : nullptr;
    // The checklist appears only when it is switched on for the device and has text, so an empty
    // list never opens a blank dialog.
    if (p && device && deviceBool(device, "Checklist", false) && !device->Checklist.isEmpty()) {
        if (!ShowInfoMessage(tr("Confirm Start"), device->Checklist, true, false, m_ctx.parent))
            return false;
    }
    if (p && !p->CanSend()) {
        if (!p->ConnectionAvailable()) {
            ShowCriticalMessage(tr("No device found"),
                                tr("The laser does not appear to be connected to your computer.\nMake sure it is "
                                   "plugged in, and any required drivers are installed."),
                                false, true, m_ctx.parent);
            return false;
        }
        // Reached when a connection is available but the protocol cannot send. Only the unchosen
        // port is explained here; any other cause falls through to runJob, and the transfer
        // reports its own failure.
        if (device && device->connectionKind == 0 && !p->FindsPortItself()
            && panel.serialPortText == QLatin1String("(Choose)")) {
            ShowCriticalMessage(tr("No communication port chosen"),
                                tr("Please choose a communication port to connect to\nin the drop down that says "
                                   "'(Choose)' in the Laser window."),
                                false, true, m_ctx.parent);
            return false;
        }
    }
    // The fire button is released and the rotary state applied before runJob, because runJob asks
    // the protocol whether the rotary is on and sizes the job by the answer.
    if (m_ctx.host) {
        m_ctx.host->releaseFire();
        m_ctx.host->applyRotaryState();
    }
    return runJob(Mode_Start, panel);
}

// Wraps one run between collecting the shapes and clearing the marks that collecting left behind.
// A caller that wants to keep the plan passes its own planner; with null, the plan lives only as
// long as generateAndOutput.
bool JobRoad::runJob(int mode, const Panel &panel, CutBuilder *planner)
{
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    if (!p) {
        ShowWarningMessage(tr("No device selected"),
                           tr("In order to perform this operation, you need to set up and select a device."), false,
                           true, m_ctx.parent);
        return false;
    }
    QVector<Shape *> shapes;
    // A false return needs no cleanup: an array is marked only after a selected shape has gone
    // into the list, so an empty list means that no array was marked.
    if (!collectOutputShapes(shapes, panel))
        return false;
    Rect2 validArea;
    // Answers 3 and 4 both end the run, and 4 also has the host show the area where the correction
    // holds. Both come before beginOutput, so endOutput is not owed, but the array marks have to
    // be cleared.
    switch (checkCylinderCorrection(shapes, validArea, true, false)) {
    case 3:
        clearSelectedOnlyArrays();
        return false;
    case 4:
        clearSelectedOnlyArrays();
        if (m_ctx.host)
            m_ctx.host->showValidCorrectionArea(validArea);
        return false;
    default:
        break;
    }
    if (m_ctx.host)
        m_ctx.host->beginOutput();
    bool discard = panel.startFrom == AbsoluteCoords && m_ctx.prefs && m_ctx.prefs->discardOutOfBoundsShapes;
    bool rotaryOn = false;
    // computeOutputBounds tests against the plain work area, which knows nothing of a rotary.
    // Shapes that wrap round the axis would be left out of the bounds, so discarding is turned off
    // for this measurement. The protocol is asked only if discarding is on and the device is
    // ready.
    if (discard && p->IsDeviceReady() && p->GetRotaryEnabled(rotaryOn) && rotaryOn)
        discard = false;
    Rect2 jobBounds;
    bool anyOutside = false;
    computeOutputBounds(jobBounds, true, discard, anyOutside, panel);
    const bool done = generateAndOutput(shapes, jobBounds, mode, panel, planner);
    // Cleared whatever the outcome, before the host is told that output has ended.
    clearSelectedOnlyArrays();
    if (m_ctx.host)
        m_ctx.host->endOutput();
    return done;
}

void JobRoad::clearSelectedOnlyArrays()
{
    // Exports, conversions and the thumbnail copy every source again.
    for (ArrayShape *array : qAsConst(m_selectedOnlyArrays))
        array->selectedOnly = false;
    m_selectedOnlyArrays.clear();
}

// Returns 0 when there is nothing to object to. With ask false the raw finding comes back,
// otherwise the user's answer replaces it, so callers that ask must handle the codes of
// askToContinue.
int JobRoad::checkCylinderCorrection(const QVector<Shape *> &shapes, Rect2 &validArea, bool ask, bool force)
{
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    const int found = CylinderCorrectionCheck::check(p, shapes, validArea, force, WorkArea::instance().width,
                                                     WorkArea::instance().height);
    if (found == 0 || !ask)
        return found;
    return CylinderCorrectionCheck::askToContinue(p, m_ctx.parent);
}

// Fills out with either the selected shapes or the whole project, in both cases only those set to
// output. False means the list is empty and the user has been told why.
bool JobRoad::collectOutputShapes(QVector<Shape *> &out, const Panel &panel)
{
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    ShapeList *selection = m_ctx.selection ? m_ctx.selection() : nullptr;
    if (panel.cutSelected) {
        // An array repeating a selected shape goes out too, with only its selected sources.
        QVector<ArrayShape *> arrays;
        if (selection)
            for (Shape *s : qAsConst(selection->shapes)) {
                if (!s->isOutput())
                    continue;
                out.append(s);
                if (s->ownerArray && s->ownerArray->type() == Shape::Kind_VirtualArray) {
                    auto *array = static_cast<ArrayShape *>(s->ownerArray);
                    // Several selected shapes can belong to one array. The test keeps that array
                    // from being added once for each of them, which would burn its copies
                    // repeatedly.
                    if (!arrays.contains(array))
                        arrays.append(array);
                }
            }
        for (ArrayShape *array : qAsConst(arrays)) {
            array->selectedOnly = true;
            out.append(array);
        }
        // Remembered so that clearSelectedOnlyArrays can undo the marks once the run is over.
        m_selectedOnlyArrays = arrays;
    } else if (doc) {
        for (Shape *s = doc->firstShape(); s; s = static_cast<Shape *>(s->next)) {
            // A full run repeats every source, so a mark from an earlier selected-only run must
            // not survive into it.
            if (s->type() == Shape::Kind_VirtualArray)
                static_cast<ArrayShape *>(s)->selectedOnly = false;
            if (s->isOutput())
                out.append(s);
        }
    }
    if (!out.isEmpty())
        return true;
    // Only a truly empty selection gets this message. If something is selected but none of it is
    // set to output, the layer message below is shown instead.
    if (panel.cutSelected && (!selection || selection->count() == 0)) {
        // A false answer is the one that unticks Cut Selected. The run ends either way, and the
        // user starts it again.
        if (!ShowWarningTwoButtonMessage(tr("Nothing Selected"),
                                         tr("You have 'Cut Selected Graphics' enabled, but have not selected anything."),
                                         tr("Turn off Cut Selected"), true, m_ctx.parent)
            && m_ctx.host)
            m_ctx.host->uncheckCutSelected();
    } else {
        ShowWarningMessage(tr("No Layers set to Output"), tr("You have no layers in your project set to output."),
                           false, true, m_ctx.parent);
    }
    return false;
}

// Measures the job in output coordinates. allShapes also lets in shapes that are not set to
// output, which is how runJob finds the origin; planBoundsCheck passes false to measure only what
// will be cut. The return value is false only when there is no project, so true does not promise a
// non-empty rectangle.
bool JobRoad::computeOutputBounds(Rect2 &out, bool allShapes, bool discardOutside, bool &anyOutside,
                                  const Panel &panel)
{
    out = Rect2();
    anyOutside = false;
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (!doc)
        return false;
    const Transform2 t = m_ctx.outputTransform ? *m_ctx.outputTransform : Transform2();
    ShapeList *selection = m_ctx.selection ? m_ctx.selection() : nullptr;
    // Joins the selected shapes into out. Discarding plays no part on this path, and anyOutside
    // stays false.
    auto selectedRect = [&] {
        bool started = false;
        if (selection)
            for (Shape *s : qAsConst(selection->shapes))
                s->unionOutputExtent(t, &out, &started, true, true);
        return true;
    };
    // With the selection as origin, the selection alone sets the bounds, even for a caller that
    // asks for all shapes.
    if (panel.cutSelected && panel.useSelectionOrigin)
        return selectedRect();
    // Without the selection origin, a caller asking for all shapes falls through and gets the
    // bounds of the whole project. The selected part of a design then keeps its place relative to
    // the rest.
    if (!allShapes && panel.cutSelected)
        return selectedRect();
    const Rect2 area(0.0f, 0.0f, WorkArea::instance().width, WorkArea::instance().height);
    bool started = false;
    for (Shape *s : doc->allShapes(false)) {
        Rect2 r;
        if (!shapeRect(s, t, allShapes, false, r))
            continue;
        if (discardOutside && !area.contains(r, ContainTolerance)) {
            anyOutside = true;
            continue;
        }
        // The first rectangle is copied rather than joined, so that the starting value of out does
        // not count as part of the job.
        if (started) {
            out.include(r);
        } else {
            out = r;
            started = true;
        }
    }
    return true;
}

// Gives the machine's rectangle, opened up along the axis that a rotary turns. Without a protocol,
// or if the rotary state cannot be read, the plain rectangle is returned, which is the stricter
// choice.
Rect2 JobRoad::workArea()
{
    Rect2 area(0.0f, 0.0f, WorkArea::instance().width, WorkArea::instance().height);
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    bool rotary = false;
    if (!p || !p->GetRotaryEnabled(rotary) || !rotary)
        return area;
    // A galvo head wraps the axis of its rotary settings, X or Y; an unreadable or unknown
    // axis widens nothing. Every other machine turns its rotary along Y.
    int axis = 1;
    if (p->IsGalvo()) {
        RotarySettings galvo;
        axis = p->GetGalvoRotarySettings(galvo) ? galvo.axis : -1;
    }
    // Starting at -1e10 with a width of 2e10 puts the far edge at 1e10, so no real shape can fail
    // on this axis, while the other axis keeps its limits.
    if (axis == 0) {
        area.x = -Unbounded;
        area.width = 2 * Unbounded;
    } else if (axis == 1) {
        area.y = -Unbounded;
        area.height = 2 * Unbounded;
    }
    return area;
}

// Reduces the caller's list in place to what fits the work area. Shapes wholly outside go without
// a word, and only those cut by the edge raise a question. False means the user declined or
// nothing is left.
bool JobRoad::discardOutOfBounds(QVector<Shape *> &shapes)
{
    const Rect2 area = workArea();
    const Transform2 t = m_ctx.outputTransform ? *m_ctx.outputTransform : Transform2();
    QVector<Shape *> groups;
    int crossing = 0;
    // Walks from the end, because removeAt moves the later entries down and a forward loop would
    // skip the one after each removal.
    for (int k = shapes.size() - 1; k >= 0; --k) {
        Shape *s = shapes.at(k);
        Rect2 r;
        // A shape with no extent that counts has nothing to place, so it is dropped without being
        // counted as crossing.
        if (!shapeRect(s, t, true, false, r)) {
            shapes.removeAt(k);
            continue;
        }
        if (area.contains(r, ContainTolerance))
            continue;
        shapes.removeAt(k);
        // A group that does not fit is set aside whole and not counted itself; its members are
        // judged one by one below.
        if (s->type() == Shape::Kind_Group)
            groups.append(s);
        else if (area.intersects(r))
            ++crossing;
    }
    // A group across the edge keeps the members that lie inside.
    std::function<void(GroupShape *)> walk = [&](GroupShape *g) {
        for (Shape *m = g->firstChild(); m; m = static_cast<Shape *>(m->next)) {
            const Rect2 box = m->boundingBox();
            if (area.contains(box, ContainTolerance))
                shapes.append(m);
            else if (m->type() == Shape::Kind_Group)
                walk(static_cast<GroupShape *>(m));
            else if (area.intersects(box))
                ++crossing;
        }
    };
    // Runs after the loop over shapes has finished, since the walk appends to that same list.
    for (Shape *g : qAsConst(groups))
        walk(static_cast<GroupShape *>(g));
    if (crossing > 0
        && !ShowWarningMessage(tr("Shapes crossing machine bounds"),
                               tr("One or more shapes are crossing the edge of the machine workspace\nand will not be "
                                  "sent. Continue?"),
                               true, true, m_ctx.parent))
        return false;
    // Tested after the groups have been opened, because their members may be all that is left.
    if (shapes.isEmpty()) {
        ShowWarningMessage(tr("No shapes in bounds"),
                           tr("You have no shapes within the work area of your machine set to output."), false, true,
                           m_ctx.parent);
        return false;
    }
    return true;
}

// Asks before sending pictures that would leave hardly a mark. Every such picture is gathered
// first, so the user answers one question instead of one for each picture.
bool JobRoad::confirmLittleToBurn(const QVector<Shape *> &shapes)
{
    QStringList little;
    std::function<void(Shape *)> visit = [&](Shape *s) {
        // Groups are opened at any depth, so a picture inside a group is checked as well.
        if (s->type() == Shape::Kind_Group) {
            for (Shape *m = static_cast<GroupShape *>(s)->firstChild(); m; m = m->nextShape())
                visit(m);
            return;
        }
        const CutSetting *layer = s->cutSetting;
        if (s->type() != Shape::Kind_Bitmap || !s->isOutput() || !layer || !layer->isImage())
            return;
        const double share = bitmapBurntShare(static_cast<BitmapShape *>(s));
        // A negative share is not taken as a small one and raises no warning. A share of 0.0012,
        // if below the limit, is listed as 0.12 %.
        if (share >= 0.0 && share < LittleBurnShare)
            little << tr("%1 (%2): %3 % of its pixels")
                          .arg(layer->name, ditherModeName(layer->ditherMode))
                          .arg(share * 100.0, 0, 'f', 2);
    };
    for (Shape *s : shapes)
        visit(s);
    if (little.isEmpty())
        return true;
    return ShowWarningMessage(tr("Little to burn"),
                              tr("These pictures burn almost nothing at their layer's image mode and interval:\n%1\n"
                                 "Try another image mode, threshold or contrast. Continue?")
                                  .arg(little.join(QLatin1Char('\n'))),
                              true, false, m_ctx.parent);
}

// Reads the point on the machine where the job will be placed: the stored user origin, or the
// present head position for any other start mode. A protocol without a user origin fails at once,
// as asking again could not help.
bool JobRoad::readJobAnchor(Protocol *p, int startFrom, Point2 &anchor)
{
    // A controller busy with a status report can miss one question: ask it twice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (startFrom == UserOrigin) {
            if (!p->SupportsUserOrigin())
                return false;
            if (p->GetUserOrigin(anchor.x, anchor.y))
                return true;
        } else if (p->GetPositionXY(anchor.x, anchor.y)) {
            return true;
        }
    }
    return false;
}

// Checks the planned job where it will lie on the machine. True means go on, which includes the
// cases where the check is switched off or the protocol does its own. When the user declines, the
// plan is cleared as well, so a caller that owns it is not left with a refused job.
bool JobRoad::planBoundsCheck(CutBuilder &plan, const Panel &panel, Point2 jobOrigin, bool discardOutside)
{
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    DeviceProfile *device = m_ctx.device ? m_ctx.device() : nullptr;
    if (!p || p->ChecksBoundsItself() || !deviceBool(device, "EnableBoundsCheck", true))
        return true;
    Point2 u;
    // Absolute coordinates need no anchor, so the machine is not asked and u is not used.
    const bool anchored = panel.startFrom == UserOrigin || panel.startFrom == CurrentPosition;
    if (anchored && !readJobAnchor(p, panel.startFrom, u)) {
        // Without the anchor the check cannot be made: say so instead of passing the job.
        const int answer = ShowWarningChoice(
            tr("Laser position unknown"),
            tr("Unable to read the laser position: the job may run outside the work area"),
            tr("Continue"), tr("Cancel"), QString(), 2, m_ctx.parent);
        // Answer 0 is Continue; any other answer stops the job. Continuing skips the whole check,
        // as there is no position to test against.
        if (answer != 0) {
            plan.clear();
            return false;
        }
        return true;
    }
    Rect2 job;
    bool anyOutside = false;
    // Two rectangles are compared: this one covers the shapes as designed, while the one below
    // covers the planned moves, including overscan beyond the shapes.
    computeOutputBounds(job, false, discardOutside, anyOutside, panel);
    Rect2 overscan;
    bool any = false;
    for (Shape *s : qAsConst(plan.output)) {
        if (!s)
            continue;
        if (any) {
            overscan.include(s->boundingBox());
        } else {
            overscan = s->boundingBox();
            any = true;
        }
    }
    if (panel.startFrom != AbsoluteCoords) {
        // The job origin lands on u: the origin the job is built around, not one of this rectangle.
        const Point2 d(u.x - jobOrigin.x, u.y - jobOrigin.y);
        job.x += d.x, job.y += d.y;
        overscan.x += d.x, overscan.y += d.y;
    }
    const Rect2 area = workArea();
    // The design is tested first, so overscan is blamed only when the shapes themselves fit.
    const char *question = nullptr;
    if (outOfBounds(job, area))
        question = "Cut might be out of bounds - Continue anyway?";
    else if (outOfBounds(overscan, area))
        question = "Cut might be out of bounds due to overscan settings - Continue anyway?";
    if (question && !ShowWarningMessage(tr("Cut out of bounds"), tr(question), true, false, m_ctx.parent)) {
        plan.clear();
        return false;
    }
    return true;
}

// Works out the Z at which the job starts, as a sum of the queried height, the support and
// material heights and the focus offset. It needs both a protocol and a device, which
// generateAndOutput has tested before calling. False means the user chose to stop.
bool JobRoad::startHeight(const Panel &panel, float &zStart)
{
    Protocol *p = m_ctx.protocol();
    DeviceProfile *device = m_ctx.device();
    zStart = 0.0f;
    const bool enableZ = deviceBool(device, "EnableZ", false);
    const bool relativeZ = deviceBool(device, "RelativeZOnly", p->DefaultRelativeZOnly());
    if (DebugLogging())
        qDebug() << "EnableZ:" << enableZ << "Relative:" << relativeZ;
    const bool absolute = panel.startFrom == AbsoluteCoords;
    float x = 0, y = 0, z = 0, a = 0;
    // The queried height is used in two cases. Here the protocol moves Z only relatively and
    // reports it with the opposite sign, so the value is negated; a failed query leaves the height
    // at 0. In the next branch the value is taken as read, and a failed query is put to the user.
    if (!absolute && enableZ && p->DefaultRelativeZOnly() && p->NegatesQueriedZ()) {
        if (p->GetPosition(x, y, z, a)) {
            zStart = -z;
            if (DebugLogging())
                qDebug() << "Relative moves supported - Queried Z:" << z << "(negated for ZStart)";
        }
    } else if (enableZ && !p->DefaultRelativeZOnly() && (relativeZ || !absolute)) {
        if (p->GetPosition(x, y, z, a)) {
            zStart = z;
            if (DebugLogging())
                qDebug() << "Relative moves not supported - Queried Z:" << z << "(used for ZStart)";
        } else if (!ShowWarningMessage(tr("Could not connect to laser"),
                                       tr("I was unable to ask your laser its current Z height value, so\nthe starting "
                                          "Z height will be the Material Height setting in the main cut list.\nDo you "
                                          "wish to continue?"),
                                       true, true, m_ctx.parent)) {
            return false;
        }
    }
    // Stack heights count only when Z is absolute. From absolute coordinates, support 2, material
    // 3 and an offset of 0.5 give 5.5; with relative Z the same settings give 0.5.
    if (!relativeZ) {
        if (p->SupportsSupportHeight())
            zStart += panel.supportHeightMm;
        if (p->SupportsMaterialHeight())
            zStart += panel.materialHeightMm;
    }
    // The offset comes from one place only: the controller if it stores one, else the device
    // profile. A failed read or a value that is not finite adds nothing, as a NaN would spoil the
    // whole sum.
    if (p->StoresFocusOffset()) {
        float offset = 0.0f;
        const bool read = m_ctx.readFocusOffset ? m_ctx.readFocusOffset(p, offset) : p->ReadFocusOffset(offset);
        if (read && std::isfinite(offset))
            zStart += offset;
    } else {
        zStart += deviceFloat(device, "CalibrationZOffset", 0.0f);
    }
    // Looks at the finished sum, so it must stay after the last addition.
    if (p->WarnsOfThinMaterial() && zStart < 0.1f
        && !ShowWarningMessage(tr("Material Thickness set near zero"),
                               tr("You are using a GWeike Cloud controller, and have your material thickness set "
                                  "very close to zero.\nIf this is incorrect, it could cause your laser head to "
                                  "impact the material. Do you want to continue?"),
                               true, true, m_ctx.parent)) {
        return false;
    }
    return true;
}

// Has to run before the plan is built. The project's cut-order settings are passed on only while
// optimizing is on; otherwise they are left as the plan holds them.
void JobRoad::setOptions(CutBuilder &plan, int mode)
{
    Prefs *prefs = m_ctx.prefs;
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    // Missing preferences count as optimizing on, though the ordering by layer then stays off.
    if (prefs && !prefs->optimizeOptimizeCuts) {
        plan.setOption(CutBuilder::PlanOptimize, false);
    } else {
        plan.setOption(CutBuilder::PlanOptimize, true);
        if (doc) {
            const OptimizeSettings &o = doc->options;
            plan.setOption(CutBuilder::PlanInnerToOuter, o.innerToOuter);
            plan.setOption(CutBuilder::PlanReduceTravel, o.reduceTravel);
            plan.setOption(CutBuilder::PlanReduceDirChanges, o.reduceDirChanges);
            plan.setOption(CutBuilder::PlanOptimalEntryPoint, o.optimalEntryPoint);
            plan.setOption(CutBuilder::PlanAllowReverse, o.allowReverse);
            plan.setOption(CutBuilder::PlanRemoveOverlaps, o.removeOverlaps);
        }
        plan.setOption(CutBuilder::PlanByLayer, prefs && prefs->optimizeCutPriority);
    }
    // The option is only ever switched on here, so a planner used for a preview keeps it if it is
    // handed in again.
    if (mode == Mode_Preview)
        plan.setOption(CutBuilder::Preview, true);
}

// Gathers what the protocol needs beside the plan. It begins by resetting out, so fields that the
// caller sets itself, such as toFile and the resume point, have to be filled in afterwards.
void JobRoad::jobParameters(JobParameters &out, const Panel &panel, Point2 origin, float zStart, const Rect2 &jobBounds)
{
    Protocol *p = m_ctx.protocol();
    DeviceProfile *device = m_ctx.device();
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    out = JobParameters();
    out.originMode = panel.startFrom;
    // A profile that never stored a rotary mode leaves the JobParameters defaults in place, rather
    // than the fallbacks written here.
    if (p->SupportsRotary() && device && device->HasSetting("rotaryMode")) {
        out.rotaryMode = deviceBool(device, "rotaryMode", false);
        out.rotaryAxis = deviceInt(device, "rotaryAxis", 1);
        out.rotarySteps = deviceFloat(device, "rotarySteps", 360.0f);
        out.rotaryDiameter = deviceFloat(device, "rotaryDiameter", 100.0f);
    }
    if (p->SupportsFeeder()) {
        FeederSettings f;
        f.enable = deviceBool(device, "Feeder_Enable", false);
        f.feedFirst = deviceBool(device, "Feeder_FeedFirst", false);
        f.feedPause = deviceBool(device, "Feeder_FeedPause", false);
        float delay = deviceFloat(device, "Feeder_FeedDelay", 0.0f);
        f.distanceType = deviceInt(device, "Feeder_DistanceType", 0);
        f.manualDistance = deviceFloat(device, "Feeder_ManualDistance", 0.0f);
        const float adjust = deviceFloat(device, "Feeder_DistanceAdjust", 0.0f);
        f.repeatCount = deviceInt(device, "Feeder_RepeatCount", 0);
        // The project's own settings win only where the user changed them from the defaults.
        if (doc && !doc->feeder.isDefault()) {
            // The delay and the distance adjustment are not among the copied values, so they come
            // from the device even when the project has its own settings.
            const FeederSettings &own = doc->feeder;
            f.enable = own.enable;
            f.feedFirst = own.feedFirst;
            f.feedPause = own.feedPause;
            f.distanceType = own.distanceType;
            f.manualDistance = own.manualDistance;
            f.repeatCount = own.repeatCount;
        }
        // Type 0 feeds by the height of the job, type 1 by the height of the machine, and anything
        // else by the manual distance. A job 80 high with an adjustment of 5 feeds 85.
        float base = f.manualDistance;
        if (f.distanceType == 0)
            base = jobBounds.height;
        else if (f.distanceType == 1)
            base = device ? device->Height : 0.0f;
        out.feedDistance = base + adjust;
        out.Feeder_Enable = f.enable;
        out.Feeder_FeedFirst = f.feedFirst;
        out.Feeder_FeedPause = f.feedPause;
        out.Feeder_FeedDelay = delay;
        out.Feeder_RepeatCount = f.repeatCount;
        // A manual distance of 10 with an adjustment of -12 gives -2, which turns feeding and
        // repeats off. Written as a negated test, it catches NaN as well.
        if (!(out.feedDistance > 0.0f)) {
            out.feedDistance = 0.0f;
            out.Feeder_Enable = false;
            out.Feeder_RepeatCount = 0;
        }
    }
    // Absolute coordinates are the machine's own: the protocol shifts the job by the start point,
    // so it must stay at the machine origin or the job lands beside the design.
    if (panel.startFrom != AbsoluteCoords) {
        out.startX = origin.x;
        out.startY = origin.y;
    }
    if (doc) {
        out.anchorX = doc->options.alignH();
        out.anchorY = doc->options.alignV();
    }
    if (m_ctx.prefs) {
        out.flipX = m_ctx.prefs->mirrorX;
        out.flipY = m_ctx.prefs->mirrorY;
    }
    out.zStart = zStart;
}

// Carries one job from shapes to result for every mode. Questions that need no plan come first, so
// a refusal costs no planning time. The shape list is the caller's own and may come back shorter.
// The method calls itself when the user starts a job from the preview.
bool JobRoad::generateAndOutput(QVector<Shape *> &shapes, const Rect2 &jobBounds, int mode, const Panel &panel,
                                CutBuilder *planner, QWidget *previewParent)
{
    Protocol *p = m_ctx.protocol ? m_ctx.protocol() : nullptr;
    DeviceProfile *device = m_ctx.device ? m_ctx.device() : nullptr;
    if (!p || !device)
        return false;
    // Without preferences there is no chosen alignment, and the centre of the bounds serves as
    // origin.
    const Point2 origin = m_ctx.prefs ? m_ctx.prefs->alignPoint(jobBounds) : jobBounds.center();
    const bool discard = panel.startFrom == AbsoluteCoords && m_ctx.prefs && m_ctx.prefs->discardOutOfBoundsShapes;
    if (discard && !discardOutOfBounds(shapes))
        return false;
    if (!confirmLittleToBurn(shapes))
        return false;
    float zStart = 0.0f;
    // A preview moves nothing, so the laser is not asked for its height and zStart stays 0.
    if (mode != Mode_Preview && !startHeight(panel, zStart))
        return false;

    CutBuilder local;
    CutBuilder &plan = planner ? *planner : local;
    setOptions(plan, mode);
    // Used only where the protocol has no pause of its own and the device setting, on by default,
    // allows it. It must be set before build to have a say in the plan.
    if (!p->PausesNatively() && deviceBool(device, "FastPausing", true))
        plan.fastPauseFactor = FastPauseSeconds;
    setInProgress(true);
    plan.build(shapes, origin, p, m_ctx.outputTransform ? *m_ctx.outputTransform : Transform2());
    setInProgress(false);
    // A cancelled build may have stopped halfway, so nothing from it is checked or sent.
    if (plan.cancelled)
        return false;
    // Previewing or merely planning an empty job is allowed; only modes that produce output are
    // stopped here.
    if ((mode == Mode_Start || mode == Mode_Send || mode == Mode_Save) && !planBurns(plan)) {
        ShowWarningMessage(tr("Nothing to burn"),
                           tr("The job burns nothing: its shapes and pictures leave no cut or scan "
                              "line at their layers' settings. Nothing was sent or saved."),
                           false, true, m_ctx.parent);
        hasCustomStart = false;
        return false;
    }

    // A saved job is checked only for the user origin and absolute coordinates. Preview does not
    // ask, and the check is made again in the run that a preview starts.
    const bool check = mode == Mode_Plan || mode == Mode_Start
                       || (mode == Mode_Save && (panel.startFrom == UserOrigin || panel.startFrom == AbsoluteCoords));
    if (check && !planBoundsCheck(plan, panel, origin, discard))
        return false;

    JobParameters params;
    jobParameters(params, panel, origin, zStart, jobBounds);
    params.toFile = mode == Mode_Save;
    // Set after jobParameters, which would have reset these fields. The three numbers name the
    // shape, pass and primitive picked in the preview.
    if (hasCustomStart) {
        params.resume = true;
        params.resumeShape = customStart[0];
        params.resumePass = customStart[1];
        params.resumePrim = customStart[2];
    }
    // Recorded once the checks are passed, before any output, so they describe this run even if
    // the transfer then fails.
    lastOrigin = origin;
    lastJobBounds = jobBounds;
    lastZStart = zStart;

    // Copied now because the run started from a preview resets hasCustomStart before control comes
    // back here.
    const bool customRun = hasCustomStart;
    bool rotaryRun = false;
    bool success = false;
    if (mode == Mode_Start || mode == Mode_Send || mode == Mode_Save) {
        if (p->IsGalvo() && params.rotaryMode) {
            // The rotary runner drives the job itself; there are no bytes to store or send.
            if (mode == Mode_Save) {
                ShowWarningMessage(tr("Save failed"),
                                   tr("A rotary job on this device runs directly and cannot be saved to a file."),
                                   false, true, m_ctx.parent);
                hasCustomStart = false;
                return false;
            }
            success = m_ctx.host && m_ctx.host->runGalvoRotary(plan, shapes);
            rotaryRun = true;
            // finishMode is not reached on this path, so the log entry for a started job is
            // written here.
            if (success && mode == Mode_Start && m_ctx.prefs && m_ctx.prefs->saveJobLog)
                writeJobLog(QString());
        } else {
            QByteArray bytes;
            setInProgress(true);
            QElapsedTimer clock;
            clock.start();
            const bool made = p->GenerateCuts(&plan, params, bytes, false);
            if (DebugLogging())
                qDebug() << "Protocol::GenerateCuts time:" << clock.elapsed();
            setInProgress(false);
            // The order of the operands matters: if the protocol could not make the job,
            // finishMode is not called and no partial bytes go out.
            success = made && finishMode(mode, bytes, shapes, jobBounds, panel, plan, origin);
        }
    } else if (mode == Mode_Preview) {
        success = true;
        setInProgress(true);
        const PreviewAnswer answer = m_ctx.host ? m_ctx.host->showPreview(plan, origin, previewParent) : PreviewAnswer();
        setInProgress(false);
        // The range test relies on Mode_Start, Mode_Send and Mode_Save lying next to each other in
        // the enum; a mode inserted between them would be accepted here too.
        if (answer.requested && answer.mode >= Mode_Start && answer.mode <= Mode_Save) {
            for (int k = 0; k < 3; ++k)
                customStart[k] = answer.start[k];
            hasCustomStart = true;
            // The previewed plan is emptied before a second one is built. The new run passes no
            // planner, so it makes a plan of its own without the preview option.
            plan.clear();
            generateAndOutput(shapes, jobBounds, answer.mode, panel, nullptr);
        }
    } else {
        success = true;
    }

    // Resuming part of a job does not count as a fresh run, so serial numbers and layer angles
    // stay put. A run started from the preview carries a custom start and is covered by the same
    // test.
    if (!customRun && mode != Mode_Preview && success) {
        // The rotary runner advances the variable text once per finished run itself.
        if (m_ctx.host && !rotaryRun)
            m_ctx.host->advanceVariableText();
        // Listeners are told only when an angle really changed.
        if (p->IsGalvo() && advanceLayerIncrements(m_ctx.document ? m_ctx.document() : nullptr))
            SendLaserEvent(LE_LayersChanged);
    }
    hasCustomStart = false;
    return success;
}

// Delivers the finished bytes. Mode_Save and Mode_Start have their own branches, and whatever
// remains is treated as an upload. It returns true only when the save or transfer succeeded, and
// the caller advances the variable text on that answer.
bool JobRoad::finishMode(int mode, const QByteArray &bytes, const QVector<Shape *> &shapes, const Rect2 &jobBounds,
                         const Panel &panel, CutBuilder &plan, Point2 origin)
{
    Q_UNUSED(shapes)
    Q_UNUSED(jobBounds)
    Protocol *p = m_ctx.protocol();
    DeviceProfile *device = m_ctx.device();
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    const bool log = m_ctx.prefs && m_ctx.prefs->saveJobLog;
    if (mode == Mode_Save) {
        // A saver set in the context replaces the standard one. The standard one reports its
        // progress through the host, if there is one.
        auto save = m_ctx.saveJob ? m_ctx.saveJob
                                  : [this](const QByteArray &b, Protocol &pr, DeviceProfile &d, const QString &path) {
                                        return MachineFiles::saveJob(b, pr, d, path, m_ctx.parent,
                                                                     [this](int v, int m, const QString &l) {
                                                                         if (m_ctx.host)
                                                                             m_ctx.host->writeProgress(v, m, l);
                                                                     });
                                    };
        setInProgress(true);
        const bool saved = save(bytes, *p, *device, doc ? doc->filePath : QString());
        setInProgress(false);
        return saved;
    }
    if (mode == Mode_Start) {
        // The estimate has to be set before SendJob. It is built from the paths in the plan, each
        // with its own layer's settings, and starts at the job origin; shapes of other kinds are
        // left out of it.
        if (p->IsGCodeBased()) {
            CutTimeEstimator estimator;
            estimator.loadSettings(device);
            for (Shape *s : qAsConst(plan.output))
                if (s && s->type() == Shape::Kind_Path)
                    estimator.items.append(qMakePair(s, s->cutSetting));
            estimator.startPoint = origin;
            p->SetEstimatedJobTime(estimator.estimate());
        }
        setInProgress(true);
        if (m_ctx.host)
            m_ctx.host->workHandedOver(tr("a job"));
        // A controller that names even a job it runs at once (TopWisdom) proposes the project's name.
        handOverTarget(*p, doc);
        // The name goes to the protocol before the transfer and is read back right after it,
        // before the result is looked at. Only TransferFailed brings up the error message; any
        // other result that is not TransferDone returns false quietly.
        const int result = p->SendJob(bytes, 0, false);
        takeBackTarget(*p, doc);
        setInProgress(false);
        if (result == Protocol::TransferFailed)
            warnTransferFailed(m_ctx.parent);
        // A job the controller refused is not a job that ran: it is logged only once accepted.
        if (result == Protocol::TransferDone && log)
            writeJobLog(QString());
        return result == Protocol::TransferDone;
    }
    // Send
    if (doc && deviceBool(device, "AutoIncrementFilename", false))
        doc->jobFileName = MachineFiles::incrementTargetName(doc->jobFileName);
    // The comparison is exact: Shift alone asks for a run after the upload, while Shift with
    // another key does not.
    const bool runAfter = p->QueuesJobFiles() || panel.modifiers == Qt::ShiftModifier;
    setInProgress(true);
    if (m_ctx.host)
        m_ctx.host->workHandedOver(tr("a job"));
    handOverTarget(*p, doc);
    const int result = p->UploadFile(bytes, false, runAfter);
    takeBackTarget(*p, doc);
    setInProgress(false);
    if (result == Protocol::TransferFailed)
        warnTransferFailed(m_ctx.parent);
    // Logged under the name the controller stored, which need not be the one proposed.
    if (result == Protocol::TransferDone && log)
        writeJobLog(QString::fromLocal8Bit(p->StoredJobName()));
    return result == Protocol::TransferDone;
}

// Without a project, the protocol gets an empty name and path, so no target is left over from an
// earlier job.
void JobRoad::handOverTarget(Protocol &p, const ProjectDocument *doc)
{
    p.SetJobTarget(doc ? doc->jobFileName : QByteArray(), doc ? doc->filePath : QString());
}

void JobRoad::takeBackTarget(const Protocol &p, ProjectDocument *doc)
{
    // The name the user accepted is proposed again by the project's next transfer.
    if (doc)
        doc->jobFileName = p.JobTargetName();
}

// The return value tells whether the project has variable content, not whether anything moved:
// with autoAdvance off it is still true. The counters must advance before the content is updated,
// and the repaint comes last so that it shows the new text.
bool JobRoad::advanceVariableText(ProjectDocument *document, VariableTextSettings &variables)
{
    if (!document || !document->hasVariableContent())
        return false;
    if (variables.autoAdvance) {
        variables.advance();
        document->updateVariableContent();
        SendLaserEvent(LE_Repaint);
    }
    return true;
}

namespace {

// Being a set, it lists a layer once however many shapes use it. For twenty shapes on one layer,
// the angle advances one step per run, not twenty.
QSet<CutSetting *> layersInUse(ProjectDocument *document)
{
    QSet<CutSetting *> layers;
    if (!document)
        return layers;
    for (ShapeIterator it(document->firstShape()); it.current(); it.next(true))
        if (CutSetting *cs = it.current()->cutSetting)
            layers.insert(cs);
    return layers;
}

} // namespace

bool JobRoad::advanceLayerIncrements(ProjectDocument *document)
{
    bool changed = false;
    for (CutSetting *cs : layersInUse(document))
        changed = cs->advanceAutoRotateAngles() || changed;
    return changed;
}

// Stops at the first layer found and changes nothing, unlike advanceLayerIncrements.
bool JobRoad::anyLayerHasRunStep(ProjectDocument *document)
{
    for (CutSetting *cs : layersInUse(document))
        if (cs->hasAutoRotatingScan())
            return true;
    return false;
}

// Writes one entry for a job. sentFile is empty for a job run directly and holds the stored name
// for an upload. A missing device or project leaves its column empty rather than stopping the
// entry.
bool JobRoad::writeJobLog(const QString &sentFile)
{
    DeviceProfile *device = m_ctx.device ? m_ctx.device() : nullptr;
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    // Path and clock can both be replaced through the context; without them the standard log path
    // and the present time are used.
    const QString path = m_ctx.jobLogPath.isEmpty() ? MachineFiles::jobLogPath() : m_ctx.jobLogPath;
    return MachineFiles::writeJobLog(path, m_ctx.now ? m_ctx.now() : QDateTime::currentDateTime(),
                                     device ? device->DisplayName : QString(), doc ? doc->filePath : QString(),
                                     sentFile);
}

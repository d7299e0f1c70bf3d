// The finishing stages of a cut plan: kerf and entry points, overlap removal, tabs and dashes,
// galvo repeats and the subdivision for fast pausing.
#include "CutBuilder.h"
#include "DebugLog.h"

#include "CutBuilderShared.h"
#include "CutLayer.h"
#include "CutPlanDevice.h"
#include "DeviceProfile.h"
#include "DuplicateFinder.h"
#include "GroupShape.h"
#include "LineHelpers.h"
#include "OffsetBuilder.h"
#include "PathShape.h"
#include "PlanFlags.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProgressReporter.h"
#include "ProjectDocument.h"
#include "ShapeJoiner.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A path that the line stages work on: not a fill, image or filled scan output.
PathShape *linePath(Shape *shape)
{
    if (!shape || shape->type() != Shape::Kind_Path || !shape->cutSetting)
        return nullptr;
    auto *path = static_cast<PathShape *>(shape);
    if (path->planFlags & PlanFlag_Filled)
        return nullptr;
    const int type = shape->cutSetting->mainSubLayer().type;
    if (type == 4 || type == 1 || type == 2)
        return nullptr;
    return path;
}

struct SegmentPoint
{
    int prim = -1;
    float t = 0.0f;
    Point2 point;
};

// The point of the path's chords nearest p, nearer than limit.
bool nearestSegmentPoint(Point2 p, const PathShape &path, float limit, SegmentPoint &out)
{
    float best = limit;
    bool found = false;
    for (int i = 0; i < path.prims.size(); ++i) {
        const PathPrim &prim = path.prims.at(i);
        if (!path.primIsValid(prim))
            continue;
        const Point2 a = path.verts.at(prim.start).pos;
        const Point2 b = path.verts.at(prim.end).pos;
        if (a == b)
            continue;
        float t = 0.0f;
        const float d = ProjectPointOnLine(p, a, b, t);
        if (d < best && t >= 0.0f && t <= 1.0f) {
            best = d;
            out.prim = i;
            out.t = t;
            out.point = Lerp(a, b, t);
            found = true;
        }
    }
    return found;
}

// Splits primitive j at the point and makes the piece after the point the path's start.
void startAt(PathShape &path, const SegmentPoint &at)
{
    QVector<PathVertex> verts = path.verts.items();
    QVector<PathPrim> prims = path.prims.items();
    const int b = prims.at(at.prim).end;
    PathVertex v = verts.at(prims.at(at.prim).start);
    v.pos = at.point;
    verts.insert(b, v);
    for (PathPrim &p : prims) {
        if (p.start >= b)
            ++p.start;
        if (p.end >= b)
            ++p.end;
    }
    const PathPrim after{prims.at(at.prim).kind, b, prims.at(at.prim).end};
    prims[at.prim].end = b;
    prims.insert(at.prim + 1, after);
    path.verts = verts;
    path.prims = prims;
    path.setStartPrimitive(at.prim + 1);
    path.mergeDuplicateVertices();
    path.invalidate();
}

} // namespace

void CutBuilder::finishKerfAndLeads()
{
    OffsetBuilder offsets;
    offsets.noTree = true;
    for (Shape *shape : output) {
        if (!shape || shape->type() != Shape::Kind_Path)
            continue;
        auto *path = static_cast<PathShape *>(shape);
        const int e = path->startV;
        const bool hadEntry = e >= 0 && e < path->verts.size();
        const Point2 entry = hadEntry ? path->verts.at(e).pos : Point2();
        PathShape *line = linePath(shape);
        if (!line)
            continue;
        const float k = line->cutSetting->mainSubLayer().kerf;
        if (std::fabs(k) > 0.0f && line->isClosed() && !line->prims.isEmpty()) {
            const float a0 = line->signedArea();
            offsets.inputs.clear();
            offsets.inputs.append(line);
            offsets.distance = (line->planFlags & PlanFlag_Inner) ? -k : k;
            offsets.run(false, 1);
            const Shape *source = sourceOf.value(line);
            const float scale = source ? source->powerScale : 1.0f;
            const Point2 p0 = line->verts.at(line->prims.at(0).start).pos;
            QVector<Shape *> members;
            if (offsets.result && offsets.result->type() == Shape::Kind_Group) {
                auto *group = static_cast<GroupShape *>(offsets.result);
                for (Shape *m = group->firstChild(); m; m = m->nextShape())
                    members.append(m);
            } else if (offsets.result) {
                members.append(offsets.result);
            }
            bool first = true;
            for (Shape *m : members) {
                PathShape *outline = m->toPath();
                if (!outline)
                    continue;
                // The conversion carries the source's power scale into every vertex.
                m->powerScale = scale;
                std::unique_ptr<Shape> converted(m->convertToPath(PathShape::flatteningTolerance() * 0.5f));
                if (!converted || converted->type() != Shape::Kind_Path)
                    continue;
                const auto &flat = static_cast<const PathShape &>(*converted);
                if (first) {
                    line->verts = flat.verts.items();
                    line->prims = flat.prims.items();
                    first = false;
                } else {
                    line->appendPath(flat);
                }
                const int nearest = line->nearestStartPrimitive(p0);
                if (nearest > 0)
                    line->setStartPrimitive(nearest);
            }
            delete offsets.result;
            offsets.result = nullptr;
            line->invalidate();
            offsets.clearPrepared();

            if (hadEntry) {
                const float limit = std::fabs(k) * 1.1f;
                const int now = line->startV;
                const bool kept = now >= 0 && now < line->verts.size()
                    && (line->verts.at(now).pos - entry).length() <= limit;
                SegmentPoint at;
                if (!kept && nearestSegmentPoint(entry, *line, limit, at))
                    startAt(*line, at);
                line->startV = -1;
            }
            const float a1 = line->signedArea();
            if ((a0 < 0.0f && a1 > 0.0f) || (a0 > 0.0f && a1 < 0.0f))
                line->reverse();
        }
        const SubLayer main = line->cutSetting->mainSubLayer();
        if ((main.leadIn || main.leadOut) && main.leadLength > 0.0f) {
            const float angle = (line->planFlags & PlanFlag_Inner) ? -main.leadAngle : main.leadAngle;
            line->addLeadInOut(main.leadIn, main.leadOut, main.leadLength, angle, main.leadStyle);
        }
    }
}

void CutBuilder::removeOverlaps(ProgressReporter *progress)
{
    const float tolerance = documentOptions().overlapDist;
    int lines = 0;
    for (Shape *s : output) {
        if (s && s->type() == Shape::Kind_Path
            && !(static_cast<PathShape *>(s)->planFlags & PlanFlag_Filled))
            ++lines;
    }
    if (progress) {
        progress->setLabelText(QCoreApplication::translate("CutBuilder", "Removing overlapping lines..."));
        progress->setValue(0);
        progress->setMaximum(lines);
    }
    QElapsedTimer timer;
    timer.start();
    QSet<CutSetting *> done;
    int value = 0;
    for (int k = 0; k < output.size(); ++k) {
        Shape *first = output.at(k);
        if (!first)
            continue;
        CutSetting *c = first->cutSetting;
        if (done.contains(c))
            continue;
        QVector<Shape *> same;
        for (int j = k; j < output.size(); ++j) {
            Shape *s = output.at(j);
            if (s && s->cutSetting == c && s->type() == Shape::Kind_Path
                && !(static_cast<PathShape *>(s)->planFlags & PlanFlag_Filled))
                same.append(s);
        }
        DuplicateFinder finder;
        collectLeafShapes(&finder.shapes, same);
        finder.removeOverlaps(tolerance, progress, value, value + same.size());
        done.insert(c);
        value += same.size();
    }
    if (DebugLogging())
        qDebug() << "Overlap removal:" << timer.elapsed();
    int removed = 0;
    for (int i = output.size() - 1; i >= 0; --i) {
        Shape *s = output.at(i);
        if (s && s->type() == Shape::Kind_Path && static_cast<PathShape *>(s)->verts.size() < 2) {
            sourceOf.remove(s);
            delete s;
            output.removeAt(i);
            ++removed;
        }
    }
    if (DebugLogging())
        qDebug() << "Removed" << removed << "whole shapes";
}

bool CutBuilder::cutTabsAndDots(ProgressReporter *progress)
{
    const bool simple = GlobalPrefs && GlobalPrefs->simpleMode;
    const bool galvo = device && device->IsGalvo();
    float pulse = 0.05f;
    if (DeviceProfile *profile = device ? device->planProfile() : nullptr)
        profile->GetFloat("TabPulseWidth", pulse);
    for (Shape *shape : output) {
        PathShape *path = linePath(shape);
        if (!path)
            continue;
        const SubLayer main = path->cutSetting->mainSubLayer();
        float on = 0.0f;
        float off = 0.0f;
        if (main.perforate && main.perfLen > 0.0f && main.perfSkip > 0.0f) {
            on = main.perfLen;
            off = main.perfSkip;
        } else if (main.dotMode && main.dotSpacing > 0.0f) {
            const float d = main.dotSpacing;
            on = d <= 0.05f ? d / 2.0f : 0.05f;
            off = d <= 0.05f ? d / 2.0f : d - 0.05f;
        }
        const int tabs = path->tabPositions(false, false).size();
        PathShape *r = nullptr;
        if ((!simple || galvo) && tabs > 0) {
            const TabSettings &t = path->cutSetting->layerTabs;
            r = on > 0.0f ? path->tabbedDashedPath(t.tabSize, t.tabCutPower, pulse, on, off, 0.0f)
                          : path->tabbedPath(t.tabSize, t.tabCutPower, pulse);
        } else if (on > 0.0f) {
            r = path->dash(on, off, 0.0f);
        }
        if (r && !r->verts.isEmpty() && !r->prims.isEmpty()) {
            path->verts = r->verts.items();
            path->prims = r->prims.items();
            path->invalidate();
        }
        delete r;
        if (progress && progress->wasCanceled()) {
            cancelled = true;
            return false;
        }
    }
    return true;
}

void CutBuilder::expandGalvoRepeats()
{
    if (documentOptions().byLayer == -1 || !device || !device->IsGalvo() || output.isEmpty())
        return;
    // Plan settings carry layer records of their own, so a layer is known by its index.
    auto layerOf = [](Shape *s) {
        const CutLayer *l = s ? s->cutLayer() : nullptr;
        return l ? l->index : -1;
    };
    int a = 0;
    while (a < output.size()) {
        Shape *head = output.at(a);
        const int layer = layerOf(head);
        int b = a + 1;
        while (b < output.size() && output.at(b) && layerOf(output.at(b)) == layer)
            ++b;
        const int n = head && head->cutSetting ? head->cutSetting->globalRepeat : 1;
        QVector<Shape *> copies;
        for (int r = 1; r < n; ++r) {
            for (int i = a; i < b; ++i) {
                Shape *s = output.at(i);
                if (!s)
                    continue;
                Shape *from = s;
                // A fill's later repeats run at their own angles when the fill stage made
                // them; without such a variant the fill itself is repeated.
                if (s->cutSetting && s->cutSetting->mainSubLayer().type == 1) {
                    const PassVariantList *v = passVariants.value(s);
                    if (v && r - 1 < v->shapes.size() && v->shapes.at(r - 1))
                        from = v->shapes.at(r - 1);
                }
                copies.append(from->clone());
            }
        }
        for (int i = 0; i < copies.size(); ++i)
            output.insert(b + i, copies.at(i));
        a = b + copies.size();
    }
}

void CutBuilder::subdivideForFastPause()
{
    if (!(fastPauseFactor > 0.0f))
        return;
    for (Shape *shape : output) {
        if (!shape || shape->type() != Shape::Kind_Path || !shape->cutSetting)
            continue;
        const float length = shape->cutSetting->mainSubLayer().speed * fastPauseFactor;
        static_cast<PathShape *>(shape)->subdivideLongSegments(length);
    }
}

// Tab positions of a shape and the cutting of its outline at them.
#include "Shape.h"

#include "CubicBezier.h"
#include "CutSetting.h"
#include "LineHelpers.h"
#include "PathShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "TabJob.h"
#include "TabOutline.h"

#include <algorithm>
#include <cmath>

namespace {

// Both settings live inside c, which must not be null; the callers test their cut setting first.
const TabSettings &chosenTabs(const CutSetting *c, bool editor)
{
    return editor ? static_cast<const TabSettings &>(c->shapeTabs) : c->layerTabs;
}

// The manual flag that belongs to the list now in use, so that addTab, removeTab and clearTabs
// change a list together with its own flag.
quint8 manualBitOf(const Shape *s)
{
    return s->activeTabList() == 1 ? Shape::manualTabsEdit : Shape::manualTabs;
}

// Distances along one chain, measured from its start.
struct Span
{
    float from;
    float to;
};

// Tab spans of one chain, sorted and merged where they overlap; spans of a closed chain that
// pass its start are split there. A cut between two gaps is kept however short it is.
QVector<Span> tabSpans(const QVector<float> &centres, float width, float length, bool closed)
{
    QVector<Span> spans;
    const float half = width / 2.0f;
    for (float c : centres) {
        float a = c - half;
        float b = c + half;
        // On a closed chain of length 100 with width 4, a tab at 1 covers -1 to 3 and becomes 99
        // to 100 and 0 to 3. A tab at 99 becomes 0 to 1 and 97 to 100.
        if (closed && a < 0.0f) {
            spans.append({a + length, length});
            a = 0.0f;
        } else if (closed && b > length) {
            spans.append({0.0f, b - length});
            b = length;
        }
        // On an open chain the part beyond an end is cut off: a tab of width 4 at 1 covers 0 to 3.
        spans.append({std::max(a, 0.0f), std::min(b, length)});
    }
    std::sort(spans.begin(), spans.end(), [](const Span &x, const Span &y) {
        return x.from < y.from;
    });
    // Sorting by start lets one pass merge them. Spans that only touch, such as 0 to 4 and 4 to 8,
    // stay two gaps with no cut between them.
    QVector<Span> merged;
    for (const Span &s : spans) {
        if (!merged.isEmpty() && s.from < merged.last().to)
            merged.last().to = std::max(merged.last().to, s.to);
        else
            merged.append(s);
    }
    return merged;
}

// The points are already in world space, so the base's transform is replaced by the identity;
// keeping it would apply it twice. The caller owns the piece.
PathShape *pieceOf(const Shape &base, const QVector<Point2> &points, const QVector<float> &power,
                   bool tab)
{
    auto *piece = new PathShape;
    piece->copyBaseFrom(base);
    piece->transform = Transform2();
    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
    for (int i = 0; i < points.size(); ++i) {
        // A line vertex carries the power of the segment that starts there.
        const float p = i < power.size() ? power.at(i) : (power.isEmpty() ? 1.0f : power.last());
        // Three points with powers 1 and 0.5 get 1, 0.5 and 0.5: the last vertex starts no segment
        // and repeats the last power. Without any powers each vertex gets full power.
        verts.append(PathVertex(points.at(i), Point2(p, 0.0f), Point2(p, 0.0f)));
        if (i > 0)
            prims.append(PathPrim{PathPrim::Line, i - 1, i});
    }
    piece->verts = verts;
    piece->prims = prims;
    piece->tabPiece = tab ? 1 : 0;
    piece->invalidate();
    return piece;
}

// A gap piece: marks where the path is left uncut, with no geometry of its own.
PathShape *gapPiece(const Shape &base)
{
    auto *piece = new PathShape;
    piece->copyBaseFrom(base);
    piece->transform = Transform2();
    piece->tabPiece = 1;
    piece->invalidate();
    return piece;
}

// The power across a tab as a fraction of the layer's. The editor stores whole percents, so
// 1 is 1 % (not full power, which would leave no tab); below 1 it already is a fraction.
float tabPowerFraction(float power)
{
    // Written as a negation so that a power that is not a number also becomes 0.
    if (!(power > 0.0f))
        return 0.0f;
    // 50 becomes 0.5 and 1 becomes 0.01, while 0.5 is kept; 150 becomes 1.5 and is then capped at
    // 1.
    if (power >= 1.0f)
        power /= 100.0f;
    return std::min(power, 1.0f);
}

// A part of one tab gap, in the same distances along the chain as Span.
struct TabSpan
{
    float from;
    float to;
    bool lit;   // a pulse across the gap
};

// One gap as spans: left whole without pulses, else off and on pulses in turn, off first; the
// span that reaches the gap's end gets what is left of it.
void gapSpans(float from, float to, float on, float off, QVector<TabSpan> &out)
{
    // With on 0.5 and off 1.5, a gap from 10 to 15 becomes off to 11.5, on to 12, off to 13.5, on
    // to 14 and off to 15.
    const float pulse = on + off;
    // Too fine a train (a damaged pulse width) would be millions of pieces: leave the gap.
    if (!(on > 0.0f) || !(pulse > 0.0f) || (to - from) / pulse > 100000.0f) {
        out.append({from, to, false});
        return;
    }
    // With no off time the pulses join up, so the gap is one lit span.
    if (!(off > 0.0f)) {
        out.append({from, to, true});
        return;
    }
    float at = from;
    bool lit = false;
    // A span too short to move a float along is left out; the count bounds the walk.
    for (int n = 0; at < to && n <= 200001; ++n) {
        const float length = lit ? on : off;
        // A rounding sliver at the end is no pulse of its own.
        const float end = to - at <= length + 1e-5f ? to : at + length;
        if (end > at) {
            out.append({at, end, lit});
            at = end;
        }
        lit = !lit;
    }
}

// Creates the empty path that tabbedDashedPath appends its pieces to. It has the identity
// transform because the pieces are in world space, and the plan fields are carried over only when
// the source is itself a path.
PathShape *assembly(Shape &s)
{
    auto *out = new PathShape;
    out->copyBaseFrom(s);
    out->transform = Transform2();
    if (s.type() == Shape::Kind_Path) {
        const auto &p = static_cast<const PathShape &>(s);
        out->planFlags = p.planFlags & PathShape::carriedPlanFlags;
        out->planValue = p.planValue;
        out->planIndex = p.planIndex;
    }
    out->invalidate();
    return out;
}

} // namespace

// Answers the tab list for the current mode, bringing it up to date first if the shape or its cut
// setting has changed. committedOnly ignores a running tab edit; force skips the enabled test but
// not the test for a line pass. Without a cut setting the stored list is returned as it is, as
// neither way of refreshing it does anything then.
QVector<Point2> Shape::tabPositions(bool committedOnly, bool force)
{
    const bool useEditor = !committedOnly && (userFlags & tabEditMode);
    const quint8 manualBit = useEditor ? manualTabsEdit : manualTabs;
    if (cutSetting) {
        if (!cutSetting->shapeTabs.active && !cutSetting->hasLine())
            return {};
        const bool enabled = useEditor ? cutSetting->shapeTabs.tabsEnabled
                                       : cutSetting->anyTabsEnabled();
        if (!force && !enabled)
            return {};
        const bool manual = chosenTabs(cutSetting, useEditor).manualTabs;
        // The setting decides between manual and automatic. A shape that disagrees is switched
        // over and marked changed, so the refresh below runs in this same call.
        if (testUser(manualBit) != manual) {
            setUser(manualBit, manual);
            markChanged();
        }
    }
    // Manual tabs are kept and only snapped back to the outline, whereas automatic ones are
    // generated anew. The shape's flag is cleared afterwards, but a setting that stays modified
    // causes a refresh on the next call too.
    if ((userFlags & changed) || (cutSetting && cutSetting->modified)) {
        if (testUser(manualBit)) {
            if (!tabs[0].isEmpty())
                snapTabsToOutline(false, 0.0f);
        } else {
            generateAutoTabs();
        }
        clearChanged();
    }
    return useEditor ? tabs[1] : tabs[0];
}

void Shape::addTab(Point2 p, bool markManual)
{
    if (markManual)
        setUser(manualBitOf(this), true);
    tabs[activeTabList()].append(p);
}

void Shape::removeTab(Point2 p, bool markManual)
{
    if (markManual)
        setUser(manualBitOf(this), true);
    // Removes every entry equal to p, duplicates included.
    tabs[activeTabList()].removeAll(p);
}

void Shape::clearTabs()
{
    // An emptied list counts as manual; with the flag unset, the next refresh would generate
    // automatic tabs again.
    setUser(manualBitOf(this), true);
    tabs[activeTabList()].clear();
}

void Shape::setTabMode(bool edit, bool copy)
{
    setUser(tabEditMode, edit);
    // Entering with copy starts the edit from the committed tabs, and leaving with copy commits
    // the edited ones, each time along with the manual flag. Leaving without copy discards the
    // edit. Entering without copy changes only the mode.
    if (copy && edit) {
        tabs[1] = tabs[0];
        setUser(manualTabsEdit, testUser(manualTabs));
    } else if (copy) {
        tabs[0] = tabs[1];
        setUser(manualTabs, testUser(manualTabsEdit));
    } else if (!copy && !edit) {
        tabs[1].clear();
    }
    markChanged();
}

void Shape::setTabsEnabled(bool automatic)
{
    if (userFlags & tabEditMode) {
        // Going from automatic to manual during an edit starts from the committed tabs, so the
        // user does not begin with an empty list. If the edit is already manual, its list is left
        // alone.
        if (!automatic && !testUser(manualTabsEdit))
            tabs[1] = tabs[0];
        setUser(manualTabsEdit, !automatic);
    } else {
        setUser(manualTabs, !automatic);
    }
    markChanged();
}

// Gives the job the shapes of the whole layer, not just this one, so a single stale shape costs a
// run over its layer.
void Shape::generateAutoTabs()
{
    if (!cutSetting)
        return;
    TabJob job;
    job.cutSetting = cutSetting;
    if (CurrentDocument)
        job.shapes = CurrentDocument->shapesOnLayer(cutLayer());
    // A shape outside the document (a copy, a plan path) still gets its own tabs.
    if (!job.shapes.contains(this))
        job.shapes.append(this);
    job.skipInnerTabs = chosenTabs(cutSetting, cutSetting->shapeTabs.active).skipInnerTabs;
    job.run();
    job.clear();
}

// Works only on committed manual tabs and only while something has changed; during a tab edit it
// returns at once, leaving both lists alone.
void Shape::snapTabsToOutline(bool tight, float distance)
{
    if (!testUser(manualTabs) || (userFlags & tabEditMode) || !cutSetting)
        return;
    if (!(userFlags & changed) && !cutSetting->modified)
        return;
    // A distance of 0 means the default of four tab sizes: with a tab size of 0.5 a tab may be up
    // to 2 away. The tight mode ignores the distance given.
    const float d = tight ? 0.001f
                          : (distance != 0.0f ? distance : 4.0f * cutSetting->layerTabs.tabSize);
    QVector<Point2> kept;
    for (Point2 p : tabs[0]) {
        // Moves p onto the outline; a tab with no outline within reach is dropped from the list.
        if (snapPointToOutline(p, d))
            kept.append(p);
    }
    if (kept != tabs[0])
        tabs[0] = kept;
    clearChanged();
}

// Moves p, given in the shape's own coordinates, to the nearest outline point closer than
// maxDistance. Distances are measured in world space, so the limit does not depend on the shape's
// scale. When it answers false, p is unchanged.
bool Shape::snapPointToOutline(Point2 &p, float maxDistance)
{
    PathShape *outline = toPath();
    if (!outline || outline->prims.isEmpty())
        return false;
    const Transform2 world = worldTransform();
    const Point2 q = world.map(p);
    float best = maxDistance;
    int bestPrim = -1;
    float bestT = 0.0f;
    for (int i = 0; i < outline->prims.size(); ++i) {
        const PathPrim &prim = outline->prims.at(i);
        if (!outline->primIsValid(prim))
            continue;
        float t = 0.0f;
        float d = 0.0f;
        if (prim.kind == PathPrim::Cubic) {
            const CubicBezier c = outline->cubicOf(prim, world);
            t = NearestBezierParameter(q, c.p0, c.p1, c.p2, c.p3);
            d = (CubicBezierPoint(c, t) - q).length();
        } else {
            const Point2 a = world.map(outline->verts.at(prim.start).pos);
            const Point2 b = world.map(outline->verts.at(prim.end).pos);
            ProjectPointOnLine(q, a, b, t);
            // Points slightly past a line's end still match it: a parameter of 1.05 is accepted
            // and later clamped to 1, the end vertex, while 1.1 is skipped.
            if (!(t >= -0.075f && t <= 1.075f))
                continue;
            d = PointSegmentDistance(q, a, b);
        }
        if (d < best) {
            best = d;
            bestPrim = i;
            bestT = t;
        }
    }
    if (bestPrim < 0)
        return false;
    const PathPrim &prim = outline->prims.at(bestPrim);
    // The winning parameter is applied to the unmapped outline, which puts the result back into
    // the shape's own coordinates.
    if (prim.kind == PathPrim::Cubic)
        p = CubicBezierPoint(outline->cubicOf(prim, Transform2()), bestT);
    else
        p = Lerp(outline->verts.at(prim.start).pos, outline->verts.at(prim.end).pos,
                 std::clamp(bestT, 0.0f, 1.0f));
    return true;
}

// Cuts the outline into world space pieces in path order: normal cuts, gap pieces and lit pulses
// across gaps. The caller owns what is appended to out. Nothing is appended when there are no tabs
// or the width is not positive.
void Shape::splitAtTabs(QVector<PathShape *> &out, float tabWidth, float cutPower, float pulse)
{
    const float power = tabPowerFraction(cutPower);
    // A pulse as long as the tab would leave no room for a train, so it is halved: width 2 with
    // pulse 2 uses 1.
    if (tabWidth <= pulse)
        pulse /= 2.0f;
    const QVector<Point2> positions = tabPositions(false, false);
    if (positions.isEmpty() || !(tabWidth > 0.0f))
        return;
    // The tab power becomes a duty cycle: power 0.25 with pulse 2 gives 0.5 on and 1.5 off. If
    // either value is 0, the gap stays dark.
    const bool pulses = power > 0.0f && pulse > 0.0f;
    const float on = pulses ? power * pulse : 0.0f;
    const float off = pulses ? pulse - on : 0.0f;
    const Transform2 world = worldTransform();
    const TabOutline outline(this, world, PathShape::flatteningTolerance());
    const QVector<TabOutline::Chain> &chains = outline.chains();
    QVector<QVector<float>> centres(chains.size());
    // A tab belongs to the outline it lies on: one farther than the tab size from it cuts nothing.
    for (Point2 p : positions) {
        const TabOutline::Place at = outline.nearest(world.map(p));
        if (at.chain >= 0 && at.distance <= tabWidth)
            centres[at.chain].append(at.along);
    }
    QVector<PathShape *> pieces;
    QVector<Point2> points;
    QVector<float> powers;
    for (int k = 0; k < chains.size(); ++k) {
        const TabOutline::Chain &chain = chains.at(k);
        const float length = chain.length();
        const QVector<Span> spans = centres.at(k).isEmpty()
            ? QVector<Span>()
            : tabSpans(centres.at(k), tabWidth, length, chain.closed);
        // s is where the next cut starts. A chain of length 100 with one dark tab from 20 to 24
        // gives a cut to 20, a gap piece and a cut from 24 to 100.
        float s = 0.0f;
        auto addCut = [&](float a, float b, bool tab) {
            // A tab at the very start or end of a chain, or two touching tabs, would otherwise
            // produce a cut of no length.
            if (!(b > a))
                return;
            outline.stretch(k, a, b, points, powers);
            pieces.append(pieceOf(*this, points, powers, tab));
        };
        for (const Span &span : spans) {
            addCut(s, span.from, false);
            if (span.to > span.from) {
                QVector<TabSpan> train;
                if (pulses)
                    gapSpans(span.from, span.to, on, off, train);
                else
                    train.append({span.from, span.to, false});
                for (const TabSpan &t : train) {
                    if (t.lit)
                        addCut(t.from, t.to, true);
                    else
                        pieces.append(gapPiece(*this));
                }
            }
            s = span.to;
        }
        addCut(s, length, false);
    }
    // One piece alone means an outline left whole or a single gap, so nothing was split. It is
    // deleted here, as the caller never sees it.
    if (pieces.size() < 2) {
        qDeleteAll(pieces);
        return;
    }
    out += pieces;
}

PathShape *Shape::tabbedPath(float tabWidth, float cutPower, float pulse)
{
    return tabbedDashedPath(tabWidth, cutPower, pulse, 0.0f, 0.0f, 0.0f);
}

// Joins the pieces of splitAtTabs into one new path, which the caller owns. If the split yields
// nothing, the path comes back without any piece appended.
PathShape *Shape::tabbedDashedPath(float tabWidth, float cutPower, float pulse, float on,
                                   float off, float start)
{
    QVector<PathShape *> pieces;
    splitAtTabs(pieces, tabWidth, cutPower, pulse);
    PathShape *out = assembly(*this);
    for (PathShape *piece : pieces) {
        // Only normal cuts are dashed, each with the same start value; gap pieces and lit pulses
        // keep their own pattern. With on at 0, as tabbedPath passes it, no piece is dashed.
        if (!piece->tabPiece && on > 0.0f) {
            PathShape *dashed = piece->dash(on, off, start);
            out->appendPath(*dashed);
            delete dashed;
        } else {
            out->appendPath(*piece);
        }
        delete piece;
    }
    return out;
}

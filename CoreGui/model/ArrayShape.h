#pragma once

#include "ArrayParams.h"
#include "Shape.h"

#include <QVector>

// A virtual array: repeats source shapes that stay in the document on a grid. It is never
// drawn or cut itself; its copies are generated whenever the canvas, the planner or a
// conversion asks for them, and a change of a source marks it out of date.
class ArrayShape : public Shape
{
public:
    ArrayShape();
    ~ArrayShape() override;

    int type() const override { return Kind_VirtualArray; }
    PathShape *toPath() override { return nullptr; }
    bool isClosed() override;
    Shape *clone() const override;
    void updateBounds() override;
    void unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                           bool includeNonOutput, bool includeNonFrame) override;
    bool hitTestRect(const Rect2 &, bool) override { return false; }
    bool hitTestPoint(Point2, float, Shape **, bool) override { return false; }
    void collectSnapPoints(Point2, float, QVector<SnapCandidate> *, int) override {}
    bool isHidden() const override { return true; }
    bool isOutput() const override;
    void markChanged() override {}
    void clearChanged() override {}
    bool isFillable() override { return false; }
    void notifyOwnerArray() override;

    // Rebuilds the shapes to copy and the cell transforms; nothing when up to date unless
    // forced.
    void regenerate(bool force);
    // Fresh copies of the sources in every cell but the first (only selected sources while
    // selectedOnly is set); the caller owns and deletes them.
    QVector<Shape *> instances();
    // The cell transforms, [row][column], cell (0, 0) the identity.
    QVector<QVector<Transform2>> instanceTransforms();

    QVector<Shape *> sources() const { return m_sources; }
    bool hasSource(const Shape *s) const { return m_sources.contains(const_cast<Shape *>(s)); }
    // A companion is a text's path or a bitmap's mask, listed only to be copied with its user.
    // Refuses the array itself and arrays that already repeat this one.
    void addSource(Shape *s, bool notify, bool companion = false);
    // Adds the shapes as direct sources and attaches every source.
    void addSources(const QVector<Shape *> &shapes);
    void attachSources();
    void detachSources();
    bool replaceSource(Shape *oldSource, Shape *newSource, bool notify);
    // Whether any source is left.
    bool removeSource(Shape *s, bool notify);
    // The same placement and parameters, without sources and not generated.
    ArrayShape *copyArray() const;

    ArrayParams params;
    bool outOfDate = true;
    bool selectedOnly = false;
    // The device mirror flags under which the array's directions were last set.
    bool mirrorXAtSetup = false;
    bool mirrorYAtSetup = false;

private:
    bool wouldCycle(const Shape *s) const;
    void appendWithPartner(Shape *s, bool companion);
    void markSourcesChanged(bool notify);
    // The union of the sources' tight boxes, or of their control-point boxes.
    Rect2 sourceBox(bool control) const;

    QVector<Shape *> m_sources;   // not owned; they belong to the document
};

#pragma once

#include "Point2.h"

#include <QtCore/QVector>

struct JobParameters;

// The offset of a frame outline by start-from mode: 0 head minus origin point, 1 user origin
// minus origin point, anything else none.
Point2 dspFrameOffset(const JobParameters &params, const Point2 &head, const Point2 &userOrigin);

// The points a frame visits: the offset outline from the point nearest the head (the first of
// equals), round in list order and back to that point once more.
QVector<Point2> dspFrameRoute(const QVector<Point2> &outline, const Point2 &offset,
                              const Point2 &head);

// The way the head goes for a route (mm): from the head along the route and back to the head.
double dspFrameTravel(const QVector<Point2> &route, const Point2 &head);

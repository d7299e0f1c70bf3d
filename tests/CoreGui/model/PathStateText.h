#pragma once

#include "PathShape.h"

#include <QStringList>

#include <string>

// Every field of both arrays and the start vertex, to compare a path's states exactly.
inline std::string pathState(const PathShape &p)
{
    QStringList out;
    for (const PathVertex &v : p.verts) {
        out << QStringLiteral("v(%1 %2 | %3 %4 | %5 %6 s%7)")
                       .arg(v.pos.x).arg(v.pos.y).arg(v.cp1.x).arg(v.cp1.y).arg(v.cp2.x)
                       .arg(v.cp2.y).arg(v.smooth);
    }
    for (const PathPrim &x : p.prims)
        out << QStringLiteral("%1:%2-%3").arg(x.kind == PathPrim::Line ? "L" : "C").arg(x.start)
                       .arg(x.end);
    out << QStringLiteral("start=%1").arg(p.startV);
    return out.join(QLatin1Char(' ')).toStdString();
}

// The primitives as "start-end" pairs.
inline QString primsText(const PathShape &p)
{
    QStringList out;
    for (const PathPrim &x : p.prims)
        out << QStringLiteral("%1-%2").arg(x.start).arg(x.end);
    return out.join(QLatin1Char(' '));
}

// The vertex positions as "x,y" pairs.
inline QString positionsText(const PathShape &p)
{
    QStringList out;
    for (const PathVertex &v : p.verts)
        out << QStringLiteral("%1,%2").arg(v.pos.x).arg(v.pos.y);
    return out.join(QLatin1Char(' '));
}

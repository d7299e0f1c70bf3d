#pragma once

#include "CutSetting.h"
#include "PathShape.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <ctime>

// Helpers shared by the benchmarks.

// A message handler that drops the planner's timing lines while benchmarks run.
inline void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// The calling thread's processor time in nanoseconds: what other processes on a loaded machine
// run in the meantime is not counted.
inline double threadNanos()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Starts measuring peak resident memory afresh; Linux keeps it per process.
inline void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Peak resident memory since the last reset, in MiB.
inline double peakMemoryMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// A closed regular polygon of lines around centre on the given layer.
inline PathShape *benchPolygon(Point2 centre, float radius, int corners, CutSetting *setting)
{
    auto *p = new PathShape;
    QVector<PathVertex> &v = p->verts.edit();
    QVector<PathPrim> &prims = p->prims.edit();
    for (int i = 0; i < corners; ++i) {
        const float a = 6.2831853f * float(i) / float(corners);
        v.append(PathVertex(centre + Point2(std::cos(a), std::sin(a)) * radius));
        prims.append({PathPrim::Line, i, (i + 1) % corners});
    }
    p->invalidate();
    p->cutSetting = setting;
    return p;
}

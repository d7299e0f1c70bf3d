#pragma once

#include "ThreadLatency.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cstdint>
#include <thread>

#include <unistd.h>

// The time slices of this process's threads named `name` (the system keeps the first 15
// characters of a thread's name).
inline QList<std::int64_t> threadSlicesNamed(const QByteArray &name)
{
    QList<std::int64_t> slices;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.left(15))
            slices.append(TimeSliceNanos(id.toInt()));
    }
    return slices;
}

// Whether this kernel grants slices of choice at all.
inline bool slicesOfChoice()
{
    bool taken = false;
    std::thread([&] { taken = RequestShortTimeSlice(); }).join();
    return taken;
}

// The processor time in milliseconds that this process's threads named `name` have used.
inline std::int64_t threadCpuMsNamed(const QByteArray &name)
{
    std::int64_t ticks = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name.left(15))
            continue;
        QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // After the name in parentheses come the state (field 3) and later utime and stime (14, 15).
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            ticks += fields[11].toLongLong() + fields[12].toLongLong();
    }
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

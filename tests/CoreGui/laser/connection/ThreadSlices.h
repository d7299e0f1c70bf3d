#pragma once

#include "ThreadLatency.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cstdint>
#include <thread>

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

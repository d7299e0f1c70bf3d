#pragma once

#include "FakeJobProtocol.h"

#include <QElapsedTimer>

// A controller for the Move and Laser Files docks: records each call, answers as set.
class FakeDockProtocol : public FakeJobProtocol
{
public:
    bool AdjustFeedOverride(int step) override
    {
        calls << QStringLiteral("feed %1").arg(step);
        return overridesTaken;
    }
    bool AdjustPowerOverride(int step) override
    {
        calls << QStringLiteral("power %1").arg(step);
        return overridesTaken;
    }
    // Two answers: a caller that asks only one of them shows.
    bool SupportsZ() override { return zSupport; }
    bool SupportsZJog() override { return zJogSupport; }
    bool CanFire() override { return true; }
    QByteArray FireCommand(float pct) override { return "FIRE " + QByteArray::number(double(pct)); }
    QByteArray FireOffCommand() override { return "FIRE OFF"; }
    bool SendRawCommand(const QByteArray &command, bool) override
    {
        calls << QString::fromLatin1(command);
        return true;
    }
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override
    {
        calls << QStringLiteral("MoveTo %1 %2 %3 %4 %5").arg(x).arg(y).arg(speed).arg(power).arg(absolute);
        return movesTaken;
    }
    bool MoveToXYZ(float x, float y, float z, float s, float zs, float power, bool absolute) override
    {
        calls << QStringLiteral("MoveToXYZ %1 %2 %3 %4 %5 %6 %7").arg(x).arg(y).arg(z).arg(s).arg(zs).arg(power).arg(absolute);
        return movesTaken;
    }
    bool MoveX(float, float, float, bool) override { return movesTaken; }
    bool MoveY(float, float, float, bool) override { return movesTaken; }

    // Controller files.
    bool HasFileStorage() override { return true; }
    bool FilesByIndex() override { return byIndex; }
    bool CanCalcFileTime() override { return calcTime; }
    bool ListFiles(QVector<FileEntry> &out, bool) override
    {
        calls << QStringLiteral("ListFiles");
        out = files;
        return listOk;
    }
    bool RunFileByIndex(int i) override { return record(QStringLiteral("RunIndex %1").arg(i), runOk); }
    bool RunFileByName(const QByteArray &n) override { return recordName("RunName", n, runOk); }
    bool CalcFileTimeByIndex(int i) override { return record(QStringLiteral("CalcIndex %1").arg(i), calcOk); }
    bool CalcFileTimeByName(const QByteArray &n) override { return recordName("CalcName", n, calcOk); }
    bool DeleteFileByIndex(int i) override
    {
        deleteTimes << clock.elapsed();
        return record(QStringLiteral("DeleteIndex %1").arg(i), deleteFailsAt != deleteTimes.size());
    }
    bool DeleteFileByName(const QByteArray &n) override { return recordName("DeleteName", n, true); }
    bool DeleteAllFiles() override { return record(QStringLiteral("DeleteAll"), true); }

    bool record(const QString &call, bool ok)
    {
        calls << call;
        return ok;
    }
    bool recordName(const char *what, const QByteArray &name, bool ok)
    {
        names << name;
        return record(QLatin1String(what), ok);
    }

    bool overridesTaken = true;
    bool movesTaken = true; // false: a controller that still reports its head but takes no move
    bool zSupport = true;
    bool zJogSupport = true;
    bool byIndex = true;
    bool calcTime = true;
    bool listOk = true;
    bool runOk = true;
    bool calcOk = true;
    int deleteFailsAt = 0; // 1-based call that fails, 0 none
    QVector<FileEntry> files;
    QVector<QByteArray> names;
    QVector<qint64> deleteTimes;
    QElapsedTimer clock;
};

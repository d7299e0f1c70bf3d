#pragma once

#include "ExternalAxisSettings.h"
#include "CutBuilder.h"
#include "JobParameters.h"
#include "RecordingGalvoProtocol.h"

#include <QHash>

// The recording galvo device with external motors: moves are recorded with their arguments,
// settings reads and writes go to two stored records, and the axes stand still once a move's
// polls have run out.
class AxisRecordingProtocol : public RecordingGalvoProtocol
{
public:
    struct Move
    {
        int axis, minSpeed, maxSpeed, accelTime, target;
        bool relative;
    };
    QVector<Move> moves;
    bool acceptsMoves = true;
    // ExternalAxisReady answers false this many times after each move.
    int movingPollsPerMove = 2;
    int movingPolls = 0;
    bool neverReady = false;
    QHash<int, ExternalAxisSettings> stored;  // what the profile holds, by motor
    QHash<int, ExternalAxisSettings> written;
    int position = 0;
    bool positionRead = true;
    // The galvo rotary record and the enable flag as the profile holds them.
    RotarySettings rotary;
    bool rotaryWritten = false;
    bool acceptsRotaryWrite = true;
    int enableWrites = 0;

    bool GetGalvoRotarySettings(RotarySettings &s) override
    {
        s = rotary;
        return rotaryRead;
    }
    bool SetGalvoRotarySettings(const RotarySettings &s) override
    {
        calls << QStringLiteral("SetGalvoRotarySettings");
        if (!acceptsRotaryWrite)
            return false;
        rotary = s;
        rotaryWritten = true;
        return true;
    }
    bool SetRotaryEnabled(bool on) override
    {
        ++enableWrites;
        rotaryOn = on;
        return true;
    }
    int RotaryAxisUnits(int) override { return 2; }

    // Every job: its centre, its shape count, whether it was a slice and the sequence flag.
    struct Job
    {
        Point2 centre;
        int shapes;
        bool rotary;
        bool sequence;
    };
    QVector<Job> jobs;
    // Every job then runs until the test sets stuckBusy false.
    bool holdJobs = false;
    bool BuildJob(CutBuilder *plan, const JobParameters &params, QByteArray &out, bool scramble,
                  const Point2 &centre) override
    {
        if (holdJobs)
            stuckBusy = true;
        jobs.append({centre, plan ? int(plan->output.size()) : 0, params.rotaryMode, JobSequenceActive.load()});
        return Protocol::BuildJob(plan, params, out, scramble, centre);
    }

    bool MoveExternalAxis(int axis, int minSpeed, int maxSpeed, int accelTime, int target,
                          bool relative) override
    {
        calls << QStringLiteral("MoveExternalAxis(%1, %2, %3)").arg(axis).arg(target).arg(relative ? "rel" : "abs");
        if (!acceptsMoves)
            return false;
        moves.append({axis, minSpeed, maxSpeed, accelTime, target, relative});
        position = relative ? position + target : target;
        movingPolls = movingPollsPerMove;
        return true;
    }
    bool GetExternalAxisPosition(int, int, int &p) override
    {
        p = position;
        return positionRead;
    }
    bool ExternalAxisReady() override
    {
        if (neverReady)
            return false;
        if (movingPolls > 0) {
            --movingPolls;
            return false;
        }
        return true;
    }
    bool GetExternalAxisSettings(ExternalAxisSettings &s, int index) override
    {
        if (!stored.contains(index))
            return false;
        s = stored.value(index);
        return true;
    }
    bool SetExternalAxisSettings(const ExternalAxisSettings &s, int index) override
    {
        written[index] = s;
        return true;
    }
};

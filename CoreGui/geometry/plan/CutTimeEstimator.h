#pragma once

#include "PendingMove.h"
#include "Point2.h"
#include "SimMove.h"
#include "SimSettings.h"

#include <QPair>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class CutSetting;
class DeviceProfile;
class PathShape;
class Shape;

// Predicts a cut plan's run time by simulating the head: straight moves through a look-ahead
// planner with per-axis limits, junction-deviation corner speeds and trapezoidal profiles.
// The same motion can be replayed move by move for the job preview.
class CutTimeEstimator
{
public:
    static constexpr int RingSize = 64;
    // Beyond this many moves the estimate keeps no record (about 56 bytes a move) and a replay
    // plans the motion again.
    static constexpr int MaxRecordedMoves = 1 << 21;

    // One move as the estimate timed it, with the speeds its profile needs.
    struct TimedMove
    {
        Point2 start;
        Point2 end;
        float power;
        float time;
        float entrySpeedSq;
        float exitSpeedSq;
        float nominalSpeedSq;
        float acceleration;
        int item;
        int pass;
        int primitive;
    };

    CutTimeEstimator();
    CutTimeEstimator(const CutTimeEstimator &) = delete;
    CutTimeEstimator &operator=(const CutTimeEstimator &) = delete;
    ~CutTimeEstimator();

    void loadSettings(const DeviceProfile *profile);
    float estimate();
    void restart(bool resetTotals);
    bool stepTo(Point2 &start, Point2 &end, float &power, float &fraction);
    bool currentSegmentInfo(int &item, int &pass, int &primitive) const;

    // "m:ss.hh" of a time in seconds, as the estimate logs it.
    static QString formatTime(float seconds);

    SimSettings settings;
    float totalDistance = 0.0f;
    float travelDistance = 0.0f;
    float cutDistance = 0.0f;
    float elapsed = 0.0f;
    float cutTime = 0.0f;
    float travelTime = 0.0f;
    float averageSpeed = 0.0f;
    int segmentCount = 0;
    QVector<QPair<Shape *, CutSetting *>> items;
    QVector<PendingMove> pendingMoves;
    int pendingIndex = 0;
    float accelX = 0.0f;
    float accelY = 0.0f;
    float travelSpeed = 0.0f;
    float cutSpeed = 0.0f;
    int passCount = 1;
    bool gcodeDevice = false;
    bool reverseOddPasses = false;
    bool dspDevice = false;
    bool scanMode = false;
    bool galvoDevice = false;
    bool wobbleMode = false;
    float prevNominalSq = 0.0f;
    Point2 lastPoint;
    Point2 prevDirection;
    Point2 startPoint;
    std::unique_ptr<SimMove[]> moves;
    int readIndex = 0;
    int writeIndex = 0;
    int nextIndex = 1;
    int plannedIndex = 0;
    int completedMoves = 0;
    int itemIndex = 0;
    int passIndex = 0;
    int primIndex = 0;
    int vertexSide = 0;
    float currentMoveTime = 0.0f;
    float targetTime = 0.0f;
    // The item of the move stepTo reported last; -1 when it reported none.
    int reportedItem = -1;
    // When set, estimate() records its moves and a replay (restart(false), stepTo) reads them
    // back instead of planning again; the record stands for the items and settings estimated.
    bool recordMoves = false;

private:
    void resetTraversal();
    void fillRing();
    bool ringEmpty() const { return readIndex == writeIndex; }
    bool ringFull() const { return nextIndex == readIndex; }
    bool itemsDone() const { return itemIndex >= items.size(); }
    // The path of the current item when it is one with primitives.
    PathShape *currentPath() const;
    const CutSetting *setting() const;
    void reachItem(int from);
    void setUpItem();
    void advancePass();
    bool feed();
    void generateScanLine(PathShape *path);
    void generateWobble(PathShape *path);
    bool addMove(Point2 target, float power, float speed, bool laserOn, int item, int pass,
                 int primitive);
    void replan();
    void advanceRead();
    int after(int index) const { return (index + 1) % RingSize; }
    int before(int index) const { return (index + RingSize - 1) % RingSize; }
    float exitSpeedSq(int index) const;
    float moveTime(int index) const;
    float distanceAt(int index, float tau) const;
    bool stepRecorded(Point2 &start, Point2 &end, float &power, float &fraction);

    std::vector<TimedMove> m_recorded;
    bool m_recordValid = false;
    bool m_replaying = false;
    size_t m_replayIndex = 0;
};

#pragma once

#include "CutBuilder.h"
#include "CutLayer.h"
#include "DspCutPlan.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointF>
#include <QtCore/QVector>

#include <initializer_list>

class CutSetting;
class DspXorProtocol;
class PathShape;

// Byte helpers and the planner's record of a small two-layer design, shared by the DSP job tests.

QByteArray bytes(std::initializer_list<int> list);
// A number in the controllers' five-byte absolute form.
QByteArray abs35(qint32 v);

// Splits a job at its command bytes (bit 7 set); operand bytes before any command form a first
// piece of their own, so checks on the command byte fail.
QVector<QByteArray> commands(const QByteArray& job);

// The commands that start with prefix.
QVector<QByteArray> find(const QVector<QByteArray>& cmds, std::initializer_list<int> prefix);

// The cut commands (A0 to AF) among cmds.
QVector<QByteArray> cutCommands(const QVector<QByteArray>& cmds);

// An output path of straight segments at full power, optionally closed and marked as raster
// output.
PathShape* planPath(CutSetting* setting, std::initializer_list<Point2> points, bool closed,
                    bool filled);

// A blue layer of the converted plan cutting at 20 mm/s between 10 and 60 % power (both
// lasers); its priority and plan index are the index given.
DspCutLayer cutLayer(int planIndex = 0);
// A converted path of straight segments at full power.
DspCutPath polyline(int layer, std::initializer_list<QPointF> points, bool closed = false);

// A cut square of 20 mm on layer 0 (blue) and a 10 mm engraved square of five horizontal scan
// lines on layer 1 (red): plan-owned settings and output shapes as the planner leaves them.
struct TwoLayerPlan
{
    TwoLayerPlan();
    ~TwoLayerPlan();

    CutLayer cutRecord{0, QColor(0, 0, 255), 0, false};
    CutLayer scanRecord{1, QColor(255, 0, 0), 0, false};
    CutBuilder builder;
};

// Reads a file of the test data folder; empty when it cannot be read.
QByteArray dspTestData(const char* name);
// Writes the file when ZT_REGEN_GOLDEN is set, so a deliberate format change can be reviewed.
void dspRegenerateTestData(const char* name, const QByteArray& data);

// The job the protocol writes for the two-layer plan, appended to what job held and compared with
// the golden file; job is left with the new job alone. Call under ASSERT_NO_FATAL_FAILURE.
void expectGoldenTwoLayerJob(DspXorProtocol& protocol, const char* golden, QByteArray& job);
// The two-layer plan written plain and scrambled: the scrambled job is the plain one with every
// byte XORed with the protocol's key. Call under ASSERT_NO_FATAL_FAILURE.
void expectScrambledTwoLayerJob(DspXorProtocol& protocol, QByteArray& plain, QByteArray& scrambled);

#pragma once

#include "DspCutPlan.h"
#include "DspCutStream.h"
#include "JobParameters.h"

#include <QtCore/QByteArray>
#include <cstdint>
#include <initializer_list>

// What the Trocen and TopWisdom job writers share: the job origin, the move and cut records
// with their position tracking, when a layer block is due, resume points and the overcut walk.
class DspStreamJobWriter
{
public:
    unsigned cutRecordCount() const { return m_cutRecords; }
    qint64 cutLengthX() const { return m_cutLength[0]; }
    qint64 cutLengthY() const { return m_cutLength[1]; }

    // kind 0 moves (always absolute), 1 cuts; the point in machine um. False when already there.
    bool WriteCut(int kind, qint64 x, qint64 y);

protected:
    // signedNumbers: absolute values carry bits 28-34 in their first byte rather than 28-31.
    DspStreamJobWriter(const DspCutPlan& plan, const JobParameters& options, bool signedNumbers);

    // Starts a job at the end of out: origin from the job parameters less the process offset.
    void beginJob(QByteArray& out, bool processOffset, float offsetX, float offsetY);
    // XORs the job with key; ends the job.
    void endJob(bool scramble, uint8_t key);

    void put(std::initializer_list<int> bytes);
    void num(qint64 value);
    void rel(int value);
    // A layer power in percent, held to 0..100 so it fits the two 7-bit bytes of the field.
    void pwr(float percent);

    // Bounds of the output, moved by the origin, in um.
    void jobBoundsUm(qint64& x, qint64& y, qint64& w, qint64& h) const;
    void vertexUm(const DspCutVertex& v, qint64& x, qint64& y) const;
    bool atLast(qint64 x, qint64 y) const;

    // Resets position, counts and the remembered layer before the body.
    void beginBody();
    // True when shape needs a layer block before it; remembers shape's layer state.
    bool layerChanges(const DspCutLayer& layer, const DspCutPath& shape);
    bool hadLayer() const { return m_hadLayer; }
    // Whether the shape of this index is written at all (resume).
    bool shapeIncluded(int index) const;
    // The first primitive of a pass, or -1 when resuming skips the pass.
    int firstPrim(int index, int pass) const;
    QVector<DspOvercutStep> overcutSteps(const DspCutPath& shape, float overcutMm) const;

    const DspCutPlan& m_plan; // must outlive the writer
    const JobParameters m_opt;
    QByteArray* m_out = nullptr;
    int m_jobStart = 0;
    qint64 m_originUm[2] = {0, 0};
    float m_origin[2] = {0, 0};
    int m_lastImmediatePower = -1;

private:
    const bool m_signed;
    bool m_lastKnown = false;
    qint64 m_last[2] = {0, 0};
    unsigned m_cutRecords = 0;
    qint64 m_cutLength[2] = {0, 0};

    bool m_hadLayer = false;
    const DspCutLayer* m_previous = nullptr;
    bool m_previousExtraPass = false;
    float m_previousAngle = 0.0f;
    bool m_previousImageScan = false;
};

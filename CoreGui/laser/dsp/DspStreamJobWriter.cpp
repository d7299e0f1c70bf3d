#include "DspStreamJobWriter.h"

#include "DspNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

DspStreamJobWriter::DspStreamJobWriter(const DspCutPlan& plan, const JobParameters& options,
                                       bool signedNumbers)
    : m_plan(plan), m_opt(options), m_signed(signedNumbers)
{
}

void DspStreamJobWriter::beginJob(QByteArray& out, bool processOffset, float offsetX,
                                  float offsetY)
{
    m_out = &out;
    m_jobStart = out.size();
    m_origin[0] = m_opt.startX;
    m_origin[1] = m_opt.startY;
    if (processOffset) {
        m_origin[0] -= offsetX;
        m_origin[1] -= offsetY;
    }
    m_originUm[0] = dspRoundUm(m_origin[0]);
    m_originUm[1] = dspRoundUm(m_origin[1]);
}

void DspStreamJobWriter::endJob(bool scramble, uint8_t key)
{
    if (scramble) {
        char* p = m_out->data();
        for (int i = m_jobStart; i < m_out->size(); ++i)
            p[i] = char(uint8_t(p[i]) ^ key);
    }
    m_out = nullptr;
}

void DspStreamJobWriter::put(std::initializer_list<int> bytes)
{
    for (int b : bytes)
        m_out->append(char(b));
}

void DspStreamJobWriter::num(qint64 value)
{
    if (m_signed)
        dspAppendNumber35Signed(*m_out, qint32(value));
    else
        dspAppendNumber35(*m_out, qint32(value));
}

void DspStreamJobWriter::rel(int value)
{
    dspAppendNumber14(*m_out, value);
}

void DspStreamJobWriter::pwr(float percent)
{
    // Not a number is no power: a clamp lets it through.
    const double held = std::isnan(percent) ? 0.0 : std::clamp(double(percent), 0.0, 100.0);
    dspAppendPower(*m_out, dspPowerValue(held));
}

void DspStreamJobWriter::jobBoundsUm(qint64& x, qint64& y, qint64& w, qint64& h) const
{
    bool any = false;
    QRectF bounds = dspPlanBounds(m_plan, any);
    if (any)
        bounds.translate(-m_origin[0], -m_origin[1]);
    x = dspRoundUm(bounds.x());
    y = dspRoundUm(bounds.y());
    w = dspRoundUm(bounds.width());
    h = dspRoundUm(bounds.height());
}

void DspStreamJobWriter::vertexUm(const DspCutVertex& v, qint64& x, qint64& y) const
{
    x = dspRoundUm(v.x) - m_originUm[0];
    y = dspRoundUm(v.y) - m_originUm[1];
}

bool DspStreamJobWriter::atLast(qint64 x, qint64 y) const
{
    return m_lastKnown && x == m_last[0] && y == m_last[1];
}

bool DspStreamJobWriter::WriteCut(int kind, qint64 x, qint64 y)
{
    const qint64 dx = x - m_last[0];
    const qint64 dy = y - m_last[1];
    const DspCutForm form = dspCutForm(m_lastKnown, dx, dy, kind == 0);
    if (form == DspCut_None)
        return false;
    if (kind == 0) {
        put({0x80});
        num(x);
        num(y);
    } else {
        switch (form) {
        case DspCut_Absolute:
            put({0xA0});
            num(x);
            num(y);
            break;
        case DspCut_RelativeXY:
            put({0xA1});
            rel(int(dx));
            rel(int(dy));
            break;
        case DspCut_RelativeX:
            put({0xA2});
            rel(int(dx));
            break;
        case DspCut_RelativeY:
            put({0xA3});
            rel(int(dy));
            break;
        case DspCut_None:
            break;
        }
        m_cutRecords += form == DspCut_Absolute ? 1 : 2;
        if (m_lastKnown) {
            m_cutLength[0] += std::llabs(dx);
            m_cutLength[1] += std::llabs(dy);
        }
    }
    m_last[0] = x;
    m_last[1] = y;
    m_lastKnown = true;
    return true;
}

void DspStreamJobWriter::beginBody()
{
    m_cutLength[0] = m_cutLength[1] = 0;
    m_cutRecords = 0;
    m_lastKnown = false;
    m_hadLayer = false;
    m_previous = nullptr;
    m_previousExtraPass = false;
    m_previousAngle = 0.0f;
    m_previousImageScan = false;
}

bool DspStreamJobWriter::layerChanges(const DspCutLayer& layer, const DspCutPath& shape)
{
    const bool extraPass = layer.subLayerIndex > 0;
    if (m_previous == &layer && extraPass == m_previousExtraPass
        && shape.scanAngleDeg == m_previousAngle && shape.imageScan == m_previousImageScan)
        return false;
    m_hadLayer = m_previous != nullptr;
    m_previous = &layer;
    m_previousExtraPass = extraPass;
    m_previousAngle = shape.scanAngleDeg;
    m_previousImageScan = shape.imageScan;
    return true;
}

bool DspStreamJobWriter::shapeIncluded(int index) const
{
    return !(m_opt.resume && index < m_opt.resumeShape);
}

int DspStreamJobWriter::firstPrim(int index, int pass) const
{
    if (!m_opt.resume || index != m_opt.resumeShape)
        return 0;
    if (pass < m_opt.resumePass)
        return -1;
    return pass == m_opt.resumePass ? std::max(m_opt.resumePrim, 0) : 0;
}

QVector<DspOvercutStep> DspStreamJobWriter::overcutSteps(const DspCutPath& shape,
                                                         float overcutMm) const
{
    return dspOvercutSteps(shape, double(overcutMm) * 1000.0,
                           [this](const DspCutVertex& v, qint64& x, qint64& y) {
                               vertexUm(v, x, y);
                           });
}

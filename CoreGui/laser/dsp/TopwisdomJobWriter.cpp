#include "TopwisdomJobWriter.h"

#include "DspNumbers.h"

#include <algorithm>
#include <cmath>

TopwisdomJobWriter::TopwisdomJobWriter(const TopwisdomJobConfig& config, const DspCutPlan& plan,
                                       const JobParameters& options)
    : DspStreamJobWriter(plan, options, true), m_cfg(config)
{
}

int TopwisdomJobWriter::checkValue(const QByteArray& job)
{
    int c = 0xEF;
    for (int i = kCheckStart; i < job.size() - 4; ++i)
        c ^= uint8_t(job.at(i));
    return c;
}

void TopwisdomJobWriter::generate(QByteArray& out, bool scramble)
{
    beginJob(out, m_cfg.enableProcessOffset, m_cfg.processOffsetX, m_cfg.processOffsetY);
    put({0xE2, 0, 0, 0, 0, 0, 0xE2, 0x01});
    m_out->append("ZentrelX", kNameLength);
    put({0x00, 0xC5, 0x00, 0x00});

    WriteJobHeader();
    WriteCutBody();

    int c = 0xEF;
    for (int i = m_jobStart + kCheckStart; i < m_out->size(); ++i)
        c ^= uint8_t(m_out->at(i));
    put({0xE3, 0x02, c >> 7, c & 0x7F});

    // The length counts everything but the first 20 bytes; its first group holds bits 28-34.
    QByteArray length;
    dspAppendNumber35Signed(length, qint32(m_out->size() - m_jobStart - 20));
    m_out->replace(m_jobStart + kLengthOffset, 5, length);
    endJob(scramble, m_cfg.key);
}

void TopwisdomJobWriter::WriteJobHeader()
{
    qint64 x, y, w, h;
    jobBoundsUm(x, y, w, h);
    const qint64 sx = m_opt.flipX ? -w : w;
    const qint64 sy = m_opt.flipY ? -h : h;
    put({0xE3, 0x01, 0x00, 0x02});
    num(-sx);
    put({0xE3, 0x01, 0x01, 0x02});
    num(-sy);
    put({0xE3, 0x01, 0x00, 0x02});
    num(sx);
    put({0xE3, 0x01, 0x01, 0x02});
    num(sy);
    m_out->append(QByteArray(9, '\0'));
    put({0xE3, 0x03, 0x00, 0x00, 0xE0, 0x12, 0x00, 0x22, 0x0E});
    m_out->append(QByteArray(19, '\0'));
    put({0x0E});
    m_out->append(QByteArray(37, '\0'));
    put({0xDD, 0x00, 0x00});
    switch (m_opt.originMode) {
    case 0: put({0xD1, 0x12}); break;
    case 1: put({0xD1, 0x11}); break;
    case 2: put({0xD1, 0x19}); break;
    default: break;
    }
    put({0xD1, 0x00});
    put({0xE0, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    put({0xE0, 0x0C, 0, 0, 0, 0, 0, 0xE0, 0x0E, 0x00});
    put({0xE0, 0x04, 0x00, 0x01, 0x00, 0x01});
    num(w);
    num(h);
    put({0xE0, 0x06});
    num(x);
    put({0xE0, 0x07});
    num(x + w);
    put({0xE0, 0x08});
    num(y);
    put({0xE0, 0x09});
    num(y + h);
    put({0xE0, 0x0A, (m_opt.flipY ? 0 : 2) + (m_opt.flipX ? 0 : 1)});
    // Anchor indexes outside 0..2 would make a meaningless placement.
    const int first = std::clamp(m_opt.anchorX, 0, 2);
    const int second = std::clamp(m_opt.anchorY, 0, 2);
    put({0xE0, 0x0B, first + 3 * second});
}

void TopwisdomJobWriter::writeLayerBlock(const DspCutLayer& layer, const DspCutPath& shape)
{
    const DspSubLayer& s = layer.main;
    if (hadLayer())
        put({0xE0, 0x00});
    const int n = layer.planIndex >= 0 ? (layer.planIndex & 0xFF) : 255;
    put({0xCD, 0x01, dspLayerScanMode(layer, shape), 0xE0, 0x11});
    rel(n);
    const quint32 rgb = layer.colorRgb;
    put({0, int((rgb & 0xFF) >> 2), 0, int(((rgb >> 8) & 0xFF) >> 2), 0,
         int(((rgb >> 16) & 0xFF) >> 2)});
    put({0xC5, 0x02});
    num(dspRoundUm(s.speedMmS));
    put({0xC5, 0x04, 0x00, 0x00, 0x18, 0x35, 0x00});
    put({0xC0, 0x01});
    pwr(s.minPower);
    put({0xC0, 0x02});
    pwr(s.maxPower);
    const int blower = (s.runBlower ? 1 : 0) + (s.autoBlower ? 2 : 0);
    put({0xC0, 0x08, 0, 0, 0xC0, 0x03, 0, 0, 0xC0, 0x04, blower, 0});
    put({0xC0, 0x05, 0, 0, 0xC0, 0x06, 0, 0, 0xC0, 0x09, 0, 0});
}

void TopwisdomJobWriter::writeImmediatePower(float fraction)
{
    // Not raised to the minimum of layer powers; held to the 14-bit field.
    const int v = int(std::clamp(std::round(double(fraction) * 16383.0), 0.0, 16383.0));
    if (v == m_lastImmediatePower)
        return;
    put({0xC1});
    rel(v);
    put({0xC2});
    rel(v);
    m_lastImmediatePower = v;
}

void TopwisdomJobWriter::writeShape(int index, const DspCutPath& shape)
{
    if (!shapeIncluded(index) || !dspPathIsUsable(m_plan, shape))
        return;
    const DspCutLayer& layer = m_plan.layers[shape.layer];
    const DspSubLayer& s = layer.main;
    if (layerChanges(layer, shape))
        writeLayerBlock(layer, shape);
    const bool immediatePowers = shape.imageScan && dspPathHasVariablePower(shape);
    m_lastImmediatePower = -1;

    for (int p = 0; p < s.numPasses; ++p) {
        const int startPrim = firstPrim(index, p);
        if (startPrim < 0)
            continue;
        for (int j = startPrim; j < shape.prims.size(); ++j) {
            const DspCutPrim& prim = shape.prims[j];
            qint64 sx, sy, ex, ey;
            vertexUm(shape.vertices[prim.start], sx, sy);
            vertexUm(shape.vertices[prim.end], ex, ey);
            if (!atLast(sx, sy)) {
                WriteCut(0, sx, sy);
                // An image scan marks only its first move.
                if (!shape.imageScan || (j == 0 && p == 0))
                    put({0x82, 0x00, 0x00});
            }
            if (immediatePowers && (ex != sx || ey != sy))
                writeImmediatePower(shape.vertices[prim.end].powerFraction);
            WriteCut(1, ex, ey);
        }
    }
    if (s.overcutMm > 0.0f && shape.closed && s.numPasses > 0) {
        for (const DspOvercutStep& step : overcutSteps(shape, s.overcutMm)) {
            WriteCut(0, step.startX, step.startY);
            WriteCut(1, step.endX, step.endY);
        }
    }
}

void TopwisdomJobWriter::WriteCutBody()
{
    beginBody();
    for (int i = 0; i < m_plan.paths.size(); ++i)
        writeShape(i, m_plan.paths[i]);
    put({0xE0, 0x00, 0xD0});
}

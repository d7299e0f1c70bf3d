/*
 * Encodes a cut plan as one Trocen byte stream. generate() fixes the layout: start bytes, feeder
 * values, bounds header, cut body, preview, layer table. The body goes path by path, with a layer
 * block in front of a path whenever the layer settings change. The record count is known only
 * after the last cut, so it is patched back into the start, and the checksum is taken after that.
 * All steps append to the same buffer, so their order is the order of the bytes.
 */
#include "TrocenJobWriter.h"

#include "DspCutStream.h"
#include "DspLog.h"
#include "DspNumbers.h"
#include "DspPreviewPalette.h"
#include "FeederSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {


// A value of a 14-bit field, held to what the field can carry; not a number is 0.
int field14(double value)
{
    // The test for not a number comes first because clamp would pass it through, and converting it
    // to int is undefined. 20000 becomes 16383 and -3 becomes 0.
    return std::isnan(value) ? 0 : int(std::clamp<double>(value, 0.0, 16383.0));
}

// A layer power in tenths of a percent, held to 0-100 %.
int power10(float percent)
{
    // Tenths are cut, not rounded: 45.67 % gives 456.
    return std::isnan(percent) ? 0 : field14(std::trunc(std::clamp(double(percent), 0.0, 100.0) * 10.0));
}

} // namespace

void trocenFeederValues(const JobParameters& opt, qint64& repeat, qint64& feedUm, qint64& delayMs)
{
    // Zeroed first, so the early return below leaves a complete set of values for a job without
    // feeder.
    repeat = feedUm = delayMs = 0;
    // The fields are unsigned on the wire: a negative number would reach the controller as a
    // wait or feed of billions. No feed distance, or none that fits, means no feeder at all.
    qint32 um = 0;
    // The negated comparison also turns away a distance that is not a number.
    if (!opt.Feeder_Enable || !(opt.feedDistance > 0.0f) || !dspMicrometres(opt.feedDistance, um))
        return;
    feedUm = qint64(double(opt.feedDistance) * 1000.0 + 0.5);
    repeat = std::clamp(opt.Feeder_RepeatCount, 0, FeederSettings::MaxRepeatCount);
    const double seconds = double(opt.Feeder_FeedDelay);
    // A wait that is negative or not a number fails this test and stays 0. The limit is applied
    // before the conversion to an integer; 1.5 s gives 1500.
    if (seconds > 0.0)
        delayMs = qint64(std::min(seconds, double(FeederSettings::MaxFeedDelaySecs)) * 1000.0 + 0.5);
}

TrocenJobWriter::TrocenJobWriter(const TrocenJobConfig& config, const DspCutPlan& plan,
                                 const JobParameters& options)
    : DspStreamJobWriter(plan, options, false), m_cfg(config)
{
}

// Takes 0xRRGGBB and keeps the top bits of each channel, one byte each: 0xFF8040 is written as 31,
// 32, 8.
void TrocenJobWriter::color(quint32 rgb)
{
    // Red 5 bits, green 6 bits, blue 5 bits.
    put({int((rgb >> 19) & 0x1F), int((rgb >> 10) & 0x3F), int((rgb >> 3) & 0x1F)});
}

void TrocenJobWriter::generate(QByteArray& out, bool scramble)
{
    beginJob(out, m_cfg.enableProcessOffset, m_cfg.processOffsetX, m_cfg.processOffsetY);

    // Eight bytes stand before the five zeros, and WriteCutBody overwrites those zeros at offset
    // 8. Changing the length of this start means changing that offset too.
    put({0xD8, 0x12, 0xD8, 0x00, 0xD4, 0x01, 0xE8, 0x05, 0, 0, 0, 0, 0});
    qint64 repeat = 0, feed = 0, delay = 0;
    trocenFeederValues(m_opt, repeat, feed, delay);
    put({0xE8, 0x06});
    num(repeat);
    num(feed);
    put({0xE8, 0x10});
    num(delay);
    put({0xE8, 0x16, 0, 0, 0, 0, 0});

    WriteJobHeader();
    WriteCutBody();
    WritePreview();
    WriteLayerTable();
    put({0xD0});
    // Scrambling is asked for last, so the count patch and the checksum work on plain bytes.
    endJob(scramble, m_cfg.key);
}

void TrocenJobWriter::WriteJobHeader()
{
    qint64 x, y, w, h;
    jobBoundsUm(x, y, w, h);
    const bool fx = m_opt.flipX, fy = m_opt.flipY;

    put({0xE8, 0x09});
    num(m_originUm[0]);
    num(m_originUm[1]);
    // E8 03 and E8 07 carry opposite corners, exchanged along each flipped axis: with x 1000 and w
    // 5000, flipX sends 6000 here and 1000 in E8 07. E8 11 and E8 12 keep the lowest and highest
    // corner whatever the flips.
    put({0xE8, 0x03});
    num(fx ? x + w : x);
    num(fy ? y : y + h);
    put({0xE8, 0x07});
    num(fx ? x : x + w);
    num(fy ? y + h : y);
    put({0xE8, 0x11});
    num(x);
    num(y);
    put({0xE8, 0x12});
    num(x + w);
    num(y + h);
    put({0xE8, 0x04, 0x00, 0x01, 0x00, 0x01});
    num(w);
    num(h);
    put({0xE8, 0x18});
    num(w);
    num(h);
    put({0xE8, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    put({0xE8, 0x14, 0x00, 0xE8, 0x19, 0x00});
    put({0xE8, 0x15});
    num(x);
    num(x + w);
    // Anchor indexes outside 0..2 would push the byte into the command range.
    const int first = std::clamp(m_opt.anchorX, 0, 2);
    const int second = std::clamp(m_opt.anchorY, 0, 2);
    // Anchor cell times 8, plus the flip bits and a base of 9. The centre anchor (1, 1) without
    // flips gives 4 * 8 + 2 + 9 = 43; the range is 9 to 76.
    const int placement = (second * 3 + first) * 8 + (fy ? 0 : 2) + (fx ? 1 : 0) + 9;
    put({0xE8, 0x17, placement, 0, 0, 0, 0, 0});
}

void TrocenJobWriter::WritePowers(const DspSubLayer& sub)
{
    if (sub.enableLaser1) {
        put({0xC9, 0x01});
        pwr(sub.minPower);
        put({0xC9, 0x02});
        pwr(sub.maxPower);
    } else {
        put({0xC9, 0x00, 0x00, 0x00});
    }
    // The second laser needs both the layer's switch and the device's. A laser that is off still
    // gets a record, with zeros.
    if (sub.enableLaser2 && m_cfg.laser2Enabled) {
        put({0xCD, 0x01});
        pwr(sub.minPower2);
        put({0xCD, 0x02});
        pwr(sub.maxPower2);
    } else {
        put({0xCD, 0x00, 0x00, 0x00});
    }
}

void TrocenJobWriter::WriteImmediatePower(float fraction)
{
    const int v = field14(std::round(double(fraction) * 16383.0));
    // C6 is written only when the value changes, C7 at each call. A fraction of 0.5 gives 8192;
    // the same fraction again writes C7 alone.
    if (v != m_lastImmediatePower) {
        put({0xC6});
        rel(v);
    }
    put({0xC7});
    rel(v);
    m_lastImmediatePower = v;
}

void TrocenJobWriter::writeLayerBlock(const DspCutLayer& layer, const DspCutPath& shape)
{
    const DspSubLayer& s = layer.main;
    // Closes the previous layer's block; WriteCutBody closes the last one.
    if (hadLayer())
        put({0xE8, 0x00});
    // Numbers on the wire start at 1. A layer without a plan index gets 0, and WriteLayerTable has
    // no entry for it.
    const int n = layer.planIndex >= 0 ? ((layer.planIndex + 1) & 0xFF) : 0;
    put({0xCB, 0x01, dspLayerScanMode(layer, shape), 0xCB, 0x02});
    rel(n);
    put({0xCB, 0x01, 0x10, 0xCB, 0x01, s.runBlower ? 0x13 : 0x12});
    put({0xC8, 0x02});
    num(dspRoundUm(s.speedMmS));
    put({0xC8, 0x03});
    if (s.enablePPI)
        num(s.PPI);
    else
        put({0, 0, 0, 0, 0});
    WritePowers(s);
    put({0xCC, 0x12});
    num(s.enableCutThroughStart ? std::llround(double(s.startDelayMs) * 1000.0) : 0);
    put({0xCC, 0x13});
    num(s.enableCutThroughEnd ? std::llround(double(s.endDelayMs) * 1000.0) : 0);
}

void TrocenJobWriter::moveWithinShape(qint64 x, qint64 y, bool extraPass, bool cutWritten)
{
    if (atLast(x, y))
        return;
    // The first move of a shape has no cut behind it to close, so it writes only the D6 after the
    // move. writeShape adds the closing D6 after the last cut.
    if (cutWritten && extraPass)
        put({0xD6});
    WriteCut(0, x, y);
    if (extraPass)
        put({0xD6});
}

void TrocenJobWriter::writeShape(int index, const DspCutPath& shape)
{
    if (!shapeIncluded(index) || !dspPathIsUsable(m_plan, shape))
        return;
    const DspCutLayer& layer = m_plan.layers[shape.layer];
    const DspSubLayer& s = layer.main;
    const bool extraPass = layer.subLayerIndex > 0;
    if (layerChanges(layer, shape))
        writeLayerBlock(layer, shape);
    const bool immediatePowers = shape.imageScan && dspPathHasVariablePower(shape);
    // field14 never returns a negative number, so the first power of each shape is sure to write
    // its C6.
    m_lastImmediatePower = -1;

    bool cutWritten = false;
    for (int p = 0; p < s.numPasses; ++p) {
        const int startPrim = firstPrim(index, p);
        if (startPrim < 0)
            continue;
        for (int j = startPrim; j < shape.prims.size(); ++j) {
            const DspCutPrim& prim = shape.prims[j];
            qint64 sx, sy, ex, ey;
            vertexUm(shape.vertices[prim.start], sx, sy);
            vertexUm(shape.vertices[prim.end], ex, ey);
            const float fraction = shape.vertices[prim.end].powerFraction;
            // The travel to the start of a primitive gets the power of that primitive's end
            // vertex, written ahead of the move.
            if (!atLast(sx, sy)) {
                if (immediatePowers)
                    WriteImmediatePower(fraction);
                moveWithinShape(sx, sy, extraPass, cutWritten);
            }
            if (immediatePowers && (ex != sx || ey != sy))
                WriteImmediatePower(fraction);
            // WriteCut must stay left of the ||: the other way round, a true cutWritten would skip
            // the call and lose the later cuts.
            cutWritten = WriteCut(1, ex, ey) || cutWritten;
        }
    }
    // The overcut follows once after all passes, and only on closed shapes.
    if (s.overcutMm > 0.0f && shape.closed && s.numPasses > 0) {
        for (const DspOvercutStep& step : overcutSteps(shape, s.overcutMm)) {
            moveWithinShape(step.startX, step.startY, extraPass, cutWritten);
            cutWritten = WriteCut(1, step.endX, step.endY) || cutWritten;
        }
    }
    if (extraPass && cutWritten)
        put({0xD6});
}

void TrocenJobWriter::WriteCutBody()
{
    beginBody();
    for (int i = 0; i < m_plan.paths.size(); ++i)
        writeShape(i, m_plan.paths[i]);
    put({0xE8, 0x00});

    // The record count goes into the five bytes behind E8 05 at the start.
    QByteArray count;
    dspAppendNumber35(count, qint32(cutRecordCount()));
    m_out->replace(m_jobStart + 8, 5, count);

    // Summed after the count is patched in, because the range starts at offset 4 and so includes
    // the count. The first four bytes and the checksum record itself are left out.
    quint32 sum = 0;
    for (int i = m_jobStart + 4; i < m_out->size(); ++i)
        sum += uint8_t(m_out->at(i));
    put({0xD8, 0x10});
    num(qint64(sum));
}

void TrocenJobWriter::WritePreview()
{
    DspPreviewPalette palette;
    // Colours are counted on the large picture only; the small one is indexed with the same
    // palette, so one colour list serves both.
    const int n = palette.countColors(m_cfg.previewLarge, 127);
    qCDebug(lcDsp) << "NumColors:" << n;
    put({0xD9, 0xD1});
    for (QRgb c : palette.colors())
        color(c & 0xFFFFFF);
    put({0xD2});
    m_out->append(palette.toIndexed(m_cfg.previewLarge, kPreviewLarge, kPreviewLarge));
    put({0xD3});
    m_out->append(palette.toIndexed(m_cfg.previewSmall, kPreviewSmall, kPreviewSmall));
    put({0xDE});
}

void TrocenJobWriter::WriteLayerTable()
{
    for (const DspCutLayer& layer : m_plan.layers) {
        if (layer.planIndex < 0)
            continue;
        const DspSubLayer& s = layer.main;
        // Type 3 gets two entries under the same layer number, the first with scan flag 0 and the
        // second with 1.
        const int entries = s.type == 3 ? 2 : 1;
        for (int e = 0; e < entries; ++e) {
            const bool grey = s.type == 4 && layer.ditherMode == 9;
            const bool scanFlag = (s.type == 1 || s.type == 4 || e == 1) && !grey;
            put({0xDD, 0x00});
            rel(field14(layer.planIndex + 1));
            put({0xDD, 0x07, scanFlag ? 1 : 0});
            put({0xDD, 0x01});
            color(layer.colorRgb);
            put({0xDD, 0x02});
            // Speed in tenths of a mm/s: 250.5 becomes 2505, and anything above 1638.3 mm/s is
            // held at 16383.
            rel(field14(std::round(double(s.speedMmS) * 10.0)));
            if (grey)
                put({0xDD, 0x18, 0x00});
            const bool laser2 = s.enableLaser2 && m_cfg.laser2Enabled;
            put({0xDD, 0x03});
            // Maximum comes before minimum here, the reverse of WritePowers.
            rel(s.enableLaser1 ? power10(s.maxPower) : 0);
            put({0xDD, 0x04});
            rel(s.enableLaser1 ? power10(s.minPower) : 0);
            put({0xDD, 0x05});
            rel(laser2 ? power10(s.maxPower2) : 0);
            put({0xDD, 0x06});
            rel(laser2 ? power10(s.minPower2) : 0);
            put({0xDD, 0x13, 0, 0, 0xDD, 0x14, 0, 0, 0xDD, 0x15, 0, 0, 0xDD, 0x16, 0, 0});
            if (grey)
                put({0xDD, 0x17, 0, 0});
            put({0xDD, 0x7F});
        }
    }
}

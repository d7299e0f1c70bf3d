/*
 * Encodes a cut plan as a Ruida job: a header with bounds, a table of layers, the stream of moves
 * and power changes, and a footer. generate() sets up the shared state and runs these four steps
 * in a fixed order, since the header computes the job bounds used by the later steps and the cut
 * stream adds up the travel that the footer reports. Within the stream, the writer remembers the
 * last position, Z, U and head offset, so that each shape writes only what has changed.
 * Coordinates are whole micrometres relative to the job origin. Scrambling is applied at the very
 * end, over the finished bytes.
 */
#include "RuidaJobWriter.h"

#include "DspCutStream.h"
#include "DspNumbers.h"
#include "RuidaBoardTable.h"
#include "RuidaScramble.h"

#include <algorithm>
#include <cmath>

namespace {

// The 10-micrometre form of header and layer records.
qint64 um10(double mm)
{
    // Rounds to hundredths of a millimetre and returns micrometres: 12.346 mm gives 1235
    // hundredths, so 12350.
    return qint64(std::llround(mm * 100.0)) * 10;
}

// A right or top edge: the rounded parts are added, not the sum rounded.
qint64 um10Edge(double pos, double size)
{
    // Keeps the edge equal to um10(pos) + um10(size). With 0.004 for both, each part rounds to 0
    // and so does the edge, whereas the rounded sum 0.008 would give 10.
    return (qint64(std::llround(pos * 100.0)) + qint64(std::llround(size * 100.0))) * 10;
}

// The writers hold every value to its wire field: a power past 0..100 % would wrap the 14-bit
// power word (150 % reads as 50 %, -10 % as 90 %), a negative speed or dwell is read as a huge one.
float heldPercent(float percent)
{
    // The negated comparison also catches a value that is not a number, which would pass a plain
    // "percent <= 0" test.
    if (!(percent > 0.0f))
        return 0.0f;
    return std::min(percent, 100.0f);
}

double heldFraction(double fraction)
{
    if (!(fraction > 0.0))
        return 0.0;
    return std::min(fraction, 1.0);
}

// Micrometres per second, held to 20 up to 20000000. Zero, negative and not-a-number speeds all
// become the slowest, so an explicit speed never turns into the 0 that WriteLayerBlock writes for
// the default speed.
qint64 speedUm(float speedMmS)
{
    constexpr float slowest = 0.02f;
    constexpr float fastest = 20000.0f;
    return dspRoundUm(speedMmS > slowest ? std::min(speedMmS, fastest) : slowest);
}

// Milliseconds to whole microseconds, 2.5 giving 2500. The limit is applied before rounding, so an
// infinite time ends at the largest value and does not overflow the conversion.
qint64 dwellUs(float milliseconds)
{
    constexpr double longest = 2147483647.0; // the number field's largest microseconds
    if (!(milliseconds > 0.0f))
        return 0;
    return std::llround(std::min(double(milliseconds) * 1000.0, longest));
}

} // namespace

RuidaJobWriter::RuidaJobWriter(const RuidaJobConfig& config, const DspCutPlan& plan,
                               const JobParameters& options)
    : m_cfg(config), m_plan(plan), m_opt(options)
{
}

bool RuidaJobWriter::extended() const
{
    return RuidaBoardTable::isExtended(m_cfg.boardType);
}

void RuidaJobWriter::put(std::initializer_list<int> bytes)
{
    for (int b : bytes)
        m_out->append(char(b));
}

// Appends a number in five bytes. The value is cut to 32 bits first.
void RuidaJobWriter::num(qint64 value)
{
    dspAppendNumber35(*m_out, qint32(value));
}

// For short relative moves only; moveTo uses it when dspCutForm has picked a relative form.
void RuidaJobWriter::rel(int value)
{
    dspAppendNumber14(*m_out, value);
}

void RuidaJobWriter::pwr(int value)
{
    dspAppendPower(*m_out, value);
}

// Converts percent to 0..16383: 20 % gives 3277 and 100 % gives 16383. An explicit power is at
// least 16, even at 0 %, which keeps it apart from the 0 that stands for the default.
int RuidaJobWriter::powerValue(float percent, bool useDefault) const
{
    if (useDefault)
        return 0;
    const int v = int(std::lround(heldPercent(percent) * 163.83));
    return std::max(v, 16);
}

// Brings the delay into range in place and returns whether it was already there. Infinite and
// not-a-number values become 0 and return false.
bool RuidaJobConfig::boundJobDelay(float &seconds)
{
    const float held = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, kMaxJobDelayS) : 0.0f;
    const bool kept = held == seconds;
    seconds = held;
    return kept;
}

void RuidaJobWriter::writeDelay(float seconds)
{
    RuidaJobConfig::boundJobDelay(seconds);
    // One dwell record per 10 s at most.
    qint64 n = qint64(std::llround(double(seconds) * 1000000.0));
    // For n = 12500000 this writes records of 10000000 and 2500000. A delay of 0 writes nothing.
    while (n > 0) {
        const qint64 part = std::min<qint64>(n, 10000000);
        put({0xC6, 0x11});
        num(part);
        n -= part;
    }
}

// Appends one complete job to the buffer. All running state is reset here, so the object can
// generate again without carrying over positions or offsets.
void RuidaJobWriter::generate(QByteArray& out, bool scramble)
{
    m_out = &out;
    // The buffer may already hold bytes; the checksum and the scrambling start from here and leave
    // them alone.
    m_jobStart = out.size();
    m_origin[0] = m_opt.startX;
    m_origin[1] = m_opt.startY;
    m_currentZ = m_currentU = 0;
    m_laser2Offset[0] = m_laser2Offset[1] = 0.0f;
    m_laser2Enabled = false;
    // With one laser, the second stays disabled with a zero offset whatever the configuration
    // says, and the code below relies on that.
    if (m_cfg.laserCount > 1) {
        m_laser2Enabled = m_cfg.laser2Enabled;
        if (m_cfg.laser2OffsetEnabled) {
            m_laser2Offset[0] = m_cfg.laser2OffsetX;
            m_laser2Offset[1] = m_cfg.laser2OffsetY;
        }
    }
    // One layer with its own frequency is enough to make WriteLayerTable write a frequency for
    // each listed layer on boards that take that record; layers without their own get the
    // controller's.
    m_frequencyOverride = std::any_of(m_plan.layers.begin(), m_plan.layers.end(),
                                      [](const DspCutLayer& l) { return l.main.overrideFrequency; });

    switch (m_opt.originMode) {
    case 0: put({0xD8, 0x12}); break;
    case 1: put({0xD8, 0x11}); break;
    case 2: put({0xD8, 0x10}); break;
    default: break;
    }
    if (extended()) {
        if (m_opt.originMode == 2)
            put({0xE6, 0x01});
        put({0xF0, 0xF1, 0x02, 0x00});
        if (m_opt.Feeder_Enable)
            put({0xF1, 0x04, 0x00});
    }
    if (m_cfg.boardType == 11)
        put({0xCA, 0x30, 0x67, 0x10});
    put({0xD8, 0x00});

    // The order matters: the header sets m_jobBounds for the two steps after it, and the cut
    // stream fills m_cutTravel for the footer.
    WriteJobHeader();
    WriteLayerTable();
    WriteCutStream();
    WriteJobFooter();

    // Comes last because the footer sums the plain bytes.
    if (scramble) {
        char* p = out.data();
        for (int i = m_jobStart; i < out.size(); ++i)
            p[i] = char(ruidaScrambleByte(m_cfg.magic, uint8_t(p[i])));
    }
    m_out = nullptr;
}

void RuidaJobWriter::WriteJobHeader()
{
    bool any = false;
    QRectF bounds;
    for (const DspCutPath& path : m_plan.paths)
        bounds = dspUnite(bounds, path.bounds, any);
    // Without output shapes the job covers an empty rectangle at the origin.
    m_jobBounds = any ? bounds.translated(-m_origin[0], -m_origin[1]) : QRectF();
    const QRectF& b = m_jobBounds;

    float processOffset[2] = {0, 0};
    if (m_cfg.enableProcessOffset) {
        processOffset[0] = m_cfg.processOffsetX;
        processOffset[1] = m_cfg.processOffsetY;
    }

    if (extended()) {
        put({0xE7, 0x06});
        // Each of the three branches follows the command with ten operand bytes, two numbers'
        // worth, so the record keeps its length with or without a feeder. The last but one also
        // adds a second record with the feed distance.
        if (m_opt.Feeder_Enable && m_opt.Feeder_FeedFirst) {
            num(m_opt.Feeder_RepeatCount);
            put({0, 0, 0, 0, 0});
        } else if (m_opt.Feeder_Enable) {
            // Millimetres to micrometres, cut off and not rounded: 12.5 gives 12500.
            const qint64 d = qint64(double(m_opt.feedDistance) * 1000.0);
            num(m_opt.Feeder_RepeatCount);
            num(d);
            put({0xE7, 0x09});
            num(d);
        } else {
            put({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        }
        put({0xE7, 0x38, (m_opt.Feeder_Enable && m_opt.Feeder_FeedPause) ? 1 : 0});
    }

    put({0xE7, 0x03});
    num(um10(b.x() - m_laser2Offset[0]));
    num(um10(b.y() - m_laser2Offset[1]));
    put({0xE7, 0x07});
    num(um10Edge(b.x(), b.width()));
    num(um10Edge(b.y(), b.height()));
    if (extended()) {
        put({0xE7, 0x50});
        num(um10(b.x() - processOffset[0]));
        num(um10(b.y() - processOffset[1]));
        put({0xE7, 0x51});
        num(um10Edge(b.x(), b.width()));
        num(um10Edge(b.y(), b.height()));
    }
    put({0xE7, 0x04, 0x00, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    if (m_cfg.boardType != 2)
        put({0xE7, 0x05, 0x00});
}

// Bounds of one layer's shapes relative to the job origin. A layer without shapes takes the bounds
// of the whole job, and a layer cut by laser 2 alone is shifted back by that laser's offset.
QRectF RuidaJobWriter::layerBounds(int layerIndex, const DspCutLayer& layer) const
{
    bool any = false;
    QRectF bounds;
    for (const DspCutPath& path : m_plan.paths) {
        if (path.layer == layerIndex)
            bounds = dspUnite(bounds, path.bounds, any);
    }
    QRectF result = any ? bounds.translated(-m_origin[0], -m_origin[1]) : m_jobBounds;
    if (!layer.main.enableLaser1 && layer.main.enableLaser2)
        result.translate(-m_laser2Offset[0], -m_laser2Offset[1]);
    return result;
}

void RuidaJobWriter::WriteLayerTable()
{
    if (m_cfg.boardType == 1 || m_cfg.boardType == 2)
        return;
    for (int i = 0; i < m_plan.layers.size(); ++i) {
        const DspCutLayer& layer = m_plan.layers[i];
        // Only main layers get an entry; the extra sub-layers have their settings written in the
        // cut stream by WriteLayerBlock.
        if (layer.subLayerIndex > 0)
            continue;
        // Layer numbers are operand bytes; anything from 32 up (a low byte of 0x80 or more
        // included) ends the table rather than writing a byte that reads as a command.
        const int L = layer.priority & 0xFF;
        if (L >= 32)
            break;
        const DspSubLayer& s = layer.main;
        put({0xC9, 0x04, L});
        if (s.defaultSpeed)
            put({0, 0, 0, 0, 0});
        else
            num(speedUm(s.speedMmS));

        // The layer's own frequency is held to 100..4000000 Hz; the controller's value is used as
        // it is.
        const int f = s.overrideFrequency ? std::clamp(s.frequencyHz, 100, 4000000)
                                          : m_cfg.controllerFrequency1;
        const int min1 = powerValue(s.minPower, s.defaultPower1);
        const int max1 = powerValue(s.maxPower, s.defaultPower1);
        const int min2 = powerValue(s.minPower2, s.defaultPower2);
        const int max2 = powerValue(s.maxPower2, s.defaultPower2);
        // These two boards take both minimum powers before both maximum ones, always for two
        // lasers and without a frequency record. The other branch goes laser by laser and writes
        // the second only if there is one.
        if (m_cfg.boardType == 0 || m_cfg.boardType == 3) {
            put({0xC6, 0x31, L}); pwr(min1);
            put({0xC6, 0x41, L}); pwr(min2);
            put({0xC6, 0x32, L}); pwr(max1);
            put({0xC6, 0x42, L}); pwr(max2);
        } else {
            const bool b11 = m_cfg.boardType == 11;
            if (m_frequencyOverride) {
                put({0xC6, 0x60, 0x00, L});
                num(f);
            }
            put({b11 ? 0xC1 : 0xC6, b11 ? 0x00 : 0x31, L}); pwr(min1);
            put({b11 ? 0xC1 : 0xC6, b11 ? 0x10 : 0x32, L}); pwr(max1);
            if (m_cfg.laserCount >= 2) {
                put({b11 ? 0xC1 : 0xC6, b11 ? 0x01 : 0x41, L}); pwr(min2);
                put({b11 ? 0xC1 : 0xC6, b11 ? 0x11 : 0x42, L}); pwr(max2);
            }
        }
        // 0x00BBGGRR
        const quint32 rgb = layer.colorRgb;
        // Swaps the red and blue bytes: 0x112233 becomes 0x332211.
        const quint32 bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
        put({0xCA, 0x06, L});
        num(bgr);

        if (!extended())
            continue;
        // Scan mode: 0 for a cut layer or a direction that is neither 1 nor 2, 1 or 2 for the
        // first direction, 3 or 4 for the second. The higher number of each pair means scanning
        // both ways.
        int mode = 0;
        if (!layer.hasCutSubLayer && s.type != 2) {
            const int dir = dspScanDirection(s.angleDeg);
            if (dir == 1)
                mode = s.bidir ? 2 : 1;
            else if (dir == 2)
                mode = s.bidir ? 4 : 3;
        }
        put({0xCA, 0x41, L, mode});
        const QRectF lb = layerBounds(i, layer);
        // The same bounds are written under two record pairs, 0x52 with 0x53 and 0x61 with 0x62.
        for (int rec : {0x52, 0x61}) {
            put({0xE7, rec, L});
            num(um10(lb.x()));
            num(um10(lb.y()));
            put({0xE7, rec + 1, L});
            num(um10Edge(lb.x(), lb.width()));
            num(um10Edge(lb.y(), lb.height()));
        }
    }
}

// Writes the records that precede the shapes, then the shapes in plan order, then the end delay.
// The shape loop changes m_origin and the last position, so the bounds must be written before it.
void RuidaJobWriter::WriteCutStream()
{
    m_cutTravel[0] = m_cutTravel[1] = 0;
    int maxLayer = 0;
    for (const DspCutLayer& layer : m_plan.layers) {
        if (layer.subLayerIndex <= 0)
            maxLayer = std::max(maxLayer, layer.priority & 0xFF);
    }
    const QRectF& b = m_jobBounds;
    // The highest main layer number, held to 31, since larger numbers have no entry in the table;
    // a priority of 200 is written as 31.
    if (m_cfg.boardType == 0 || extended())
        put({0xCA, 0x22, std::min(maxLayer, 31)});
    if (extended()) {
        put({0xE7, 0x54, 0x00, 0, 0, 0, 0, 0, 0xE7, 0x54, 0x01, 0, 0, 0, 0, 0});
        put({0xE7, 0x55, 0x00});
        num(um10(m_laser2Offset[0]));
        put({0xE7, 0x55, 0x01});
        num(um10(m_laser2Offset[1]));
        put({0xF1, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF1, 0x00, 0x00, 0xF1, 0x01, 0x00});
        put({0xF2, 0x00, 0x00, 0xF2, 0x01, 0x00});
        if (m_cfg.boardType != 17) {
            put({0xF2, 0x02});
            num(0x554E4E41);
            num(0x4D454420);
        }
        put({0xF2, 0x03});
        num(um10(b.x()));
        num(um10(b.y()));
        put({0xF2, 0x04});
        num(um10Edge(b.x(), b.width()));
        num(um10Edge(b.y(), b.height()));
        put({0xF2, 0x05, 0x00, 0x01, 0x00, 0x01});
        num(um10(b.width()));
        num(um10(b.height()));
        put({0xF2, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF2, 0x07, 0x00});
        if (m_opt.Feeder_Enable && m_opt.Feeder_FeedFirst) {
            put({0xC9, 0x06, 0x04, 0, 0, 0, 0, 0, 0x80, 0x04});
            num(qint64(double(m_opt.feedDistance) * 1000.0));
        }
        if (m_cfg.boardType == 7)
            WriteThumbnail();
        put({0xEA, 0x00, 0xE7, 0x60, 0x00});
        put({0xE7, 0x13});
        num(um10(b.x()));
        num(um10(b.y()));
        put({0xE7, 0x17});
        num(um10Edge(b.x(), b.width()));
        num(um10Edge(b.y(), b.height()));
        put({0xE7, 0x23});
        num(um10(b.x()));
        num(um10(b.y()));
        put({0xE7, 0x24, 0x00, 0xE7, 0x37});
        num(um10Edge(b.x(), b.width()));
        num(um10Edge(b.y(), b.height()));
        put({0xE7, 0x08, 0x00, 0x01, 0x00, 0x01});
        num(um10(b.width()));
        num(um10(b.height()));
    }

    // Shape loop.
    if (m_cfg.enableProcessOffset) {
        // Moves the shapes only: the bounds were already computed from the unshifted origin.
        // generate() sets the origin afresh, so the offset does not add up over several jobs.
        m_origin[0] += m_cfg.processOffsetX;
        m_origin[1] += m_cfg.processOffsetY;
    }
    m_originUm[0] = dspRoundUm(m_origin[0]);
    m_originUm[1] = dspRoundUm(m_origin[1]);
    // With no known position, the first move has to be absolute.
    m_last[0] = m_last[1] = kUnknown;
    m_headOffset[0] = m_headOffset[1] = 0.0f;
    // These variables describe the layer block last written. writeShape gets them by reference and
    // compares each shape with them, so equal neighbours share one block.
    const DspCutLayer* previous = nullptr;
    int layer = 0;
    bool previousExtraPass = false;
    float previousAngle = 0.0f;
    bool previousImageScan = false;
    bool first = true;
    for (int i = 0; i < m_plan.paths.size(); ++i)
        writeShape(i, m_plan.paths[i], previous, layer, previousExtraPass, previousAngle,
                   previousImageScan, first);

    writeDelay(m_cfg.jobEndDelay);
    if (extended())
        put({0xEB});
}

// Rounds the vertex and the origin separately and subtracts whole micrometres: 10.0004 mm with an
// origin of 2 mm gives 10000 - 2000 = 8000. Equal vertices thus give equal positions, and relative
// moves do not gather rounding errors. The head offset must be set by WriteLayerBlock before this
// is called.
void RuidaJobWriter::vertexUm(const DspCutVertex& v, qint64& x, qint64& y) const
{
    x = dspRoundUm(double(v.x) + m_headOffset[0]) - m_originUm[0];
    y = dspRoundUm(double(v.y) + m_headOffset[1]) - m_originUm[1];
}

// Writes one travel or cut in the form chosen by dspCutForm. The form is added to the base code:
// +0 absolute, +1 both axes, +2 X only, +3 Y only, so a relative X cut is 0xAA and the same travel
// 0x8A.
void RuidaJobWriter::moveTo(qint64 x, qint64 y, bool cut, bool forceAbsolute)
{
    const bool known = m_last[0] != kUnknown || m_last[1] != kUnknown;
    const qint64 dx = x - m_last[0];
    const qint64 dy = y - m_last[1];
    const DspCutForm form = dspCutForm(known, dx, dy, forceAbsolute);
    const int base = cut ? 0xA8 : 0x88;
    switch (form) {
    case DspCut_None:
        return;
    case DspCut_Absolute:
        put({base});
        num(x);
        num(y);
        break;
    case DspCut_RelativeX:
        put({base + 2});
        rel(int(dx));
        break;
    case DspCut_RelativeY:
        put({base + 3});
        rel(int(dy));
        break;
    case DspCut_RelativeXY:
        put({base + 1});
        rel(int(dx));
        rel(int(dy));
        break;
    }
    // Only cuts from a known position count, as the distance would otherwise be measured from the
    // kUnknown mark.
    if (cut && known) {
        m_cutTravel[0] += std::llabs(dx);
        m_cutTravel[1] += std::llabs(dy);
    }
    // Must follow every written move, because the next relative distance is measured from here.
    m_last[0] = x;
    m_last[1] = y;
}

// Writes one shape in order: Z and U moves, a layer block if something changed, the start dwell,
// the passes, the end dwell and the return of the axes. Shapes before the resume point and
// unusable ones write nothing and leave the shared state as it was.
void RuidaJobWriter::writeShape(int index, const DspCutPath& shape, const DspCutLayer*& previous,
                                int& layer, bool& previousExtraPass, float& previousAngle,
                                bool& previousImageScan, bool& first)
{
    const bool lastShape = index == m_plan.paths.size() - 1;
    if (m_opt.resume && index < m_opt.resumeShape)
        return;
    if (!dspPathIsUsable(m_plan, shape))
        return;
    const DspCutLayer& setting = m_plan.layers[shape.layer];
    const DspSubLayer& s = setting.main;

    if (m_cfg.enableZ && m_cfg.boardType != 14 && !m_cfg.ystromVorta) {
        const float z = m_opt.zStart - s.zOffset;
        // Compared in whole micrometres, so a difference too small for the wire causes no move.
        if (dspRoundUm(z) != m_currentZ) {
            WriteAxisPrelude();
            WriteZMove(z);
            // WriteAxisPrelude has selected layer 0, so forgetting the previous layer forces a new
            // layer block before the shape.
            previous = nullptr;
        }
    }
    if (m_cfg.enableU && dspRoundUm(s.uOffset) != m_currentU) {
        WriteAxisPrelude();
        WriteUMove(s.uOffset);
        previous = nullptr;
    }

    const bool extraPass = setting.subLayerIndex > 0;
    // A new block is needed when the layer, the scan angle or the image scan flag changes. Extra
    // sub-layers get one for each shape, even if the previous shape used the same settings.
    if (previous != &setting || extraPass || extraPass != previousExtraPass
        || shape.scanAngleDeg != previousAngle || shape.imageScan != previousImageScan) {
        layer = WriteLayerBlock(setting, previous, shape, m_headOffset);
        previous = &setting;
        previousExtraPass = extraPass;
        previousAngle = shape.scanAngleDeg;
        previousImageScan = shape.imageScan;
    }

    const bool dotMode = s.dotMode && setting.hasCutSubLayer;
    int laserBits = 0;
    const int lasers = std::min(m_cfg.laserCount, 2);
    if (lasers >= 1 && s.enableLaser1)
        laserBits |= 1;
    if (lasers >= 2 && s.enableLaser2 && m_laser2Enabled)
        laserBits |= 2;
    const bool variablePower = !dotMode && dspPathHasVariablePower(shape);

    qint64 sx, sy;
    vertexUm(shape.vertices[shape.prims.front().start], sx, sy);
    // The job start delay belongs after the travel to the first shape actually written, which need
    // not be index 0 when a job is resumed.
    if (first) {
        m_last[0] = m_last[1] = kUnknown;
        moveTo(sx, sy, false, true);
        writeDelay(m_cfg.jobStartDelay);
        first = false;
    }
    // A delay is written in one place only: here as a plain dwell, or with cut-through enabled as
    // part of WriteLayerBlock.
    const qint64 startDwell = s.enableCutThroughStart ? 0 : dwellUs(s.startDelayMs);
    const qint64 endDwell = s.enableCutThroughEnd ? 0 : dwellUs(s.endDelayMs);
    if (startDwell > 0) {
        // The head has to be at the start point before it dwells.
        moveTo(sx, sy, false, true);
        put({0xC6, 0x11});
        num(startDwell);
    }

    writePasses(index, shape, setting, layer, laserBits, dotMode, variablePower, previous);

    if (endDwell > 0) {
        put({0xC6, 0x11});
        num(endDwell);
    }
    if (s.type == 1 || s.type == 4)
        put({0xE7, 0x00});

    // Settles Z after the shape. With optimizeZ the return to zStart is left out except after the
    // last shape.
    if (m_cfg.enableZ) {
        if (m_cfg.optimizeZ && !lastShape) {
            // the next shape moves Z itself
        } else if (m_cfg.ystromVorta && !m_cfg.relativeZOnly && lastShape) {
            WriteAxisPrelude();
            // WriteZMove writes 17000 - height for this machine in absolute mode, so 17 mm goes
            // out as 0.
            WriteZMove(17.0f);
            previous = nullptr;
        } else if (dspRoundUm(m_opt.zStart) != m_currentZ && m_cfg.boardType != 14) {
            WriteAxisPrelude();
            WriteZMove(m_opt.zStart);
            previous = nullptr;
        }
    }
    // U goes back to 0 once, after the last shape, by a relative move of the negated position.
    if (m_cfg.enableU && lastShape && m_currentU != 0) {
        WriteAxisPrelude();
        if (m_cfg.boardType != 17) {
            put({0x80, 0x04});
            num(0 - m_currentU);
            m_currentU = 0;
        }
        previous = nullptr;
    }
}

// Writes the primitives of a shape once per pass, as dots or as cuts, and then the overcut. With
// resume active, the first shape skips whole passes up to resumePass and then starts at
// resumePrim.
void RuidaJobWriter::writePasses(int index, const DspCutPath& shape, const DspCutLayer& setting,
                                 int layer, int laserBits, bool dotMode, bool variablePower,
                                 const DspCutLayer*& previous)
{
    const DspSubLayer& s = setting.main;
    const bool resumeHere = m_opt.resume && index == m_opt.resumeShape;
    // At least 1 microsecond, so a dot record never carries a zero time.
    const qint64 dotTime = std::max<qint64>(1, dwellUs(s.dotTimeMs));
    float lastFraction = 0.0f;
    for (int p = 0; p < s.numPasses; ++p) {
        if (resumeHere && p < m_opt.resumePass)
            continue;
        // The offset applies to the resumed pass only; the passes after it run from the first
        // primitive.
        const int startPrim = (resumeHere && p == m_opt.resumePass) ? m_opt.resumePrim : 0;
        for (int j = std::max(startPrim, 0); j < shape.prims.size(); ++j) {
            const DspCutPrim& prim = shape.prims[j];
            qint64 x, y;
            vertexUm(shape.vertices[prim.start], x, y);
            if (dotMode) {
                moveTo(x, y, false, j == 0);
                put({0xC6, 0x10});
                num(dotTime);
                continue;
            }
            if (j == 0 && m_cfg.enableZ) {
                // Passes count from 0: with zStart 10, zOffset 1 and zPerPass 0.5, the third pass
                // has p = 2 and goes to 10 - (1 + 1) = 8 mm.
                const float z = m_opt.zStart - (float(p) * s.zPerPass + s.zOffset);
                if (dspRoundUm(z) != m_currentZ) {
                    WriteAxisPrelude();
                    WriteZMove(z);
                    // The prelude has replaced the layer selection in mid-shape, so the block is
                    // written again. It also sets the head offset anew, which is why the start
                    // point is computed once more below.
                    WriteLayerBlock(setting, previous, shape, m_headOffset);
                    vertexUm(shape.vertices[prim.start], x, y);
                }
            }
            // Each pass opens with an absolute move; later primitives that start where the last
            // one ended need no travel.
            moveTo(x, y, false, j == 0);
            // The power has to be in place before the cut that uses it.
            if (variablePower)
                WritePowerChange(prim, layer, laserBits, shape, lastFraction);
            vertexUm(shape.vertices[prim.end], x, y);
            moveTo(x, y, true, false);
        }
    }
    // Runs once after the final pass, not per pass, and only for closed shapes, where the start
    // can be cut a second time.
    if (!dotMode && s.overcutMm > 0.0f && shape.closed && s.numPasses > 0)
        writeOvercut(shape, s.overcutMm, layer, laserBits, variablePower);
}

void RuidaJobWriter::writeOvercut(const DspCutPath& shape, float overcutMm, int layer,
                                  int laserBits, bool variablePower)
{
    float lastFraction = 0.0f;
    bool firstStep = true;
    // The overcut length is passed in micrometres, and the callback gives the steps the same
    // rounded coordinates as the cuts before them.
    const auto steps = dspOvercutSteps(shape, double(overcutMm) * 1000.0,
                                       [this](const DspCutVertex& v, qint64& x, qint64& y) {
                                           vertexUm(v, x, y);
                                       });
    for (const DspOvercutStep& step : steps) {
        moveTo(step.startX, step.startY, false, firstStep);
        firstStep = false;
        if (variablePower)
            WritePowerChange(shape.prims[step.prim], layer, laserBits, shape, lastFraction);
        moveTo(step.endX, step.endY, true, false);
    }
}

// Writes mode, layer number, head, blower, speed, delays, powers and laser mask for the shapes
// that follow. Returns the layer number actually selected, which WritePowerChange needs later, and
// sets headOffset, so vertices must be converted after this call.
int RuidaJobWriter::WriteLayerBlock(const DspCutLayer& setting, const DspCutLayer* previous,
                                    const DspCutPath& shape, float headOffset[2])
{
    const DspSubLayer& s = setting.main;
    int L = setting.priority & 0xFF;
    const bool cutLike = setting.hasCutSubLayer || s.type == 2;
    const int mode = dspLayerScanMode(setting, shape);
    const bool sameSource = previous && previous->sourceId == setting.sourceId;
    // Numbers from 32 up are not in the layer table, and a sub-layer or a changed scan angle of
    // the same source differs from its entry. Both cases select layer 0 and rely on the settings
    // written below.
    if (L >= 32
        || (sameSource && (setting.subLayerIndex > 0 || shape.scanAngleDeg != s.angleDeg))) {
        put({0xCA, 0x01, 0x05});
        L = 0;
    }
    if (m_cfg.enableZ && !(m_opt.Feeder_Enable && m_opt.Feeder_FeedFirst)) {
        put({0xC9, 0x03});
        num(15000);
    }
    put({0xCA, 0x01, mode, 0xCA, 0x02, L});
    // Cleared first, so an offset from an earlier laser 2 layer does not shift this one.
    headOffset[0] = headOffset[1] = 0.0f;
    if (extended()) {
        // Only a layer cut by laser 2 alone moves to that laser's offset; with both lasers on,
        // laser 1 stays the reference.
        if (!s.enableLaser1 && s.enableLaser2
            && (m_laser2Offset[0] != 0.0f || m_laser2Offset[1] != 0.0f)) {
            put({0xCA, 0x01, 0x31});
            headOffset[0] = m_laser2Offset[0];
            headOffset[1] = m_laser2Offset[1];
        } else {
            put({0xCA, 0x01, 0x30});
        }
    }
    put({0xCA, 0x01, 0x10, 0xCA, 0x01, s.runBlower ? 0x13 : 0x12});
    put({0xC9, 0x02});
    num(s.defaultSpeed ? 0 : speedUm(s.speedMmS));

    const qint64 a = s.enableCutThroughStart ? dwellUs(s.startDelayMs) : 0;
    const qint64 b = s.enableCutThroughEnd ? dwellUs(s.endDelayMs) : 0;
    // Cut-through power on the 0..16383 scale, 20 % giving 3277. Zero power, or no cut-through at
    // either end, is written as 1.
    int q = int(std::lround(heldPercent(s.throughPower) * 163.83));
    if (q == 0 || (!s.enableCutThroughStart && !s.enableCutThroughEnd))
        q = 1;
    const bool knownBoard = m_cfg.boardType >= 0 && m_cfg.boardType <= 18;
    if (knownBoard && cutLike) {
        put({0xC6, 0x12});
        num(a);
        put({0xC6, 0x13});
        num(b);
        if (extended()) {
            put({0xC6, 0x50});
            pwr(q);
            put({0xC6, 0x51});
            pwr(q);
        }
    }
    WritePowers(s, 1.0);
    // Layers that are not cuts write zero delays here, after the powers, so that those of an
    // earlier cut layer do not stay in force.
    if (!cutLike) {
        put({0xC6, 0x12});
        num(0);
        put({0xC6, 0x13});
        num(0);
    }
    if (m_cfg.boardType != 2) {
        const int n = std::min(m_cfg.laserCount, 2);
        const int k = m_cfg.laserMask & 3;
        int mask = 0;
        // With two lasers, a job mask naming just one selects it whatever the layer says, though
        // laser 2 must also be enabled. Otherwise the layer's own switches apply, limited by the
        // job mask: a mask of 3 and a layer with only laser 1 gives 1.
        if (n == 2 && k == 1) {
            mask = 1;
        } else if (n == 2 && m_laser2Enabled && k == 2) {
            mask = 2;
        } else {
            if (s.enableLaser1 && (k & 1))
                mask |= 1;
            if (n == 2 && s.enableLaser2 && m_laser2Enabled && (k & 2))
                mask |= 2;
        }
        put({0xCA, 0x03, mask});
    }
    return L;
}

// Writes minimum and maximum power per laser. The fraction moves only the maximum between the two
// limits: 10 % and 50 % at 0.5 give 30 %, which is 4915, while the minimum stays at 10 %. A
// fraction of 1 gives the full layer power.
void RuidaJobWriter::WritePowers(const DspSubLayer& sub, double fraction)
{
    // Held before the blend: an infinite end would make every level not a number.
    auto level = [fraction](float lo, float hi) {
        const double l = heldPercent(lo);
        return l + (heldPercent(hi) - l) * heldFraction(fraction);
    };
    const int min1 = powerValue(sub.minPower, sub.defaultPower1);
    const int max1 = powerValue(float(level(sub.minPower, sub.maxPower)), sub.defaultPower1);
    const int min2 = powerValue(sub.minPower2, sub.defaultPower2);
    const int max2 = powerValue(float(level(sub.minPower2, sub.maxPower2)), sub.defaultPower2);
    const int board = m_cfg.boardType;
    if (board == 0 || board == 3) {
        put({0xC6, 0x01}); pwr(min1);
        put({0xC6, 0x21}); pwr(min2);
        put({0xC6, 0x02}); pwr(max1);
        put({0xC6, 0x22}); pwr(max2);
        return;
    }
    static const int codes[4] = {0x01, 0x21, 0x05, 0x07};
    // Lasers past the second have no settings of their own and get the floor value 16. The code
    // table has four entries, hence the limit on i below.
    for (int i = 0; i < m_cfg.laserCount; ++i) {
        const int lo = i == 0 ? min1 : i == 1 ? min2 : 16;
        const int hi = i == 0 ? max1 : i == 1 ? max2 : 16;
        if (board == 11) {
            put({0xC1, i}); pwr(lo);
            put({0xC1, 0x10 + i}); pwr(hi);
        } else if (i < 4) {
            put({0xC6, codes[i]}); pwr(lo);
            put({0xC6, codes[i] + 1}); pwr(hi);
        }
    }
}

// Sets power directly from the fraction of full scale, without the layer's limits: 0.5 gives 8192.
// Board 11 gets at least 16, while the others may receive 0.
void RuidaJobWriter::WriteImmediatePower(int laserBits, double fraction)
{
    const int v = int(std::lround(heldFraction(fraction) * 16383.0));
    if (m_cfg.boardType == 11) {
        const int raised = std::max(v, 16);
        for (int i = 0; i < 2; ++i) {
            if (laserBits & (1 << i)) {
                put({0xC0, i}); pwr(raised);
                put({0xC0, 0x10 + i}); pwr(raised);
            }
        }
        return;
    }
    const int lasers = std::min(m_cfg.laserCount, 2);
    if (lasers >= 1 && (laserBits & 1)) {
        put({0xC7}); pwr(v);
        put({0xC2}); pwr(v);
    }
    if (lasers >= 2 && (laserBits & 2)) {
        put({0xC0}); pwr(v);
        put({0xC3}); pwr(v);
    }
}

// Takes the power from the end vertex of the primitive. Image scans write it each time as
// immediate power; other shapes rewrite the layer powers, and only when the fraction differs from
// the last one written. A primitive that starts and ends on the same vertex changes nothing.
void RuidaJobWriter::WritePowerChange(const DspCutPrim& prim, int layer, int laserBits,
                                      const DspCutPath& shape, float& lastFraction)
{
    if (prim.start == prim.end)
        return;
    const float f = shape.vertices[prim.end].powerFraction;
    if (shape.imageScan) {
        WriteImmediatePower(laserBits, f);
        return;
    }
    if (f == lastFraction)
        return;
    lastFraction = f;
    put({0xCA, 0x01, 0x05, 0xCA, 0x02, layer});
    WritePowers(m_plan.layers[shape.layer].main, f);
    if (m_cfg.boardType == 0 || m_cfg.boardType == 3 || extended())
        put({0xCA, 0x10, 0x00});
}

// Puts the controller in a neutral state before an axis move: layer 0, laser 1 as reference on
// extended boards, and both lasers in the mask on boards other than 2. The previous layer is no
// longer selected afterwards, so callers must have a layer block written before cutting again.
void RuidaJobWriter::WriteAxisPrelude()
{
    put({0xCA, 0x01, 0x05});
    if (m_cfg.enableZ && !(m_opt.Feeder_Enable && m_opt.Feeder_FeedFirst)) {
        put({0xC9, 0x03});
        num(15000);
    }
    put({0xCA, 0x01, 0x00, 0xCA, 0x02, 0x00});
    if (extended())
        put({0xCA, 0x01, 0x30});
    put({0xCA, 0x01, 0x10});
    if (m_cfg.boardType != 2)
        put({0xCA, 0x03, 0x03});
}

// Writes a Z move in one of three ways and records the new height. For a target of 5 mm, the
// relative form writes the difference from m_currentZ, the flipped form 17000 - 5000 = 12000, and
// the plain form 5000.
void RuidaJobWriter::WriteZMove(float zMm)
{
    const qint64 d = dspRoundUm(zMm);
    if (d == m_currentZ)
        return;
    const bool kt = m_cfg.boardType == 17;
    if (m_cfg.relativeZOnly) {
        put({0x80, kt ? 0x04 : 0x03});
        num(d - m_currentZ);
        m_currentZ = d;
    } else if (m_cfg.boardType == 14 || m_cfg.ystromVorta) {
        put({0x80, kt ? 0x0C : 0x0B});
        num(std::max<qint64>(0, 17000 - d));
        m_currentZ = d;
    } else {
        put({0x80, kt ? 0x0C : 0x0B});
        num(std::max<qint64>(0, d));
        // The held value is remembered, so the record agrees with what was sent.
        m_currentZ = std::max<qint64>(0, d);
    }
}

// Always relative. On board 17 nothing is written, and m_currentU stays as it is.
void RuidaJobWriter::WriteUMove(float uMm)
{
    const qint64 d = dspRoundUm(uMm);
    if (d != m_currentU && m_cfg.boardType != 17) {
        put({0x80, 0x04});
        num(d - m_currentU);
        m_currentU = d;
    }
}

void RuidaJobWriter::WriteJobFooter()
{
    put({0xE7, 0x00});
    if (extended()) {
        // Each axis is cut down to whole millimetres before adding: 2500 and 1900 micrometres give
        // 2 + 1 = 3.
        const qint64 n = m_cutTravel[1] / 1000 + m_cutTravel[0] / 1000;
        put({0xDA, 0x01, 0x06, 0x20});
        num(n);
        num(n);
    }
    const int board = m_cfg.boardType;
    const bool checksum = board == 3 || (board >= 5 && board <= 10) || (board >= 12 && board <= 18);
    if (checksum) {
        // The sum starts with the value of the closing byte, which is appended only afterwards,
        // and covers the job's bytes up to the checksum record itself. Anything appended between
        // this loop and the record would not be counted.
        quint32 sum = 0xD7;
        for (int i = m_jobStart; i < m_out->size(); ++i)
            sum += uint8_t(m_out->at(i));
        put({0xE5, 0x05});
        num(qint64(sum));
    }
    put({0xD7});
}

// Writes the small and the large preview as fixed-size bitmaps. A missing image or one smaller
// than the frame still gives full records, with the uncovered pixels light.
void RuidaJobWriter::WriteThumbnail()
{
    // Rows bottom up, pixel bits packed 7 to a byte (first bit in bit 6), 1 where dark.
    auto writeImage = [this](const QImage& image, int size, int padBits, int rowsPerRecord,
                             int record) {
        // The padding makes a row divisible by 7: 144 + 3 = 147 bits are 21 bytes, and 300 + 1 =
        // 301 bits are 43.
        const int rowBits = size + padBits;
        const int rowBytes = rowBits / 7;
        for (int top = size - 1; top >= 0; top -= rowsPerRecord) {
            put({0xE7, record});
            for (int r = 0; r < rowsPerRecord; ++r) {
                const int row = top - r;
                for (int byte = 0; byte < rowBytes; ++byte) {
                    int value = 0;
                    for (int bit = 0; bit < 7; ++bit) {
                        const int x = byte * 7 + bit;
                        bool dark = false;
                        if (x < size && row >= 0 && !image.isNull() && x < image.width()
                            && row < image.height())
                            dark = qGray(image.pixel(x, row)) < 128;
                        // Bit 7 stays clear, so picture data cannot be read as a command byte.
                        if (dark)
                            value |= 1 << (6 - bit);
                    }
                    m_out->append(char(value));
                }
            }
        }
    };
    // Rows per record divide the height evenly: 144 / 48 gives 3 records of 1008 bytes, and 300 /
    // 20 gives 15 records of 860 bytes.
    writeImage(m_cfg.previewSmall, 144, 3, 48, 0x11);
    writeImage(m_cfg.previewLarge, 300, 1, 20, 0x12);
}

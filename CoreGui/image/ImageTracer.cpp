/*
 * Traces an image into closed vector paths with the potrace library. setImage keeps the source and
 * derives a grey version; trace turns that into one-bit pixels, packs them into potrace's word
 * map, runs the library and converts its curves into path shapes in results. The grey version and
 * the word buffer are kept between calls, so tracing again with other settings reuses them. The
 * tracer owns the shapes in results and deletes them at the next trace.
 */
#include "ImageTracer.h"

#include "DebugLog.h"
#include "DitherEngine.h"
#include "PathShape.h"

#include <QDebug>
#include <QPainter>

#include <potracelib.h>

#include <array>
#include <climits>
#include <cmath>
#include <new>
#include <type_traits>

static_assert(std::is_same<potrace_word, unsigned long>::value,
              "the map's words must be the linked potrace library's word type");

namespace {

constexpr int tracerWordBits = int(sizeof(potrace_word) * CHAR_BIT);

// A byte with its bit order reversed: the one-bit images keep their first pixel in the least
// significant bit, potrace in the most significant one.
const std::array<uchar, 256> &tracerReversedBytes()
{
    // Built on first use. Bit k moves to bit 7 - k: 0x01 becomes 0x80 and 0x06 becomes 0x60.
    static const std::array<uchar, 256> table = [] {
        std::array<uchar, 256> t{};
        for (int b = 0; b < 256; ++b) {
            int r = 0;
            for (int k = 0; k < 8; ++k)
                if (b & (1 << k))
                    r |= 0x80 >> k;
            t[size_t(b)] = uchar(r);
        }
        return t;
    }();
    return table;
}

// Clamped to [0, limit]; round half away from zero as std::lround does.
int tracerCropBound(float v, int limit)
{
    // Positive infinity means the far edge; negative infinity and NaN give 0.
    if (!std::isfinite(v))
        return v > 0 ? limit : 0;
    const double r = std::round(double(v));
    if (r <= 0)
        return 0;
    // Compared while still a double, so a huge value never reaches the cast to int. With a limit
    // of 100, 10.5 gives 11 and 250 gives 100.
    if (r >= limit)
        return limit;
    return int(r);
}

Point2 tracerPoint(const potrace_dpoint_t &p)
{
    return Point2(float(p.x), float(p.y));
}

} // namespace

ImageTracer::ImageTracer()
{
    m_params = potrace_param_default();
    if (DebugLogging())
        qDebug() << "Tracing with" << potrace_version();
}

ImageTracer::~ImageTracer()
{
    clearResults();
    if (m_params)
        potrace_param_free(m_params);
}

// Pointers taken from results are invalid after this, so a caller that wants to keep the shapes
// must take them out of the list first.
void ImageTracer::clearResults()
{
    qDeleteAll(results);
    results.clear();
}

void ImageTracer::setImage(const QImage &image)
{
    // The source is kept because a change of traceTransparency needs the grey version made again
    // from it.
    m_source = image;
    prepareImage();
}

void ImageTracer::prepareImage()
{
    if (m_source.isNull()) {
        m_prepared = QImage();
    } else if (!m_source.hasAlphaChannel()) {
        m_prepared = m_source.convertToFormat(QImage::Format_Grayscale8);
    } else if (traceTransparency) {
        // Opaque areas become dark, so they are the ink whatever their colours.
        QImage alpha = m_source.convertToFormat(QImage::Format_Alpha8);
        // Both formats hold one byte per pixel, so the alpha values are simply read as grey. After
        // inversion an opaque 255 is black 0 and a transparent 0 is white 255.
        alpha.reinterpretAsFormat(QImage::Format_Grayscale8);
        alpha.invertPixels();
        m_prepared = alpha;
    } else {
        QImage flat(m_source.size(), QImage::Format_ARGB32_Premultiplied);
        if (!flat.isNull()) {
            // Transparent pixels end up white and count as background, not as ink.
            flat.fill(Qt::white);
            QPainter p(&flat);
            p.drawImage(0, 0, m_source);
        }
        m_prepared = flat.convertToFormat(QImage::Format_Grayscale8);
    }
    // Remembered so that trace can tell when the flag has changed since this preparation.
    m_preparedWithTransparency = traceTransparency;
}

bool ImageTracer::ImageToPotrace()
{
    DitherEngine engine;
    engine.init(1.0f);
    const QImage bits = sketchTrace ? engine.sketch(m_prepared, threshold)
                                    : engine.threshold(m_prepared, cutoff, threshold);
    const int w = bits.isNull() ? 0 : bits.width();
    const int h = bits.isNull() ? 0 : bits.height();
    if (w != m_width || h != m_height) {
        m_words = std::vector<potrace_word>();
        m_width = w;
        m_height = h;
        // Rounded up to whole words: with 64-bit words a width of 70 takes two words per line.
        m_wordsPerLine = (w + tracerWordBits - 1) / tracerWordBits;
        m_words.resize(size_t(m_wordsPerLine) * size_t(h));
    }
    // Needed on every call, because the loop below only sets bits and the buffer may still hold
    // the previous trace.
    std::fill(m_words.begin(), m_words.end(), potrace_word(0));
    // An image that was null to begin with is no failure here; trace then stops at its own check
    // for an empty map.
    if (m_words.empty())
        return bits.isNull() == m_prepared.isNull();

    int x0 = 0, x1 = w, y0 = 0, y1 = h;
    if (cropEnabled) {
        x0 = tracerCropBound(cropRect.x, w);
        x1 = tracerCropBound(cropRect.x + cropRect.width, w);
        y0 = tracerCropBound(cropRect.y, h);
        y1 = tracerCropBound(cropRect.y + cropRect.height, h);
    }
    // A crop without pixels leaves a blank map, which still counts as success.
    if (x0 >= x1 || y0 >= y1)
        return true;
    const std::array<uchar, 256> &reversed = tracerReversedBytes();
    const int firstByte = x0 / 8, lastByte = (x1 - 1) / 8;
    // The edge bytes keep only the pixels inside the crop.
    const uchar firstMask = uchar(0xff << (x0 % 8));
    // The lowest bit is the leftmost pixel. A crop from 10 to 13 lies in byte 1: the first mask
    // 0xfc drops pixels 8 and 9, the last mask 0x1f drops 13 to 15, and both together leave 10 to
    // 12.
    const uchar lastMask = uchar(0xff >> (7 - (x1 - 1) % 8));
    for (int y = y0; y < y1; ++y) {
        const uchar *row = bits.constScanLine(y);
        potrace_word *line = m_words.data() + size_t(y) * size_t(m_wordsPerLine);
        for (int k = firstByte; k <= lastByte; ++k) {
            uchar b = row[k];
            if (k == firstByte)
                b &= firstMask;
            if (k == lastByte)
                b &= lastMask;
            if (!b)
                continue;
            const int bytesPerWord = tracerWordBits / 8;
            // The leftmost byte goes to the top of its word whatever the machine's byte order.
            // With 64-bit words byte 0 is shifted by 56, byte 7 by 0, and byte 9 lands in the
            // second word, shifted by 48.
            const int shift = tracerWordBits - 8 - 8 * (k % bytesPerWord);
            line[k / bytesPerWord] |= potrace_word(reversed[b]) << shift;
        }
    }
    return true;
}

bool ImageTracer::trace()
{
    clearResults();
    // Catches a flag changed after setImage, before the old grey version is used.
    if (m_preparedWithTransparency != traceTransparency)
        prepareImage();
    try {
        if (!ImageToPotrace()) {
            qDebug() << "ImageToPotrace could not make the bits";
            return false;
        }
    } catch (...) {
        qDebug() << "ImageToPotrace threw exception";
        return false;
    }
    if (m_words.empty())
        return false;

    // A copy of the defaults, so the settings of one trace do not stay in m_params.
    potrace_param_t params = *m_params;
    params.turdsize = turdSize;
    params.alphamax = double(cornerSmooth);
    // A tolerance of zero or less turns curve joining off altogether.
    params.opticurve = curveOpt > 0 ? 1 : 0;
    params.opttolerance = double(curveOpt);
    potrace_bitmap_t bitmap;
    bitmap.w = m_width;
    bitmap.h = m_height;
    bitmap.dy = m_wordsPerLine;
    // The map stays owned by m_words and must not change during the call. Its first line is the
    // image's top row, so the traced y values grow downwards as in the image.
    bitmap.map = m_words.data();
    potrace_state_t *state = potrace_trace(&params, &bitmap);
    if (!state || state->status != POTRACE_STATUS_OK) {
        qDebug() << "Error tracing bitmap";
        // A state can be returned for an unfinished trace too, and it needs freeing just the same.
        if (state)
            potrace_state_free(state);
        return false;
    }
    bool ok = false;
    // Caught here so that the state is freed below even when building the paths throws.
    try {
        ok = buildPaths(state);
    } catch (...) {
        qDebug() << "DoTrace threw exception";
    }
    potrace_state_free(state);
    return ok;
}

bool ImageTracer::buildPaths(const potrace_state_s *state)
{
    int discarded = 0;
    // The next links pass through outlines and holes alike, and each becomes a shape of its own.
    for (const potrace_path_t *p = state->plist; p; p = p->next) {
        const potrace_curve_t &curve = p->curve;
        const int n = curve.n;
        auto *path = new PathShape;
        path->cutSetting = cutSetting;
        if (n > 0) {
            QVector<PathVertex> verts;
            QVector<PathPrim> prims;
            // Two per segment is the upper limit: four corners give eight vertices and eight
            // lines, while four curves give only four of each.
            verts.reserve(2 * n);
            prims.reserve(2 * n);
            // The curve is closed, so the end point of its last segment is also the start. It
            // becomes vertex 0, and the last segment links back to it instead of adding a
            // duplicate.
            verts.append(PathVertex(tracerPoint(curve.c[n - 1][2])));
            int current = 0;
            for (int i = 0; i < n; ++i) {
                const bool last = i == n - 1;
                const potrace_dpoint_t *c = curve.c[i];
                if (curve.tag[i] == POTRACE_CORNER) {
                    // A corner segment is two straight lines, from the current vertex to the tip
                    // c[1] and on to the end point c[2]; c[0] is not used.
                    verts.append(PathVertex(tracerPoint(c[1])));
                    const int corner = verts.size() - 1;
                    prims.append(PathPrim{PathPrim::Line, current, corner});
                    if (last) {
                        prims.append(PathPrim{PathPrim::Line, corner, 0});
                    } else {
                        verts.append(PathVertex(tracerPoint(c[2])));
                        current = verts.size() - 1;
                        prims.append(PathPrim{PathPrim::Line, corner, current});
                    }
                } else {
                    // A cubic's first control point is stored on the vertex it leaves, the second
                    // on the vertex it reaches.
                    verts[current].cp1 = tracerPoint(c[0]);
                    if (last) {
                        verts[0].cp2 = tracerPoint(c[1]);
                        prims.append(PathPrim{PathPrim::Cubic, current, 0});
                    } else {
                        PathVertex v(tracerPoint(c[2]));
                        v.cp2 = tracerPoint(c[1]);
                        verts.append(v);
                        prims.append(PathPrim{PathPrim::Cubic, current, verts.size() - 1});
                        current = verts.size() - 1;
                    }
                }
            }
            path->verts = verts;
            path->prims = prims;
        }
        // A curve without segments produces no primitives, so its shape is deleted, not listed.
        if (path->prims.isEmpty()) {
            delete path;
            ++discarded;
            continue;
        }
        path->updateBounds();
        results.append(path);
    }
    if (discarded > 0)
        qDebug() << "Discarded" << discarded << "shapes";
    // True does not promise any shapes: a blank image succeeds with empty results.
    return true;
}

#pragma once

#include "Rect2.h"

#include <QImage>
#include <QList>

#include <vector>

class CutSetting;
class PathShape;
struct potrace_param_s;
struct potrace_state_s;

// Traces a picture into closed paths: a one-bit map of its ink by the dither engine's threshold
// or sketch conversion, handed to potrace, each curve made a path of lines and cubics in the
// picture's pixel units (x right, y down the rows). Works on the calling thread.
class ImageTracer
{
public:
    ImageTracer();
    ~ImageTracer();
    ImageTracer(const ImageTracer &) = delete;
    ImageTracer &operator=(const ImageTracer &) = delete;

    void setImage(const QImage &image);
    // True when potrace ran; the paths are then in results, which the tracer owns until a
    // caller takes them out.
    bool trace();
    void clearResults();

    int threshold = 128;      // highest grey traced; the strength of the sketch conversion
    int cutoff = 0;           // lowest grey traced
    int turdSize = 5;         // speckles of at most this many pixels are dropped
    float cornerSmooth = 1.0f;
    float curveOpt = 1.0f;    // curve optimisation tolerance; 0 switches it off
    bool sketchTrace = false;
    bool traceTransparency = false;
    CutSetting *cutSetting = nullptr;   // given to every result path, not owned
    QList<PathShape *> results;

    Rect2 cropRect;           // pixels
    bool cropEnabled = false;

    // The map potrace receives: words of the linked library's word type, most significant
    // bit first, wordsPerLine to a line.
    int bitmapWidth() const { return m_width; }
    int bitmapHeight() const { return m_height; }
    int wordsPerLine() const { return m_wordsPerLine; }
    const unsigned long *bitmapWords() const { return m_words.empty() ? nullptr : m_words.data(); }
    const QImage &prepared() const { return m_prepared; }

    // Fills the map from the prepared picture; false when the bits cannot be made.
    bool ImageToPotrace();

private:
    void prepareImage();
    bool buildPaths(const potrace_state_s *state);

    potrace_param_s *m_params = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_wordsPerLine = 0;
    std::vector<unsigned long> m_words;
    QImage m_prepared;
    QImage m_source;
    bool m_preparedWithTransparency = false;
};

#pragma once

#include <QVector>

#include <memory>

class CutSetting;
class PathShape;
class Shape;

namespace ClipperLib {
class Clipper;
}

// Combines two shapes by area: their outlines are flattened, oriented by nesting and clipped
// in fixed-point coordinates; the result is one closed path or a group of them, on the layer
// most input outlines use.
class BooleanOp
{
public:
    enum Mode { Mode_Difference = 0, Mode_Intersection = 1, Mode_Union = 2, Mode_Xor = 3 };

    BooleanOp();
    ~BooleanOp();
    BooleanOp(const BooleanOp &) = delete;
    BooleanOp &operator=(const BooleanOp &) = delete;

    // The combined outline of first (subject) and second (clip), fitted to curves; null when
    // nothing is left. The caller takes it.
    static Shape *combine(Shape *first, Shape *second, int mode);

    // Any mode but the four above is a difference. Sets result, which the caller takes.
    void run(int mode, bool coarse, bool fitResult);
    void prepare();
    void addShape(Shape *shape, bool isClip);
    void countLayer(CutSetting *setting);
    void clearPieces();

    Shape *first = nullptr;       // subject; not owned
    Shape *second = nullptr;      // clip; not owned
    QVector<PathShape *> pieces[2];
    Shape *result = nullptr;
    bool coarse = false;
    bool fitResult = false;
    std::unique_ptr<ClipperLib::Clipper> clipper;
    QVector<qint32> layerCounts;
    // Outlines left out of the last run because a coordinate was not finite or too large.
    int rejectedOutlines = 0;
};

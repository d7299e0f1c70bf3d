#pragma once

#include "Translator.h"

#include <QMap>
#include <QRgb>
#include <QString>
#include <QtGlobal>

class CutSetting;
class GroupShape;
class PathShape;

// A cursor over the unscrambled bytes of a controller job file. Command bytes have bit 7 set,
// parameter bytes carry 7 bits each, most significant group first. Bytes past the end read
// as 0, so a command cut off by the end never reads outside the data.
struct RDByteReader
{
    const quint8 *data = nullptr;
    int length = 0;
    int position = 0;

    quint8 next();
    quint8 peek(int offset) const;
    // Two bytes as a 14-bit two's-complement number, -8192 to 8191.
    qint16 read14();
    // Five bytes as one number whose low 32 bits form the signed result.
    qint32 read5x7();
};

// Reads the cut strokes of a Ruida controller job file (scrambled controller commands) into
// paths, one per run of cuts, each on the palette layer nearest its controller layer's colour.
class RDTranslator : public Translator
{
public:
    enum NullReason { Null_None, Null_Empty, Null_NoCuts, Null_Limit };

    static Translator *create();

    QString formatName() const override { return QStringLiteral("Ruida UFile"); }
    Shape *importShapes(const char *data, qint64 length) override;
    Shape *import(const char *bytes, qint64 size);

    // Ends the current path (kept when it has a primitive) and starts one for the layer.
    CutSetting *startLayerPath(quint8 layer);

    QMap<quint8, QRgb> layerColours;
    GroupShape *group = nullptr;
    PathShape *path = nullptr;

    // Bad-input limits; the fuzzer lowers them.
    qint64 maxBytes = qint64(256) << 20;
    qint64 maxVertices = 20000000;

    NullReason nullReason = Null_None;

private:
    void appendVertex(float x, float y, bool cut);

    qint64 vertexTotal = 0;
    bool stopped = false;
};

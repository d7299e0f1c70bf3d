#pragma once

#include "DspStreamJobWriter.h"

#include <QtGui/QImage>

// Device values the Trocen job depends on, gathered by the protocol before encoding.
struct TrocenJobConfig
{
    bool laser2Enabled = false;
    bool enableProcessOffset = false;
    float processOffsetX = 0.0f;
    float processOffsetY = 0.0f;
    uint8_t key = 0; // XOR key of a saved job
    // Renderings of the output for the colour preview (208 x 208 and 136 x 136); blank when null.
    QImage previewLarge;
    QImage previewSmall;
};

// The feeder numbers of a Trocen job (E8 06 repeat and feed, E8 10 wait after the feed), held to
// what the controller takes: all 0 without feeder or without a feed distance above 0; repeat
// 0 to 999999; the wait 0 to 1000 s, in milliseconds; the feed in micrometres.
void trocenFeederValues(const JobParameters& opt, qint64& repeat, qint64& feedUm, qint64& delayMs);

// Writes a cut plan as a Trocen job: fixed start with the record count filled in at the end,
// feeder and bounds header, cut body with its checksum, colour preview and layer table.
class TrocenJobWriter : public DspStreamJobWriter
{
public:
    TrocenJobWriter(const TrocenJobConfig& config, const DspCutPlan& plan,
                    const JobParameters& options);

    // Appends the job to out; XORs it with the config's key when asked.
    void generate(QByteArray& out, bool scramble);

    void WriteJobHeader();
    void WriteCutBody();
    void WritePreview();
    void WriteLayerTable();
    void WritePowers(const DspSubLayer& sub);
    void WriteImmediatePower(float fraction);

    static constexpr int kPreviewLarge = 208;
    static constexpr int kPreviewSmall = 136;

private:
    void color(quint32 rgb);
    void writeLayerBlock(const DspCutLayer& layer, const DspCutPath& shape);
    void writeShape(int index, const DspCutPath& shape);
    // A move inside a shape, bracketed by D6 on extra passes.
    void moveWithinShape(qint64 x, qint64 y, bool extraPass, bool cutWritten);

    const TrocenJobConfig m_cfg;
};

#pragma once

#include "DspCutPlan.h"
#include "JobParameters.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <cstdint>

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

// Writes a cut plan as a Trocen job: fixed start with the record count filled in at the end,
// feeder and bounds header, cut body with its checksum, colour preview and layer table.
class TrocenJobWriter
{
public:
    TrocenJobWriter(const TrocenJobConfig& config, const DspCutPlan& plan,
                    const JobParameters& options);

    // Appends the job to out; XORs it with the config's key when asked.
    void generate(QByteArray& out, bool scramble);

    unsigned cutRecordCount() const { return m_cutRecords; }
    qint64 cutLengthX() const { return m_cutLength[0]; }
    qint64 cutLengthY() const { return m_cutLength[1]; }

    void WriteJobHeader();
    void WriteCutBody();
    void WritePreview();
    void WriteLayerTable();
    // kind 0 moves, 1 cuts; the point in machine um. False when already there.
    bool WriteCut(int kind, qint64 x, qint64 y);
    void WritePowers(const DspSubLayer& sub);
    void WriteImmediatePower(float fraction);

    static constexpr int kPreviewLarge = 208;
    static constexpr int kPreviewSmall = 136;

private:
    void put(std::initializer_list<int> bytes);
    void num(qint64 value);
    void rel(int value);
    void color(quint32 rgb);
    void vertexUm(const DspCutVertex& v, qint64& x, qint64& y) const;
    void writeLayerBlock(const DspCutLayer& layer, const DspCutPath& shape, bool hadPrevious);
    void writeShape(int index, const DspCutPath& shape);
    // A move inside a shape, bracketed by D6 on extra passes.
    void moveWithinShape(qint64 x, qint64 y, bool extraPass, bool cutWritten);

    const TrocenJobConfig m_cfg;
    const DspCutPlan& m_plan; // must outlive the writer
    const JobParameters m_opt;
    QByteArray* m_out = nullptr;
    int m_jobStart = 0;

    float m_origin[2] = {0, 0};
    qint64 m_originUm[2] = {0, 0};
    bool m_lastKnown = false;
    qint64 m_last[2] = {0, 0};
    int m_lastImmediatePower = -1;
    unsigned m_cutRecords = 0;
    qint64 m_cutLength[2] = {0, 0};

    const DspCutLayer* m_previous = nullptr;
    bool m_previousExtraPass = false;
    float m_previousAngle = 0.0f;
    bool m_previousImageScan = false;
};

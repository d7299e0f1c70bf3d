#pragma once

#include "DspCutPlan.h"
#include "JobParameters.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <cstdint>

// Controller and device values the Ruida job depends on, gathered by the protocol before encoding.
struct RuidaJobConfig
{
    int boardType = 5;
    int laserCount = 2;
    int laserMask = 1;
    uint8_t magic = 0x88;
    bool laser2Enabled = false;
    bool laser2OffsetEnabled = false;
    float laser2OffsetX = 0.0f;
    float laser2OffsetY = 0.0f;
    bool enableProcessOffset = false;
    float processOffsetX = 0.0f;
    float processOffsetY = 0.0f;
    bool enableZ = false;
    bool optimizeZ = false;
    bool enableU = false;
    bool relativeZOnly = true;
    bool ystromVorta = false;
    float jobStartDelay = 0.0f; // s, held to 0 .. kMaxJobDelayS
    float jobEndDelay = 0.0f;   // s, held to 0 .. kMaxJobDelayS
    // One hour: every 10 s of delay is a record, so an unbounded delay grows the job without end.
    static constexpr float kMaxJobDelayS = 3600.0f;
    // The delay as the job writes it; false when it had to be changed.
    static bool boundJobDelay(float &seconds);
    int controllerFrequency1 = 20000;
    // Dithered previews of board type 7 (144 x 144 and 300 x 300); blank when null.
    QImage previewSmall;
    QImage previewLarge;
};

// Writes a cut plan as the byte stream a Ruida controller runs: header records, layer table,
// cut stream and footer with its checksum.
class RuidaJobWriter
{
public:
    RuidaJobWriter(const RuidaJobConfig& config, const DspCutPlan& plan,
                   const JobParameters& options);

    // Appends the job to out; scrambles it with the config's magic when asked.
    void generate(QByteArray& out, bool scramble);

    // Total X and Y lengths of the cuts written, um.
    qint64 cutTravelX() const { return m_cutTravel[0]; }
    qint64 cutTravelY() const { return m_cutTravel[1]; }

    void WriteJobHeader();
    void WriteLayerTable();
    void WriteCutStream();
    void WriteJobFooter();
    void WriteThumbnail();
    int WriteLayerBlock(const DspCutLayer& setting, const DspCutLayer* previous,
                        const DspCutPath& shape, float headOffset[2]);
    void WritePowers(const DspSubLayer& sub, double fraction);
    void WriteImmediatePower(int laserBits, double fraction);
    void WritePowerChange(const DspCutPrim& prim, int layer, int laserBits,
                          const DspCutPath& shape, float& lastFraction);
    void WriteAxisPrelude();
    void WriteZMove(float zMm);
    void WriteUMove(float uMm);

private:
    bool extended() const;
    void put(std::initializer_list<int> bytes);
    void num(qint64 value);
    void rel(int value);
    void pwr(int value);
    int powerValue(float percent, bool useDefault) const;
    void writeDelay(float seconds);
    void writeShape(int index, const DspCutPath& shape, const DspCutLayer*& previous,
                    int& layer, bool& previousExtraPass, float& previousAngle,
                    bool& previousImageScan, bool& first);
    void writePasses(int index, const DspCutPath& shape, const DspCutLayer& setting, int layer,
                     int laserBits, bool dotMode, bool variablePower, const DspCutLayer*& previous);
    void writeOvercut(const DspCutPath& shape, float overcutMm, int layer, int laserBits,
                      bool variablePower);
    // Move or cut to a point given in machine um.
    void moveTo(qint64 x, qint64 y, bool cut, bool forceAbsolute);
    void vertexUm(const DspCutVertex& v, qint64& x, qint64& y) const;
    QRectF layerBounds(int layerIndex, const DspCutLayer& layer) const;

    const RuidaJobConfig m_cfg;
    const DspCutPlan& m_plan; // must outlive the writer
    const JobParameters m_opt;
    QByteArray* m_out = nullptr;
    int m_jobStart = 0;

    float m_origin[2] = {0, 0};
    float m_laser2Offset[2] = {0, 0};
    bool m_laser2Enabled = false;
    bool m_frequencyOverride = false;
    QRectF m_jobBounds;
    qint64 m_originUm[2] = {0, 0};
    qint64 m_last[2] = {kUnknown, kUnknown};
    qint64 m_currentZ = 0;
    qint64 m_currentU = 0;
    qint64 m_cutTravel[2] = {0, 0};
    float m_headOffset[2] = {0, 0};

    static constexpr qint64 kUnknown = -11111;
};

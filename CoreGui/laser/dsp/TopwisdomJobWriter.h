#pragma once

#include "DspStreamJobWriter.h"

// Device values the TopWisdom job depends on, gathered by the protocol before encoding.
struct TopwisdomJobConfig
{
    bool enableProcessOffset = false;
    float processOffsetX = 0.0f;
    float processOffsetY = 0.0f;
    uint8_t key = 0; // XOR key of a saved job
};

// Writes a cut plan as a TopWisdom job: length and name fields, bounds header, cut body and the
// XOR check value.
class TopwisdomJobWriter : public DspStreamJobWriter
{
public:
    TopwisdomJobWriter(const TopwisdomJobConfig& config, const DspCutPlan& plan,
                       const JobParameters& options);

    // Appends the job to out; XORs all of it, length and check value included, when asked.
    void generate(QByteArray& out, bool scramble);

    void WriteJobHeader();
    void WriteCutBody();

    // Offsets of the fields at the start of a job.
    static constexpr int kLengthOffset = 1;
    static constexpr int kNameOffset = 8;
    static constexpr int kNameLength = 8;
    static constexpr int kCheckStart = 17;

    // The check value of a plain job whose last four bytes are the check record.
    static int checkValue(const QByteArray& job);

private:
    void writeLayerBlock(const DspCutLayer& layer, const DspCutPath& shape);
    void writeShape(int index, const DspCutPath& shape);
    void writeImmediatePower(float fraction);

    const TopwisdomJobConfig m_cfg;
};

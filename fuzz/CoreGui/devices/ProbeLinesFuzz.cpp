#include "BridgeScanReaders.h"
#include "GCodeProbeLines.h"
#include "NetworkNeighbours.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

// Feeds outside text through every reader of the device searches: controller lines (the greeting,
// the "$i" and xTool replies, the settings listing, the Smoothieware status and configuration),
// the kernel's route and neighbour tables and the gateway and neighbour reports.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    GrblProbeState state(0, 0, ProbeKind::Generic);
    float width = 10.0f;
    float height = 10.0f;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        int major = 0;
        int minor = 0;
        GCodeProbeLines::readGreeting(line, major, minor);
        GCodeProbeLines::readInfoLine(state, line);
        GCodeProbeLines::readXToolLine(state, line);
        GCodeProbeLines::readSettingLine(state, line);
        GCodeProbeLines::readSmoothieStatus(line);
        GCodeProbeLines::readSmoothieConfigLine(line, width, height);
    }
    DiscoveredDevice record;
    GCodeProbeLines::makeGrblRecord(state, QStringLiteral("port"), true, record);
    GCodeProbeLines::makeSmoothieRecord(QStringLiteral("KPRO"), width, height, QStringLiteral("port"));

    quint32 gateway = 0;
    BridgeScanReaders::gatewayFromReport(bytes, gateway);
    BridgeScanReaders::neighbourAddresses(bytes);
    NetworkNeighbours::defaultGateways(bytes);
    NetworkNeighbours::neighbours(bytes);
    return 0;
}

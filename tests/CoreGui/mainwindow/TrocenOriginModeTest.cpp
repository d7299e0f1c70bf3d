// Whether a Trocen controller's own origin mode must be set by the user before jobs start from
// absolute coordinates: asked of an in-test controller on 127.0.0.1.
#include "Connection_UDP.h"
#include "DeviceProfile.h"
#include "DspKeyTable.h"
#include "FakeJobProtocol.h"
#include "LaserPanel.h"
#include "Protocol_Trocen.h"
#include "ScriptedPeers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint8_t TrocenKey = 0x21;

} // namespace

TEST(TrocenOriginMode, OnlyAnOlderControllerNotAtSoftOriginIsAskedAbout)
{
    const struct
    {
        const char *name;
        qint32 originRegister; // bits 1-2: 0 soft origin, 1 user origin, 2 current position
        bool mute;
        bool newFirmware;
        bool needsSetting;
    } rows[] = {
            {"soft origin", 0, false, false, false},
            {"user origin", 1 << 1, false, false, true},
            {"current position", 2 << 1, false, false, true},
            {"a controller that does not answer", 0, true, false, true},
            {"newer firmware is never asked", 1 << 1, false, true, false},
    };
    setTrocenKeyCandidates({TrocenKey});
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        UdpScriptedPeer controller(
                [&row](const QByteArray &in) {
                    return trocenControllerAnswer(in, TrocenKey, {{0x0579, row.originRegister}}, row.mute);
                });
        Connection_UDP link;
        link.SetPorts(freeUdpPort(), controller.port());
        link.SetHost(QStringLiteral("127.0.0.1"));
        DeviceProfile profile;
        Protocol_Trocen trocen;
        trocen.profile = &profile;
        // Only the silent controller is waited out; one that answers gets a bound no load reaches.
        trocen.networkTimeout = row.mute ? 300 : 20000;
        trocen.newFirmware = row.newFirmware;
        trocen.SetConnection(&link);
        EXPECT_EQ(LaserPanel::controllerOriginNeedsSetting(&trocen), row.needsSetting);
        trocen.SetConnection(nullptr);
    }
    setTrocenKeyCandidates({});
    // Other controllers keep no origin mode of their own.
    FakeJobProtocol grbl;
    grbl.type = QStringLiteral("GRBL");
    EXPECT_FALSE(LaserPanel::controllerOriginNeedsSetting(&grbl));
    EXPECT_FALSE(LaserPanel::controllerOriginNeedsSetting(nullptr));
}

// Whether a Trocen controller's own origin mode must be set by the user before jobs start from
// absolute coordinates: asked of an in-test controller on 127.0.0.1.
#include "Connection_UDP.h"
#include "DeviceProfile.h"
#include "DspKeyTable.h"
#include "DspNumbers.h"
#include "DspXorPackets.h"
#include "FakeJobProtocol.h"
#include "LaserPanel.h"
#include "Protocol_Trocen.h"
#include "ScriptedPeers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint8_t TrocenKey = 0x21;

// Answers register reads with the origin-mode register's value; silent when mute.
QByteArray trocenAnswer(QByteArray plain, qint32 originRegister, bool mute)
{
    dspXorBytes(plain, TrocenKey);
    if (mute || plain.size() < 4 || plain.at(0) != 0 || plain.at(1) != 0)
        return QByteArray();
    const quint16 word = quint16(((uint8_t(plain.at(2)) << 8) | uint8_t(plain.at(3))) + 1);
    QByteArray reply;
    reply.append('\0').append('\0').append(char(word >> 8)).append(char(word & 0xFF));
    if (plain.at(2) == 0 && plain.at(3) == 1) {
        for (int pos = 4; pos + 4 <= plain.size(); pos += 4) {
            if (uint8_t(plain.at(pos)) != 0xD7 || plain.at(pos + 1) != 0)
                break;
            const quint16 reg = quint16((uint8_t(plain.at(pos + 2)) << 8) | uint8_t(plain.at(pos + 3)));
            reply.append(char(0xD7)).append(char(0x01)).append(char(reg >> 8)).append(char(reg & 0xFF));
            dspAppendNumber35(reply, reg == 0x0579 ? originRegister : 0);
        }
    }
    dspXorBytes(reply, TrocenKey);
    return reply;
}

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
                [&row](const QByteArray &in) { return trocenAnswer(in, row.originRegister, row.mute); });
        Connection_UDP link;
        link.SetPorts(freeUdpPort(), controller.port());
        link.SetHost(QStringLiteral("127.0.0.1"));
        DeviceProfile profile;
        Protocol_Trocen trocen;
        trocen.profile = &profile;
        trocen.networkTimeout = 300;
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

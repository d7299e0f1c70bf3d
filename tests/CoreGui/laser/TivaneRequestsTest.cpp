// The Tivane machine's own requests over a pseudo-terminal: the device data (0xB2) with its
// "INFO:" fields and the sensor readings (0xB1) turned into the three cooling temperatures.
#include "MachineLink.h"
#include "Protocol_GRBL_Tivane.h"

#include <cmath>

namespace {

class TestTivane : public Protocol_GRBL_Tivane
{
public:
    using Protocol_GRBL_Tivane::StopThread;
};

using TivaneLink = MachineLink<TestTivane>;

// The GRBL peer takes bytes from 0x80 up out of the line stream, so each request reaches it
// as a real-time byte followed by an empty line, which it answers.
TEST_F(TivaneLink, TheDeviceDataRequestReadsTheInfoLine)
{
    connectWith();
    responder->setReply("", "INFO:NM:Tivane T1,SV:1.3.7,HV:2.0,CM:1.5,XX:9,CM:-2,CM:bad\r\n");
    ASSERT_TRUE(protocol.ReadDeviceData());
    // Status polls ('?') go by as real-time bytes too.
    EXPECT_TRUE(responder->realtimeBytes().contains('\xB2'));
    EXPECT_FALSE(responder->realtimeBytes().contains('\xB1'));
    EXPECT_EQ(protocol.deviceInfo.name, QByteArray("Tivane T1"));
    EXPECT_EQ(protocol.deviceInfo.hardwareVersion, QByteArray("2.0"));
    EXPECT_EQ(protocol.deviceInfo.softwareVersion, QByteArray("1.3.7"));
    EXPECT_EQ(protocol.deviceInfo.cameraValues, (QVector<float>{1.5f, -2.0f, 0.0f}));
    EXPECT_FALSE(protocol.deviceData.isEmpty());

    // A second request starts the camera list afresh; fields it lacks keep their value.
    responder->setReply("", "INFO:SV:1.4,CM:3\r\n");
    ASSERT_TRUE(protocol.ReadDeviceData());
    EXPECT_EQ(protocol.deviceInfo.softwareVersion, QByteArray("1.4"));
    EXPECT_EQ(protocol.deviceInfo.name, QByteArray("Tivane T1"));
    EXPECT_EQ(protocol.deviceInfo.cameraValues, QVector<float>{3.0f});
}

TEST_F(TivaneLink, TheSensorRequestGivesTheTemperatures)
{
    connectWith();
    // 2048 of 4096 is 1650 mV: (1.65 x 42 + 306) / (3060 - 1.65 x 21) x 1000 = 124.05 ohms,
    // (124.05 - 100) / 0.390802 = 61.54 degrees. 0 is 100 ohms, 0 degrees. 1024 is 825 mV,
    // 111.96 ohms, 30.60 degrees; 3000 is 2416 mV, 135.41 ohms, 90.60 degrees.
    responder->setReply("", "T:1;ADC:2048,0,1024,3000\r\n");
    ASSERT_TRUE(protocol.ReadTemperatures());
    EXPECT_TRUE(responder->realtimeBytes().contains('\xB1'));
    EXPECT_FALSE(responder->realtimeBytes().contains('\xB2'));
    EXPECT_EQ(protocol.sensorReadings, (QVector<int32_t>{2048, 0, 1024, 3000}));
    EXPECT_NEAR(protocol.roomTemperature, 61.54f, 0.01f);
    EXPECT_NEAR(protocol.tankTemperature, 30.60f, 0.01f);
    EXPECT_NEAR(protocol.outletTemperature, 90.60f, 0.01f);

    // Too few readings, or none, keep the temperatures.
    const struct
    {
        const char *reply;
        int readings;
    } cases[] = {{"T:1;ADC:2048,0\r\n", 2}, {"T:1;TMP:1,2,3,4\r\n", 0}, {"ADC:1,2,3,4\r\n", 0}};
    for (const auto &c : cases) {
        responder->setReply("", c.reply);
        ASSERT_TRUE(protocol.ReadTemperatures()) << c.reply;
        EXPECT_EQ(protocol.sensorReadings.size(), c.readings) << c.reply;
        EXPECT_NEAR(protocol.roomTemperature, 61.54f, 0.01f) << c.reply;
        EXPECT_NEAR(protocol.outletTemperature, 90.60f, 0.01f) << c.reply;
    }
}

TEST(TivaneSensors, ReadingsBecomeDegrees)
{
    const struct
    {
        int32_t reading;
        float degrees;
    } cases[] = {{0, 0.0f}, {2048, 61.54f}, {1024, 30.60f}, {3000, 90.60f}};
    for (const auto &c : cases)
        EXPECT_NEAR(Protocol_GRBL_Tivane::SensorTemperature(c.reading), c.degrees, 0.01f) << c.reading;
    // A garbled reading far outside 12 bits gives some number, not undefined arithmetic.
    EXPECT_TRUE(std::isfinite(Protocol_GRBL_Tivane::SensorTemperature(2000000000)));
}

// Not started: nothing is sent and the device data stays as it was.
TEST(TivaneSensors, AnUnstartedProtocolAsksNothing)
{
    Protocol_GRBL_Tivane protocol;
    protocol.roomTemperature = 20.0f;
    protocol.deviceInfo.name = "kept";
    EXPECT_FALSE(protocol.ReadDeviceData());
    EXPECT_TRUE(protocol.ReadTemperatures());
    EXPECT_FLOAT_EQ(protocol.roomTemperature, 20.0f);
    EXPECT_EQ(protocol.deviceInfo.name, QByteArray("kept"));
}

} // namespace

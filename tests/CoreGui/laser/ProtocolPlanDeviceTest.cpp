#include "CutPlanDevice.h"
#include "DeviceProfile.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"

#include <gtest/gtest.h>

#include <memory>

// The cut planner asks the machine through CutPlanDevice; every protocol answers it with its
// own operations, so the planner and the protocol never disagree about a device.
TEST(ProtocolPlanDevice, ProtocolsAnswerThePlannerWithTheirOwnOperations)
{
    struct Row
    {
        const char *type;
        bool gcode;
        bool galvo;
    } rows[] = {{"GRBL", true, false}, {"Marlin", true, false}, {"MvkFiber", false, true},
                {"No Machine", false, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        std::unique_ptr<Protocol> protocol(ProtocolDescriptor::CreateProtocol(QString::fromLatin1(row.type)));
        ASSERT_NE(protocol, nullptr);
        CutPlanDevice *device = protocol.get();
        EXPECT_EQ(device->ConsoleAvailable(), protocol->ConsoleAvailable());
        EXPECT_EQ(device->ConsoleAvailable(), row.gcode);
        EXPECT_EQ(device->IsGalvo(), row.galvo);
        EXPECT_EQ(device->SupportsFloodFill(), protocol->SupportsFloodFill());

        DeviceProfile profile;
        EXPECT_EQ(device->planProfile(), nullptr);
        protocol->profile = &profile;
        EXPECT_EQ(device->planProfile(), &profile);
        protocol->profile = nullptr;
    }
}

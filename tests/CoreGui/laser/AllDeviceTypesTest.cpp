/*
 * Walks the linked list of registered protocol descriptors in step with a fixed table and compares
 * name, category and first connection kind. Each turn also creates the protocol by name, gives it
 * a profile, asks its capability questions without a connection and destroys it. Both sides
 * advance once per turn, so an added, missing or reordered type fails the test.
 */
#include "DeviceProfile.h"
#include "DspDescriptors.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TypeRow
{
    const char *name;
    const char *category;
    // Compared with the first entry of connectionKinds only; further kinds of a type are not
    // checked.
    int firstKind;
};

// Every device type of the program, in list order.
const TypeRow allTypes[] = {
    {"CanCam", "GCode", 0},
    {"No Machine", "GCode", 10},
    {"Custom GCode", "GCode", 0},
    {"Gerbil-STM", "GCode", 0},
    {"GRBL", "GCode", 0},
    {"GRBL-LPC", "GCode", 0},
    {"GRBL-M3 (1.1e or earlier)", "GCode", 0},
    {"LinuxCNC", "GCode", 10},
    {"Marlin", "GCode", 0},
    {"Smoothieware", "GCode", 0},
    {"SnapMaker", "GCode", 0},
    {"MvkFiber", "Galvo", 10},
    {"Cubiio 2", "GCode", 7},
    {"Kivlaser 1 A3", "GCode", 0},
    {"Kivlaser 1 A4", "GCode", 0},
    {"Kivlaser 2 / Core", "GCode", 0},
    {"Kivlaser Pro", "GCode", 0},
    {"FabKit", "GCode", 0},
    {"JCZFiber", "Galvo", 5},
    {"Ruida", "DSP", 2},
    {"TopWisdom", "DSP", 0},
    {"Trocen-AWC", "DSP", 2},
    {"xTool", "GCode", 0},
    {"Tivane", "GCode", 0},
};

} // namespace

TEST(AllDeviceTypes, WalkedInTableOrderCreatedQueriedAndDestroyed)
{
    ASSERT_EQ(dspDeviceTypeCount(), 3); // keeps the DSP registrations linked in
    // Equal lengths are required before the walk, so the rows and descriptors can be paired.
    ASSERT_EQ(ProtocolDescriptor::List()->count, int(std::size(allTypes)));
    const ProtocolDescriptor *d = ProtocolDescriptor::First();
    // Declared outside the loop, so the profile outlives every protocol that is given its address.
    DeviceProfile profile;
    for (const TypeRow &row : allTypes) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->name, QLatin1String(row.name));
        EXPECT_EQ(d->Category(), QLatin1String(row.category));
        ASSERT_FALSE(d->connectionKinds.isEmpty());
        EXPECT_EQ(d->connectionKinds.first(), row.firstKind);

        std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(d->name));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->DeviceTypeName(), d->name);
        EXPECT_EQ(p->IsGalvo(), d->isGalvo);
        p->msgCallback = nullptr;
        p->SetDeviceProfile(&profile);
        // Capability questions answer with or without a machine and never block.
        p->ConsoleAvailable();
        p->CanJog();
        p->CanJogContinuous();
        p->SupportsRotaryAxis(3);
        p->RotaryAxisUnits(3);
        p->AxisMap({});
        p->SupportsFloodFill();
        EXPECT_FALSE(p->IsBusy());
        EXPECT_GE(p->LaserCount(), 1);
        d = d->Next();
    }
    // After the last row the list must end too, which confirms that the links agree with the
    // count.
    EXPECT_EQ(d, nullptr);
}

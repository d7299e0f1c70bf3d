// The machine dynamics record and its "Sim_" keys in a device profile.
#include "MachineDynamics.h"

#include "DeviceProfile.h"

#include <gtest/gtest.h>

namespace {

// Serves both as the check of a fresh record and as the check that a call changed nothing. The
// literals are floats, so exact comparison holds even for 0.01f.
void expectDefaults(const MachineDynamics &d)
{
    EXPECT_EQ(d.maxSpeedX, 500.0f);
    EXPECT_EQ(d.maxSpeedY, 400.0f);
    EXPECT_EQ(d.maxSpeedZ, 100.0f);
    EXPECT_EQ(d.maxAccelX, 3000.0f);
    EXPECT_EQ(d.maxAccelY, 3000.0f);
    EXPECT_EQ(d.maxAccelZ, 1000.0f);
    EXPECT_EQ(d.scanAccelX, 3000.0f);
    EXPECT_EQ(d.scanAccelY, 3000.0f);
    EXPECT_EQ(d.scanAccelZ, 1000.0f);
    EXPECT_EQ(d.cornerTolerance, 0.01f);
    EXPECT_EQ(d.minCornerSpeed, 1.0f);
    EXPECT_EQ(d.rapidSpeed, 400.0f);
    EXPECT_FALSE(d.fastWhiteScan);
    EXPECT_EQ(d.fastWhiteScanSpeed, 400.0f);
    EXPECT_EQ(d.speedFactor, 1.0f);
    EXPECT_EQ(d.globalFactor, 1.0f);
}

} // namespace

TEST(MachineDynamics, AProfileWithoutSimKeysLeavesTheDefaults)
{
    MachineDynamics d;
    expectDefaults(d);
    DeviceProfile profile;
    // An unrelated key makes the profile non-empty, so the reader has to miss its own keys in a
    // filled profile.
    profile.SetFloat("Other", 7.0f);
    d.readFromProfile(&profile);
    expectDefaults(d);
}

TEST(MachineDynamics, ValuesOfTheWrongJsonTypeAreIgnored)
{
    DeviceProfile profile;
    // Each value would show if it were converted: rapidSpeed would become 900, fastWhiteScan true
    // and maxSpeedX 1.
    profile.SetString("Sim_RapidSpeed", QStringLiteral("900"));
    profile.SetInt("Sim_FastWhiteScan", 1);
    profile.SetBool("Sim_MaxSpeedX", true);
    MachineDynamics d;
    d.readFromProfile(&profile);
    expectDefaults(d);
}

TEST(MachineDynamics, WriteThenReadKeepsAllButTheZValues)
{
    MachineDynamics w;
    // Each number differs from its default and from the others, so a key used for the wrong field
    // is noticed.
    w.maxSpeedX = 11;
    w.maxSpeedY = 12;
    w.maxSpeedZ = 13;
    w.maxAccelX = 21;
    w.maxAccelY = 22;
    w.maxAccelZ = 23;
    w.scanAccelX = 31;
    w.scanAccelY = 32;
    w.scanAccelZ = 33;
    w.cornerTolerance = 0.25f;
    w.minCornerSpeed = 4;
    w.rapidSpeed = 250;
    w.fastWhiteScan = true;
    w.fastWhiteScanSpeed = 600;
    w.speedFactor = 0.5f;
    w.globalFactor = 1.5f;
    DeviceProfile profile;
    w.writeToProfile(&profile);
    // Sixteen fields less the three Z values leave 13 keys.
    EXPECT_EQ(profile.Settings.size(), 13);
    // The flag has to be stored as a JSON bool, because the reader ignores a number such as 1.
    EXPECT_TRUE(profile.Settings.value(QStringLiteral("Sim_FastWhiteScan")).isBool());

    // A separate fresh record, so its Z values 100, 1000 and 1000 cannot be mistaken for the
    // writer's 13, 23 and 33.
    MachineDynamics r;
    r.readFromProfile(&profile);
    EXPECT_EQ(r.maxSpeedX, 11.0f);
    EXPECT_EQ(r.maxSpeedY, 12.0f);
    EXPECT_EQ(r.maxAccelX, 21.0f);
    EXPECT_EQ(r.maxAccelY, 22.0f);
    EXPECT_EQ(r.scanAccelX, 31.0f);
    EXPECT_EQ(r.scanAccelY, 32.0f);
    EXPECT_EQ(r.cornerTolerance, 0.25f);
    EXPECT_EQ(r.minCornerSpeed, 4.0f);
    EXPECT_EQ(r.rapidSpeed, 250.0f);
    EXPECT_TRUE(r.fastWhiteScan);
    EXPECT_EQ(r.fastWhiteScanSpeed, 600.0f);
    EXPECT_EQ(r.speedFactor, 0.5f);
    EXPECT_EQ(r.globalFactor, 1.5f);
    // Not stored: the reader's own values stay.
    EXPECT_EQ(r.maxSpeedZ, 100.0f);
    EXPECT_EQ(r.maxAccelZ, 1000.0f);
    EXPECT_EQ(r.scanAccelZ, 1000.0f);
}

TEST(MachineDynamics, ANullProfileOrProtocolChangesNothing)
{
    MachineDynamics d;
    // Both calls have to return without using the pointer; the record is checked once after the
    // two.
    d.readFromProfile(nullptr);
    d.writeToProfile(nullptr);
    expectDefaults(d);
}

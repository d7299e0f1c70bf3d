// The one table of galvo device keys and the galvo starting values of the simulation limits.
#include "GalvoDeviceKeys.h"

#include "DeviceProfile.h"
#include "MachineDynamics.h"

#include <QSet>

#include <gtest/gtest.h>

// Walks the table once and looks every name up again, so a duplicate, a default outside its range
// and a lookup that misses a row each fail with the key's name in the message.
TEST(GalvoDeviceKeys, EachKeyOnceWithItsDefaultInsideItsRange)
{
    QSet<QString> seen;
    for (const GalvoDeviceKey &k : galvoDeviceKeys()) {
        const QString name = QLatin1String(k.name);
        EXPECT_FALSE(seen.contains(name)) << k.name;
        seen.insert(name);
        // A row whose minimum is not below its maximum counts as having no range, so its default
        // goes unchecked.
        if (k.minimum < k.maximum) {
            EXPECT_GE(k.defaultValue, k.minimum) << k.name;
            EXPECT_LE(k.defaultValue, k.maximum) << k.name;
        }
        // Compares addresses: the lookup must hand out the table's own row and not a copy.
        EXPECT_EQ(findGalvoDeviceKey(name), &k);
    }
    EXPECT_EQ(findGalvoDeviceKey(QStringLiteral("UserDeviceDef.Size")), nullptr);
}

TEST(GalvoDeviceKeys, DefaultsAsTheProfileHoldsThem)
{
    struct Case
    {
        const char *key;
        QJsonValue value;
    };
    // QJsonValue compares the type as well as the value, so true does not match 1. The tolerance
    // is written double(0.01f) because widening the float gives about 0.0099999998 and not the
    // double 0.01.
    const Case cases[] = {
        {"Galvo_1_is_X", true},
        {"Galvo_2_Scale", 1.0},
        {"Default_MinJumpDelay", 200},
        {"Default_MaxJumpDelay", 400},
        {"Laser_Type", 1},
        {"Laser_MaxFreq", 80.0},
        {"Laser_OpenMODelay", 8000.0},
        {"DoorProtectPortBit", -1},
        {"DoorProtectBitHigh", true},
        {"RedLightBlanking", false},
        {"Sim_MaxAccelX", 1500000.0},
        {"Sim_CornerTolerance", double(0.01f)},
        // No default: missing means that no correction file is used.
        {"CorrectionFile", QJsonValue(QJsonValue::Undefined)},
        {"NoSuchKey", QJsonValue(QJsonValue::Undefined)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(galvoKeyDefault(QLatin1String(c.key)), c.value) << c.key;
    // JSON has a single number type, so whether a key is an int or a float shows only in the row's
    // type.
    EXPECT_EQ(findGalvoDeviceKey(QStringLiteral("Default_MinJumpDelay"))->type, GalvoKeyType::Int);
    EXPECT_EQ(findGalvoDeviceKey(QStringLiteral("Galvo_1_Sign"))->type, GalvoKeyType::Float);
}

TEST(GalvoDeviceKeys, SimulationDefaultsAreThoseOfAFreshGalvoRecord)
{
    MachineDynamics d;
    // These five values differ from those of a fresh record, so a reset by setGalvoSimDefaults
    // would show below.
    d.cornerTolerance = 0.5f;
    d.minCornerSpeed = 3.0f;
    d.fastWhiteScanSpeed = 123.0f;
    d.speedFactor = 0.7f;
    d.globalFactor = 0.8f;
    setGalvoSimDefaults(d);
    EXPECT_EQ(d.maxSpeedX, 7000.0f);
    EXPECT_EQ(d.maxSpeedY, 7000.0f);
    EXPECT_EQ(d.maxSpeedZ, 100.0f);
    EXPECT_EQ(d.maxAccelX, 1500000.0f);
    EXPECT_EQ(d.maxAccelY, 1500000.0f);
    EXPECT_EQ(d.maxAccelZ, 1000.0f);
    EXPECT_EQ(d.scanAccelX, 1500000.0f);
    EXPECT_EQ(d.scanAccelY, 1500000.0f);
    EXPECT_EQ(d.scanAccelZ, 1000.0f);
    EXPECT_EQ(d.rapidSpeed, 7000.0f);
    EXPECT_TRUE(d.fastWhiteScan);
    // Nothing else changes.
    EXPECT_EQ(d.cornerTolerance, 0.5f);
    EXPECT_EQ(d.minCornerSpeed, 3.0f);
    EXPECT_EQ(d.fastWhiteScanSpeed, 123.0f);
    EXPECT_EQ(d.speedFactor, 0.7f);
    EXPECT_EQ(d.globalFactor, 0.8f);

    // The table's simulation rows are what a fresh record stores after the galvo defaults.
    MachineDynamics fresh;
    setGalvoSimDefaults(fresh);
    DeviceProfile profile;
    fresh.writeToProfile(&profile);
    // Counted so that the loop cannot pass by matching no row. A record stores 13 settings, so two
    // of them have no row in this table.
    int rows = 0;
    for (const GalvoDeviceKey &k : galvoDeviceKeys()) {
        const QString name = QLatin1String(k.name);
        if (!name.startsWith(QLatin1String("Sim_")))
            continue;
        ++rows;
        EXPECT_EQ(profile.Settings.value(name), galvoKeyDefault(name)) << k.name;
    }
    EXPECT_EQ(rows, 11);
}

/*
 * Fills the shared table of connection kinds and checks that an entry repeating a registered id or
 * internal name is refused, that lookups by id or name give null for an unknown key, and that
 * names match case-sensitively. The table is cleared before and after, since it outlives the test.
 */
#include "ConnectionKind.h"

#include <gtest/gtest.h>

TEST(ConnectionKindTable, LookupAndDuplicates)
{
    clearConnectionKinds();
    EXPECT_TRUE(addConnectionKind({QStringLiteral("UDP"), QStringLiteral("Ethernet/UDP"), QString(), 2, nullptr}));
    EXPECT_TRUE(addConnectionKind({QStringLiteral("None"), QStringLiteral("None"), QString(), 10, nullptr}));
    EXPECT_FALSE(addConnectionKind({QStringLiteral("Other"), QString(), QString(), 2, nullptr}));
    EXPECT_FALSE(addConnectionKind({QStringLiteral("UDP"), QString(), QString(), 11, nullptr}));
    EXPECT_EQ(connectionKinds().size(), 2);
    ASSERT_NE(connectionKindEntry(10), nullptr);
    EXPECT_EQ(connectionKindEntry(10)->internalName, QStringLiteral("None"));
    EXPECT_EQ(connectionKindEntry(6), nullptr);
    ASSERT_NE(connectionKindByName(QStringLiteral("UDP")), nullptr);
    EXPECT_EQ(connectionKindByName(QStringLiteral("UDP"))->id, 2);
    EXPECT_EQ(connectionKindByName(QStringLiteral("udp")), nullptr);
    clearConnectionKinds();
}

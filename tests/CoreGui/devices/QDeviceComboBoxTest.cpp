#include "QDeviceComboBox.h"

#include "DeviceProfile.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProtocolDescriptor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Preferences with a device list of the given device types; "Known" is registered here.
class DeviceListFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = GlobalPrefs;
        GlobalPrefs = &prefs;
        CurrentDevice = nullptr;
    }
    void TearDown() override
    {
        CurrentDevice = nullptr;
        prefs.clearDeviceList();
        GlobalPrefs = saved;
    }
    DeviceProfile *add(const char *type, const char *display)
    {
        auto *p = new DeviceProfile;
        p->Name = QLatin1String(type);
        p->DisplayName = QLatin1String(display);
        prefs.deviceList.append(p);
        return p;
    }
    static QStringList texts(const QComboBox &box)
    {
        QStringList out;
        for (int i = 0; i < box.count(); ++i)
            out << box.itemText(i);
        return out;
    }
    ProtocolDescriptor known{QStringLiteral("Known"), QString(), 10, nullptr};
    Prefs prefs;
    Prefs *saved = nullptr;
};

} // namespace

TEST_F(DeviceListFixture, NoDevicesLeavesItEmptyWithAHint)
{
    QDeviceComboBox box(nullptr);
    box.reload(&prefs, nullptr);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.toolTip(), QStringLiteral("No active devices - click the Devices button to configure"));
}

TEST_F(DeviceListFixture, UnregisteredTypesGetNoItemAndDataIsTheProfileIndex)
{
    add("Known", "A");
    add("Vanished", "B");
    add("Known", "C");
    QDeviceComboBox box(nullptr);
    box.reload(&prefs, nullptr);
    EXPECT_EQ(texts(box), QStringList({"A", "C"}));
    EXPECT_EQ(box.itemData(0).toInt(), 0);
    EXPECT_EQ(box.itemData(1).toInt(), 2);
    EXPECT_TRUE(box.toolTip().isEmpty());
}

TEST_F(DeviceListFixture, ChoosesCurrentThenDefaultThenLast)
{
    struct Case
    {
        int current; // profile index, -1 none
        int defaultDevice;
        int expectedItem;
        int imported = -1; // the profile just imported from a device file
    };
    const Case cases[] = {
        {1, -1, 1},
        {1, 2, 1},
        {-1, 1, 1},
        {-1, 7, 2},
        {-1, -1, 2},
        {1, 2, 0, 0},
        {-1, 1, 2, 2},
    };
    DeviceProfile *profiles[] = {add("Known", "A"), add("Known", "B"), add("Known", "C")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current * 10 + c.defaultDevice);
        prefs.defaultDevice = c.defaultDevice;
        QDeviceComboBox box(nullptr);
        box.reload(&prefs, c.current >= 0 ? profiles[c.current] : nullptr,
                   c.imported >= 0 ? profiles[c.imported] : nullptr);
        EXPECT_EQ(box.currentIndex(), c.expectedItem);
    }
}

TEST_F(DeviceListFixture, ReloadFollowsTheList)
{
    add("Known", "A");
    QDeviceComboBox box(nullptr);
    box.reload(&prefs, nullptr);
    ASSERT_EQ(box.count(), 1);
    prefs.clearDeviceList();
    box.reload(&prefs, nullptr);
    EXPECT_EQ(box.count(), 0);
    EXPECT_FALSE(box.toolTip().isEmpty());
    add("Known", "Z");
    box.reload(&prefs, nullptr);
    EXPECT_EQ(texts(box), QStringList({"Z"}));
    EXPECT_EQ(box.iconSize().width(), box.fontMetrics().lineSpacing());
}

#include "LibFtdiDriver.h"

#include <gtest/gtest.h>

// Without an FTDI chip attached (as on a build machine) every call must fail with a driver
// status, never touch a null handle or an index past the list.
TEST(LibFtdiDriver, CallsWithoutADeviceFailCleanly)
{
    LibFtdiDriver driver;
    uint32_t count = 99;
    const FT_STATUS listed = driver.CreateDeviceInfoList(&count);
    EXPECT_TRUE(listed == FT_OK || listed == FT_IO_ERROR);
    EXPECT_EQ(driver.CreateDeviceInfoList(nullptr), FT_INVALID_PARAMETER);

    const uint32_t past = count + 1;
    uint32_t id = 7;
    char serial[FtdiSerialNumberSize] = "kept";
    EXPECT_EQ(driver.GetDeviceInfoDetail(past, nullptr, nullptr, &id, nullptr, serial, nullptr, nullptr),
              FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(id, 7u);
    EXPECT_STREQ(serial, "kept");

    FT_HANDLE handle = reinterpret_cast<FT_HANDLE>(1);
    EXPECT_EQ(driver.Open(int(past), &handle), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(driver.Open(-1, &handle), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(driver.Open(0, nullptr), FT_INVALID_PARAMETER);

    char buffer[8];
    uint32_t n = 5;
    EXPECT_EQ(driver.Read(nullptr, buffer, sizeof buffer, &n), FT_INVALID_HANDLE);
    EXPECT_EQ(driver.Write(nullptr, buffer, sizeof buffer, &n), FT_INVALID_HANDLE);
    EXPECT_EQ(driver.GetQueueStatus(nullptr, &n), FT_INVALID_HANDLE);
    EXPECT_EQ(driver.Close(nullptr), FT_INVALID_HANDLE);
}

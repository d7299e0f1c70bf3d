// libtransfer.so as the board API meets it: loaded by file name from the program's folder,
// with exactly the committed interface visible, no Qt and only utils among the SDK libraries.
#include "SdkExports.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

TEST(TransferExports, FactoryAndSeamsResolve)
{
    void *handle = dlopen("libtransfer.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const char *const names[] = {
        "_ZN8Transfer6createE8CommTypeP17TransferParamBase14BOARD_PROTOCOL", // Transfer::create
        "_ZN8Transfer14getDeviceCountE8CommTypet",                          // Transfer::getDeviceCount
        "_ZN11UdpTransfer20setSearchCardTimeoutEj", // UdpTransfer::setSearchCardTimeout(unsigned)
        "_ZTV11UsbTransfer",                        // vtable for UsbTransfer
    };
    for (const char *name : names)
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    dlclose(handle);
}

TEST(TransferExports, DynamicSectionNeedsUtilsAndNoQt)
{
    const std::string dynamic = sdkexports::runCommand("readelf -d '" ZT_SDK_TRANSFER_FILE "'");
    EXPECT_EQ(dynamic.find("Qt"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Shared library: [libutils.so]"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("Shared library: [libparam.so]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library soname: [libtransfer.so]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library runpath: [$ORIGIN]"), std::string::npos) << dynamic;
}

TEST(TransferExports, DefinedNamesMatchTheCommittedList)
{
    sdkexports::expectDefinedNamesMatchList(ZT_SDK_TRANSFER_FILE, ZT_SDK_TRANSFER_EXPORTS);
}

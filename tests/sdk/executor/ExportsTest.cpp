// libexecutor.so as the board API meets it: loaded by file name from the program's folder,
// with exactly the committed interface visible and no transfer library needed.
#include "SdkExports.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

TEST(ExecutorExports, CalibrationFrontResolves)
{
    void *handle = dlopen("libexecutor.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const char *const names[] = {
        // CalibFunc::LP2DPEX(MarkType, Point2dConcept<double>, Point2dConcept<int>&, GalvoParam const&,
        //                    RedlightParam const&, bool, MRPara const*)
        "_ZN9CalibFunc7LP2DPEXE8MarkType14Point2dConceptIdERS1_IiERK10GalvoParamRK13RedlightParambPK6MRPara",
        "_ZN9CalibFunc7loadUcfEPKcR10GalvoParam", // CalibFunc::loadUcf(char const*, GalvoParam&)
        "_ZN9CalibFunc7saveUcfEPKcR10GalvoParam", // CalibFunc::saveUcf(char const*, GalvoParam&)
    };
    for (const char *name : names)
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    dlclose(handle);
}

TEST(ExecutorExports, ExecutorFactoryResolves)
{
    void *handle = dlopen("libexecutor.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const char *const names[] = {
        "_ZN8Executor6createE10BOARD_TYPE14BOARD_PROTOCOL",         // Executor::create(BOARD_TYPE, BOARD_PROTOCOL)
        "_ZN8Executor11getProtocolEP8TransferR14BOARD_PROTOCOL",    // Executor::getProtocol(Transfer*, BOARD_PROTOCOL&)
        "_ZTV9Executor5",                                           // vtable for Executor5
        "_ZTV9Executor7",                                           // vtable for Executor7
    };
    for (const char *name : names)
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    dlclose(handle);
}

TEST(ExecutorExports, DynamicSectionNeedsTheCalibrationLibraryAndNoQt)
{
    const std::string dynamic = sdkexports::runCommand("readelf -d '" ZT_SDK_EXECUTOR_FILE "'");
    EXPECT_EQ(dynamic.find("Qt"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Shared library: [libMvkCal.so]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Shared library: [libparam.so]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library soname: [libexecutor.so]"), std::string::npos) << dynamic;
    // The card's transport is borrowed through its table.
    EXPECT_EQ(dynamic.find("libtransfer"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library runpath: [$ORIGIN]"), std::string::npos) << dynamic;
}

TEST(ExecutorExports, DefinedNamesMatchTheCommittedList)
{
    sdkexports::expectDefinedNamesMatchList(ZT_SDK_EXECUTOR_FILE, ZT_SDK_EXECUTOR_EXPORTS);
}

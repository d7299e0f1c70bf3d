// libexecutor.so as the board API meets it: loaded by file name from the program's folder,
// with exactly the committed interface visible.
#include "SdkExports.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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

TEST(ExecutorExports, DynamicSectionNeedsTheCalibrationLibraryAndNoQt)
{
    const std::string dynamic = sdkexports::runCommand("readelf -d '" ZT_SDK_EXECUTOR_FILE "'");
    EXPECT_EQ(dynamic.find("Qt"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Shared library: [libMvkCal.so]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Shared library: [libparam.so]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library soname: [libexecutor.so]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library runpath: [$ORIGIN]"), std::string::npos) << dynamic;
}

TEST(ExecutorExports, DefinedNamesMatchTheCommittedList)
{
    const std::set<std::string> defined = sdkexports::definedNames(ZT_SDK_EXECUTOR_FILE);
    ASSERT_FALSE(defined.empty());
    const std::set<std::string> committed = sdkexports::committedNames(ZT_SDK_EXECUTOR_EXPORTS);
    ASSERT_FALSE(committed.empty()) << ZT_SDK_EXECUTOR_EXPORTS;
    std::vector<std::string> missing;
    std::vector<std::string> unexpected;
    std::set_difference(committed.begin(), committed.end(), defined.begin(), defined.end(), std::back_inserter(missing));
    std::set_difference(defined.begin(), defined.end(), committed.begin(), committed.end(), std::back_inserter(unexpected));
    for (const std::string &name : missing)
        ADD_FAILURE() << "listed but not exported: " << name;
    for (const std::string &name : unexpected)
        ADD_FAILURE() << "exported but not listed: " << name;
}

// libMvkCal.so as the executor meets it: loaded by file name from the program's folder, with
// exactly the committed interface visible and no global round.
#include "SdkExports.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

class MvkCalExports : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_handle = dlopen("libMvkCal.so", RTLD_NOW | RTLD_LOCAL); }

    static void *s_handle;
};

void *MvkCalExports::s_handle = nullptr;

} // namespace

TEST_F(MvkCalExports, EveryListedNameResolves)
{
    ASSERT_NE(s_handle, nullptr) << dlerror();
    const char *const names[] = {
        "_ZN6MvkCal7loadUcfEPKcR9tagLenPar",               // MvkCal::loadUcf(char const*, tagLenPar&)
        "_ZN6MvkCal7saveUcfEPKcR9tagLenPar",               // MvkCal::saveUcf(char const*, tagLenPar&)
        "_ZN6MvkCal11getBaseParaEPKcRdS2_Ri",              // MvkCal::getBasePara(...)
        "_ZN6MvkCal12getCalibPntsEPKciRiP10tagCalData",    // MvkCal::getCalibPnts(...)
        "_ZN6MvkCal12setCalibPntsEPKciiP10tagCalData",     // MvkCal::setCalibPnts(...)
        "_ZN6MvkCal12getEqualPntsEPKciRiP12tagTolPointF",  // MvkCal::getEqualPnts(...)
        "_ZN6MvkCal12setEqualPntsEPKciiP12tagTolPointF",   // MvkCal::setEqualPnts(...)
        "_ZN6MvkCal8Calib9PtERK9tagLenParR12tagTolPointFS4_", // MvkCal::Calib9Pt(...)
        "_ZN6MvkCal8CalibBoxERK9tagLenParR12tagTolPointFS4_", // MvkCal::CalibBox(...)
        "_ZN6MvkCal14getRecManParasEPdS0_S0_",             // MvkCal::getRecManParas(double*, double*, double*)
        "_ZN9tagLenParC1Ev",                               // tagLenPar::tagLenPar()
        "_ZN9tagLenParD1Ev",                               // tagLenPar::~tagLenPar()
        "_ZN6mvkcal5roundEd",                              // mvkcal::round(double)
    };
    for (const char *name : names)
        EXPECT_NE(dlsym(s_handle, name), nullptr) << name;
}

// A global round would interpose libm's for the whole process, or be shadowed by it.
TEST_F(MvkCalExports, DefinesNoGlobalRound)
{
    const std::string defined = sdkexports::runCommand("nm -D --defined-only '" ZT_SDK_MVKCAL_FILE "'");
    ASSERT_FALSE(defined.empty());
    for (const std::string &line : sdkexports::splitLines(defined)) {
        const std::string name = line.substr(line.find_last_of(' ') + 1);
        EXPECT_TRUE(name != "round" && name != "roundf" && name != "roundl") << line;
    }
    ASSERT_NE(s_handle, nullptr);
    EXPECT_NE(dlsym(s_handle, "round"), dlsym(s_handle, "_ZN6mvkcal5roundEd"));
}

TEST_F(MvkCalExports, DynamicSectionNeedsParamAndNoQt)
{
    const std::string dynamic = sdkexports::runCommand("readelf -d '" ZT_SDK_MVKCAL_FILE "'");
    EXPECT_EQ(dynamic.find("Qt"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Shared library: [libparam.so]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library soname: [libMvkCal.so]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library runpath: [$ORIGIN]"), std::string::npos) << dynamic;
}

TEST_F(MvkCalExports, DefinedNamesMatchTheCommittedList)
{
    sdkexports::expectDefinedNamesMatchList(ZT_SDK_MVKCAL_FILE, ZT_SDK_MVKCAL_EXPORTS);
}

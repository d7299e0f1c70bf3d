// libutils.so as the program meets it: loaded by file name from the program's folder, with
// exactly the committed interface visible. This program does not link the library.
#include "SdkExports.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using sdkexports::isForeignName;
using sdkexports::runCommand;

class UtilsExports : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_handle = dlopen("libutils.so", RTLD_NOW | RTLD_LOCAL);
    }

    static void *s_handle;
};

void *UtilsExports::s_handle = nullptr;

} // namespace

TEST_F(UtilsExports, LoadsByFileName)
{
    ASSERT_NE(s_handle, nullptr) << dlerror();
}

TEST_F(UtilsExports, InterfaceNamesResolve)
{
    ASSERT_NE(s_handle, nullptr);
    const char *const names[] = {
        "_ZN5utils4loadENS_9InitParamE",              // utils::load(utils::InitParam)
        "_ZN5utils6unloadEv",                         // utils::unload()
        "_ZN5utils9InitParamC1Ev",                    // utils::InitParam::InitParam()
        "_ZN6LoggerC1E8LogLevelPKc",                  // Logger::Logger(LogLevel, char const*)
        "_ZN6LoggerC1E8LogLevelPKcS2_z",              // Logger::Logger(LogLevel, char const*, char const*, ...)
        "_ZN6LoggerD1Ev",                             // Logger::~Logger()
        "_ZN6Logger5writeEPKcm",                      // Logger::write(char const*, unsigned long)
        "_ZN6Logger5writeE8SdkError",                 // Logger::write(SdkError)
        "_ZN6Logger6printfEPKcz",                     // Logger::printf(char const*, ...)
        "_ZN11LoggerGuardC1E8LogLevelPKcS2_S2_i",     // LoggerGuard::LoggerGuard(LogLevel, char const*, char const*, char const*, int)
        "_ZN6LogMgr8instanceEv",                      // LogMgr::instance()
        "_ZN6LogMgr12enablePluginESt10shared_ptrI15PluginInterfaceE", // LogMgr::enablePlugin(std::shared_ptr<PluginInterface>)
        "_ZN6LogMgr11setLogLevelE8LogLevel",          // LogMgr::setLogLevel(LogLevel)
        "_ZNK5utils11ErrorHandle10raiseErrorE8SdkError9EnumFlagsINS_17ErrorResponseTypeEE",
        "_ZN5utils11ErrorHandle8instanceEv",          // utils::ErrorHandle::instance()
        "_ZN5utils5debug13getStacktraceB5cxx11Ev",    // utils::debug::getStacktrace()
        "_ZTV6LogSvc",                                // vtable for LogSvc
        "_ZTI6LogSvc",                                // typeinfo for LogSvc
        "_ZTV10LogConsole",                           // vtable for LogConsole
        "_ZTI10LogConsole",                           // typeinfo for LogConsole
    };
    for (const char *name : names)
        EXPECT_NE(dlsym(s_handle, name), nullptr) << name;
}

TEST_F(UtilsExports, InternalHelpersStayHidden)
{
    ASSERT_NE(s_handle, nullptr);
    // utils::InstanceLock::release(), the start-up's own lock holder.
    EXPECT_EQ(dlsym(s_handle, "_ZN5utils12InstanceLock7releaseEv"), nullptr);
    EXPECT_EQ(dlsym(s_handle, "_ZN5utils12InstanceLock8lockPathERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"),
              nullptr);
    // The kernel table readers of the network layer.
    EXPECT_EQ(dlsym(s_handle, "_ZN5utils3net20findCompleteArpEntryERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_Ph"),
              nullptr);
    EXPECT_EQ(dlsym(s_handle, "_ZN5utils3net17listSerialDevicesERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"),
              nullptr);
}

// Plug-ins built elsewhere derive from LogSvc: its virtual operations keep their places. The
// ABI gives the destructor two entries (complete and deleting).
TEST_F(UtilsExports, LogServiceSlotsKeepTheirOrder)
{
    ASSERT_NE(s_handle, nullptr);
    const char *const slots[] = {
        "_ZN10LogConsole12loadFromJsonERKN5utils10JsonObjectE", // 0 loadFromJson(const utils::JsonObject&)
        "_ZN10LogConsole10saveToJsonERN5utils10JsonObjectE",   // 1 saveToJson(utils::JsonObject&)
        "_ZN10LogConsoleD1Ev",                                  // 2 destructor
        "_ZN10LogConsoleD0Ev",
        "_ZN10LogConsole8startSvcEv",                           // 3 startSvc()
        "_ZN6LogSvc7isStartEv",                                 // 4 isStart(), the base's
        "_ZN10LogConsole10startWriteE8LogLevelPKc",             // 5 startWrite(LogLevel, const char*)
        "_ZN10LogConsole5writeEPKcm",                           // 6 write(const char*, size_t)
        "_ZN10LogConsole11finishWriteEv",                       // 7 finishWrite()
        "_ZN10LogConsole7stopSvcEv",                            // 8 stopSvc()
    };
    // A vtable starts with the offset to the top and the typeinfo; the slots follow.
    auto *const *vtable = static_cast<void *const *>(dlsym(s_handle, "_ZTV10LogConsole"));
    ASSERT_NE(vtable, nullptr);
    for (std::size_t i = 0; i < sizeof slots / sizeof slots[0]; ++i) {
        void *function = dlsym(s_handle, slots[i]);
        ASSERT_NE(function, nullptr) << slots[i];
        EXPECT_EQ(vtable[2 + i], function) << "entry " << i << ": " << slots[i];
    }
}

TEST_F(UtilsExports, DynamicSectionNamesNoQt)
{
    const std::string dynamic = runCommand("readelf -d '" ZT_SDK_UTILS_FILE "'");
    ASSERT_NE(dynamic.find("NEEDED"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("Qt"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library soname: [libutils.so]"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library runpath: [$ORIGIN]"), std::string::npos) << dynamic;
}

TEST_F(UtilsExports, DefinedNamesMatchTheCommittedList)
{
    sdkexports::expectDefinedNamesMatchList(ZT_SDK_UTILS_FILE, ZT_SDK_UTILS_EXPORTS);
}

TEST(ForeignNames, AreToldApart)
{
    struct Case
    {
        const char *name;
        bool foreign;
    };
    const Case cases[] = {
        {"LogMgr::enablePlugin(std::shared_ptr<PluginInterface>)", false},
        {"typeinfo for LogSvc", false},
        {"vtable for LogConsole", false},
        {"utils::debug::getStacktrace[abi:cxx11]()", false},
        {"typeinfo for void (LogSvc*)", true},
        {"typeinfo name for std::_Sp_make_shared_tag", true},
        {"vtable for std::_Sp_counted_base<(__gnu_cxx::_Lock_policy)2>", true},
        {"void std::__cxx11::basic_string<char>::_M_construct<char*>(char*, char*)", true},
        {"boost::stacktrace::detail::to_string(boost::stacktrace::frame const*, unsigned long)", true},
        {"boost_asio_detail_posix_thread_function", true},
        {"boost_asio_prefer_fn::static_instance<boost_asio_prefer_fn::impl>::instance", true},
        {"utils::TaskSchedule::invalidTaskID", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isForeignName(c.name), c.foreign) << c.name;
}

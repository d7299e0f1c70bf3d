#include "LogCapture.h"

#include "UtilsStartup.h"
#include "string/Version.h"
#include "system/OsRelease.h"
#include "system/RegitryHelper.h"
#include "system/SystemDetail.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <type_traits>
#include <typeinfo>

using utils::SystemDetail;

namespace {

// Sets the locale variables for one test and puts them back afterwards.
class LocaleEnvironment
{
public:
    explicit LocaleEnvironment(const char *lang)
    {
        for (Saved &s : m_saved) {
            const char *old = std::getenv(s.name);
            s.had = old != nullptr;
            s.value = old ? old : "";
            unsetenv(s.name);
        }
        setenv("LANG", lang, 1);
    }
    ~LocaleEnvironment()
    {
        for (const Saved &s : m_saved) {
            if (s.had)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
    }

private:
    struct Saved
    {
        const char *name;
        bool had;
        std::string value;
    };
    Saved m_saved[3] = {{"LC_ALL", false, {}}, {"LC_CTYPE", false, {}}, {"LANG", false, {}}};
};

} // namespace

using SystemDetailTest = CapturedLogTest;

TEST(SystemDetailUnloaded, LocaleTextsThrowBeforeLoad)
{
    utils::unload();
    EXPECT_THROW(SystemDetail::getSystemLanguageStr(), std::bad_cast);
    EXPECT_THROW(SystemDetail::getSystemCountryStr(), std::bad_cast);
    EXPECT_THROW(SystemDetail::getSystemLocaleStr(), std::bad_cast);
    EXPECT_EQ(SystemDetail::getSystemVariantStr(), "");
    EXPECT_TRUE(std::regex_match(SystemDetail::getSystemVersionStr(), std::regex("Unrecognized System, .* based")));
}

TEST_F(SystemDetailTest, LocaleFromTheEnvironment)
{
    struct Case
    {
        const char *lang, *language, *country, *locale, *variant;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "en", "US", "en-US", ""},
        {"zh_CN.UTF-8", "zh", "CN", "zh-CN", "Hans"},
        {"zh_TW.UTF-8", "zh", "TW", "zh-TW", "Hant"},
        {"de_DE.UTF-8", "de", "DE", "de-DE", ""},
    };
    for (const Case &c : cases) {
        LocaleEnvironment environment(c.lang);
        utils::InitParam param;
        param.logType = CaptureLogType;
        param.isGDIPlusGlobalInited = false;
        ASSERT_EQ(utils::load(param), SdkError_Ok) << c.lang;
        EXPECT_EQ(SystemDetail::getSystemLanguageStr(), c.language) << c.lang;
        EXPECT_EQ(SystemDetail::getSystemCountryStr(), c.country) << c.lang;
        EXPECT_EQ(SystemDetail::getSystemLocaleStr(), c.locale) << c.lang;
        EXPECT_EQ(SystemDetail::getSystemVariantStr(), c.variant) << c.lang;
    }
    utils::unload();
    EXPECT_THROW(SystemDetail::getSystemLanguageStr(), std::bad_cast);
}

TEST_F(SystemDetailTest, VersionIsTheKernelRelease)
{
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    int major = 0, minor = 0, patch = 0;
    ASSERT_GE(std::sscanf(name.release, "%d.%d.%d", &major, &minor, &patch), 2) << name.release;
    const utils::Version &version = SystemDetail::getSystemVersion();
    EXPECT_EQ(version.major, major);
    EXPECT_EQ(version.minor, minor);
    EXPECT_EQ(version.build, patch);
    const std::string numbers = std::to_string(major) + "\\." + std::to_string(minor) + "\\." + std::to_string(patch);
    const std::string text = SystemDetail::getSystemVersionStr();
    EXPECT_TRUE(std::regex_match(text, std::regex(".+, " + numbers + ", .+ based"))) << text;
    // The kernel's numbers are no Windows release.
    EXPECT_FALSE(SystemDetail::isGreaterThanWindowsVista());
    EXPECT_FALSE(SystemDetail::isGreaterThanWindows7());
    EXPECT_FALSE(SystemDetail::isGreaterThanWindows8());
    EXPECT_FALSE(SystemDetail::isGreaterThanWindows81());
    EXPECT_FALSE(SystemDetail::isGreaterThanWindows10());
}

TEST(SystemProductText, NameVersionAndArchitecture)
{
    struct Case
    {
        const char *osRelease;
        const char *machine;
        const char *expected;
    };
    const utils::Version kernel(6, 1, 0);
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n", "x86_64",
         "Debian GNU/Linux 12 (bookworm), 6.1.0, x64 based"},
        {"NAME=Debian\n", "aarch64", "Unrecognized System, 6.1.0, ARM x64 based"},
        {"", "i686", "Unrecognized System, 6.1.0, x86 based"},
        {"PRETTY_NAME=Bare\r\n", "armv7l", "Bare, 6.1.0, ARM based"},
        {"PRETTY_NAME='Single \"quoted\"'\n", "mips64", "Single \"quoted\", 6.1.0, MIPS based"},
        {"PRETTY_NAME=\"Esc \\\"aped\\\" \\\\ \"\n", "ia64", "Esc \"aped\" \\ , 6.1.0, IA x64 based"},
        {"# PRETTY_NAME=\"commented\"\n", "x86_64", "Unrecognized System, 6.1.0, x64 based"},
        {"PRETTY_NAME=\"first\"\nPRETTY_NAME=\"second\"\n", "x86_64", "second, 6.1.0, x64 based"},
        {"PRETTY_NAME=\"RISC\"\n", "riscv64", "RISC, 6.1.0, Unknown Architecture: riscv64 based"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utils::_impl::systemProductText(utils::_impl::prettyNameFromOsRelease(c.osRelease), kernel, c.machine),
                  c.expected);
}

TEST_F(SystemDetailTest, NoRegistryToOpen)
{
    static_assert(!std::is_copy_constructible<RegitryHelper>::value, "one owner per key");
    static_assert(!std::is_copy_assignable<RegitryHelper>::value, "one owner per key");
    RegitryHelper helper;
    EXPECT_FALSE(helper.isOpen());
    captureRecord().clear();
    EXPECT_EQ(helper.open(RegitryRoot_CurrentUser, std::wstring(L"Software\\Zentrel"), RegitryAccessType_Read),
              SdkError_OpenFailed);
    EXPECT_EQ(helper.open(RegitryRoot_LocalMachine, std::string("Software"), RegitryAccessType_AllAccess),
              SdkError_OpenFailed);
    const std::vector<CapturedLine> lines = captureRecord().snapshot();
    ASSERT_EQ(lines.size(), 2u);
    for (const CapturedLine &line : lines) {
        EXPECT_EQ(line.level, LogLevel_Error);
        EXPECT_EQ(line.module, "Utils");
        EXPECT_TRUE(std::regex_match(line.text, std::regex(R"(\(RegitryHelper\.cpp:\d+\) Open registry failed: 2, No such file or directory)")))
            << line.text;
    }
    EXPECT_FALSE(helper.isOpen());
    int visits = 0;
    EXPECT_EQ(helper.enumItem([&](const RegitryItem &) { return ++visits, true; }), SdkError_NotOpen);
    EXPECT_EQ(helper.enumValue([&](const RegitryValue &) { return ++visits, true; }), SdkError_NotOpen);
    EXPECT_EQ(visits, 0);
    std::vector<RegitryValue> values(2, RegitryValue(7));
    EXPECT_EQ(helper.listValue(values), SdkError_NotOpen);
    EXPECT_EQ(values.size(), 2u);
    RegitryValue found(9);
    EXPECT_FALSE(helper.findValue(L"Path", found));
    EXPECT_EQ(found.userValue, 9u);
    EXPECT_EQ(helper.create(), SdkError_Ok);
    helper.close();
    EXPECT_FALSE(helper.isOpen());
}

TEST(RegitryRecords, FreshRecords)
{
    EXPECT_EQ(RegitryItem::g_maxLen, 255u);
    const RegitryItem item;
    EXPECT_EQ(item.userValue, 0u);
    EXPECT_EQ(item.type, 1);
    EXPECT_EQ(item.nameLength, 0u);
    EXPECT_EQ(item.name[0], L'\0');
    EXPECT_EQ(item.name[254], L'\0');
    EXPECT_EQ(RegitryItem(5).userValue, 5u);
    const RegitryValue value(3);
    EXPECT_EQ(value.userValue, 3u);
    EXPECT_EQ(value.type, 1);
    EXPECT_EQ(value.dataLength, 0u);
    EXPECT_EQ(value.data[254], L'\0');
}

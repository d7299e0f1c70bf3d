#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <string>

namespace utils {

struct InitParam;
struct Version;
UTILS_API SdkError load(InitParam param);
UTILS_API void unload();

// The operating system's version and product text and the system locale's language, country
// and script; known from utils::load to utils::unload. On Linux the version is the kernel
// release and the Windows release comparisons are all false.
class UTILS_API SystemDetail
{
public:
    static const Version &getSystemVersion();
    static bool isGreaterThanWindowsVista();
    static bool isGreaterThanWindows7();
    static bool isGreaterThanWindows8();
    static bool isGreaterThanWindows81();
    static bool isGreaterThanWindows10();
    // "<name>, <major>.<minor>.<build>, <architecture> based".
    static std::string getSystemVersionStr();
    // These three throw std::bad_cast outside utils::load and utils::unload.
    static std::string getSystemLanguageStr();
    static std::string getSystemCountryStr();
    static std::string getSystemLocaleStr();
    // "Hans" or "Hant" for Chinese locales, else empty.
    static std::string getSystemVariantStr();

    // The class has no per-object data.
    SystemDetail &operator=(const SystemDetail &other);
    SystemDetail &operator=(SystemDetail &&other);

private:
    friend SdkError utils::load(InitParam param);
    friend void utils::unload();

    static SdkError load(InitParam param);
    static void unload();
};

} // namespace utils

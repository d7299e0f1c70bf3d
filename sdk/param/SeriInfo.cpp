#include "SeriInfo.h"

#include "SeriError.h"
#include "SeriObject.h"

#include <utility>

namespace {

// A version text that names no valid version.
constexpr SdkError kSeriBadVersion = static_cast<SdkError>(0x210004);

} // namespace

SeriInfo::SeriInfo() : ver(utils::Version::g_sdkBuildVersion), os("Windows"), arch(64)
{
}

SeriInfo::SeriInfo(const std::string &extensionText)
    : ver(utils::Version::g_sdkBuildVersion), os("Windows"), arch(64), extension(extensionText)
{
}

SeriInfo::SeriInfo(const SeriInfo &other) = default;
SeriInfo::SeriInfo(SeriInfo &&other) noexcept = default;
SeriInfo &SeriInfo::operator=(const SeriInfo &other) = default;
SeriInfo &SeriInfo::operator=(SeriInfo &&other) noexcept = default;
SeriInfo::~SeriInfo() = default;

SdkError SeriInfo::save(SeriObject &obj) const
{
    SdkError code = obj.set("ver", ver.toString());
    if (code != SdkError_Ok && param::stopsOn(code))
        return code;
    code = obj.set("os", os);
    if (code != SdkError_Ok && param::stopsOn(code))
        return code;
    code = obj.set("arch", arch);
    if (code != SdkError_Ok && param::stopsOn(code))
        return code;
    code = obj.set("extension", extension);
    if (code != SdkError_Ok && param::stopsOn(code))
        return code;
    return SdkError_Ok;
}

SdkError SeriInfo::load(const SeriObject &obj)
{
    std::string text;
    SdkError code = obj.get("ver", text);
    if (code != SdkError_Ok) {
        if (param::stopsOn(code))
            return code;
    } else {
        ver.fromString(text);
        if (!ver.isValid() && param::stopsOn(kSeriBadVersion))
            return kSeriBadVersion;
    }
    // Past the version only an answer of skip goes on.
    code = obj.get("os", os);
    if (code != SdkError_Ok && param::askErrorHandler(code) != utils::ErrorResponseType_Skip)
        return code;
    code = obj.get("arch", arch);
    if (code != SdkError_Ok && param::askErrorHandler(code) != utils::ErrorResponseType_Skip)
        return code;
    code = obj.get("extension", extension);
    if (code != SdkError_Ok && param::askErrorHandler(code) != utils::ErrorResponseType_Skip)
        return code;
    return SdkError_Ok;
}

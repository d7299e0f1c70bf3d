#include "string/CodePageInfo.h"

namespace utils {
namespace codec {

CodePageInfo::CodePageInfo()
    : codePage(0)
{
}

CodePageInfo::CodePageInfo(const CodePageInfo &other) = default;
CodePageInfo::CodePageInfo(CodePageInfo &&other) noexcept = default;
CodePageInfo &CodePageInfo::operator=(const CodePageInfo &other) = default;
CodePageInfo &CodePageInfo::operator=(CodePageInfo &&other) noexcept = default;
CodePageInfo::~CodePageInfo() = default;

} // namespace codec
} // namespace utils

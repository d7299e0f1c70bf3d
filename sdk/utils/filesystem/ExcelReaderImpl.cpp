#include "ExcelReaderImpl.h"

#include <charconv>

namespace utils {

ExcelReaderImpl::~ExcelReaderImpl() = default;

std::string excelNumberText(double value)
{
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    return std::string(text, end.ptr);
}

} // namespace utils

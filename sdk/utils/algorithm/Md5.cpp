#include "algorithm/Md5.h"

#include "filesystem/Path.h"
#include "filesystem/RoMmFile.h"

#include <boost/uuid/detail/md5.hpp>

#include <cstdint>

namespace utils {
namespace algorithm {
namespace md5 {

std::string md5String(const char *data, std::size_t length)
{
    if (!data || length == 0)
        return std::string();
    boost::uuids::detail::md5 context;
    context.process_bytes(data, length);
    boost::uuids::detail::md5::digest_type digest;
    context.get_digest(digest);
    // This Boost hands the digest out as four words, each holding four digest bytes with the
    // first one in its top byte.
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (unsigned int word : digest) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            const unsigned int byte = (word >> shift) & 0xFF;
            text.push_back(digits[byte >> 4]);
            text.push_back(digits[byte & 0x0F]);
        }
    }
    return text;
}

std::string md5String(const std::string &text)
{
    return md5String(text.data(), text.size());
}

std::string md5File(char *path)
{
    if (!path)
        return std::string();
    ro_mmfile map(utils::path(path), ~std::uint64_t(0), 0, '\n');
    if (!map.isOpen())
        return std::string();
    return md5String(map.data(), static_cast<std::size_t>(map.size()));
}

} // namespace md5
} // namespace algorithm
} // namespace utils

/*
 * Wraps one iconv descriptor, opened in the constructor and closed in the destructor. convert
 * drains the input through a fixed buffer and writes a replacement for each unit iconv rejects.
 */
#include "string/IconvConverter.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

iconv_t iconvHandleOf(void *handle)
{
    return static_cast<iconv_t>(handle);
}

// iconv_open reports failure with this value, not with null.
const iconv_t iconvInvalid = reinterpret_cast<iconv_t>(-1);

} // namespace

IconvConverter::IconvConverter(const char *toCode, const char *fromCode)
    : m_handle(iconv_open(toCode, fromCode))
{
}

IconvConverter::~IconvConverter()
{
    if (isOpen())
        iconv_close(iconvHandleOf(m_handle));
}

bool IconvConverter::isOpen() const
{
    return iconvHandleOf(m_handle) != iconvInvalid;
}

bool IconvConverter::convert(const char *in, std::size_t inBytes, std::size_t inUnit, const std::string &replacement,
                             std::string &out)
{
    if (!isOpen())
        return false;
    const iconv_t handle = iconvHandleOf(m_handle);
    // Returns the descriptor to its initial shift state, so an earlier convert cannot affect this
    // one.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    char buffer[4096];
    char *from = const_cast<char *>(in);
    std::size_t left = in ? inBytes : 0;
    while (left > 0) {
        char *to = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t result = iconv(handle, &from, &left, &to, &room);
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        if (result != static_cast<std::size_t>(-1))
            continue;
        // The buffer was full; its content is already saved, so the loop goes on.
        if (errno == E2BIG)
            continue;
        if (errno != EILSEQ && errno != EINVAL)
            return false;
        out += replacement;
        // A cut-off last unit may be shorter than inUnit.
        const std::size_t skip = std::min(inUnit, left);
        from += skip;
        left -= skip;
    }
    char *to = buffer;
    std::size_t room = sizeof buffer;
    // Writes the closing shift sequence that stateful encodings need.
    iconv(handle, nullptr, nullptr, &to, &room);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    return true;
}

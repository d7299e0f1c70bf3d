#pragma once

// The open stream behind utils::file and utils::wfile, and the operations both share.
#include "debug/SdkError.h"
#include "filesystem/FileMode.h"
#include "filesystem/Path.h"

#include <cstdint>
#include <fstream>
#include <ios>
#include <iterator>
#include <limits>
#include <locale>
#include <new>
#include <string>

namespace utils {

template <typename Stream>
class fileImplEx
{
public:
    std::uint32_t m_mode = 0;
    std::uint64_t m_size = 0;
    Stream m_stream;
};

namespace fileops {

inline bool isReadMode(std::uint32_t mode) { return (mode & 3u) == 1u; }

template <typename Stream>
bool isOpen(const fileImplEx<Stream> *impl)
{
    return impl && impl->m_stream.is_open();
}

// A new stream on the path, or the code of why there is none. The previous stream stays until
// the new one is open.
template <typename Stream>
SdkError open(fileImplEx<Stream> *&current, const path &p, std::uint32_t mode, const std::locale *loc)
{
    std::ios::openmode flags;
    switch (mode & 0xFFu) {
    case Read:
    case ReadText:
        flags = std::ios::in | std::ios::ate | std::ios::binary;
        break;
    case Write:
    case WriteText:
        flags = std::ios::out | std::ios::trunc | std::ios::binary;
        break;
    case Append:
        flags = std::ios::out | std::ios::app | std::ios::ate | std::ios::binary;
        break;
    case AppendText:
        flags = std::ios::out | std::ios::app | std::ios::binary;
        break;
    default:
        return SdkError_InvalidArgument;
    }
    fileImplEx<Stream> *impl = new (std::nothrow) fileImplEx<Stream>();
    if (!impl)
        return SdkError_NoMemory;
    if (loc)
        impl->m_stream.imbue(*loc);
    const std::string text = p.getImpl() ? p.getPathA() : std::string();
    if (!text.empty())
        impl->m_stream.open(text, flags);
    if (text.empty() || !impl->m_stream.is_open()) {
        delete impl;
        return SdkError_NotOpen;
    }
    if (isReadMode(mode)) {
        const auto end = impl->m_stream.tellg();
        impl->m_size = end < 0 ? 0 : static_cast<std::uint64_t>(end);
        impl->m_stream.seekg(0, std::ios::beg);
    } else if ((mode & 0xFFu) == Write || (mode & 0xFFu) == WriteText) {
        impl->m_size = 0;
    } else {
        const auto at = impl->m_stream.tellp();
        impl->m_size = at < 0 ? 0 : static_cast<std::uint64_t>(at);
    }
    impl->m_mode = mode;
    delete current;
    current = impl;
    return SdkError_Ok;
}

template <typename Stream, typename Char>
SdkError read(fileImplEx<Stream> *impl, Char *buf, std::uint64_t &n)
{
    if (!isOpen(impl))
        return SdkError_NotOpen;
    if (!isReadMode(impl->m_mode))
        return SdkError_WrongMode;
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::streamsize>::max()))
        return SdkError_ReadFailed;
    impl->m_stream.read(buf, static_cast<std::streamsize>(n));
    if (impl->m_stream.fail())
        return SdkError_ReadFailed;
    n = static_cast<std::uint64_t>(impl->m_stream.gcount());
    return SdkError_Ok;
}

template <typename Stream, typename Char>
SdkError readLine(fileImplEx<Stream> *impl, std::basic_string<Char> &line)
{
    if (!isOpen(impl))
        return SdkError_NotOpen;
    if (!isReadMode(impl->m_mode))
        return SdkError_WrongMode;
    if (impl->m_stream.eof())
        return SdkError_EndOfData;
    std::basic_string<Char> text;
    std::getline(impl->m_stream, text, static_cast<Char>('\n'));
    if (impl->m_stream.fail())
        return SdkError_ReadFailed;
    line.swap(text);
    return SdkError_Ok;
}

// A write counts only once it is flushed to the file: data held in the buffer is not written.
template <typename Stream, typename Char>
SdkError write(fileImplEx<Stream> *impl, const Char *buf, std::uint64_t n)
{
    if (!isOpen(impl))
        return SdkError_NotOpen;
    if (isReadMode(impl->m_mode))
        return SdkError_WrongMode;
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::streamsize>::max()))
        return SdkError_WriteFailed;
    impl->m_stream.write(buf, static_cast<std::streamsize>(n));
    if (!impl->m_stream.fail())
        impl->m_stream.flush();
    if (impl->m_stream.fail()) {
        // Let a later write try again rather than fail for good.
        impl->m_stream.clear();
        return SdkError_WriteFailed;
    }
    impl->m_size += n;
    return SdkError_Ok;
}

template <typename Stream>
void setReadAtBegin(fileImplEx<Stream> *impl)
{
    if (isOpen(impl) && isReadMode(impl->m_mode)) {
        impl->m_stream.clear();
        impl->m_stream.seekg(0, std::ios::beg);
    }
}

template <typename Stream>
bool isEOF(const fileImplEx<Stream> *impl)
{
    if (!isOpen(impl) || !isReadMode(impl->m_mode))
        return true;
    return impl->m_stream.eof();
}

template <typename Stream, typename Char>
std::uint64_t lineCount(fileImplEx<Stream> *impl, Char separator)
{
    if (!isOpen(impl) || !isReadMode(impl->m_mode) || impl->m_size == 0)
        return 0;
    Stream &s = impl->m_stream;
    const std::ios::iostate state = s.rdstate();
    s.clear();
    const auto at = s.tellg();
    std::uint64_t count = 0;
    using Traits = typename Stream::traits_type;
    for (auto c = s.rdbuf()->sgetc(); !Traits::eq_int_type(c, Traits::eof()); c = s.rdbuf()->snextc()) {
        if (Traits::to_char_type(c) == separator)
            ++count;
    }
    s.clear();
    if (at >= 0)
        s.seekg(at);
    s.setstate(state);
    return count + 1;
}

} // namespace fileops
} // namespace utils

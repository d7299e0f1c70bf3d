#include "filesystem/WoMmFile.h"

#include "filesystem/MmFileMap.h"
#include "filesystem/Path.h"
#include "log/LogSource.h"

#include <boost/iostreams/device/mapped_file.hpp>

#include <cassert>
#include <cstring>
#include <exception>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace utils {

wo_mmfile::wo_mmfile() : m_map(nullptr) {}

wo_mmfile::wo_mmfile(const path &p, std::uint64_t size) : m_map(nullptr) { (void)open(p, size); }

wo_mmfile::wo_mmfile(wo_mmfile &&other) noexcept : m_map(other.m_map) { other.m_map = nullptr; }

wo_mmfile &wo_mmfile::operator=(wo_mmfile &&other) noexcept
{
    if (this != &other) {
        close();
        m_map = other.m_map;
        other.m_map = nullptr;
    }
    return *this;
}

wo_mmfile::~wo_mmfile() { close(); }

SdkError wo_mmfile::open(const path &p, std::uint64_t size)
{
    assert(p.getImpl() && "m_impl");
    if (size == 0 && !p.isExist())
        return SdkError_InvalidArgument;
    if (size > 0) {
        // The mapping creates a missing file with mode 0700; made here first it gets the usual
        // 0666 less the umask, like any other file the program writes. A failure is left to the
        // mapping, which reports it.
        const int fd = ::open(p.getPathA().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::close(fd);
    }
    boost::iostreams::mapped_file_sink *map = nullptr;
    const SdkError rc = mmfileMap("wo_mmfile::open", map, [&](boost::iostreams::mapped_file_sink &m) {
        boost::iostreams::mapped_file_params params(p.getPathA());
        params.flags = boost::iostreams::mapped_file::readwrite;
        params.offset = 0;
        params.length = static_cast<std::size_t>(size);
        params.new_file_size = static_cast<boost::iostreams::stream_offset>(size);
        m.open(params);
    });
    if (rc != SdkError_Ok)
        return rc;
    close();
    m_map = map;
    return SdkError_Ok;
}

bool wo_mmfile::isOpen() const { return m_map && m_map->is_open(); }
std::uint64_t wo_mmfile::size() const { return isOpen() ? m_map->size() : 0; }
char *wo_mmfile::data() const { return isOpen() ? m_map->data() : nullptr; }

SdkError wo_mmfile::write(const char *src, std::uint64_t n) { return write(src, n, 0); }

SdkError wo_mmfile::write(const char *src, std::uint64_t n, std::uint64_t offset)
{
    if (!src)
        return SdkError_InvalidArgument;
    const std::uint64_t total = size();
    // Each bound on its own, so that a huge n or offset cannot wrap the sum.
    if (n > total || offset > total || n > total - offset)
        return SdkError_OutOfRange;
    if (n != 0)
        std::memcpy(m_map->data() + offset, src, static_cast<std::size_t>(n));
    return SdkError_Ok;
}

void wo_mmfile::close()
{
    if (m_map) {
        try {
            m_map->close();
        } catch (...) {
        }
        delete m_map;
        m_map = nullptr;
    }
}

} // namespace utils

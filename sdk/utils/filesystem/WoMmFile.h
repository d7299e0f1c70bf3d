#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <cstdint>

namespace boost {
namespace iostreams {
class mapped_file_sink;
}
} // namespace boost

namespace utils {

class path;

// A file made exactly size bytes long, all zero, and mapped for writing at offsets. Closing
// keeps that length whatever was written.
class UTILS_API wo_mmfile
{
public:
    wo_mmfile();
    // Callers ask isOpen().
    wo_mmfile(const path &p, std::uint64_t size);
    wo_mmfile(wo_mmfile &&other) noexcept;
    wo_mmfile &operator=(wo_mmfile &&other) noexcept;
    wo_mmfile(const wo_mmfile &) = delete;
    wo_mmfile &operator=(const wo_mmfile &) = delete;
    ~wo_mmfile();

    // 0x210001 for a missing file with size 0, 0x270000 when the mapping fails; a failed open
    // keeps the mapping there was.
    SdkError open(const path &p, std::uint64_t size);
    bool isOpen() const;
    std::uint64_t size() const;
    // Null while closed.
    char *data() const;
    // 0x210001 for a null source, 0x220000 for bytes outside the mapping (or a closed map).
    SdkError write(const char *src, std::uint64_t n);
    SdkError write(const char *src, std::uint64_t n, std::uint64_t offset);
    void close();

private:
    boost::iostreams::mapped_file_sink *m_map;
};

} // namespace utils

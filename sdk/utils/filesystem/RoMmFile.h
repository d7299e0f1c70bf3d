#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "string/CodecType.h"

#include <cstddef>
#include <cstdint>

namespace boost {
namespace iostreams {
class mapped_file_source;
}
} // namespace boost

namespace utils {

class path;

// A whole existing file mapped read-only. data() and the lines readLine hands out point into
// the mapping and stay valid until the object is closed, reopened, assigned to or destroyed.
class UTILS_API ro_mmfile
{
public:
    ro_mmfile();
    // The two numbers have no effect: the whole file is mapped. Callers ask isOpen().
    ro_mmfile(const path &p, std::uint64_t length, std::uint64_t offset, char separator = '\n');
    ro_mmfile(ro_mmfile &&other) noexcept;
    ro_mmfile &operator=(ro_mmfile &&other) noexcept;
    ro_mmfile(const ro_mmfile &) = delete;
    ro_mmfile &operator=(const ro_mmfile &) = delete;
    ~ro_mmfile();

    // 0x230003 for a missing file, 0x270000 for an empty one or a failed mapping; a failed
    // open keeps the mapping there was.
    SdkError open(const path &p, std::uint64_t length, std::uint64_t offset);
    void setSeperator(char separator);
    bool isOpen() const;
    std::uint64_t size() const;
    const char *data() const;
    void setReadAtBegin();
    bool isEOF() const;
    // Separators in the whole mapping, plus one when the last byte is none.
    std::uint64_t lineCount() const;
    // The next line without its end; with separator '\n' a CR right before the LF goes too.
    SdkError readLine(const char *&line, std::uint64_t &length);
    void close();

private:
    boost::iostreams::mapped_file_source *m_map;
    const char *m_cursor;
    char m_separator;
};

// The buffer rule of encodeDetect over all of a file's bytes; UNKNOWN when it cannot be mapped.
UTILS_API CodecType encodeDetect(const path &file, std::size_t len);

} // namespace utils

#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "filesystem/FileMode.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace utils {

class path;
template <typename Stream>
class fileImplEx;

// A stream file of bytes. Every result is a code and no stream exception gets out; every write
// is flushed before it counts.
class UTILS_API file
{
public:
    file();
    // Callers ask isOpen() for the outcome.
    file(const path &p, FileMode mode, char separator = '\n');
    file(file &&other) noexcept;
    file &operator=(file &&other) noexcept;
    file(const file &) = delete;
    file &operator=(const file &) = delete;
    ~file();

    // A failed open keeps the stream that was open.
    SdkError open(const path &p, FileMode mode);
    void close();
    bool isOpen() const;
    // Only while closed; the separator is what lineCount counts.
    void setSeperator(char separator);

    // Exactly n bytes, or 0x220004 with n unchanged.
    SdkError read(char *buf, std::uint64_t &n);
    // Splits at LF whatever the separator; the LF is dropped.
    SdkError readLine(std::string &line);
    SdkError write(const char *buf, std::uint64_t n);
    SdkError write(char c);
    void seek(std::int64_t offset, FilePosition origin);
    // All ones while closed.
    std::uint64_t tell() const;
    void setReadAtBegin();
    bool isEOF() const;
    std::uint64_t size() const;
    // Separators from the read position to the end, plus one; the position is kept.
    std::uint64_t lineCount() const;

private:
    fileImplEx<std::fstream> *m_impl;
    char m_separator;
};

} // namespace utils

/*
 * Declares a movable, non-copyable handle to a file of wide characters; one object owns the stream
 * at a time.
 */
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

// The wide twin of utils::file: characters are kept as UTF-8 in the file.
class UTILS_API wfile
{
public:
    wfile();
    // The result of the open is dropped, so callers ask isOpen().
    wfile(const path &p, FileMode mode, wchar_t separator = L'\n');
    wfile(wfile &&other) noexcept;
    wfile &operator=(wfile &&other) noexcept;
    wfile(const wfile &) = delete;
    wfile &operator=(const wfile &) = delete;
    ~wfile();

    SdkError open(const path &p, FileMode mode);
    void close();
    bool isOpen() const;
    // Ignored while a file is open.
    void setSeperator(wchar_t separator);

    SdkError read(wchar_t *buf, std::uint64_t &n);
    SdkError readLine(std::wstring &line);
    SdkError write(const wchar_t *buf, std::uint64_t n);
    SdkError write(wchar_t c);
    void setReadAtBegin();
    bool isEOF() const;
    std::uint64_t size() const;
    std::uint64_t lineCount() const;

private:
    // Owned; deleted by close(), and null after it or after a move.
    fileImplEx<std::wfstream> *m_impl;
    // What lineCount() counts by; a move takes it along with the file.
    wchar_t m_separator;
};

} // namespace utils

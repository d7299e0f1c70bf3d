#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct zip;

namespace utils {

// The zip container of a workbook, read entry by entry. An entry that unpacks past 64 MiB or
// past 100 times its packed size is refused before it is unpacked, and again if it unpacks
// to more than its header said.
class XlsxZip
{
public:
    static constexpr std::uint64_t maxEntryBytes = 64ull << 20;
    static constexpr std::uint64_t maxPackRatio = 100;

    XlsxZip() = default;
    XlsxZip(const XlsxZip &) = delete;
    XlsxZip &operator=(const XlsxZip &) = delete;
    ~XlsxZip();

    // Empty error text on success.
    std::string openFile(const std::string &file);
    // The bytes must outlive the archive.
    std::string openBuffer(const void *data, std::size_t size);
    void close();
    bool isOpen() const { return m_zip != nullptr; }

    bool hasEntry(const std::string &name) const;
    // Empty error text on success; a missing entry is an error.
    std::string read(const std::string &name, std::string &bytes) const;

private:
    zip *m_zip = nullptr;
};

} // namespace utils

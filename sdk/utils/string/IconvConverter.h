#pragma once

#include <cstddef>
#include <string>

// One direction between two iconv encodings. What cannot be read or written becomes a
// replacement, as the system conversion calls of the code-page API do with no flags.
class IconvConverter
{
public:
    IconvConverter(const char *toCode, const char *fromCode);
    ~IconvConverter();
    IconvConverter(const IconvConverter &) = delete;
    IconvConverter &operator=(const IconvConverter &) = delete;

    bool isOpen() const;
    // inUnit is the size of one input unit: a unit that does not convert is skipped and
    // replaced. False only when iconv fails otherwise.
    bool convert(const char *in, std::size_t inBytes, std::size_t inUnit, const std::string &replacement,
                 std::string &out);

private:
    void *m_handle;
};

#pragma once

#include "UtilsExport.h"

#include <string>

namespace utils {

// One random (version 4) identifier, drawn on first use. It belongs to exactly one object:
// it moves with moves and swap, and a copy draws its own.
class UTILS_API Uuid
{
public:
    Uuid();
    Uuid(const Uuid &other);
    Uuid(Uuid &&other) noexcept;
    // Keeps the target's identifier.
    Uuid &operator=(const Uuid &other);
    Uuid &operator=(Uuid &&other) noexcept;
    virtual ~Uuid();

    void swap(Uuid &other);
    // 36 characters, lower-case digits in groups of 8, 4, 4, 4 and 12.
    std::string uuid();

protected:
    // Takes exactly the text form (either case); anything else throws boost::bad_lexical_cast
    // and keeps the identifier.
    void assignUUID(const std::string &text);

private:
    unsigned char *m_bytes;
};

} // namespace utils

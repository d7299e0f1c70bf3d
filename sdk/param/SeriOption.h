#pragma once

#include <cstdint>

// The option word at the head of a document file: how its payload is encoded. Bits 8 to 63 are
// not interpreted; they are written as they stand.
union SeriOption
{
    struct Detail
    {
        // 0 base64, 1 XOR, 2 LZMA, 3 AES; 4 to 15 are refused.
        std::uint64_t encoding : 4;
        // Index into the AES variant table (encoding 3).
        std::uint64_t aesIndex : 2;
        // Index of a built-in key (encodings 1 and 3).
        std::uint64_t keyIndex : 2;
        std::uint64_t reserved : 56;
    };

    SeriOption() : value(0) {}

    std::uint64_t value;
    Detail detail;
};

static_assert(sizeof(SeriOption) == 8, "the option word is stored as 8 bytes");

#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstdint>

class SeriObject;

// Copies in rows and columns. A new one takes the defaults file's "struct RectArrayParam".
struct PARAM_API RectArrayParam
{
    // Five option bits in one byte, stored as the byte; the library gives them no meaning.
    union Flags
    {
        struct Detail
        {
            std::uint8_t flag0 : 1;
            std::uint8_t flag1 : 1;
            std::uint8_t flag2 : 1;
            std::uint8_t flag3 : 1;
            std::uint8_t flag4 : 1;
        };

        Flags() : bits(0) {}

        std::uint8_t bits;
        Detail detail;
    };

    RectArrayParam();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    // Distances within 0.0001.
    bool operator==(const RectArrayParam &other) const;

    Flags flags;
    std::uint8_t rowCount = 2;
    std::uint8_t colCount = 2;
    double rowDistIncrease = 10.0;
    double colDistIncrease = 10.0;
};

static_assert(sizeof(RectArrayParam::Flags) == 1, "the flags are one byte");

#include "RuidaMagicTable.h"

namespace {

// 0x88 is the magic of the RDC644xG family and 0x11 the one of the RDC634xG family; the other
// entries are further candidates for boards whose magic is not documented.
constexpr uint8_t kCandidates[kRuidaMagicCount] = {
    0x88, 0x11, 0x38, 0x50, 0x5A, 0x66, 0x70, 0x77, 0x8C, 0x99, 0xA5, 0xD5,
};

constexpr int kVoccellIndex = 11;

} // namespace

uint8_t ruidaMagicCandidate(int index)
{
    if (index < 0 || index >= kRuidaMagicCount)
        return kCandidates[0];
    return kCandidates[index];
}

int ruidaMagicIndex(uint8_t magic)
{
    for (int i = 0; i < kRuidaMagicCount; ++i) {
        if (kCandidates[i] == magic)
            return i;
    }
    return -1;
}

uint8_t ruidaVoccellMagic()
{
    return kCandidates[kVoccellIndex];
}

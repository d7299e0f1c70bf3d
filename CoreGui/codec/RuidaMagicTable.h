#pragma once

#include <cstdint>

// The scramble magics a Ruida controller may use, tried in table order; entry 0 is the default.

constexpr int kRuidaMagicCount = 12;

uint8_t ruidaMagicCandidate(int index);
// Position of a magic in the table, -1 when it is not a candidate.
int ruidaMagicIndex(uint8_t magic);
// The magic of the Voccell variant of the RDLC220 board.
uint8_t ruidaVoccellMagic();

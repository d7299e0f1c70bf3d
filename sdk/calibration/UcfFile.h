#pragma once

#include <string>
#include <vector>

struct tagLenPar;

// The two layouts of the calibration file. Readers fill the set they are given and report
// false for a file they refuse; the caller commits the set only on success.
namespace mvkcal {

enum class UcfRead { Loaded, Refused, NotOpened };

// The whole file, refused beyond the size cap.
UcfRead readWholeFile(const char *path, std::string &bytes);

bool hasBinaryMagic(const std::string &bytes);
bool readBinaryUcf(const std::string &bytes, tagLenPar &par);
std::string binaryUcf(const tagLenPar &par);
bool writeBinaryUcf(const char *path, const tagLenPar &par);

// Fills par from the sections of a text file; false without the nine points or for a value
// that is no finite number.
bool readTextUcf(const std::string &text, tagLenPar &par);

} // namespace mvkcal

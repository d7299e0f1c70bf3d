// The transfer library's own exchange operations. ScriptedTransfer replaces every one of them;
// they are defined here only so that Transfer's table and type information exist in a test
// that does not link that library, as the executor does not.
#include "Transfer.h"

bool Transfer::readPort(PortType, std::uint8_t *, int, int &, std::uint8_t &, bool &, bool) { return false; }
bool Transfer::writeData(const std::uint8_t *, int, int) { return false; }
bool Transfer::writeCmd(const std::uint8_t *, int, int) { return false; }
bool Transfer::writeAndReadCmd(std::uint8_t *, int, std::uint8_t *, int &, bool) { return false; }
bool Transfer::writeAndReadData(std::uint8_t *, int, std::uint8_t *, int &, bool) { return false; }

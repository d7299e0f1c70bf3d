#include "system/RegitryValue.h"

RegitryValue::RegitryValue() : RegitryValue(0)
{
}

RegitryValue::RegitryValue(std::uint64_t userValue_)
    : userValue(userValue_), type(1), name{}, nameLength(0), data{}, dataLength(0)
{
}

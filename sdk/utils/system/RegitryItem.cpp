#include "system/RegitryItem.h"

const std::uint64_t RegitryItem::g_maxLen = 255;

RegitryItem::RegitryItem() : RegitryItem(0)
{
}

RegitryItem::RegitryItem(std::uint64_t userValue_) : userValue(userValue_), type(1), name{}, nameLength(0)
{
}

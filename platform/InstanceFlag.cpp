#include "InstanceFlag.h"

#include <atomic>

namespace {
std::atomic<bool> firstInstance{true};
}

bool IsFirstInstance()
{
    return firstInstance.load();
}

void SetFirstInstance(bool first)
{
    firstInstance.store(first);
}

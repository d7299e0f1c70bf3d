#include "HotKeyManager.h"

// Owns the single instance, constructed with the other program-wide tables before main.
class HotKeyManagerInstance
{
public:
    HotKeyManager manager;
};

namespace {
HotKeyManagerInstance theInstance;
} // namespace

HotKeyManager &HotKeyManager::instance()
{
    return theInstance.manager;
}

#include "ProtocolPrompter.h"

#include <atomic>

namespace {
std::atomic<ProtocolPrompter *> installedPrompter{nullptr};
}

ProtocolPrompter *ProtocolPrompter::Current()
{
    return installedPrompter.load();
}

void ProtocolPrompter::Install(ProtocolPrompter *prompter)
{
    installedPrompter.store(prompter);
}

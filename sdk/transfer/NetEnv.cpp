#include "NetEnv.h"

#include "network/Interface.h"
#include "network/NetworkHelper.h"

#include <mutex>

namespace {

std::mutex s_envLock;

std::shared_ptr<NetEnv> &installedEnv()
{
    static std::shared_ptr<NetEnv> env;
    return env;
}

} // namespace

NetEnv::~NetEnv() = default;

bool NetEnv::interfaces(std::vector<std::string> &addresses)
{
    std::vector<utils::Interface> adapters;
    if (utils::getNetworkInterfaces(adapters, true) == 0)
        return false;
    for (const utils::Interface &adapter : adapters)
        addresses.push_back(adapter.ip);
    return true;
}

std::string NetEnv::broadcastAddress()
{
    return "255.255.255.255";
}

std::string NetEnv::route(const std::string &address)
{
    return address;
}

std::uint16_t NetEnv::cardPort()
{
    return 2000;
}

unsigned NetEnv::replyTimeoutMs()
{
    return 200;
}

void NetEnv::install(std::shared_ptr<NetEnv> env)
{
    std::lock_guard<std::mutex> guard(s_envLock);
    installedEnv() = std::move(env);
}

std::shared_ptr<NetEnv> NetEnv::current()
{
    std::lock_guard<std::mutex> guard(s_envLock);
    std::shared_ptr<NetEnv> &env = installedEnv();
    if (!env)
        env = std::make_shared<NetEnv>();
    return env;
}

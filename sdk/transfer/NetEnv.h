#pragma once

#include "TransferExport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the network transports reach of the host: the interfaces a search goes out on, where a
// broadcast and a card's address lead, the card port of the management requests and the reply
// wait. The one way to the network; tests install one that keeps every datagram on loopback.
class TRANSFER_API NetEnv
{
public:
    virtual ~NetEnv();

    // The IPv4 addresses of the Ethernet and wireless adapters; false when they cannot be listed.
    virtual bool interfaces(std::vector<std::string> &addresses);
    // Where a broadcast request is sent: "255.255.255.255".
    virtual std::string broadcastAddress();
    // The address a datagram or connection for the given card or host address goes to.
    virtual std::string route(const std::string &address);
    // The UDP port of search, bind and address requests: 2000.
    virtual std::uint16_t cardPort();
    // How long one receive of an exchange waits for a reply: 200 ms.
    virtual unsigned replyTimeoutMs();

    // Makes env the one the transports use; null restores the host's own.
    static void install(std::shared_ptr<NetEnv> env);
    static std::shared_ptr<NetEnv> current();
};

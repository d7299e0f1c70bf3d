// Network cards: search, binding, assignment and static addresses.
#include "QrxImpl.h"
#include "QrxMark.h"
#include "UdpTransfer.h"

#include "network/IPv4Helper.h"

#include <string>
#include <vector>

namespace qrx {
namespace {

std::string textOf(unsigned address)
{
    std::string text;
    utils::IPv4Helper::networkIntIP2str(address, text);
    return text;
}

unsigned numberOf(const std::string &text)
{
    unsigned value = 0;
    if (!utils::IPv4Helper::strIP2NetworkInt(text.c_str(), value))
        return 0;
    return value;
}

std::uint32_t byteSwap(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Binds the listed card to this host unless it is bound already; false when the card refuses.
bool bindListed(DevPar &entry)
{
    if (entry.bound)
        return true;
    if (!UdpTransfer::setBindByBroadcast(entry, true, 0))
        return false;
    entry.bound = true;
    return true;
}

} // namespace

// A range search probes every address from first to last - 1 in the order of the addresses,
// so at most this many.
constexpr std::uint32_t kMaxRangeAddresses = 1024;

namespace impl {

int eth_set_search_cards_timeout(unsigned ms)
{
    UdpTransfer::setSearchCardTimeout(ms);
    return SdkError_Ok;
}

int eth_count_cards()
{
    int n = 0;
    for (const auto &entry : mark()->cards)
        n += entry.second.type == COMM_UDP ? 1 : 0;
    return n;
}

int eth_search_cards(unsigned localIp, unsigned targetIp)
{
    QrxMark *m = mark();
    m->netDevices.clear();
    UdpTransfer::getDeviceList(textOf(localIp), textOf(targetIp), m->netDevices, 0);
    return static_cast<int>(m->netDevices.size());
}

int eth_search_cards_range(unsigned first, unsigned last)
{
    // The integers are in network order: the step to the next address is one in host order,
    // else the first octet would step and the search would probe foreign networks.
    const std::uint32_t from = byteSwap(first);
    const std::uint32_t to = byteSwap(last);
    if (from < to && to - from > kMaxRangeAddresses)
        return SdkError_InvalidArgument;
    std::vector<std::string> texts;
    for (std::uint32_t v = from; v < to; ++v)
        texts.push_back(textOf(byteSwap(v)));
    QrxMark *m = mark();
    m->netDevices.clear();
    if (!texts.empty())
        UdpTransfer::getDeviceListByIP(texts, m->netDevices, 0);
    return static_cast<int>(m->netDevices.size());
}

int eth_get_ip(int card)
{
    QrxMark *m = mark();
    auto it = m->cards.find(static_cast<std::uint32_t>(card));
    return it == m->cards.end() ? 0 : static_cast<int>(numberOf(it->second.ip));
}

int eth_get_ip_search(int index)
{
    QrxMark *m = mark();
    if (index < 0 || static_cast<std::size_t>(index) >= m->netDevices.size())
        return 0;
    auto it = m->netDevices.begin();
    std::advance(it, index);
    return static_cast<int>(numberOf(it->second.ip));
}

int eth_set_static_ip(int cardNo, unsigned ip, unsigned mask, unsigned gateway)
{
    QrxMark *m = mark();
    auto it = m->cards.find(static_cast<std::uint32_t>(cardNo));
    if (it == m->cards.end())
        return SdkError_OutOfRange;
    const std::string ipText = textOf(ip), maskText = textOf(mask), gatewayText = textOf(gateway);
    if (!UdpTransfer::setIPAddrAllByBroadcast(it->second, ipText, maskText, gatewayText, 0))
        return SdkError_Failed;
    it->second.ip = ipText;
    it->second.mask = maskText;
    it->second.gateway = gatewayText;
    return SdkError_Ok;
}

int eth_get_static_ip(int cardNo, int *ip, int *mask, int *gateway)
{
    QrxMark *m = mark();
    auto it = m->cards.find(static_cast<std::uint32_t>(cardNo));
    if (it == m->cards.end())
        return SdkError_OutOfRange;
    if (!ip || !mask || !gateway)
        return SdkError_InvalidArgument;
    *ip = static_cast<int>(numberOf(it->second.ip));
    *mask = static_cast<int>(numberOf(it->second.mask));
    *gateway = static_cast<int>(numberOf(it->second.gateway));
    return SdkError_Ok;
}

int eth_assign_card_ip(unsigned ip, int card)
{
    QrxMark *m = mark();
    if (assigned(card))
        return SdkError_Duplicate;
    for (auto &entry : m->netDevices) {
        if (numberOf(entry.second.ip) != ip)
            continue;
        if (!bindListed(entry.second))
            return SdkError_Failed;
        // The opening's result is not this export's.
        assignAndOpen(entry.second, card);
        return SdkError_Ok;
    }
    return SdkError_OutOfRange;
}

int eth_assign_card(int index, int card)
{
    QrxMark *m = mark();
    if (assigned(card))
        return SdkError_Duplicate;
    if (index < 0 || static_cast<std::size_t>(index) >= m->netDevices.size())
        return SdkError_OutOfRange;
    auto it = m->netDevices.begin();
    std::advance(it, index);
    if (!bindListed(it->second))
        return SdkError_Failed;
    return assignAndOpen(it->second, card);
}

int eth_remove_card(int card)
{
    QrxMark *m = mark();
    auto it = m->cards.find(static_cast<std::uint32_t>(card));
    if (it == m->cards.end())
        return SdkError_OutOfRange;
    if (!it->second.bound)
        return SdkError_ServiceRunning;
    if (!UdpTransfer::setBindByBroadcast(it->second, false, 0))
        return SdkError_Failed;
    closeCard(card);
    m->cards.erase(it);
    return SdkError_Ok;
}

} // namespace impl
} // namespace qrx

#pragma once

#include "CardMarker.h"

#include "Transfer.h"
#include "debug/SdkError.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class Executor;

// The one object behind the board API: the card table, the device lists of the last searches,
// one engine per card number ever assigned, and the end of the last jump or mark queued on any
// card. init_dll makes it and free_dll deletes it.
class QrxMark
{
public:
    QrxMark() = default;
    virtual ~QrxMark() = default;
    QrxMark(const QrxMark &) = delete;
    QrxMark &operator=(const QrxMark &) = delete;

    std::map<std::uint32_t, DevPar> cards;
    std::map<std::string, DevPar> netDevices;
    std::map<std::string, DevPar> usbDevices;
    std::map<std::uint32_t, std::shared_ptr<CardMarker>> markers;
    double lastX = 0;
    double lastY = 0;
};

namespace qrx {

// Null while the library is not started.
QrxMark *mark();
// The current card, -1 until one is selected; it outlives free_dll.
int currentCard();
void setCurrentCard(int card);

// One call of the host into an export, numbered in the order the calls began.
class HostCall
{
public:
    HostCall();
    // Ends a hold of holdSendsUntilNextCall set before this call began.
    ~HostCall();
    HostCall(const HostCall &) = delete;
    HostCall &operator=(const HostCall &) = delete;
    // The number of the calling thread's export in progress; 0 outside one.
    static std::uint64_t current();

private:
    std::uint64_t m_number;
    std::uint64_t m_outer;
};

// The board sends nothing of its run until the host's next call has ended, a stop has begun or
// boundMs has passed: set by the restart of a paused list, which a stop follows at once.
void holdSendsUntilNextCall(const std::shared_ptr<Executor> &board, std::uint32_t boundMs);

// Board API result codes beyond the shared ones.
constexpr SdkError kStateNotRead = static_cast<SdkError>(0x300002);

bool assigned(int card);
// The checks of a list number (1 or 2) in their order: 0 first, then the card, then the range;
// 0 to go on.
int checkListNumber(int card, int list);
// The card's engine; null for a number never assigned.
CardMarker *engineOf(int card);
// The open card's Executor; null when the card has no engine or is closed.
std::shared_ptr<Executor> boardOf(int card);
// Copies the device into the card table and makes the card's engine; the number must be free.
void enterCard(const DevPar &device, int card);
// enterCard, then openCard: the opening's result.
SdkError assignAndOpen(const DevPar &device, int card);
// Opens an assigned card: its transport and Executor.
SdkError openCard(int card);
// Closes an assigned card; 0x230000 when it is not open.
SdkError closeCard(int card);

} // namespace qrx

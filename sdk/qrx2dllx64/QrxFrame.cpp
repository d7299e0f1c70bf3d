// The frame of the board API: start and stop, the card table and its operations.
#include "CalibFunc.h"
#include "Executor.h"
#include "QrxImpl.h"
#include "QrxLog.h"
#include "QrxMark.h"
#include "NetEnv.h"

#include "UtilsStartup.h"
#include "network/IPv4Helper.h"
#include "string/JsonObject.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace {

QrxMark *s_mark = nullptr;
int s_currentCard = -1;

std::atomic<std::uint64_t> s_hostCalls{0};
thread_local std::uint64_t t_hostCall = 0;
// The board whose sends wait for the host's next call, and the call that set the hold.
std::mutex s_heldLock;
std::weak_ptr<Executor> s_held;
std::uint64_t s_heldBy = 0;
std::atomic<bool> s_anyHeld{false};

std::uint32_t key(int card)
{
    return static_cast<std::uint32_t>(card);
}

void enumerateUsb(QrxMark &m)
{
    m.usbDevices.clear();
    Transfer::getDeviceList(COMM_USB, m.usbDevices, true, 0);
}

void startLog()
{
    utils::JsonObject config(utils::JsonSave::instance);
    config.set("level", 1);
    config.set("monotonic", false);
    config.set("realtimeWrite", true);
    config.set("directory", std::string("./logs/"));
    utils::InitParam param;
    param.logType = LogType_TextFile;
    param.logConfig = config.stringfy();
    utils::load(param);
}

} // namespace

namespace qrx {

HostCall::HostCall() : m_number(++s_hostCalls), m_outer(t_hostCall)
{
    t_hostCall = m_number;
}

HostCall::~HostCall()
{
    t_hostCall = m_outer;
    if (!s_anyHeld.load())
        return;
    std::lock_guard<std::mutex> guard(s_heldLock);
    // A hold set by this call or by one that began after it stays.
    if (s_heldBy >= m_number)
        return;
    if (const std::shared_ptr<Executor> board = s_held.lock())
        board->holdSends(0);
    s_held.reset();
    s_anyHeld = false;
}

std::uint64_t HostCall::current()
{
    return t_hostCall;
}

void holdSendsUntilNextCall(const std::shared_ptr<Executor> &board, std::uint32_t boundMs)
{
    std::lock_guard<std::mutex> guard(s_heldLock);
    if (const std::shared_ptr<Executor> earlier = s_held.lock(); earlier && earlier != board)
        earlier->holdSends(0);
    board->holdSends(boundMs);
    s_held = board;
    s_heldBy = HostCall::current();
    s_anyHeld = true;
}

QrxMark *mark()
{
    return s_mark;
}

int currentCard()
{
    return s_currentCard;
}

void setCurrentCard(int card)
{
    s_currentCard = card;
}

bool assigned(int card)
{
    return s_mark && s_mark->cards.count(key(card)) != 0;
}

int checkListNumber(int card, int list)
{
    if (list == 0)
        return SdkError_InvalidArgument;
    if (!assigned(card))
        return SdkError_OutOfRange;
    if (list < 0 || list > 2)
        return SdkError_OutOfRange;
    return SdkError_Ok;
}

CardMarker *engineOf(int card)
{
    if (!s_mark)
        return nullptr;
    auto it = s_mark->markers.find(key(card));
    return it == s_mark->markers.end() ? nullptr : it->second.get();
}

std::shared_ptr<Executor> boardOf(int card)
{
    CardMarker *engine = engineOf(card);
    return engine ? engine->executor() : nullptr;
}

void enterCard(const DevPar &device, int card)
{
    s_mark->cards[key(card)] = device;
    if (!s_mark->markers.count(key(card))) {
        auto engine = std::make_shared<CardMarker>();
        engine->startWorker(engine);
        s_mark->markers[key(card)] = engine;
    }
}

SdkError assignAndOpen(const DevPar &device, int card)
{
    enterCard(device, card);
    return openCard(card);
}

SdkError openCard(int card)
{
    auto it = s_mark->cards.find(key(card));
    if (it == s_mark->cards.end())
        return SdkError_OutOfRange;
    CardMarker *engine = engineOf(card);
    if (!engine)
        return SdkError_NotPrepared;
    if (engine->executor())
        return SdkError_Ok;
    DevPar device = it->second;
    Transfer *transfer = nullptr;
    BOARD_PROTOCOL protocol = BOARD_PROTOCOL_0;
    if (device.type == COMM_UDP) {
        UdpControlParam param;
        param.hostAddr = 0;
        param.cardAddr = 0;
        utils::IPv4Helper::strIP2HostInt(device.hostIp.c_str(), param.hostAddr);
        utils::IPv4Helper::strIP2HostInt(device.ip.c_str(), param.cardAddr);
        param.hostPort = 0;
        // 2000, unless a test network leads the card's port elsewhere.
        param.cardPort = NetEnv::current()->cardPort();
        protocol = device.protocol;
        transfer = Transfer::create(COMM_UDP, &param, protocol);
    } else {
        UsbControlParam param;
        param.devIndex = device.usbIndex;
        transfer = Transfer::create(COMM_USB, &param, BOARD_PROTOCOL_0);
        Executor::getProtocol(transfer, protocol);
        device.protocol = protocol;
    }
    Executor *executor = Executor::create(protocol == BOARD_PROTOCOL_1 ? BOARD_TYPE_PROTOCOL1 : BOARD_TYPE_PROTOCOL0,
                                          protocol);
    if (!executor) {
        // No Executor for this protocol: the card stays closed.
        delete transfer;
        return SdkError_NotSupported;
    }
    // The transport goes with its Executor, once the card is closed and no run uses it.
    std::shared_ptr<Executor> board(executor, [transfer](Executor *e) {
        e->unInit();
        delete e;
        delete transfer;
    });
    engine->setExecutor(board);
    std::lock_guard<std::recursive_timed_mutex> guard(engine->boardLock);
    executor->setTransfer(transfer);
    return executor->init(device, true, false, true);
}

SdkError closeCard(int card)
{
    if (!assigned(card))
        return SdkError_OutOfRange;
    CardMarker *engine = engineOf(card);
    if (!engine || !engine->executor())
        return SdkError_NotPrepared;
    engine->setExecutor(nullptr);
    return SdkError_Ok;
}

namespace impl {

int init_dll()
{
    if (s_mark)
        return SdkError_AlreadyExists;
    s_mark = new (std::nothrow) QrxMark();
    if (!s_mark)
        return SdkError_NoMemory;
    startLog();
    enumerateUsb(*s_mark);
    int i = 0;
    const auto devices = s_mark->usbDevices;
    for (auto it = devices.begin(); it != devices.end(); ++it, ++i)
        assign_card(i, i);
    if (count_cards() == 1)
        s_currentCard = 0;
    return SdkError_Ok;
}

int free_dll()
{
    // The workers end before their cards close: a run in progress lets go of its Executor.
    for (auto &entry : s_mark->markers)
        entry.second->shutdown();
    for (auto &entry : s_mark->markers) {
        if (s_mark->cards.count(entry.first))
            closeCard(static_cast<int>(entry.first));
    }
    s_mark->cards.clear();
    s_mark->markers.clear();
    delete s_mark;
    s_mark = nullptr;
    return SdkError_Ok;
}

int get_last_error(int cardNo)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    CardMarker *engine = engineOf(cardNo);
    return engine ? static_cast<int>(engine->lastError.load()) : 0;
}

int reset_error(int cardNo, int value)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    if (CardMarker *engine = engineOf(cardNo))
        engine->lastError = static_cast<std::uint32_t>(value);
    return SdkError_Ok;
}

int count_cards()
{
    int n = 0;
    for (const auto &entry : s_mark->cards)
        n += entry.second.type == COMM_USB ? 1 : 0;
    return n;
}

int search_cards()
{
    enumerateUsb(*s_mark);
    return static_cast<int>(s_mark->usbDevices.size());
}

int assign_card(int index, int card)
{
    if (assigned(card))
        return SdkError_Duplicate;
    if (index < 0 || static_cast<std::size_t>(index) >= s_mark->usbDevices.size())
        return SdkError_OutOfRange;
    auto it = s_mark->usbDevices.begin();
    std::advance(it, index);
    assignAndOpen(it->second, card);
    return SdkError_Ok;
}

int remove_card(int card)
{
    if (!assigned(card))
        return SdkError_OutOfRange;
    closeCard(card);
    s_mark->cards.erase(key(card));
    return SdkError_Ok;
}

int acquire_card(int card)
{
    return openCard(card);
}

int release_card(int card)
{
    return closeCard(card);
}

int select_card(int card)
{
    if (!assigned(card))
        return SdkError_OutOfRange;
    const int result = boardOf(card) ? SdkError_Ok : openCard(card);
    if (result == SdkError_Ok)
        s_currentCard = card;
    return result;
}

int get_serial_number(int cardNo, char *buffer, int length)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    const std::shared_ptr<Executor> board = boardOf(cardNo);
    if (!board)
        return SdkError_NotPrepared;
    if (!buffer || length < 1)
        return SdkError_InvalidArgument;
    std::string id;
    {
        std::lock_guard<std::recursive_timed_mutex> guard(engineOf(cardNo)->boardLock);
        id = board->getDevID();
    }
    const std::size_t n = std::min(id.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, id.data(), n);
    buffer[n] = 0;
    return SdkError_Ok;
}

int load_correction_file(int cardNo, const char *path, unsigned char useCorFile)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    CardMarker *engine = engineOf(cardNo);
    if (!path)
        return SdkError_InvalidArgument;
    if (!CalibFunc::loadUcf(path, engine->lmcParam.galvoParam))
        return SdkError_Failed;
    engine->lmcParam.galvoParam.bUseCorFile = useCorFile != 0;
    return SdkError_Ok;
}

} // namespace impl
} // namespace qrx

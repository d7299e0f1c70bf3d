#pragma once

// A galvo board as the transfer library meets it, for this library's tests and every later
// galvo one: a board core that answers packets as a card would, reached over a loopback UDP
// socket, a TCP listener on 127.0.0.1, or a fake USB backend. It answers the card search, bind
// and address requests, the protocol probe, the immediate board commands and list data, and
// records and decodes everything it receives. Knobs make it misbehave on purpose.
#include "UsbBackend.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SimGalvoBoard
{
public:
    enum class Channel { Cmd, Data };

    // One card of the search answers.
    struct Card
    {
        std::string ip = "127.0.0.1";
        std::string mask = "255.0.0.0";
        std::string gateway = "0.0.0.0";
        std::uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
        // 1 or 3 bound; 0 or 1 board protocol 1, 2 or 3 board protocol 0.
        std::uint8_t state = 2;
        std::string bindIp = "0.0.0.0";
    };

    // One packet as it arrived.
    struct Received
    {
        Channel channel = Channel::Cmd;
        bool framed = false;
        std::uint8_t seqByte = 0;
        std::uint8_t flagByte = 0;
        // The payload of a framed packet (padding included), or the raw bytes.
        std::vector<std::uint8_t> payload;
        std::vector<std::uint8_t> wire;
        int retry() const { return seqByte >> 4 & 7; }
        int sequence() const { return seqByte & 15; }
        std::uint16_t code() const { return payload.size() >= 2 ? std::uint16_t(payload[0] << 8 | payload[1]) : 0; }
    };

    // One board command: an immediate one or one decoded from list data.
    struct Command
    {
        std::uint16_t code = 0;
        std::vector<std::uint8_t> bytes;
        bool fromList = false;
        // When the board took it.
        std::chrono::steady_clock::time_point at;
    };

    // What the board does, and how it misbehaves.
    struct Knobs
    {
        int protocol = 0;
        // Ignore the next N packets of either channel (no answer, not taken).
        int dropNext = 0;
        // Ignore the next N packets of the data channel only.
        int dropDataNext = 0;
        // Once the last of those is dropped the board hangs: no free cache and not ready.
        bool busyOnceDataDropped = false;
        bool badCheckByte = false;
        bool wrongSequence = false;
        // Command answers echo another code.
        bool wrongCode = false;
        // The board's network error code in the flag byte of every answer (0 to 7).
        int netErr = 0;
        // Free list cache reported by the state answer.
        int cacheKiB = 1000;
        // Once the board has taken this many list commands it reports no free cache, as a board
        // that marks slower than the list arrives; negative: never.
        int fullAfterCommands = -1;
        bool ready = true;
        // A board that marks what it holds at this many bytes of list data a second (0: at once,
        // so it never holds anything): cacheKiB is then its whole cache, the free cache what is
        // not held, and it is ready only with nothing left to mark; while it holds some it
        // reports its list running. Paused, it marks nothing.
        int marksBytesPerSecond = 0;
        // After each chunk of list data it takes the board reports not ready for this many µs,
        // as a board busy with what it was just sent.
        int notReadyAfterDataUs = 0;
        // While paused (0x0125 0x55, 0xAA2C 0x0500; until the resume or a reset) the board marks
        // nothing, so its cache stays full: no free cache and not ready.
        bool fullWhilePaused = false;
        // Reports its list running (protocol 0: state bit 3, 0x08; protocol 1: run state 3 at
        // reply byte 4) though it holds no list data.
        bool running = false;
        // After its next reset, the chunk of list data it takes this many chunks on sets ready
        // false and running true (0: never): a board that turns busy for good right after a
        // read found it ready.
        int busyAtDataAfterReset = 0;
        // The chunk of list data it takes this many chunks from now on sets ready false and
        // running true (0: never): a board that turns busy for good with a list it just took.
        int busyAtData = 0;
        // Application mode; false answers as a board stuck in boot mode.
        bool appMode = true;
        // Each data packet is answered this many µs after it arrived, as over a link slower than
        // loopback; meanwhile the board answers the other channel.
        int dataAckDelayUs = 0;
        // Answer the next N data packets with a resend request.
        int askResend = 0;
        // Before each answer a second socket on 127.0.0.2 sends a forged one, every byte after the
        // code 0xEE (UDP only).
        bool impostor = false;
        std::uint8_t fpga[4] = {5, 5, 75, 12};
        std::uint16_t markCounter = 0;
        std::uint16_t outputs = 0;
        std::uint8_t inputs = 0;
        // The result byte of bind answers; no answer at all when negative.
        int bindResult = 0;
    };

    SimGalvoBoard();
    ~SimGalvoBoard();
    SimGalvoBoard(const SimGalvoBoard &) = delete;
    SimGalvoBoard &operator=(const SimGalvoBoard &) = delete;

    // The board core: one packet in, the answers out (each one datagram, transfer or segment).
    std::vector<std::vector<std::uint8_t>> handle(const std::uint8_t *data, int length, Channel channel);

    // A UDP socket on ip with a port the system chose; false when it cannot be bound.
    bool startUdp(const std::string &ip = "127.0.0.1");
    std::uint16_t udpPort() const { return m_udpPort; }
    // A TCP listener on 127.0.0.1 that serves one connection at a time.
    bool startTcp();
    std::uint16_t tcpPort() const { return m_tcpPort; }
    void stop();

    template <class F>
    void configure(F change)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        change(m_knobs);
    }
    void setCards(const std::vector<Card> &cards);
    std::vector<Card> cards();

    std::vector<Received> received();
    std::vector<Command> commands();
    std::vector<Command> listCommands();
    // Both kinds in the order the board took them: a list taken after a reset, say.
    std::vector<Command> taken();
    // List commands of data chunks the board took, each chunk once however often it came.
    int executedCount();
    // With marksBytesPerSecond: each time the board ran out of list data to mark and more came
    // later, when it ran out and how long it had nothing to mark (a reset begins anew).
    struct Idle
    {
        std::chrono::steady_clock::time_point from;
        double ms = 0;
    };
    std::vector<Idle> idleSpans();
    // Packets of a kind: search requests, bind requests, address requests.
    int countManagement(std::uint8_t requestCode);
    void clearRecords();

private:
    std::vector<std::vector<std::uint8_t>> handleLocked(const std::uint8_t *data, int length, Channel channel);
    std::vector<std::vector<std::uint8_t>> answerManagement(const Received &packet);
    int freeCacheKiB() const;
    bool ready() const;
    // The board reports its list running: while it holds list data to mark, or by the knob.
    bool listRunning() const;
    void notePause(std::uint16_t code, const std::vector<std::uint8_t> &payload);
    std::vector<std::uint8_t> answerCommand(const Received &packet);
    std::vector<std::uint8_t> answerData(const Received &packet);
    std::vector<std::uint8_t> frame(const std::vector<std::uint8_t> &payload, std::uint8_t seqByte, bool management);
    void decodeList(const std::vector<std::uint8_t> &payload);
    void udpLoop();
    void tcpLoop();

    std::mutex m_lock;
    Knobs m_knobs;
    std::vector<Card> m_cards;
    std::vector<Received> m_received;
    std::vector<Command> m_commands;
    std::vector<Command> m_listCommands;
    std::vector<Command> m_taken;
    int m_executed = 0;
    int m_lastDataSeq = -1;
    bool m_paused = false;
    // The marking model: bytes held, when they were last marked down, since when it is empty.
    void markUntil(std::chrono::steady_clock::time_point now);
    double m_held = 0;
    std::chrono::steady_clock::time_point m_markedAt;
    std::chrono::steady_clock::time_point m_emptySince;
    bool m_hadData = false;
    std::vector<Idle> m_idle;
    std::chrono::steady_clock::time_point m_notReadyUntil;
    int m_chunksToBusy = 0;

    std::atomic<bool> m_stop{false};
    int m_udpFd = -1;
    int m_impostorFd = -1;
    std::uint16_t m_udpPort = 0;
    std::thread m_udpThread;
    int m_tcpFd = -1;
    std::uint16_t m_tcpPort = 0;
    std::thread m_tcpThread;
};

// Boards behind a fake USB backend: a write on 0x06 or 0x02 queues the board's answer on 0x88 or
// 0x84. Each entry has its own ids, speed and path; counts tell whether anything touched it.
class SimUsbBackend : public UsbBackend, public std::enable_shared_from_this<SimUsbBackend>
{
public:
    struct Entry
    {
        SimGalvoBoard *board = nullptr;
        std::uint16_t vendorId = 0x04B4;
        std::uint16_t productId = 0x1004;
        bool highSpeed = true;
        std::string path = "usb:1-1";
        bool opens = true;
        // False: opened, but its interface is held elsewhere.
        bool valid = true;
        bool allEndpoints = true;
    };

    explicit SimUsbBackend(std::vector<Entry> entries = {});

    int deviceCount() override;
    std::unique_ptr<UsbDevice> open(int index) override;

    int calls() const { return m_calls; }
    int opened() const { return m_opened; }
    // The transfer size last set on the data out endpoint of any device.
    int dataOutSize() const { return m_dataOutSize; }
    int clearHalts() const { return m_clearHalts; }

private:
    friend class SimUsbDevice;
    std::vector<Entry> m_entries;
    std::atomic<int> m_calls{0};
    std::atomic<int> m_opened{0};
    std::atomic<int> m_dataOutSize{0};
    std::atomic<int> m_clearHalts{0};
};

/*
 * Plays a marking board for the tests, reached over UDP, TCP or a fake USB backend. All three hand
 * raw packets to handle(), which under m_lock records them, applies the faults set in the knobs
 * and passes them on as management, command or data packets. Data chunks are decoded into list
 * commands and, when a marking rate is set, fill a byte store that drains with time; the status
 * answers are worked out from that store, the pause state and the knobs. The socket loops run on
 * their own threads until stop() joins them, while USB requests are answered on the caller's
 * thread.
 */
#include "SimGalvoBoard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint8_t SearchCode = 0x13;
constexpr std::uint8_t BindCode = 0xFA;
constexpr std::uint8_t AddressCode = 0x10;

// A frame is FE FF, a 16-bit length with the high byte first, a sequence byte, a flag byte, the
// payload, a zero and a check byte. The length counts the whole packet, so 12 payload bytes give
// 20 (0x0014). Anything that does not match is treated as a bare payload.
bool isFramed(const std::uint8_t *data, int length)
{
    return length > 8 && data[0] == 0xFE && data[1] == 0xFF && (data[2] << 8 | data[3]) == length;
}

void putAddress(std::vector<std::uint8_t> &out, const std::string &text)
{
    in_addr address{};
    inet_pton(AF_INET, text.c_str(), &address);
    const auto *octets = reinterpret_cast<const std::uint8_t *>(&address.s_addr);
    out.insert(out.end(), octets, octets + 4);
}

std::string addressText(const std::uint8_t *octets)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, octets, text, sizeof text);
    return text;
}

// Port 0 lets the system pick a free one, which getsockname reads back into the caller's variable;
// tests can then run side by side without fixed ports. Returns -1 on failure with nothing left
// open.
int boundSocket(int type, const std::string &ip, std::uint16_t &port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// A well-formed answer with every byte after the echoed code set to 0xEE.
std::vector<std::uint8_t> forge(std::vector<std::uint8_t> answer)
{
    if (!isFramed(answer.data(), int(answer.size())))
        return answer;
    const std::size_t l = answer.size();
    std::fill(answer.begin() + 8, answer.end() - 2, std::uint8_t(0xEE));
    // The check byte is made right again for the new content, so a receiver cannot turn the
    // forgery down by its checksum and has to look at the sender. Both bytes before the closing
    // pair are now 0xEE.
    answer[l - 1] = std::uint8_t(answer[6] + answer[7] + answer[l - 4] + answer[l - 3]);
    return answer;
}

// A closed or failed connection also counts as readable, which lets the following recv report the
// end. A timeout and an interrupted poll both give false, and the loops simply try again.
bool readable(int fd, int ms)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, ms) > 0;
}

} // namespace

SimGalvoBoard::SimGalvoBoard()
    : m_cards{Card()}
{
}

SimGalvoBoard::~SimGalvoBoard()
{
    stop();
}

void SimGalvoBoard::setCards(const std::vector<Card> &cards)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_cards = cards;
}

std::vector<SimGalvoBoard::Card> SimGalvoBoard::cards()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cards;
}

std::vector<SimGalvoBoard::Received> SimGalvoBoard::received()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_received;
}

std::vector<SimGalvoBoard::Command> SimGalvoBoard::commands()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_commands;
}

std::vector<SimGalvoBoard::Command> SimGalvoBoard::listCommands()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_listCommands;
}

std::vector<SimGalvoBoard::Command> SimGalvoBoard::taken()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_taken;
}

int SimGalvoBoard::executedCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_executed;
}

int SimGalvoBoard::countManagement(std::uint8_t requestCode)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only framed requests are counted, by their leading 0xF0 and the code after it; one that was
    // dropped or refused counts too, since it was recorded on arrival.
    return static_cast<int>(std::count_if(m_received.begin(), m_received.end(), [&](const Received &r) {
        return r.framed && r.payload.size() >= 2 && r.payload[0] == 0xF0 && r.payload[1] == requestCode;
    }));
}

// Forgets what was recorded but keeps the cards, the knobs, the pause state and the bytes still to
// be marked.
void SimGalvoBoard::clearRecords()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_received.clear();
    m_commands.clear();
    m_listCommands.clear();
    m_taken.clear();
    m_executed = 0;
    // No framed chunk has sequence -1, so the next one is taken even if it repeats the number of
    // the last chunk before the clearing.
    m_lastDataSeq = -1;
    m_idle.clear();
    // If nothing is being marked now, the wait until the next chunk is not reported as an idle
    // span.
    m_hadData = m_held > 0;
}

// The caller holds m_lock. The forced "full" cases come first and win over the computed value.
// With a marking rate, held bytes are rounded up to whole KiB: 1500 bytes held in a cache of 100
// KiB leave 98.
int SimGalvoBoard::freeCacheKiB() const
{
    if (m_paused && m_knobs.fullWhilePaused)
        return 0;
    if (m_knobs.fullAfterCommands >= 0 && m_executed >= m_knobs.fullAfterCommands)
        return 0;
    if (m_knobs.marksBytesPerSecond > 0)
        return std::max(0, m_knobs.cacheKiB - int(std::ceil(m_held / 1024.0)));
    return m_knobs.cacheKiB;
}

// Brings the store of held bytes up to the given time; the caller holds m_lock. The state moves
// only when this is called, so it has to run before anything reads or changes m_held or m_paused.
void SimGalvoBoard::markUntil(std::chrono::steady_clock::time_point now)
{
    const double rate = m_knobs.marksBytesPerSecond;
    if (rate > 0 && !m_paused && m_held > 0) {
        const double can = rate * std::chrono::duration<double>(now - m_markedAt).count();
        if (can >= m_held) {
            // The store ran dry somewhere inside the elapsed span, so the moment is computed
            // instead of taking now. With 500 bytes held at 1000 bytes per second, it is half a
            // second after the last update, however late this call comes.
            m_emptySince = m_markedAt + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                            std::chrono::duration<double>(m_held / rate));
            m_held = 0;
        } else {
            m_held -= can;
        }
    }
    // Moves on even while paused or empty, so that such time is not counted as marking later.
    m_markedAt = now;
}

std::vector<SimGalvoBoard::Idle> SimGalvoBoard::idleSpans()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_idle;
}

// Ready needs every condition at once: the knob, no pause that reports full, an empty store and
// the end of the delay that follows a data chunk.
bool SimGalvoBoard::ready() const
{
    return m_knobs.ready && !(m_paused && m_knobs.fullWhilePaused) && m_held <= 0
        && std::chrono::steady_clock::now() >= m_notReadyUntil;
}

bool SimGalvoBoard::listRunning() const
{
    return m_knobs.running || m_held > 0;
}

// Follows the pause and reset commands of both protocols. A pause command whose argument is not
// the pause value resumes; one shorter than 4 bytes changes nothing.
void SimGalvoBoard::notePause(std::uint16_t code, const std::vector<std::uint8_t> &payload)
{
    const bool p0 = m_knobs.protocol == 0;
    if ((p0 ? code == 0x0125 : code == 0xAA2C) && payload.size() >= 4)
        m_paused = p0 ? payload[2] == 0x55 : (payload[2] << 8 | payload[3]) == 0x0500;
    else if (p0 ? code == 0x0105 : code == 0xAA10) {
        // A reset drops the bytes not yet marked and forgets that data ever came, so the gap
        // before the next list is not taken for an idle span. Commands already recorded stay.
        m_paused = false;
        m_held = 0;
        m_hadData = false;
        // The knob is emptied as it is read, so only the first reset after it was set starts the
        // countdown.
        if (m_knobs.busyAtDataAfterReset > 0)
            m_chunksToBusy = std::exchange(m_knobs.busyAtDataAfterReset, 0);
    }
}

// Wraps an answer in the layout that isFramed accepts. The payload needs at least 2 bytes, because
// the check byte adds its first two and last two.
std::vector<std::uint8_t> SimGalvoBoard::frame(const std::vector<std::uint8_t> &payload, std::uint8_t seqByte,
                                               bool management)
{
    const std::size_t length = payload.size() + 8;
    std::vector<std::uint8_t> out = {0xFE, 0xFF, std::uint8_t(length >> 8), std::uint8_t(length), seqByte,
                                     std::uint8_t((m_knobs.netErr & 7) << 1)};
    // Management answers carry no error bits, whatever netErr is set to.
    if (management)
        out[5] = 0;
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(0);
    // For a 12-byte payload the length is 20, so this adds bytes 6, 7, 16 and 17, and the sum
    // wraps at 256. The closing zero is not part of it.
    const std::uint8_t check = std::uint8_t(out[6] + out[7] + out[length - 4] + out[length - 3]);
    out.push_back(m_knobs.badCheckByte ? std::uint8_t(check + 1) : check);
    return out;
}

std::vector<std::vector<std::uint8_t>> SimGalvoBoard::handle(const std::uint8_t *data, int length, Channel channel)
{
    int delayUs = 0;
    std::vector<std::vector<std::uint8_t>> answers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        answers = handleLocked(data, length, channel);
        // Asks the record and not the argument, since a packet that came in as Cmd may have been
        // found to be data by its sequence byte. A dropped packet has no answer and so causes no
        // delay.
        const bool dataPacket = !m_received.empty() && m_received.back().channel == Channel::Data;
        delayUs = dataPacket && !answers.empty() ? m_knobs.dataAckDelayUs : 0;
    }
    // Outside the lock: a command on the other channel is answered meanwhile.
    if (delayUs > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    return answers;
}

// The order matters: a packet is recorded before any drop, so tests can see lost ones, and drops
// come before decoding, so a lost chunk has no effect on the list.
std::vector<std::vector<std::uint8_t>> SimGalvoBoard::handleLocked(const std::uint8_t *data, int length,
                                                                   Channel channel)
{
    // Marked down before the packet is taken: a pause or a reset acts from its arrival.
    markUntil(std::chrono::steady_clock::now());
    Received packet;
    packet.wire.assign(data, data + length);
    packet.framed = isFramed(data, length);
    if (packet.framed) {
        packet.seqByte = data[4];
        packet.flagByte = data[5];
        // The payload lies between the 6 header bytes and the closing zero and check byte.
        packet.payload.assign(data + 6, data + length - 2);
        // Over UDP and TCP the channel travels in bit 7 of the sequence byte.
        if (channel == Channel::Cmd && (data[4] & 0x80) == 0)
            channel = Channel::Data;
    } else {
        packet.payload = packet.wire;
    }
    packet.channel = channel;
    m_received.push_back(packet);
    // Loses packets of either channel, management requests included; the next knob loses data
    // chunks only.
    if (m_knobs.dropNext > 0) {
        --m_knobs.dropNext;
        return {};
    }
    if (channel == Channel::Data && m_knobs.dropDataNext > 0) {
        // With the last of the planned losses the board also turns busy: it reports no free cache
        // and is not ready, so the sender finds it that way when it asks after the missing answer.
        if (--m_knobs.dropDataNext == 0 && m_knobs.busyOnceDataDropped) {
            m_knobs.cacheKiB = 0;
            m_knobs.fullAfterCommands = -1;
            m_knobs.ready = false;
        }
        return {};
    }
    // These three requests are answered whatever the channel and are not recorded as commands;
    // countManagement finds them among the received packets.
    if (packet.framed && packet.payload.size() >= 2 && packet.payload[0] == 0xF0 &&
        (packet.payload[1] == SearchCode || packet.payload[1] == BindCode || packet.payload[1] == AddressCode))
        return answerManagement(packet);
    std::vector<std::uint8_t> answer = channel == Channel::Data ? answerData(packet) : answerCommand(packet);
    // An unframed request gets a bare answer, a framed one gets a frame with its own sequence
    // byte.
    if (!packet.framed)
        return {answer};
    std::uint8_t seqByte = packet.seqByte;
    if (m_knobs.wrongSequence)
        seqByte = std::uint8_t((seqByte & 0xF0) | (((seqByte & 15) + 1) & 15));
    return {frame(answer, seqByte, false)};
}

// A search is answered once per card. The other requests name a card by the 6 MAC bytes at offset
// 4, and cards with another MAC stay silent, so an unknown MAC gets no answer at all.
std::vector<std::vector<std::uint8_t>> SimGalvoBoard::answerManagement(const Received &packet)
{
    const std::vector<std::uint8_t> &p = packet.payload;
    std::vector<std::vector<std::uint8_t>> answers;
    if (p[1] == SearchCode) {
        for (const Card &card : m_cards) {
            // The card's answer is 28 payload bytes: 4 of heading, three addresses, the MAC, a
            // zero, the state and the address it is bound to.
            std::vector<std::uint8_t> payload = {0xF0, 0x13, 0, 0};
            putAddress(payload, card.ip);
            putAddress(payload, card.mask);
            putAddress(payload, card.gateway);
            payload.insert(payload.end(), card.mac, card.mac + 6);
            payload.push_back(0);
            payload.push_back(card.state);
            putAddress(payload, card.bindIp);
            answers.push_back(frame(payload, packet.seqByte, true));
        }
        return answers;
    }
    // The MAC ends at offset 10, so a shorter request cannot be compared.
    if (p.size() < 10)
        return answers;
    for (Card &card : m_cards) {
        if (!std::equal(card.mac, card.mac + 6, p.begin() + 4))
            continue;
        // A change of address is carried out without an answer; the new values show in the next
        // search.
        if (p[1] == AddressCode && p.size() >= 22) {
            card.ip = addressText(&p[10]);
            card.mask = addressText(&p[14]);
            card.gateway = addressText(&p[18]);
            continue;
        }
        // A negative bindResult leaves the request unanswered. A positive one is sent back as the
        // result but leaves the card unchanged, so only 0 really binds or releases.
        if (p[1] == BindCode && p.size() >= 14 && m_knobs.bindResult >= 0) {
            if (m_knobs.bindResult == 0) {
                // Bit 0 of the state marks a bound card; the other bits are kept.
                card.state = p[2] == 1 ? std::uint8_t(card.state | 1) : std::uint8_t(card.state & ~1);
                card.bindIp = p[2] == 1 ? addressText(&p[10]) : std::string("0.0.0.0");
            }
            std::vector<std::uint8_t> payload(12, 0);
            payload[0] = 0xF0;
            payload[1] = 0xFA;
            payload[2] = std::uint8_t(m_knobs.bindResult);
            answers.push_back(frame(payload, packet.seqByte, true));
        }
    }
    return answers;
}

// Answers an immediate command. The reply starts as an echo of the request's first 12 bytes, so
// any byte not overwritten below still holds what was sent.
std::vector<std::uint8_t> SimGalvoBoard::answerCommand(const Received &packet)
{
    const std::uint16_t code = packet.code();
    Command command;
    command.code = code;
    command.bytes = packet.payload;
    command.at = std::chrono::steady_clock::now();
    // Runs before the reply is built, so a pause or reset already shows in it.
    notePause(code, packet.payload);
    m_commands.push_back(command);
    m_taken.push_back(command);
    // The echoed code, then the data bytes the command asks for.
    std::vector<std::uint8_t> reply(std::max<std::size_t>(12, packet.payload.size()), 0);
    std::copy(packet.payload.begin(), packet.payload.begin() + std::min<std::size_t>(packet.payload.size(), 12),
              reply.begin());
    if (code == 0x0123) {
        // A protocol 1 board does not know the probe and answers with its error code.
        if (m_knobs.protocol != 0)
            std::fill(reply.begin(), reply.end(), std::uint8_t(0xFF));
        // The probe returns here, so the wrongCode knob does not touch its answer.
        return reply;
    }
    if (m_knobs.protocol == 0) {
        switch (code) {
        case 0x0101: {
            std::uint8_t state = 0;
            if (ready())
                state |= 0x20;
            if (listRunning())
                state |= 0x08;
            reply[2] = state;
            reply[5] = m_knobs.inputs;
            // Free cache goes out in units of 4 KiB: 100 KiB is sent as 25. The byte tops out at
            // 255, which stands for 1020 KiB and anything above.
            reply[6] = std::uint8_t(std::clamp(freeCacheKiB() / 4, 0, 255));
            reply[9] = std::uint8_t(m_knobs.markCounter >> 8);
            reply[10] = std::uint8_t(m_knobs.markCounter);
            break;
        }
        case 0x0140:
            // The two bytes trade places with the mode: AA 55 in app mode, 55 AA otherwise.
            reply[10] = m_knobs.appMode ? 0xAA : 0x55;
            reply[11] = m_knobs.appMode ? 0x55 : 0xAA;
            break;
        case 0x0110:
            std::copy(m_knobs.fpga, m_knobs.fpga + 4, reply.begin() + 2);
            break;
        case 0x010D:
            // Clears the knob itself, so later status answers count from 0 again.
            m_knobs.markCounter = 0;
            reply[2] = reply[3] = 0;
            break;
        case 0x0112:
            reply[2] = std::uint8_t(m_knobs.outputs >> 8);
            reply[3] = std::uint8_t(m_knobs.outputs);
            break;
        case 0x0120:
        case 0x0181:
            reply[2] = 0;
            break;
        default:
            break;
        }
    } else {
        // Protocol 1: offset 2 is the status, 0 accepted.
        reply[2] = 0;
        if (code == 0xFFF1) {
            reply[2] = m_knobs.appMode ? 0x04 : 0x00;
        } else if (code == 0xAA05) {
            // The status answer is longer than the echo; the added bytes are zero unless filled in
            // below.
            reply.resize(32, 0);
            reply[4] = listRunning() ? 3 : 0;
            reply[12] = ready() ? 1 : 0;
            const int kib = std::max(freeCacheKiB(), 0);
            // Free cache in whole KiB over three bytes, high byte first: 300 is sent as 00 01 2C.
            reply[13] = std::uint8_t(kib >> 16);
            reply[14] = std::uint8_t(kib >> 8);
            reply[15] = std::uint8_t(kib);
            reply[28] = std::uint8_t(m_knobs.markCounter >> 8);
            reply[29] = std::uint8_t(m_knobs.markCounter);
        } else if (code == 0xAA01 && packet.payload.size() >= 6) {
            // The heartbeat answers the counter sent plus one, low byte first.
            const std::uint16_t counter = std::uint16_t((packet.payload[4] | packet.payload[5] << 8) + 1);
            reply[4] = std::uint8_t(counter);
            reply[5] = std::uint8_t(counter >> 8);
        } else if (code == 0xAA07) {
            reply.resize(44, 0);
        } else if (code == 0xAAA2) {
            // 8 MiB of offline memory.
            reply[4] = 0x00;
            // With the zeros around it this reads 0x00800000, high byte first.
            reply[5] = 0x80;
            reply[6] = reply[7] = 0;
        } else if (code == 0xF0F0) {
            reply.resize(52, 0);
        }
    }
    // Spoils the low byte of the echoed code, so the answer no longer matches its command although
    // the frame is still valid.
    if (m_knobs.wrongCode)
        reply[1] = std::uint8_t(reply[1] + 1);
    return reply;
}

// Splits a chunk into commands and counts each as executed at once, even when a marking rate makes
// the bytes drain later.
void SimGalvoBoard::decodeList(const std::vector<std::uint8_t> &payload)
{
    const std::size_t before = m_listCommands.size();
    std::size_t at = 0;
    while (at + 4 <= payload.size()) {
        const std::uint16_t code = std::uint16_t(payload[at] << 8 | payload[at + 1]);
        // Protocol 0 commands are 12 bytes; protocol 1 ones carry their length in byte 2.
        const std::size_t size = m_knobs.protocol == 0 ? 12 : payload[at + 2];
        // Code 0 ends the list, so zero padding is not taken for commands. The lower limit of 4
        // keeps a protocol 1 length of 0 from looping on the spot, and a command cut off by the
        // end of the chunk is left out.
        if (code == 0 || size < 4 || at + size > payload.size())
            break;
        Command command;
        command.code = code;
        command.bytes.assign(payload.begin() + long(at), payload.begin() + long(at + size));
        command.fromList = true;
        command.at = std::chrono::steady_clock::now();
        m_listCommands.push_back(command);
        m_taken.push_back(command);
        ++m_executed;
        at += size;
    }
    if (m_knobs.marksBytesPerSecond > 0 && m_listCommands.size() > before) {
        const auto now = std::chrono::steady_clock::now();
        // The store had run dry before this chunk came, so the gap since then is kept as an idle
        // span. m_emptySince is up to date because handleLocked calls markUntil first.
        if (m_held <= 0 && m_hadData)
            m_idle.push_back({m_emptySince, std::chrono::duration<double, std::milli>(now - m_emptySince).count()});
        m_hadData = true;
        // Only the bytes of decoded commands are added, not the padding: three protocol 0 commands
        // add 36.
        m_held += double(at);
    }
}

std::vector<std::uint8_t> SimGalvoBoard::answerData(const Received &packet)
{
    const bool enlarge = m_knobs.protocol == 1;
    std::vector<std::uint8_t> ack(12, 0);
    if (m_knobs.askResend > 0) {
        // The chunk is neither decoded nor remembered by its number, so when it comes again under
        // the same sequence it is taken as new.
        --m_knobs.askResend;
        ack[0] = enlarge ? 0xFA : 0xFC;
        ack[1] = enlarge ? 0x03 : 0xFC;
        return ack;
    }
    // A chunk is taken once; a resend of the chunk taken last is only acknowledged.
    const int seq = packet.framed ? packet.sequence() : -2;
    if (!packet.framed || seq != m_lastDataSeq) {
        decodeList(packet.payload);
        m_lastDataSeq = seq;
        m_notReadyUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(m_knobs.notReadyAfterDataUs);
        // Worked out ahead of the condition so that both countdowns step on every chunk taken.
        // With busyAtData at 3, the third chunk makes the board busy; resends do not count.
        const bool busyNow = m_knobs.busyAtData > 0 && --m_knobs.busyAtData == 0;
        if ((m_chunksToBusy > 0 && --m_chunksToBusy == 0) || busyNow) {
            m_knobs.ready = false;
            m_knobs.running = true;
        }
    }
    // The acknowledgement follows the packet's retry count and not whether the chunk was new: a
    // resend after a loss is decoded now but still acknowledged as a resend.
    if (packet.retry() == 0) {
        ack[0] = enlarge ? 0xFA : 0xFB;
        ack[1] = enlarge ? 0x01 : 0xFB;
    } else {
        ack[0] = 0xFA;
        ack[1] = enlarge ? 0x02 : 0xFA;
    }
    return ack;
}

bool SimGalvoBoard::startUdp(const std::string &ip)
{
    std::uint16_t port = 0;
    m_udpFd = boundSocket(SOCK_DGRAM, ip, port);
    if (m_udpFd < 0)
        return false;
    m_udpPort = port;
    std::uint16_t impostorPort = 0;
    // The second socket has another address and port. If it cannot be bound the board still
    // starts, and no forgeries are sent.
    m_impostorFd = boundSocket(SOCK_DGRAM, "127.0.0.2", impostorPort);
    m_udpThread = std::thread([this] { udpLoop(); });
    return true;
}

void SimGalvoBoard::udpLoop()
{
    std::vector<std::uint8_t> buffer(65536);
    while (!m_stop) {
        // The short wait lets the loop notice m_stop within about 20 ms when no packets come.
        if (!readable(m_udpFd, 20))
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got =
            ::recvfrom(m_udpFd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (got < 0)
            continue;
        const auto answers = handle(buffer.data(), int(got), Channel::Cmd);
        bool impostor = false;
        configure([&](Knobs &k) { impostor = k.impostor; });
        for (const auto &answer : answers) {
            // The forgery goes out ahead of the real answer, so a client that takes the first
            // packet without checking its source reads the wrong data.
            if (impostor && m_impostorFd >= 0) {
                const std::vector<std::uint8_t> forged = forge(answer);
                ::sendto(m_impostorFd, forged.data(), forged.size(), 0, reinterpret_cast<sockaddr *>(&from), fromLength);
            }
            ::sendto(m_udpFd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr *>(&from), fromLength);
        }
    }
}

bool SimGalvoBoard::startTcp()
{
    std::uint16_t port = 0;
    m_tcpFd = boundSocket(SOCK_STREAM, "127.0.0.1", port);
    if (m_tcpFd < 0 || ::listen(m_tcpFd, 4) != 0)
        return false;
    m_tcpPort = port;
    m_tcpThread = std::thread([this] { tcpLoop(); });
    return true;
}

// Serves one connection at a time; the next is accepted only after the peer has closed the current
// one.
void SimGalvoBoard::tcpLoop()
{
    std::vector<std::uint8_t> buffer(65536);
    while (!m_stop) {
        if (!readable(m_tcpFd, 20))
            continue;
        const int connection = ::accept4(m_tcpFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        while (!m_stop) {
            if (!readable(connection, 20))
                continue;
            const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            // MSG_NOSIGNAL makes a write to a closed connection fail quietly where SIGPIPE would
            // end the test process.
            for (const auto &answer : handle(buffer.data(), int(got), Channel::Cmd))
                ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        ::close(connection);
    }
}

void SimGalvoBoard::stop()
{
    // The threads are joined before their sockets are closed, so no loop can poll a descriptor
    // that has been closed or given to someone else. A second call finds nothing to join or close,
    // so the destructor may follow an explicit stop.
    m_stop = true;
    if (m_udpThread.joinable())
        m_udpThread.join();
    if (m_tcpThread.joinable())
        m_tcpThread.join();
    for (int *fd : {&m_udpFd, &m_impostorFd, &m_tcpFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// One board behind the fake backend; answers wait in a queue per in endpoint.
class SimUsbDevice : public UsbDevice
{
public:
    // Keeps its own copy of the entry and a share in the backend, so the counters it updates
    // outlive a change of backend. The board is only pointed to and must outlive the device.
    SimUsbDevice(std::shared_ptr<SimUsbBackend> backend, const SimUsbBackend::Entry &entry)
        : m_backend(std::move(backend))
        , m_entry(entry)
    {
    }

    bool isValid() const override { return m_entry.valid; }
    std::uint16_t vendorId() const override { return m_entry.vendorId; }
    std::uint16_t productId() const override { return m_entry.productId; }
    bool isHighSpeed() const override { return m_entry.highSpeed; }
    std::string path() const override { return m_entry.path; }
    bool selectAltInterface(int) override { return true; }
    bool hasEndpoint(std::uint8_t address) const override
    {
        // An entry without allEndpoints lacks just 0x84, the endpoint that data answers are read
        // from.
        return m_entry.allEndpoints || address != 0x84;
    }
    void setTransferSize(std::uint8_t endpoint, int bytes) override
    {
        if (endpoint == 0x02)
            m_backend->m_dataOutSize = bytes;
    }

    // Does the whole transfer at once. A write to 0x02 or 0x06 runs the board and queues its
    // answers; a read takes the oldest answer of its queue. With no board attached, writes still
    // succeed but no answer ever comes.
    bool begin(std::uint8_t endpoint, std::uint8_t *buffer, int length) override
    {
        ++m_backend->m_calls;
        m_ready = false;
        if (endpoint == 0x02 || endpoint == 0x06) {
            const SimGalvoBoard::Channel channel =
                endpoint == 0x02 ? SimGalvoBoard::Channel::Data : SimGalvoBoard::Channel::Cmd;
            if (m_entry.board != nullptr) {
                for (auto &answer : m_entry.board->handle(buffer, length, channel))
                    (endpoint == 0x02 ? m_dataIn : m_cmdIn).push_back(std::move(answer));
            }
            m_done = length;
            m_ready = true;
            return true;
        }
        std::deque<std::vector<std::uint8_t>> &queue = endpoint == 0x84 ? m_dataIn : m_cmdIn;
        // With an empty queue the request still counts as begun, but m_ready stays false, so wait
        // reports it as pending.
        if (!queue.empty()) {
            const std::vector<std::uint8_t> answer = std::move(queue.front());
            queue.pop_front();
            // An answer longer than the buffer is cut to fit and the rest is lost, since it has
            // already left the queue.
            m_done = std::min<int>(length, int(answer.size()));
            std::memcpy(buffer, answer.data(), std::size_t(m_done));
            m_ready = true;
        }
        return true;
    }
    Wait wait(unsigned) override
    {
        ++m_backend->m_calls;
        // Returns at once whatever timeout is asked for, so tests of missing answers spend no time
        // here.
        return m_ready ? Wait::Done : Wait::Pending;
    }
    bool finish(int &transferred) override
    {
        transferred = m_done;
        return m_ready;
    }
    void abort() override { m_ready = false; }
    bool clearHalt(std::uint8_t) override
    {
        ++m_backend->m_clearHalts;
        return true;
    }
    bool reconnect() override { return true; }
    std::string lastError() const override { return m_ready ? std::string() : std::string("no answer pending"); }

private:
    std::shared_ptr<SimUsbBackend> m_backend;
    SimUsbBackend::Entry m_entry;
    int m_done = 0;
    bool m_ready = false;
    std::deque<std::vector<std::uint8_t>> m_dataIn;
    std::deque<std::vector<std::uint8_t>> m_cmdIn;
};

SimUsbBackend::SimUsbBackend(std::vector<Entry> entries)
    : m_entries(std::move(entries))
{
}

int SimUsbBackend::deviceCount()
{
    ++m_calls;
    return int(m_entries.size());
}

std::unique_ptr<UsbDevice> SimUsbBackend::open(int index)
{
    ++m_calls;
    // An entry that refuses to open is still counted by deviceCount, so a search can meet a device
    // it cannot use.
    if (index < 0 || index >= int(m_entries.size()) || !m_entries[std::size_t(index)].opens)
        return nullptr;
    ++m_opened;
    // shared_from_this requires the backend itself to be held by a shared_ptr.
    return std::make_unique<SimUsbDevice>(shared_from_this(), m_entries[std::size_t(index)]);
}

#pragma once

// The Mvk fiber road in-process: one Mvk device on a 110 mm field in a private sandbox, the built
// board library beside the program (it logs into ./logs/ of the working folder, the sandbox's
// home while the rig lives) and a simulated board behind the fake USB backend.
#include "ProgramSandbox.h"
#include "Protocol.h"
#include "ProtocolMsgCallback.h"
#include "SimGalvoBoard.h"
#include "UsbBackend.h"
#include "WaitFor.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mvk_sandbox {

// One Mvk device on a 110 mm field that starts without framing first.
inline const QByteArray MvkPrefs = R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
    {"Name": "MvkFiber", "Type": "None", "DisplayName": "Shop galvo", "Width": 110, "Height": 110,
     "HomeOnStartup": false, "Settings": {"RequireFrameBeforeStart": false}}]})";

// A 20 x 20 mm square with its corner at (45, 45) on layer C00.
inline const QByteArray SquareProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                        "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                        "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"20\" H=\"20\" Cr=\"0\">"
                                        "<XForm>1 0 0 1 55 55</XForm></Shape></ZentrelProject>\n";

// That square marked in the given number of passes: each pass some 41 moves of 12 bytes, the
// board's chunks 23040 bytes.
inline QByteArray squareProject(int passes)
{
    return "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
           "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/><numPasses Value=\""
        + QByteArray::number(passes)
        + "\"/></CutSetting>"
          "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"20\" H=\"20\" Cr=\"0\">"
          "<XForm>1 0 0 1 55 55</XForm></Shape></ZentrelProject>\n";
}

// One jump or mark the board took, in mm about the field's centre: positions are 65535 device
// units across the lens, 32768 at its centre; steps are the move's duration in µs.
struct Move
{
    bool mark = false;
    int steps = 0;
    int delay = 0;
    double xMm = 0, yMm = 0;
};

inline int be16(const std::vector<std::uint8_t> &b, std::size_t at)
{
    return b.at(at) << 8 | b.at(at + 1);
}

inline int be24(const std::vector<std::uint8_t> &b, std::size_t at)
{
    return b.at(at) << 16 | b.at(at + 1) << 8 | b.at(at + 2);
}

// Board protocol 0: 0x0241 jump, 0x0243 mark; steps at 2, x at 4, y at 6, delay at 10.
// Board protocol 1: 0x0241 jump, 0x0245 mark; steps at 4, delay at 6, 24-bit x at 8, y at 11.
inline std::vector<Move> movesOf(const std::vector<SimGalvoBoard::Command> &list, int protocol, double lensMm)
{
    const std::uint16_t markCode = protocol == 0 ? 0x0243 : 0x0245;
    const double unitsPerMm = 65535.0 / lensMm;
    std::vector<Move> moves;
    for (const SimGalvoBoard::Command &c : list) {
        if (c.code != 0x0241 && c.code != markCode)
            continue;
        Move m;
        m.mark = c.code == markCode;
        const int x = protocol == 0 ? be16(c.bytes, 4) : be24(c.bytes, 8);
        const int y = protocol == 0 ? be16(c.bytes, 6) : be24(c.bytes, 11);
        m.steps = protocol == 0 ? be16(c.bytes, 2) : be16(c.bytes, 4);
        m.delay = protocol == 0 ? be16(c.bytes, 10) : be16(c.bytes, 6);
        m.xMm = (x - 32768) / unitsPerMm;
        m.yMm = (y - 32768) / unitsPerMm;
        moves.push_back(m);
    }
    return moves;
}

inline double lengthMm(const Move &from, const Move &to)
{
    return std::hypot(to.xMm - from.xMm, to.yMm - from.yMm);
}

// For each run of marks, how long the board waits after the jump onto it: the jump's delay and
// the waits queued after it (protocol 0: zero moves 0x0242 lasting steps + delay µs; protocol 1:
// 0x0A00 in half µs at 4).
inline std::vector<std::uint32_t> jumpWaitsBeforeMarks(const std::vector<SimGalvoBoard::Command> &list, int protocol)
{
    const std::uint16_t markCode = protocol == 0 ? 0x0243 : 0x0245;
    std::vector<std::uint32_t> out;
    std::uint32_t wait = 0;
    bool afterMark = false, jumped = false;
    for (const SimGalvoBoard::Command &c : list) {
        if (c.code == 0x0241) {
            wait = std::uint32_t(be16(c.bytes, protocol == 0 ? 10 : 6));
            afterMark = false;
            jumped = true;
        } else if (c.code == markCode) {
            if (!afterMark && jumped)
                out.push_back(wait);
            afterMark = true;
        } else if (jumped && !afterMark) {
            if (protocol == 0 && c.code == 0x0242)
                wait += std::uint32_t(be16(c.bytes, 2) + be16(c.bytes, 10));
            else if (protocol == 1 && c.code == 0x0A00)
                wait += std::uint32_t(be16(c.bytes, 4) << 16 | be16(c.bytes, 6)) / 2;
        }
    }
    return out;
}

struct MvkRig
{
    explicit MvkRig(const QByteArray &project = SquareProject)
    {
        SimUsbBackend::Entry entry;
        entry.board = &board;
        UsbBackend::install(std::make_shared<SimUsbBackend>(std::vector<SimUsbBackend::Entry>{entry}));
        EXPECT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), MvkPrefs));
        EXPECT_TRUE(box.writeFile(QStringLiteral("Square.ztrl2"), project));
        previousDir = QDir::currentPath();
        QDir::setCurrent(box.home.path());
    }
    ~MvkRig()
    {
        QDir::setCurrent(previousDir);
        UsbBackend::install(nullptr);
    }
    // The program's arguments, opening the square unless told not to.
    char **argv(bool withSquare = true)
    {
        QStringList args{QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), box.path(QStringLiteral("prefs"))};
        if (withSquare)
            args << box.path(QStringLiteral("Square.ztrl2"));
        return box.argv(args);
    }
    // Board commands of one code in the list the board took.
    int count(std::uint16_t code)
    {
        int n = 0;
        for (const SimGalvoBoard::Command &c : board.listCommands())
            n += c.code == code;
        return n;
    }
    // The board's state reads (0x0101; 0xAA05 on board protocol 1): a worker waiting for room
    // asks again and again.
    int stateReads()
    {
        int n = 0;
        for (const SimGalvoBoard::Command &c : board.commands())
            n += c.code == 0x0101 || c.code == 0xAA05;
        return n;
    }

    // Starts a job on a board that is full once it holds 100 list commands, and waits until the
    // job's first chunk is on the board and its worker asks for room again and again.
    void startOnAFullBoard(const std::function<void()> &start)
    {
        board.clearRecords();
        board.configure([](SimGalvoBoard::Knobs &k) { k.fullAfterCommands = 100; });
        start();
        ASSERT_TRUE(waitFor([&] { return count(0x0243) + count(0x0245) > 0; })); // a mark, either protocol
        const int reads = stateReads();
        ASSERT_TRUE(waitFor([&] { return stateReads() >= reads + 5; }));
    }
    // Room on the board, but every send of the next chunk is lost (the transfer sends a chunk six times).
    void loseTheNextChunk()
    {
        board.configure([](SimGalvoBoard::Knobs &k) {
            k.fullAfterCommands = -1;
            k.dropDataNext = 6;
        });
    }

    SimGalvoBoard board;
    ProgramSandbox box;
    QString previousDir;
};

// Counts the job-completed reports a protocol posts, passing every line on to the window, for
// as long as it lives. Installed and removed while no job runs.
class ReportCounter : public ProtocolMsgCallback
{
public:
    explicit ReportCounter(Protocol *protocol) : protocol(protocol), next(protocol ? protocol->msgCallback : nullptr)
    {
        if (protocol)
            protocol->msgCallback = this;
    }
    ~ReportCounter() override
    {
        if (protocol)
            protocol->msgCallback = next;
    }
    ReportCounter(const ReportCounter &) = delete;
    ReportCounter &operator=(const ReportCounter &) = delete;
    void PostMessage(const QString &text, int kind) override
    {
        if (text.startsWith(QLatin1String("Job completed in ")))
            ++completed;
        if (next)
            next->PostMessage(text, kind);
    }
    std::atomic<int> completed{0};

private:
    Protocol *protocol;
    ProtocolMsgCallback *next;
};

} // namespace mvk_sandbox

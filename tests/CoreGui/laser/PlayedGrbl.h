#pragma once

#include "GrblResponder.h"
#include "PlayedHead.h"

#include <cctype>
#include <chrono>
#include <functional>
#include <mutex>

// A GRBL controller whose head moves: each G0/G1 line enters a planner of 15 moves and is
// answered "ok" at once while the planner has room, else once a move has ended (as GRBL does);
// the head runs the moves at their feed (G0 at RapidMmS). Status reports say "Run" while moves
// remain and "Idle" after, with the head's place and the planner's free blocks. A line that
// opens a frame ("G00 G17 ...") counts as the start of a pass. Played slow (answerMs), every
// line's "ok" comes that late, as from a controller that answers slowly a line.
class PlayedGrbl : public GrblResponder
{
public:
    static constexpr int PlannerBlocks = 15;
    static constexpr double RapidMmS = 100.0;

    PlayedGrbl(int masterFd, double x = 0.0, double y = 0.0)
        : GrblResponder(masterFd, 128), head(x, y), targetX(x), targetY(y)
    {
    }
    ~PlayedGrbl() override { stop(); }

    PlayedHead head;
    std::atomic<int> reports{0};
    std::atomic<int> fullPlannerReports{0};
    std::atomic<int> answerMs{0};
    // Heard on the controller's thread as each line is taken, before it is answered, with the
    // count of lines taken up to it.
    void setOnLine(std::function<void(const QByteArray &line, int lines)> hook)
    {
        std::function<void(const QByteArray &, int)> left;
        std::lock_guard<std::mutex> lock(hookMutex);
        left.swap(onLine);
        onLine = std::move(hook);
    }
    int linesTaken() const { return taken.load(); }

protected:
    bool takeByte(unsigned char c) override
    {
        if (c != '?' || queryInLine)
            return false;
        const PlayedHead::Place p = head.read();
        const int ahead = head.movesAhead();
        ++reports;
        if (ahead >= PlannerBlocks)
            ++fullPlannerReports;
        reply(QByteArray(p.moving ? "<Run" : "<Idle") + "|WPos:" + QByteArray::number(p.x, 'f', 3) + ','
              + QByteArray::number(p.y, 'f', 3) + ",0.000|Bf:" + QByteArray::number(PlannerBlocks - ahead)
              + ",128|FS:0,0>\r\n");
        return true;
    }
    bool answerLine(const QByteArray &line) override
    {
        if (line.startsWith('$'))
            return false;
        if (line.startsWith("G00 G17"))
            head.passBegins();
        const int lines = ++taken;
        {
            std::lock_guard<std::mutex> lock(hookMutex);
            if (onLine)
                onLine(line, lines);
        }
        double x = targetX, y = targetY;
        waitingMove = readMotion(line, x, y);
        if (!waitingMove && answerMs <= 0)
            return false;
        waitingX = x;
        waitingY = y;
        waitingSpeed = rapid ? RapidMmS : feedMmMin / 60.0;
        okDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerMs.load());
        owesOk = true;
        poll();
        return true;
    }
    bool takesLines() override { return !owesOk; }
    void poll() override
    {
        if (!owesOk || std::chrono::steady_clock::now() < okDue)
            return;
        if (waitingMove) {
            if (head.movesAhead() >= PlannerBlocks)
                return;
            head.moveTo(waitingX, waitingY, waitingSpeed);
        }
        owesOk = false;
        reply("ok\r\n");
    }

private:
    // Reads the modal words of a line; true when it moves the head, to (x, y).
    bool readMotion(const QByteArray &line, double &x, double &y)
    {
        bool moves = false;
        for (int i = 0; i < line.size();) {
            const char letter = char(std::toupper(static_cast<unsigned char>(line.at(i))));
            int end = i + 1;
            while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line.at(end))) || line.at(end) == '.'
                                         || line.at(end) == '-'))
                ++end;
            const double v = line.mid(i + 1, end - i - 1).toDouble();
            if (letter == 'G' && v == 90.0)
                relative = false;
            else if (letter == 'G' && v == 91.0)
                relative = true;
            else if (letter == 'G' && (v == 0.0 || v == 1.0))
                rapid = v == 0.0;
            else if (letter == 'F')
                feedMmMin = v;
            else if (letter == 'X' || letter == 'Y') {
                double &axis = letter == 'X' ? x : y;
                axis = relative ? axis + v : v;
                moves = true;
            }
            i = end;
            while (i < line.size() && line.at(i) == ' ')
                ++i;
        }
        if (moves) {
            targetX = x;
            targetY = y;
        }
        return moves;
    }

    bool relative = false;
    bool rapid = true;
    double feedMmMin = 600.0;
    double targetX = 0.0, targetY = 0.0;
    bool owesOk = false;
    bool waitingMove = false;
    std::chrono::steady_clock::time_point okDue;
    std::atomic<int> taken{0};
    std::mutex hookMutex;
    std::function<void(const QByteArray &, int)> onLine;
    double waitingX = 0.0, waitingY = 0.0, waitingSpeed = 0.0;
};

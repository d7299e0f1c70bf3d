#pragma once

#include <chrono>
#include <cmath>
#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>

// The head of an in-test controller: the moves it takes run one after another, each from rest
// to rest at a constant acceleration up to its speed and from the end of the one before, so
// where the head is and whether it moves follow the clock. The controller's thread feeds it moves and readings; a test watches
// the readings: onReading hears, before the reading is answered, how many readings in a row
// found the head at rest since it stopped (0 while it moves) and how many passes began.
class PlayedHead
{
public:
    using Clock = std::chrono::steady_clock;
    struct Place
    {
        double x = 0.0, y = 0.0;
        bool moving = false;
    };

    static constexpr double AccelerationMmS2 = 1000.0;
    static constexpr double AgreeMm = 0.1;

    PlayedHead(double x, double y) : endX(x), endY(y) {}

    void moveTo(double x, double y, double speedMmS)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const Clock::time_point now = Clock::now();
        drop(now);
        const double length = std::hypot(x - endX, y - endY);
        if (length <= 0.0 || speedMmS <= 0.0)
            return;
        Move m{endX, endY, x, y, length, speedMmS, moves.empty() ? now : std::max(now, moves.back().end), {}};
        // Up to the speed and down again, or a triangle when the move is too short for it.
        const double rampS = speedMmS / AccelerationMmS2;
        const double rampMm = speedMmS * rampS / 2.0;
        m.speed = 2.0 * rampMm >= length ? std::sqrt(length * AccelerationMmS2) : speedMmS;
        const double ramp = m.speed / AccelerationMmS2;
        const double seconds = 2.0 * ramp + (length - m.speed * ramp) / m.speed;
        m.end = m.start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        moves.push_back(m);
        endX = x;
        endY = y;
        mostAhead = std::max(mostAhead, int(moves.size()));
    }
    // A pass of the frame began at the controller.
    void passBegins()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++begun;
    }
    int passes() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return begun;
    }
    // The most moves ever taken and not yet ended.
    int mostMovesAhead() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return mostAhead;
    }
    int movesAhead()
    {
        std::lock_guard<std::mutex> lock(mutex);
        drop(Clock::now());
        return int(moves.size());
    }
    Place now() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return placeAt(Clock::now());
    }
    // The program reads the head: the place it is told.
    Place read()
    {
        std::function<void(int, bool, int)> hook;
        Place p;
        int still = 0, passCount = 0;
        bool agrees = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            p = placeAt(Clock::now());
            readingsAtRest = p.moving ? 0 : readingsAtRest + 1;
            still = readingsAtRest;
            agrees = std::hypot(p.x - lastRead.x, p.y - lastRead.y) < AgreeMm;
            lastRead = p;
            passCount = begun;
            hook = onReading;
        }
        if (hook)
            hook(still, agrees, passCount);
        return p;
    }
    void setOnReading(std::function<void(int readingsAtRest, bool agreesWithLast, int passes)> hook)
    {
        // The hook left is freed outside the lock: what it holds may wait for the head.
        std::function<void(int, bool, int)> left;
        std::lock_guard<std::mutex> lock(mutex);
        left.swap(onReading);
        onReading = std::move(hook);
    }

private:
    struct Move
    {
        double fromX, fromY, toX, toY;
        double length, speed; // mm, and the top speed mm/s
        Clock::time_point start, end;
    };
    void drop(Clock::time_point t)
    {
        while (!moves.empty() && moves.front().end <= t)
            moves.pop_front();
    }
    Place placeAt(Clock::time_point t) const
    {
        for (const Move &m : moves) {
            if (t >= m.end)
                continue;
            if (t < m.start)
                return {m.fromX, m.fromY, true};
            const double in = std::chrono::duration<double>(t - m.start).count();
            const double left = std::chrono::duration<double>(m.end - t).count();
            const double ramp = m.speed / AccelerationMmS2;
            double along = 0.0;
            if (in < ramp)
                along = AccelerationMmS2 * in * in / 2.0;
            else if (left < ramp)
                along = m.length - AccelerationMmS2 * left * left / 2.0;
            else
                along = m.speed * ramp / 2.0 + m.speed * (in - ramp);
            const double f = std::min(1.0, std::max(0.0, along / m.length));
            return {m.fromX + f * (m.toX - m.fromX), m.fromY + f * (m.toY - m.fromY), true};
        }
        return {endX, endY, false};
    }

    mutable std::mutex mutex;
    std::deque<Move> moves;
    double endX, endY;
    int begun = 0;
    int mostAhead = 0;
    int readingsAtRest = 0;
    Place lastRead;
    std::function<void(int, bool, int)> onReading;
};

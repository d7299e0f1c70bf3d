#pragma once

#include <QString>

#include <atomic>
#include <functional>

// Debounces one sampled machine input into a trigger: held longer than the hold time (level
// mode), or pressed longer than the hold time and then released (pulse mode). The board thread
// feeds samples; other threads take the trigger.
class InputStageDetector
{
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    InputStageDetector(const QString &name, bool pulseMode, bool consumeOnRead, int holdMs = 40,
                       Clock clock = Clock());

    void update(bool level);
    bool takeTrigger();
    void setPulseMode(bool on) { pulse = on; }
    bool pulseMode() const { return pulse; }
    int stage() const { return currentStage; }

private:
    bool held() const;
    void restartTimer();
    void log(const char *text) const;

    QString name;
    Clock clock;
    qint64 timerStart = 0;
    int holdMs;
    std::atomic<int> currentStage{0};
    std::atomic<bool> pulse;
    bool consume;
    std::atomic<bool> triggered{false};
};

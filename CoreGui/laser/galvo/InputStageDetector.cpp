/*
 * Turns samples of one input into a latched trigger through a small state machine. update() moves
 * at most one stage per sample and sets the flag, which takeTrigger() reads. Level mode runs
 * through stages 0, 1, 3, 4 and back to 0, pulse mode through 0, 1, 2 and back to 0. Time is
 * checked only when a sample arrives.
 */
#include "InputStageDetector.h"

#include "DebugLog.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {

qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

InputStageDetector::InputStageDetector(const QString &name, bool pulseMode, bool consumeOnRead, int holdMs,
                                       Clock clock)
    : name(name), clock(clock ? std::move(clock) : Clock(monotonicMs)), holdMs(holdMs), pulse(pulseMode),
      consume(consumeOnRead)
{
    // The parameter may have been moved from, so the member is called.
    timerStart = this->clock();
}

bool InputStageDetector::held() const
{
    // Strictly longer: with a hold time of 40, 40 ms is not enough and 41 is.
    return clock() - timerStart > holdMs;
}

void InputStageDetector::restartTimer()
{
    timerStart = clock();
}

void InputStageDetector::log(const char *text) const
{
    if (DebugLogging())
        qDebug().noquote() << name + QLatin1String(text);
}

void InputStageDetector::update(bool level)
{
    switch (currentStage) {
    case 0:
        if (level) {
            log("Stage 0 - Go to Stage 1");
            currentStage = 1;
            restartTimer();
        }
        break;
    case 1:
        log("Stage 1...");
        if (level) {
            if (!pulse && held()) {
                log("Trigger - go to Stage 3");
                triggered = true;
                currentStage = 3;
            } else {
                log("  bit on");
            }
        } else if (pulse && held()) {
            // The timer keeps running from the press, so the next low sample triggers at once; a
            // high one cancels the pulse.
            log("  Go to Stage 2");
            currentStage = 2;
        } else {
            log("  Not held - Reset to Stage 0");
            currentStage = 0;
        }
        break;
    case 2:
        log("Stage 2...");
        if (level) {
            log("  bit on (reset - back to Stage 0)");
            currentStage = 0;
        } else if (pulse && held()) {
            log("Trigger  (back to Stage 0)");
            triggered = true;
            currentStage = 0;
        } else {
            log("  weird state - Go to Stage 0");
            currentStage = 0;
        }
        break;
    case 3:
        log("Stage 3...");
        if (!level) {
            log("  bit off - go Stage 4");
            currentStage = 4;
            // From here the timer measures the off time, which must also exceed the hold time
            // before a new trigger is possible.
            restartTimer();
        } else {
            log("  bit on");
        }
        break;
    case 4:
        log("Stage 4...");
        if (level) {
            log("  not off long enough - back to Stage 3");
            currentStage = 3;
        } else if (held()) {
            log("  Reset to Stage 0");
            currentStage = 0;
            // Without consuming reads, the trigger stays readable until the input has been off
            // long enough.
            if (!consume)
                triggered = false;
        } else {
            log("  bit off");
        }
        break;
    default:
        currentStage = 0;
        break;
    }
}

bool InputStageDetector::takeTrigger()
{
    if (!triggered)
        return false;
    if (consume)
        triggered = false;
    return true;
}

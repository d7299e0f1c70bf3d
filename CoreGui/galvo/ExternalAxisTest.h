#pragma once

#include <functional>

class Protocol;

// One test run of an external motor: out by distance (steps, negated when reversed), back again.
struct ExternalAxisTestMove
{
    int axis = 0;
    int minSpeed = 0;
    int maxSpeed = 0;
    int accelTime = 0;
    float distance = 0.0f;
    bool reverse = false;
};

// The outward move in whole steps.
int externalAxisTestSteps(const ExternalAxisTestMove &move);
// The longest the test waits for the outward move: the travel time, two ramps and 250 ms.
int externalAxisWaitLimitMs(const ExternalAxisTestMove &move);
// Runs the local event loop for at most ms, or until done() holds; the window keeps painting.
void waitInEventLoop(int ms, const std::function<bool()> &done);
// Moves out, waits until the motor stands or the limit passes, pauses, moves back. False when the
// outward move was refused (nothing moved).
bool runExternalAxisTest(Protocol *protocol, const ExternalAxisTestMove &move, int pauseMs);

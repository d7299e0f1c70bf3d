#pragma once

class QObject;

// Timer resolution and system-sleep control while a machine is driven.
//
// Linux timers already run at high resolution, so there is no period to raise: the timer
// functions keep their hold count and never report a raised period. Keeping the system awake
// takes a sleep and idle inhibitor from the login manager (logind) over the system bus;
// without a bus the call does nothing.

void LinkTimerFunctions();
void UnlinkTimerFunctions();
bool TimerFunctionsLinked();

// Counted request for a 4 ms timer period; callable from any thread.
void HoldTimerResolution(bool hold);
int TimerResolutionHoldCount();
bool TimerPeriodRaised();

// false while a job runs, true when it ends; callable from any thread.
void AllowSystemSleep(bool allow);
bool SystemSleepInhibited();

// Display power notifications: the desktop sends none that the program acts on; these keep
// the registration state only.
void RegisterDisplayStateNotification(QObject *window);
void UnregisterDisplayStateNotification();
bool DisplayStateNotificationRegistered();

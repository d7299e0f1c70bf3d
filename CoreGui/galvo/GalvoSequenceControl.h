#pragma once

class Protocol;
class QWidget;

// Shared by the rotary runner and repeat marking.

// True, after telling the user, when the door is open.
bool refuseWithDoorOpen(Protocol *protocol, QWidget *parent);
// Resumes a machine paused at the board and waits up to 250 ms for it to run; false when the
// board refused. A machine that was not paused counts as resumed.
bool resumeMachine(Protocol *protocol);

#pragma once

class Protocol;
class QPushButton;
class QWidget;

// Shared by the rotary runner and repeat marking.

// True, after telling the user, when the door is open.
bool refuseWithDoorOpen(Protocol *protocol, QWidget *parent);
// Resumes a machine paused at the board and waits up to 250 ms for it to run; false when the
// board refused. A machine that was not paused counts as resumed.
bool resumeMachine(Protocol *protocol);
// The machine's stop, frame and start inputs, in that order, each only while its button is
// enabled (a held input does not repeat); the button is clicked from the event loop.
void pollRunInputs(Protocol *protocol, QPushButton *stop, QPushButton *frame, QPushButton *start);

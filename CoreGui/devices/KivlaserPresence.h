#pragma once

// The machine detection of the Kivlaser wizards' first page, ticked by their timers: the first
// tick always reports the state, later ticks only a change of it.
class KivlaserPresence
{
public:
    enum Change { Unchanged, NowPresent, NowAbsent };

    Change tick(bool present);

private:
    bool m_detected = true;
    bool m_shown = false;
};

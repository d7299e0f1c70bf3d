#pragma once

#include "PlayedHead.h"

#include <QAbstractButton>
#include <QMetaObject>

#include <atomic>
#include <memory>

// The moment a user presses a button, told by the played head's readings in the pass given
// (counted from the passes begun when armed): at the first reading that finds the head at rest
// once it has stopped, at the first one at rest that agrees with the reading before it (two
// readings within 0.1 mm: the moment a frame is traced again), or at the n-th reading that finds
// it moving. The press is posted from the controller's thread before that reading is answered,
// as a click the window system holds while the program waits for the controller. What the
// controller had then is kept.
struct PressMoment
{
    enum When { FirstAtRest, SettledAtRest, Moving };
    const char *name;
    int pass;
    When when;
    int reading = 1; // of Moving
    bool atRest() const { return when != Moving; }
};

struct PressAtReading
{
    struct Seen
    {
        std::atomic<bool> pressed{false};
        std::atomic<int> passes{0};     // passes begun when pressed
        std::atomic<int> movesAhead{0}; // moves taken and not yet ended when pressed
    };

    // Arms the press; seen stays valid while the head may be read.
    static std::shared_ptr<Seen> arm(PlayedHead &head, const PressMoment &m, QAbstractButton *button)
    {
        auto seen = std::make_shared<Seen>();
        const int from = head.passes() + m.pass;
        auto movingReadings = std::make_shared<int>(0);
        PlayedHead *h = &head;
        head.setOnReading([=](int atRest, bool agrees, int passes) {
            if (seen->pressed || passes < from)
                return;
            if (atRest == 0)
                ++*movingReadings;
            bool now = false;
            if (m.when == PressMoment::Moving)
                now = *movingReadings == m.reading;
            else if (*movingReadings > 0 && atRest > 0)
                now = m.when == PressMoment::FirstAtRest ? atRest == 1 : agrees;
            if (!now)
                return;
            seen->passes = passes;
            seen->movesAhead = h->movesAhead();
            seen->pressed = true;
            QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
        });
        return seen;
    }
};

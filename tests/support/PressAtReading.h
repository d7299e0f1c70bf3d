#pragma once

#include "PlayedHead.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// The moment a user presses a button, told by the played head's readings in the pass given
// (counted from the passes begun when armed: 0 is the one under way then, or else the first): at
// the first reading that finds the head at rest once it has stopped, at the n-th one at rest
// that agrees with the reading before it (two readings within 0.1 mm: the first is the moment a
// frame is traced again, the second one a reading the pass takes before it goes out), or at the
// n-th reading that finds it moving. The press is a click of the button or the Return key on it. The press is posted from the controller's thread before that reading is answered,
// as a click the window system holds while the program waits for the controller, or laterMs after
// it, by a hand of its own, when the program may be waiting for nothing the controller sees (a
// link settling before its next request). What the controller had then is kept.
struct PressMoment
{
    enum When { FirstAtRest, SettledAtRest, Moving };
    const char *name;
    int pass;
    When when;
    int reading = 1; // of Moving or SettledAtRest
    int laterMs = 0;
    bool byKey = false;
    bool atRest() const { return when != Moving; }
};

struct PressAtReading
{
    struct Seen
    {
        std::atomic<bool> pressed{false};
        std::atomic<int> passes{0};     // passes begun when pressed
        std::atomic<int> movesAhead{0}; // moves taken and not yet ended when pressed
        std::atomic<bool> due{false};   // the moment came
        std::thread later;              // the hand of a press laterMs after it
        ~Seen()
        {
            if (later.joinable())
                later.join();
        }
    };

    // Arms the press; seen stays valid while the head may be read.
    // atPress, when given, runs on the pressing thread just before the press is posted.
    static std::shared_ptr<Seen> arm(PlayedHead &head, const PressMoment &m, QAbstractButton *button,
                                     std::function<void()> atPress = {})
    {
        auto seen = std::make_shared<Seen>();
        const int from = head.passes() + m.pass;
        auto movingReadings = std::make_shared<int>(0);
        auto agreeing = std::make_shared<int>(0);
        PlayedHead *h = &head;
        head.setOnReading([=](int atRest, bool agrees, int passes) {
            if (seen->due || passes < from)
                return;
            if (atRest == 0)
                ++*movingReadings;
            bool now = false;
            if (m.when == PressMoment::Moving)
                now = *movingReadings == m.reading;
            else if (*movingReadings > 0 && atRest > 0)
                now = m.when == PressMoment::FirstAtRest ? atRest == 1 : agrees && ++*agreeing == m.reading;
            if (!now)
                return;
            seen->due = true;
            if (m.laterMs <= 0) {
                if (atPress)
                    atPress();
                press(*seen, passes, h->movesAhead(), button, m.byKey);
                return;
            }
            // The button outlives the hand: its dialog closes only after the press.
            Seen *s = seen.get();
            seen->later = std::thread([=] {
                std::this_thread::sleep_for(std::chrono::milliseconds(m.laterMs));
                if (atPress)
                    atPress();
                press(*s, h->passes(), h->movesAhead(), button, m.byKey);
            });
        });
        return seen;
    }

    // Posts the press from any thread, as the window system queues it.
    static void press(Seen &seen, int passes, int movesAhead, QAbstractButton *button, bool byKey)
    {
        seen.passes = passes;
        seen.movesAhead = movesAhead;
        seen.pressed = true;
        if (!byKey) {
            QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
            return;
        }
        // The dialog's button has the focus: Return is taken by it.
        QCoreApplication::postEvent(button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    }
};

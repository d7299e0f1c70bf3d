#pragma once

#include "ProgressReporter.h"

#include <atomic>
#include <functional>

// Long work on a worker thread while the GUI thread keeps its event loop (the window repaints,
// the dialogs answer). Its progress goes to a ProgressReporter from the installed factory, and
// that reporter's Cancel reaches the work, which stops at its next check. The work must not
// touch widgets: it hands its results back through what it captured.
class BackgroundWork
{
public:
    // The work's side of the reporter; every call is safe from the worker thread.
    class Control
    {
    public:
        bool canceled() const { return m_cancel.load(); }
        void cancel() { m_cancel.store(true); }
        void setValue(int value) { m_value.store(value); }
        void setMaximum(int maximum) { m_maximum.store(maximum); }

    private:
        friend class BackgroundWork;
        std::atomic<bool> m_cancel{false};
        std::atomic<int> m_value{0};
        std::atomic<int> m_maximum{0};
    };

    // Runs the work and returns once it ended; false when it was cancelled.
    static bool run(const ProgressReporter::Options &options, const std::function<void(Control &)> &work);
    // Asks a question on the GUI thread and waits for the answer, from the work or the GUI thread.
    // The reporter of the run under way there steps out of the way meanwhile: one that showed
    // itself over the question (modal, as it is) would take its clicks and keys.
    static void askOnGuiThread(const std::function<void()> &ask);
    // How often the reporter is brought up to date and asked for Cancel (ms).
    static constexpr int PollMs = 50;
};

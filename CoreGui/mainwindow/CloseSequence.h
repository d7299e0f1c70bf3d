#pragma once

#include <functional>

// The questions and steps of closing the main window, in their order; each answer that keeps
// the window open stops the sequence. The steps come from the window.
class CloseSequence
{
public:
    struct Steps
    {
        std::function<bool()> jobRunning;        // the machine runs a job from this program
        std::function<void()> closeToolDialog;   // the open modeless tool dialog, if any
        std::function<void()> storeWindowState;  // side panels shown again, layout and geometry
        // False when the user cancelled; the value being typed is taken before any question.
        std::function<bool()> closeProject;
        std::function<bool()> libraryModified;
        std::function<bool()> saveLibrary;       // false when saving failed
        // At the Yes to the close question: the running job stopped as Stop does, its stop on
        // the wire before the next question; a later Cancel leaves it stopped.
        std::function<void()> stopJob;
        std::function<void()> finish;            // closing set, docks stored, camera closed
    };

    explicit CloseSequence(Steps steps) : m_steps(std::move(steps)) {}
    // True when the window may close.
    bool run();

private:
    Steps m_steps;
};

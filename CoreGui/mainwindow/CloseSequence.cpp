/*
 * Runs the steps of closing in a fixed order and returns false at the first answer or failed save
 * that keeps the window open; what was done before that, such as stopping the job, is not taken
 * back.
 */
#include "CloseSequence.h"

#include "MainWindowTr.h"
#include "MessageBoxes.h"

#include <QCoreApplication>

namespace {

template<typename F>
void call(const F &f)
{
    // A step may be left unset; calling an empty std::function would throw.
    if (f)
        f();
}

} // namespace

bool CloseSequence::run()
{
    if (m_steps.jobRunning && m_steps.jobRunning()) {
        if (!ShowWarningMessage(tr("Confirm Close"),
                                tr("You are currently streaming to your device. Are you sure you want to close? "
                                   "The job will be stopped."),
                                true, false))
            return false;
        // At once: the laser must not burn on while the questions below wait for the user.
        call(m_steps.stopJob);
    }
    call(m_steps.closeToolDialog);
    call(m_steps.storeWindowState);
    if (m_steps.closeProject && !m_steps.closeProject())
        return false;
    if (m_steps.libraryModified && m_steps.libraryModified()) {
        const int choice = ShowWarningChoice(
            tr("Save Library?"),
            tr("Your cut settings library has been modified\n\nWould you like to save before closing?"),
            tr("&Save"), tr("&Discard"), tr("&Cancel"), 0);
        // Any result other than Save (0) or Discard (1) counts as Cancel and keeps the window
        // open.
        if (choice != 0 && choice != 1)
            return false;
        if (choice == 0 && m_steps.saveLibrary && !m_steps.saveLibrary())
            return false;
    }
    call(m_steps.finish);
    return true;
}

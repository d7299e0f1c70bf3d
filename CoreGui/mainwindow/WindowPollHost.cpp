/*
 * Serves the heartbeat and the command port in two ways: it looks up child widgets of the main
 * window by object name or type, or it forwards to a callback member. Both ways tolerate absence:
 * with no widget or callback, an action does nothing and a query that depends on one answers
 * false. The queries on the selection, the layers and the modal dialog read state kept outside
 * this class instead. Delayed work goes through single-shot timers on the event loop.
 */
#include "WindowPollHost.h"

#include "ConsoleWidget.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "LaserStatus.h"
#include "LayerLists.h"
#include "MoveLaserWidget.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "ShapeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QMainWindow>
#include <QTimer>

namespace {

constexpr int HighlightMs = 2000;

// The search covers the whole child tree, and both object name and type must match. Renaming a
// widget, or giving it a class not derived from T, therefore yields null here without a compile
// error.
template <typename T>
T *named(QMainWindow *w, const char *name)
{
    return w ? w->findChild<T *>(QLatin1String(name)) : nullptr;
}

} // namespace

void WindowPollHost::setLaserState(int state)
{
    if (auto *s = named<LaserStatus>(window, "lsLaserStatus"))
        s->setState(state);
}

void WindowPollHost::showAdjustPage(bool adjust)
{
    // The live speed and power overrides while a job runs; the jog pad otherwise.
    auto *move = named<MoveLaserWidget>(window, "dwMove");
    if (!move)
        return;
    if (adjust)
        move->showAdjustPage();
    else
        move->showMovePage();
}

void WindowPollHost::setProgress(float fraction)
{
    if (auto *s = named<LaserStatus>(window, "lsLaserStatus"))
        s->setProgress(fraction);
}

void WindowPollHost::setTimes(float elapsed, float remaining)
{
    if (auto *s = named<LaserStatus>(window, "lsLaserStatus"))
        s->setTimes(elapsed, remaining);
}

void WindowPollHost::setStatusText(const QString &text)
{
    if (onStatusText)
        onStatusText(text);
}

void WindowPollHost::showHighlighted(const QString &text)
{
    if (onHighlitMessage)
        onHighlitMessage(text, true);
    // The window is the timer's context object: if it is destroyed within the 2000 ms, the
    // clearing call is dropped.
    if (onClearHighlitMessage && window)
        QTimer::singleShot(HighlightMs, window, onClearHighlitMessage);
}

void WindowPollHost::raiseConsole()
{
    if (auto *dock = named<QDockWidget>(window, "dwConsole")) {
        // show() comes first because raise() only changes the stacking and leaves a hidden dock
        // hidden; on a tabbed dock, raise() then selects its tab.
        dock->show();
        dock->raise();
    }
}

void WindowPollHost::appendConsole(const QString &text, bool error)
{
    // Found by type alone, so its object name does not matter.
    auto *console = window ? window->findChild<ConsoleWidget *>() : nullptr;
    if (!console)
        return;
    console->appendLine(text, error);
}

void WindowPollHost::setRotarySwitchEnabled(bool enabled)
{
    if (auto *box = named<QWidget>(window, "cbRotaryEnabled"))
        box->setEnabled(enabled);
}

void WindowPollHost::selectTool(int id)
{
    if (onSelectTool)
        onSelectTool(id);
}

void WindowPollHost::readCommands()
{
    if (onReadCommands)
        onReadCommands();
}

bool WindowPollHost::modalActive()
{
    return QApplication::activeModalWidget() != nullptr;
}

bool WindowPollHost::projectModified()
{
    return onProjectModified && onProjectModified();
}

bool WindowPollHost::cutSelected()
{
    auto *box = named<QCheckBox>(window, "cbCutSelected");
    return box && box->isChecked();
}

bool WindowPollHost::selectionEmpty()
{
    // A missing selection list counts as an empty selection.
    return !CurrentSelection || CurrentSelection->count() == 0;
}

bool WindowPollHost::hasOutputLayer()
{
    // One entry that passes every test is enough. The two null checks must stay ahead of the reads
    // through cs and cs->layer.
    for (const QVector<CutSetting *> *list : {&vectorLayers, &imageLayers})
        for (CutSetting *cs : *list)
            if (cs && cs->layer && cs->layer->index >= 0 && cs->refCount > 0 && cs->doOutput && !cs->isTool())
                return true;
    return false;
}

void WindowPollHost::frame()
{
    if (onFrame)
        onFrame();
}

void WindowPollHost::start()
{
    // The callback's result is dropped here; startJob() runs the same callback and returns it.
    if (onStart)
        onStart();
}

void WindowPollHost::showAlarm2Help()
{
    if (onAlarm2Help)
        onAlarm2Help();
}

void WindowPollHost::showConnectionLostHelp()
{
    if (onConnectionLostHelp)
        onConnectionLostHelp();
}

void WindowPollHost::schedule(int ms, std::function<void()> call)
{
    // Without a window the call is discarded, and a window destroyed before the time is up cancels
    // it.
    if (window)
        QTimer::singleShot(ms, window, std::move(call));
}

bool WindowPollHost::dialogOpen()
{
    return modalActive() || (onModelessOpen && onModelessOpen());
}

void WindowPollHost::activateWindow()
{
    if (window) {
        window->raise();
        window->activateWindow();
    }
}

bool WindowPollHost::openProject(const QString &path, bool remember, bool showNotes, bool silentDeviceSwitch)
{
    return onOpenProject && onOpenProject(path, remember, showNotes, silentDeviceSwitch);
}

bool WindowPollHost::importFile(const QString &path)
{
    return onImportFile && !path.isEmpty() && onImportFile(path);
}

void WindowPollHost::clearModified()
{
    if (onClearModified)
        onClearModified();
}

bool WindowPollHost::writeRestoreCopy()
{
    return onWriteRestoreCopy && onWriteRestoreCopy();
}

bool WindowPollHost::forceOpenProject(const QString &path)
{
    return onForceOpenProject && onForceOpenProject(path);
}

bool WindowPollHost::libraryModified()
{
    return onLibraryModified && onLibraryModified();
}

bool WindowPollHost::writeLibraryRestoreCopy()
{
    return onWriteLibraryRestoreCopy && onWriteLibraryRestoreCopy();
}

bool WindowPollHost::closeWindows()
{
    // close() returns false when the window refuses, for example because its close event was
    // ignored; the other windows then stay open too.
    if (!window || !window->close())
        return false;
    QApplication::closeAllWindows();
    return true;
}

void WindowPollHost::quit()
{
    // After this tick: the reply goes out first, then the loop ends and the window is torn down.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool WindowPollHost::deviceActive()
{
    return protocol && protocol();
}

bool WindowPollHost::deviceBusy()
{
    // The callback is asked once and its pointer kept, so the object tested for null is the one
    // queried.
    Protocol *p = protocol ? protocol() : nullptr;
    return p && p->IsBusy();
}

bool WindowPollHost::deviceJobBusy()
{
    Protocol *p = protocol ? protocol() : nullptr;
    return p && p->BusyWithAJob();
}

bool WindowPollHost::startJob()
{
    return onStart && onStart();
}

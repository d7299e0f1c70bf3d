/*
 * Declares an adapter that meets two host interfaces from one set of public members: a window
 * pointer and a group of callbacks. The callbacks start empty and are tested at each call, so they
 * can be filled in any order and at any time. Methods of both interfaces may draw on the same
 * member, so changing one callback can affect the heartbeat and the command port alike.
 */
#pragma once

#include "CommandPort.h"
#include "Heartbeat.h"

#include <functional>

class QMainWindow;

// The window's side of the heartbeat and of the command port: the status widgets it finds by
// name, and the window operations it is given.
class WindowPollHost : public Heartbeat::Host, public CommandPort::Host
{
public:
    // Not owned. A raw pointer does not turn null when the window is destroyed, so it must not be
    // used past the window's lifetime.
    QMainWindow *window = nullptr;
    // Asked again for each device query and not cached; a null result means no active device.
    std::function<Protocol *()> protocol;
    std::function<void(const QString &)> onStatusText;
    // The flag is passed as true by showHighlighted().
    std::function<void(const QString &, bool)> onHighlitMessage;
    std::function<void()> onClearHighlitMessage;
    std::function<void(int)> onSelectTool;
    std::function<void()> onReadCommands;
    std::function<bool()> onProjectModified;
    std::function<void()> onClearModified;
    std::function<void()> onFrame;
    std::function<bool()> onStart;
    std::function<void()> onAlarm2Help;
    std::function<void()> onConnectionLostHelp;
    // Widens dialogOpen() beyond modal dialogs; modalActive() does not consult it.
    std::function<bool()> onModelessOpen;
    // The three flags are, in order, remember, showNotes and silentDeviceSwitch.
    std::function<bool(const QString &, bool, bool, bool)> onOpenProject;
    // Absent until the window can import a file or write its restore copy.
    std::function<bool(const QString &)> onImportFile;
    std::function<bool()> onWriteRestoreCopy;
    std::function<bool(const QString &)> onForceOpenProject;
    std::function<bool()> onLibraryModified;
    std::function<bool()> onWriteLibraryRestoreCopy;

    // Heartbeat::Host
    void setLaserState(int state) override;
    void setProgress(float fraction) override;
    void setTimes(float elapsed, float remaining) override;
    void setStatusText(const QString &text) override;
    void showHighlighted(const QString &text) override;
    void raiseConsole() override;
    void appendConsole(const QString &text, bool error) override;
    void setRotarySwitchEnabled(bool enabled) override;
    void showAdjustPage(bool adjust) override;
    void selectTool(int id) override;
    void readCommands() override;
    bool modalActive() override;
    bool cutSelected() override;
    bool selectionEmpty() override;
    bool hasOutputLayer() override;
    void frame() override;
    void start() override;
    void showAlarm2Help() override;
    void showConnectionLostHelp() override;
    void schedule(int ms, std::function<void()> call) override;

    // CommandPort::Host
    bool dialogOpen() override;
    bool projectModified() override;
    void activateWindow() override;
    bool openProject(const QString &path, bool remember, bool showNotes, bool silentDeviceSwitch) override;
    bool importFile(const QString &path) override;
    void clearModified() override;
    bool writeRestoreCopy() override;
    bool forceOpenProject(const QString &path) override;
    bool libraryModified() override;
    bool writeLibraryRestoreCopy() override;
    bool closeWindows() override;
    void quit() override;
    bool deviceActive() override;
    bool deviceBusy() override;
    bool deviceJobBusy() override;
    bool startJob() override;

};

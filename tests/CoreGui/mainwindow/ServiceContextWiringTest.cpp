// Every context the real window hands its services, walked member by member: a callback left
// empty or a pointer left null is a command that does nothing or a value the window never gave.
#include "ContextFields.h"
#include "LayerWindowFixture.h"

#include "ArtBrowser.h"
#include "AutoSave.h"
#include "CleanupCommands.h"
#include "ClipboardCommands.h"
#include "ConvertCommands.h"
#include "CutLayerList.h"
#include "DeviceSession.h"
#include "DialogCommands.h"
#include "FirstShow.h"
#include "FrameCommands.h"
#include "Heartbeat.h"
#include "ImportCommands.h"
#include "JobButtons.h"
#include "JobRoad.h"
#include "KivlaserCommands.h"
#include "LaserPanel.h"
#include "LaunchCommands.h"
#include "LayerCommands.h"
#include "OutputModes.h"
#include "PreferencesApply.h"
#include "PrintCutCommands.h"
#include "ProjectCommands.h"
#include "QuickCutSettings.h"
#include "SelectionCommands.h"
#include "SelectionReadouts.h"
#include "WindowCanvasHost.h"
#include "WindowPollHost.h"

#include <QSet>

#include <string>
#include <vector>

// Reaches the services the window keeps to itself.
struct WindowWiringProbe
{
    // The probe keeps a reference, not a copy, so the window must outlive it. Reading the services
    // changes nothing in the window; the probe's only state of its own is the list of empties,
    // which grows across walks and is never cleared.
    explicit WindowWiringProbe(MainWindow &w) : window(w) {}
    MainWindow &window;

    // "Context.index" of every member left empty, nested contexts walked too.
    std::vector<std::string> empties;

    // Visits one context and recurses into members that are plain aggregates, passing the path so
    // far as the new name. If the member at index 2 of LaserPanel's context is itself an
    // aggregate, its first member is reported as "LaserPanel.2.0". The outer aggregate gets no
    // entry of its own; only its leaves can be reported as empty.
    template <class C>
    void walk(const C &context, const std::string &name)
    {
        // Counts from zero afresh in each call, so a nested context numbers its own members
        // independently of its parent.
        int index = 0;
        // The lambda is generic because each member has its own type. It receives a const
        // reference, and the decay strips that: a reference type is neither a class nor an
        // aggregate to the traits, so without it nested contexts would not be recursed into. A
        // std::function is a class but no aggregate, so it goes to the emptiness check.
        const bool known = ContextFields::forEach(context, [&](const auto &member) {
            using M = std::decay_t<decltype(member)>;
            // The index advances for filled and nested members too, so the number gives the
            // member's place in the visiting order, not its rank among the empty ones.
            const std::string here = name + "." + std::to_string(index++);
            if constexpr (std::is_class_v<M> && std::is_aggregate_v<M>)
                walk(member, here);
            else if (ContextFields::unset(member))
                empties.push_back(here);
        });
        // Without this check, a context too large for the walk could add no empties and pass as
        // fully filled. A false result therefore fails the test by itself, and the remaining
        // contexts are still walked.
        EXPECT_TRUE(known) << name << " has more members than the walk knows";
    }

    // The canvas and poll hosts are classes with callbacks of their own: listed by name.
    void walkHosts()
    {
        // Both hosts are dereferenced straight away, so the window must have created them before
        // this runs.
        const WindowCanvasHost &c = *window.m_canvasHost;
        const WindowPollHost &p = *window.m_pollHost;
        // Callbacks are tested by their conversion to bool, pointers against null. The table has
        // no counterpart to the member count check in walk: a host member is covered only if it
        // has a row here.
        const struct
        {
            const char *name;
            bool set;
        } members[] = {
                {"WindowCanvasHost.onSetTool", bool(c.onSetTool)},
                {"WindowCanvasHost.onDeleteSelection", bool(c.onDeleteSelection)},
                {"WindowCanvasHost.onUpdateSelectionActions", bool(c.onUpdateSelectionActions)},
                {"WindowCanvasHost.onFrameSelection", bool(c.onFrameSelection)},
                {"WindowCanvasHost.onJogPressed", bool(c.onJogPressed)},
                {"WindowCanvasHost.onJogReleased", bool(c.onJogReleased)},
                {"WindowCanvasHost.onJogStep", bool(c.onJogStep)},
                {"WindowCanvasHost.onContinuousJogActive", bool(c.onContinuousJogActive)},
                {"WindowCanvasHost.onCommand", bool(c.onCommand)},
                {"WindowCanvasHost.onHighlitMessage", bool(c.onHighlitMessage)},
                {"WindowCanvasHost.onClearHighlitMessage", bool(c.onClearHighlitMessage)},
                {"WindowCanvasHost.onRotateSelection", bool(c.onRotateSelection)},
                {"WindowCanvasHost.onIsGalvo", bool(c.onIsGalvo)},
                {"WindowCanvasHost.onStartFromMode", bool(c.onStartFromMode)},
                {"WindowCanvasHost.onOutputBounds", bool(c.onOutputBounds)},
                {"WindowCanvasHost.onFilletRadius", bool(c.onFilletRadius)},
                {"WindowCanvasHost.onSetFilletRadiusVisible", bool(c.onSetFilletRadiusVisible)},
                {"WindowCanvasHost.onResetLayerUseFlags", bool(c.onResetLayerUseFlags)},
                {"WindowCanvasHost.onMoveLaserTo", bool(c.onMoveLaserTo)},
                {"WindowCanvasHost.onCanvasTextEntry", bool(c.onCanvasTextEntry)},
                {"WindowCanvasHost.onCreateBarCode", bool(c.onCreateBarCode)},
                {"WindowCanvasHost.positionLabel", c.positionLabel != nullptr},
                {"WindowCanvasHost.textOptionsBar", c.textOptionsBar != nullptr},
                {"WindowCanvasHost.window", c.window != nullptr},
                {"WindowPollHost.window", p.window != nullptr},
                {"WindowPollHost.protocol", bool(p.protocol)},
                {"WindowPollHost.onStatusText", bool(p.onStatusText)},
                {"WindowPollHost.onHighlitMessage", bool(p.onHighlitMessage)},
                {"WindowPollHost.onClearHighlitMessage", bool(p.onClearHighlitMessage)},
                {"WindowPollHost.onSelectTool", bool(p.onSelectTool)},
                {"WindowPollHost.onReadCommands", bool(p.onReadCommands)},
                {"WindowPollHost.onProjectModified", bool(p.onProjectModified)},
                {"WindowPollHost.onClearModified", bool(p.onClearModified)},
                {"WindowPollHost.onFrame", bool(p.onFrame)},
                {"WindowPollHost.onStart", bool(p.onStart)},
                {"WindowPollHost.onAlarm2Help", bool(p.onAlarm2Help)},
                {"WindowPollHost.onConnectionLostHelp", bool(p.onConnectionLostHelp)},
                {"WindowPollHost.onModelessOpen", bool(p.onModelessOpen)},
                {"WindowPollHost.onOpenProject", bool(p.onOpenProject)},
                {"WindowPollHost.onImportFile", bool(p.onImportFile)},
                {"WindowPollHost.onWriteRestoreCopy", bool(p.onWriteRestoreCopy)},
                {"WindowPollHost.onForceOpenProject", bool(p.onForceOpenProject)},
                {"WindowPollHost.onLibraryModified", bool(p.onLibraryModified)},
                {"WindowPollHost.onWriteLibraryRestoreCopy", bool(p.onWriteLibraryRestoreCopy)},
        };
        // Empty host members join the same list as the context members, so one assertion covers
        // both kinds.
        for (const auto &m : members)
            if (!m.set)
                empties.push_back(m.name);
    }

    // The order of the walks does not affect the verdict, only the order of names in the failure
    // text. The second argument is just the label that starts each reported path.
    void walkAll()
    {
        walk(window.m_projects->context(), "ProjectCommands");
        walk(window.m_imports->context(), "ImportCommands");
        walk(window.m_clipboard->context(), "ClipboardCommands");
        walk(window.m_autoSave->context(), "AutoSave");
        walk(window.m_firstShow->context(), "FirstShow");
        walk(window.m_cutList->context(), "CutLayerList");
        walk(window.m_quick->context(), "QuickCutSettings");
        walk(window.m_layerCommands->context(), "LayerCommands");
        walk(window.m_laser->context(), "LaserPanel");
        // The road, frames, buttons and device are reached through the laser panel, not through
        // window members of their own.
        walk(window.m_laser->road().context(), "JobRoad");
        walk(window.m_laser->frames().context(), "FrameCommands");
        walk(window.m_laser->buttons().context(), "JobButtons");
        walk(window.m_laser->device().context(), "DeviceSession");
        walk(window.m_outputModes->context(), "OutputModes");
        walk(window.m_launch->context(), "LaunchCommands");
        walk(window.m_kivlaser->context(), "KivlaserCommands");
        walk(window.m_prefsApply->context(), "PreferencesApply");
        walk(window.m_heartbeat->context(), "Heartbeat");
        walk(window.m_readouts->context(), "SelectionReadouts");
        walk(window.m_selectionCommands->context(), "SelectionCommands");
        walk(window.m_convert->context(), "ConvertCommands");
        walk(window.m_cleanup->context(), "CleanupCommands");
        walk(window.m_dialogCommands->context(), "DialogCommands");
        walk(window.m_printCut->context(), "PrintCutCommands");
        walkHosts();
        // The art browser is looked up by object name among the window's descendants. A failed
        // lookup is recorded as a failure of its own, since skipping it silently would leave its
        // context unchecked.
        if (auto *art = window.findChild<ArtBrowser *>(QStringLiteral("dwArtBrowser")))
            walk(art->context(), "ArtBrowser");
        else
            ADD_FAILURE() << "no art browser";
    }
};

using ServiceContextWiring = LayerWindowTest;

// The alias gives these tests their own suite name while reusing the layer window fixture
// unchanged.
TEST_F(ServiceContextWiring, EveryServiceContextIsFilledByTheWindow)
{
    // Shown before the walk, so the contexts are read as they stand after the window has handled
    // its show event.
    window->show();
    WindowWiringProbe probe(*window);
    probe.walkAll();
    // All gaps are joined one per line, so a single run names every empty member, such as
    // "AutoSave.3" followed by "WindowPollHost.onStart", instead of stopping at the first.
    std::string all;
    for (const std::string &e : probe.empties)
        all += e + "\n";
    EXPECT_TRUE(probe.empties.empty()) << all;
}

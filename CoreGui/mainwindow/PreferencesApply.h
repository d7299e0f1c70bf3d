#pragma once

#include <functional>
#include <optional>

class MoveDockView;
class Prefs;
class ProjectDocument;
class QWidget;

// The Settings command: the Move dock's jog values into the preferences, the settings dialog
// over them, then what the changed preferences mean for the window, each step through its hook.
class PreferencesApply
{
public:
    struct Context
    {
        Prefs *prefs = nullptr;
        // The parent of the message that a change needs a restart.
        QWidget *parent = nullptr;
        // Whether the program has the settings dialog; without it the command does nothing.
        std::function<bool()> dialogAvailable;
        // Runs it modally over the preferences.
        std::function<void()> runDialog;
        // The Move dock, whose jog values the dialog shows; may give null.
        std::function<MoveDockView *()> moveDock;
        std::function<ProjectDocument *()> document;
        std::function<void(int event)> sendEvent;
        // The support height box's value, in the display unit before the dialog.
        std::function<double()> supportHeightShown;
        // The support and material height boxes in the new unit; no material without a document.
        std::function<void(double support, std::optional<double> material)> showHeights;
        std::function<void(float pixels)> applyFontSize;
        // A changed auto-save interval takes effect at once.
        std::function<void()> restartAutoSave;
        std::function<void()> fillStartFromList;
        // Beginner (simple) or full mode was chosen: the tool bars and the panel follow.
        std::function<void(bool simple)> modeChanged;
        std::function<void()> updatePaletteIcons;
        std::function<void(int step)> setToolbarIconSize;
    };

    explicit PreferencesApply(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }

    void run();

private:
    void readJogValues();

    Context m_ctx;
};

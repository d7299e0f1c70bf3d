#pragma once

#include <QString>

#include <functional>
#include <memory>

class Prefs;
class ProjectDocument;
class QWidget;

// Opening and closing the project: the window's document, its questions and its notifications.
class ProjectCommands
{
public:
    struct Context
    {
        QWidget *parent = nullptr;
        Prefs *prefs = nullptr;
        std::unique_ptr<ProjectDocument> *document = nullptr;
        // Lets the canvas tool finish and selects the selection tool.
        std::function<void()> settleTool;
        // Clears the selection and the undo history.
        std::function<void()> forgetHistory;
        // Save of a modified project before it closes; false when it did not save.
        std::function<bool()> save;
        std::function<void()> removeAutoSaveFiles;
        std::function<void(const QString &)> rememberRecent;
    };

    explicit ProjectCommands(Context context) : m_ctx(std::move(context)) {}

    ProjectDocument *document() const { return m_ctx.document->get(); }
    // A new, empty, untitled document.
    void createNewProject();
    // False when the user cancelled (a modified project was neither saved nor discarded).
    bool closeProject();
    // False when nothing was opened; a missing or unreadable file leaves an empty project.
    bool openProject(const QString &path, bool remember, bool showNotes, bool silentDeviceSwitch);
    // File > Open: asks for a file, closes the project and opens the chosen one.
    void openCommand();
    // The project filter shown first in the open dialog.
    static QString projectFilter();

private:
    Context m_ctx;
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AutoSave;
class Prefs;
class ProjectDocument;
class QAction;
class QMenu;
class QWidget;

// The project's file commands: new, open, close, save and save as, and the recent-projects
// menu. Auto-save files go with every save and every completed close.
class ProjectCommands
{
public:
    struct Context
    {
        QWidget *parent = nullptr;
        Prefs *prefs = nullptr;
        std::unique_ptr<ProjectDocument> *document = nullptr;
        AutoSave *autoSave = nullptr;
        // Lets the canvas tool finish and selects the selection tool.
        std::function<void()> settleTool;
        // Clears the selection and the undo history.
        std::function<void()> forgetHistory;
        std::function<void(const QString &)> rememberRecent;
        std::function<void()> updateRecentMenu;
        // A value typed into a box and not yet confirmed is committed, as before a start, so that
        // what is saved is what the user sees.
        std::function<void()> commitTypedValue;
        // Moves the keyboard focus to the canvas.
        std::function<void()> focusCanvas;
        // The current device's name; empty without a device.
        std::function<QString()> deviceName;
        // The device list's entry of a device name, -1 when there is none; switching to it.
        std::function<int(const QString &)> findDevice;
        std::function<void(int)> switchDevice;
        // Imports a design file into the (new, empty) current document; true when shapes came.
        std::function<bool(const QString &)> importDesign;
        std::function<void()> showNotes;
        // The device's default cut layers for a new project, and before an opened one is read.
        std::function<void()> applyDeviceLayers;
        // Lets go of a print-and-cut alignment: its targets lay on the design that went.
        std::function<void()> clearAlignment;
        // A console line (kind 0) or a status-line message (kind -1).
        std::function<void(const QString &, int)> postMessage;
    };

    explicit ProjectCommands(Context context) : m_ctx(std::move(context)) {}
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }

    ProjectDocument *document() const { return m_ctx.document->get(); }
    // A new, empty, untitled document.
    void createNewProject();
    // False when the user cancelled (a modified project was neither saved nor discarded).
    bool closeProject();
    // False when nothing was opened: a missing, unreadable or refused file leaves the open design
    // as it was, with its undo history and its path. A design file that is not a project is
    // imported and named after itself; Save asks before it writes under that name.
    bool openProject(const QString &path, bool remember, bool showNotes, bool silentDeviceSwitch);
    // The command port's forced load: no question about unsaved work, whose restore copy (written
    // before) is kept for the next start once the new project is open. A failed open leaves the
    // design as it was, unsaved changes and all.
    bool forceOpenProject(const QString &path);
    // The project's path was made from a design file's name, not chosen by the user.
    bool pathIsDerived() const;
    // The current path counts as not chosen (a restored project's name that no file has yet).
    void treatPathAsDerived();
    // File > Open: asks for a file, closes the project and opens the chosen one.
    void openCommand();
    // Save (saveAs false) or Save As; true when the file was written. A failed write leaves
    // the file that was there as it was.
    bool saveProject(bool saveAs);

    // The project filter shown first in the open dialog.
    static QString projectFilter();
    // The Save As filters: the legacy format first, then the current one.
    static QStringList saveFilters();
    // A project file by its suffix (".ztrl" or ".ztrl2", in any case).
    static bool isProjectPath(const QString &path);
    // A path that names a file: not empty and not "<untitled>".
    static bool hasFileName(const QString &path);
    // FormatVersion 1 for a "ztrl2" name, 0 for any other.
    static int formatVersionFor(const QString &path);
    // The project path a design file opened as a project takes: its folder, its base name, ".ztrl2".
    static QString projectPathForDesign(const QString &designPath);
    // Entry texts of the recent-projects menu: "&1 | path" for the first nine, "10 | path" on.
    static QString recentEntryText(int index, const QString &path);
    static void fillRecentMenu(QMenu *menu, const QList<QAction *> &actions, const QStringList &files,
                               bool havePrefs);

private:
    bool readProjectInto(const QString &path, bool silentDeviceSwitch);
    // The first half of a close: the tool settled, a value being typed committed (before the
    // project counts as modified or not) and a modified project saved or discarded as the user
    // says; false when the user cancelled or the save failed.
    bool settleUnsaved(bool ask);
    // The second half: the project, its history and its auto-save files go.
    // kept: shapes alive now that are not the closed design's (a design read to replace it).
    void discardProject(int kept = 0);
    // The layers' use counts follow the current design: a closed or set-aside design's shapes
    // count on no layer.
    void countLayersOfCurrentDesign();
    bool loadInto(const QString &path, bool remember, bool silentDeviceSwitch, QString *derived);
    bool openProjectFile(const QString &path, bool remember, bool showNotes, bool silentDeviceSwitch,
                         bool forced);
    void message(const QString &text, int kind);

    Context m_ctx;
    // The document whose path was made from the design file it was opened from, and that path.
    const ProjectDocument *m_derivedDocument = nullptr;
    QString m_derivedPath;
};

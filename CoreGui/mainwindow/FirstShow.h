#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ProjectDocument;

// The steps that end the start-up once the window is on screen: the project named on the
// command line, the device prompt for a new user and the offers to restore an unsaved project
// and an unsaved material library.
class FirstShow
{
public:
    struct Context
    {
        QStringList arguments;
        QString prefsFolder;
        // The device profiles there are when the window is first shown.
        std::function<int()> deviceCount;
        bool firstInstance = true;
        std::function<bool(const QString &path, bool remember, bool showNotes, bool silentDeviceSwitch)> openProject;
        std::function<ProjectDocument *()> document;
        std::function<void()> promptForDevice;
        // The automatic update check, at most once a day: whether it is wanted
        // ("AutoCheckForUpdates"), the day of the year it last ran ("LastUpdateCheck", written
        // back), today's day of the year, and the check itself.
        std::function<bool()> autoCheckForUpdates;
        int *lastUpdateCheck = nullptr;
        std::function<int()> dayOfYear;
        std::function<void()> startUpdateCheck;
        // Help and Notes, opened in place of the update check while this version's release
        // notes are due.
        std::function<void()> showReleaseNotes;
        // The restored copy becomes the auto-save copy, so the next save or close takes it away.
        std::function<void(const QString &copyPath)> adoptRestoredCopy;
        // A restored project's name that no file has yet was never chosen: Save asks first.
        std::function<void()> pathNotChosen;
        // The material library's restore copy becomes the loaded library, modified.
        std::function<bool(const QString &copyPath, const QString &libraryPath)> restoreLibrary;
    };

    explicit FirstShow(Context context) : m_ctx(std::move(context)) {}
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }

    // Runs once; a second call does nothing.
    void run();
    bool hasRun() const { return m_ran; }

    void openCommandLineFile();
    // Schedules the update check 2 s on when it is wanted and has not run today.
    void scheduleUpdateCheck(int devices);
    // Asks "Restore File Found" when auto-save left a record; the record goes whatever the answer.
    void offerRestore();
    // The same for the material library's restore copy ("Restore Library Found"); the window
    // asks it after the device's library opened, which would otherwise replace it.
    void offerLibraryRestore();
    bool firstInstance() const { return m_ctx.firstInstance; }
    // This version's release notes open once at the first show.
    void setShowNotes(bool on) { m_showNotes = on; }
    bool showNotes() const { return m_showNotes; }

private:
    Context m_ctx;
    bool m_ran = false;
    bool m_showNotes = false;
    // The scheduled device prompt dies with the first show.
    std::unique_ptr<QObject> m_scheduled = std::make_unique<QObject>();
};

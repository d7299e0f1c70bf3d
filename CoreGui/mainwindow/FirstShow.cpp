/*
 * Carries out the last start-up steps in a fixed order, each through a callback that is skipped
 * when it is not set. The project offer and the library offer share one pattern: a record file
 * names the original and its copy, the user is asked only if that copy exists, and the record is
 * then removed so the question does not return at the next start.
 */
#include "FirstShow.h"

#include "DebugLog.h"
#include "LaserEvent.h"
#include "LibraryRestore.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "ProjectDocument.h"
#include "StartupFiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QTimer>

void FirstShow::run()
{
    if (m_ran)
        return;
    m_ran = true;
    if (DebugLogging())
        qDebug() << "Main window showing";
    openCommandLineFile();
    const int devices = m_ctx.deviceCount ? m_ctx.deviceCount() : 0;
    // Has to come before the notes flag is cleared below, because the check stands back while that
    // flag is set.
    scheduleUpdateCheck(devices);
    if (m_showNotes) {
        m_showNotes = false;
        if (m_ctx.showReleaseNotes)
            m_ctx.showReleaseNotes();
    }
    if (devices == 0 && m_ctx.promptForDevice)
        QTimer::singleShot(0, m_scheduled.get(), m_ctx.promptForDevice);
    // The restore offer also comes without a device: a new user's auto-saved work is not lost.
    if (m_ctx.firstInstance)
        offerRestore();
    if (DebugLogging())
        qDebug() << "Show window complete";
}

void FirstShow::scheduleUpdateCheck(int devices)
{
    // Returning here leaves the stored day alone, so a start that showed the notes does not use up
    // the day's check.
    if (m_showNotes || devices == 0 || !m_ctx.autoCheckForUpdates || !m_ctx.autoCheckForUpdates() || !m_ctx.lastUpdateCheck
        || !m_ctx.dayOfYear || !m_ctx.startUpdateCheck)
        return;
    const int today = m_ctx.dayOfYear();
    // With 45 stored and today 46, 46 is written and the check scheduled; another start that day
    // finds 46 and stops. The day is recorded on scheduling, not on completion.
    if (*m_ctx.lastUpdateCheck == today)
        return;
    *m_ctx.lastUpdateCheck = today;
    QTimer::singleShot(2000, m_scheduled.get(), m_ctx.startUpdateCheck);
}

void FirstShow::openCommandLineFile()
{
    const QString file = StartupFiles::commandLineFile(m_ctx.arguments);
    if (!file.isEmpty() && m_ctx.openProject)
        m_ctx.openProject(file, true, true, true);
}

void FirstShow::offerRestore()
{
    const QString record = m_ctx.prefsFolder + QStringLiteral("/restore.zt");
    {
        // A record that cannot be read is left alone.
        QFile probe(record);
        // A missing record ends here too. The block closes the probe before the record is removed
        // below, as Windows does not delete a file that is open this way.
        if (!probe.open(QIODevice::ReadOnly))
            return;
    }
    QString projectPath, backupPath;
    if (StartupFiles::readRestoreFile(record, &projectPath, &backupPath) && QFile::exists(backupPath)
        && ShowQuestionMessage(tr("Restore File Found"),
                               tr("It appears your last project wasn't closed properly, but we have a backup.\n"
                                  "Would you like to load it?\nProject: %1")
                                   .arg(projectPath),
                               true, false)) {
        // Unlike the command line file, the backup is opened with remember and showNotes off.
        if (m_ctx.openProject)
            m_ctx.openProject(backupPath, false, false, true);
        if (m_ctx.adoptRestoredCopy)
            m_ctx.adoptRestoredCopy(backupPath);
        // Fetched after the open, so the path and the modified flag land on the restored document.
        // It then carries the project's path, not the backup's, and counts as unsaved.
        if (ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr) {
            // An untitled project stays untitled, so Save asks for a name.
            doc->filePath = projectPath == QLatin1String("<untitled>") ? QString() : projectPath;
            doc->modified = true;
            if (!doc->filePath.isEmpty() && !QFile::exists(doc->filePath) && m_ctx.pathNotChosen)
                m_ctx.pathNotChosen();
            SendLaserEvent(LE_ProjectChanged);
            SendLaserEvent(LE_Repaint);
        }
    }
    // Also reached when the record could not be parsed or its backup is gone; then no question was
    // asked.
    QFile::remove(record);
}

void FirstShow::offerLibraryRestore()
{
    const QString record = LibraryRestore::recordPath(m_ctx.prefsFolder);
    if (!QFile::exists(record))
        return;
    QString libraryPath, copy;
    if (LibraryRestore::read(m_ctx.prefsFolder, &libraryPath, &copy) && QFile::exists(copy)
        && ShowQuestionMessage(tr("Restore Library Found"),
                               tr("The material library had unsaved changes when the program last closed, and "
                                  "they were kept.\nWould you like to load them?\nLibrary: %1")
                                   .arg(libraryPath.isEmpty() ? QStringLiteral("<untitled>") : libraryPath),
                               true, false)
        && m_ctx.restoreLibrary) {
        // The placeholder name is for the message only; an untitled library is passed on with its
        // empty path.
        m_ctx.restoreLibrary(copy, libraryPath);
    }
    QFile::remove(record);
}

#include "ProjectCommands.h"

#include "FileDialogs.h"
#include "LaserEvent.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

QString ProjectCommands::projectFilter()
{
    return tr("%1 Files (%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("*.ztrl2 *.ztrl *.qmon "));
}

void ProjectCommands::createNewProject()
{
    auto doc = std::make_unique<ProjectDocument>();
    doc->setPathSharing(true);
    doc->filePath.clear();
    *m_ctx.document = std::move(doc);
    CurrentDocument = m_ctx.document->get();
    SendLaserEvent(LE_ProjectChanged);
}

bool ProjectCommands::closeProject()
{
    if (m_ctx.settleTool)
        m_ctx.settleTool();
    ProjectDocument *doc = document();
    if (doc) {
        if (doc->modified && !doc->isEmpty()) {
            const int answer = ShowWarningChoice(
                tr("Save Project?"), tr("Your project has been modified\n\nWould you like to save before closing?"),
                tr("&Save"), tr("&Discard"), tr("&Cancel"), 0, m_ctx.parent);
            if (answer != 0 && answer != 1)
                return false;
            if (answer == 0 && !(m_ctx.save && m_ctx.save()))
                return false;
        }
        if (m_ctx.forgetHistory)
            m_ctx.forgetHistory();
        if (CurrentDocument == doc)
            CurrentDocument = nullptr;
        m_ctx.document->reset();
        if (m_ctx.removeAutoSaveFiles)
            m_ctx.removeAutoSaveFiles();
    }
    if (m_ctx.forgetHistory)
        m_ctx.forgetHistory();
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_ProjectChanged);
    return true;
}

bool ProjectCommands::openProject(const QString &path, bool remember, bool showNotes, bool silentDeviceSwitch)
{
    Q_UNUSED(showNotes);
    Q_UNUSED(silentDeviceSwitch);
    if (!closeProject())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        createNewProject();
        ShowCriticalMessage(tr("Project not found"), tr("The file '%1' could not be found").arg(path), false, true,
                            m_ctx.parent);
        return false;
    }
    file.close();
    auto doc = std::make_unique<ProjectDocument>();
    doc->setPathSharing(true);
    doc->filePath = path;
    *m_ctx.document = std::move(doc);
    CurrentDocument = m_ctx.document->get();
    if (!ProjectFile::readProjectFile(*CurrentDocument, path)) {
        // The reader said why in the load messages; the user gets an empty project.
        createNewProject();
        return false;
    }
    CurrentDocument->modified = false;
    // A design drawn for other axis directions is mirrored into the device's, and is then modified.
    CurrentDocument->adaptAxisDirections();
    if (!CurrentDocument->loadMessages.isEmpty()) {
        ShowWarningMessage(tr("Project file warnings:"), CurrentDocument->loadMessages.join(QLatin1Char('\n')).trimmed(),
                           false, true, m_ctx.parent);
        CurrentDocument->loadMessages.clear();
    }
    if (remember) {
        if (m_ctx.prefs)
            m_ctx.prefs->lastProjectPath = QFileInfo(path).absolutePath();
        if (m_ctx.rememberRecent)
            m_ctx.rememberRecent(path);
    }
    SendLaserEvent(LE_ProjectChanged);
    SendLaserEvent(LE_Repaint);
    return true;
}

void ProjectCommands::openCommand()
{
    const QStringList filters = {projectFilter()};
    int index = 0;
    const QString folder = m_ctx.prefs ? m_ctx.prefs->lastProjectPath : QString();
    const QStringList paths =
        RunFileDialog(m_ctx.parent, tr("Open Project"), filters, index, folder, FileDialog_Open);
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    if (!closeProject())
        return;
    openProject(paths.first(), true, true, false);
}

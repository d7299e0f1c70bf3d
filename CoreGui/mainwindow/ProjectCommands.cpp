#include "ProjectCommands.h"

#include "AppFolders.h"
#include "AutoSave.h"
#include "CutSetting.h"
#include "DebugLog.h"
#include "FileDialogs.h"
#include "LaserEvent.h"
#include "LayerCutSettings.h"
#include "LayerPalette.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "Shape.h"
#include "TranslatorDescriptor.h"
#include "VariableTextSettings.h"
#include "Version.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {

// 0 equal, 1 when a is later, -1 when earlier, -2 when either is not three numbers.
int compareVersions(const QString &a, const QString &b)
{
    const QStringList x = a.split(QLatin1Char('.'));
    const QStringList y = b.split(QLatin1Char('.'));
    if (x.size() != 3 || y.size() != 3)
        return -2;
    for (int i = 0; i < 3; ++i) {
        bool okX = false, okY = false;
        const int p = x.at(i).toInt(&okX);
        const int q = y.at(i).toInt(&okY);
        if (!okX || !okY)
            return -2;
        if (p != q)
            return p > q ? 1 : -1;
    }
    return 0;
}

} // namespace

QString ProjectCommands::projectFilter()
{
    return tr("%1 Files (%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("*.ztrl2 *.ztrl *.qmon "));
}

QStringList ProjectCommands::saveFilters()
{
    return {tr("%1 Legacy Project (*.%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("ztrl")),
            tr("%1 Project (*.%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("ztrl2"))};
}

bool ProjectCommands::isProjectPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("ztrl"), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String("ztrl2"), Qt::CaseInsensitive) == 0;
}

bool ProjectCommands::hasFileName(const QString &path)
{
    return !path.isEmpty() && path != QLatin1String("<untitled>");
}

int ProjectCommands::formatVersionFor(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("ztrl2"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

QString ProjectCommands::projectPathForDesign(const QString &designPath)
{
    const QFileInfo info(designPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".ztrl2");
}

QString ProjectCommands::recentEntryText(int index, const QString &path)
{
    const QString text = QStringLiteral("%1 | %2").arg(index + 1).arg(path);
    return index < 9 ? QStringLiteral("&") + text : text;
}

void ProjectCommands::fillRecentMenu(QMenu *menu, const QList<QAction *> &actions, const QStringList &files,
                                     bool havePrefs)
{
    if (!menu)
        return;
    if (!havePrefs || files.isEmpty()) {
        menu->setEnabled(false);
        return;
    }
    menu->setEnabled(true);
    for (int i = 0; i < actions.size(); ++i) {
        QAction *a = actions.at(i);
        if (i < files.size()) {
            a->setText(recentEntryText(i, files.at(i)));
            a->setData(files.at(i));
            a->setVisible(true);
        } else {
            a->setVisible(false);
        }
    }
}

void ProjectCommands::message(const QString &text, int kind)
{
    if (m_ctx.postMessage)
        m_ctx.postMessage(text, kind);
}

void ProjectCommands::createNewProject()
{
    auto doc = std::make_unique<ProjectDocument>();
    doc->setPathSharing(true);
    doc->filePath.clear();
    doc->modified = false;
    // New projects are drawn in the device's axis directions.
    doc->axisDirectionsKnown = true;
    doc->mirrorX = m_ctx.prefs && m_ctx.prefs->mirrorX;
    doc->mirrorY = m_ctx.prefs && m_ctx.prefs->mirrorY;
    doc->imageCache.clear();
    *m_ctx.document = std::move(doc);
    CurrentDocument = m_ctx.document->get();
    countLayersOfCurrentDesign();
    if (m_ctx.clearAlignment)
        m_ctx.clearAlignment();
    // The data file and counters are the old project's; a new one starts from its own.
    GlobalVariableText.reset();
    GlobalVariableText.publishCurrent();
    if (m_ctx.applyDeviceLayers)
        m_ctx.applyDeviceLayers();
    SendLaserEvent(LE_ProjectChanged);
    // The keys go to the new design, so that a selection made by keys can be moved by keys.
    if (m_ctx.focusCanvas)
        m_ctx.focusCanvas();
}

bool ProjectCommands::pathIsDerived() const
{
    const ProjectDocument *doc = document();
    return doc && doc == m_derivedDocument && doc->filePath == m_derivedPath;
}

void ProjectCommands::treatPathAsDerived()
{
    m_derivedDocument = document();
    m_derivedPath = m_derivedDocument ? m_derivedDocument->filePath : QString();
}

bool ProjectCommands::settleUnsaved(bool ask)
{
    if (m_ctx.settleTool)
        m_ctx.settleTool();
    // A value typed as the only change makes the project one to ask about.
    if (ask && m_ctx.commitTypedValue)
        m_ctx.commitTypedValue();
    ProjectDocument *doc = document();
    if (!ask || !doc || !doc->modified || doc->isEmpty())
        return true;
    const int answer = ShowWarningChoice(
        tr("Save Project?"), tr("Your project has been modified\n\nWould you like to save before closing?"),
        tr("&Save"), tr("&Discard"), tr("&Cancel"), 0, m_ctx.parent);
    if (answer != 0 && answer != 1)
        return false;
    return answer == 1 || saveProject(false);
}

void ProjectCommands::discardProject(int kept)
{
    if (ProjectDocument *doc = document()) {
        if (m_ctx.forgetHistory)
            m_ctx.forgetHistory();
        if (CurrentDocument == doc)
            CurrentDocument = nullptr;
        if (m_derivedDocument == doc)
            m_derivedDocument = nullptr;
        m_ctx.document->reset();
        // Shapes that outlive their design are a leak a support log should show.
        const int left = liveShapeCount - kept;
        if (DebugLogging() && left != 0)
            qDebug() << "Shape count after close (should be zero):" << left;
        countLayersOfCurrentDesign();
        if (m_ctx.autoSave)
            m_ctx.autoSave->removeFiles();
    }
    if (m_ctx.forgetHistory)
        m_ctx.forgetHistory();
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_ProjectChanged);
}

void ProjectCommands::countLayersOfCurrentDesign()
{
    if (ProjectDocument *doc = document())
        LayerPalette::resetLayerUseFlags(doc);
    else
        LayerPalette::clearLayerUseCounts();
}

bool ProjectCommands::closeProject()
{
    if (!settleUnsaved(true))
        return false;
    discardProject();
    return true;
}

// Reads a project file into the new current document; on false the caller drops that document.
bool ProjectCommands::readProjectInto(const QString &path, bool silentDeviceSwitch)
{
    ProjectDocument *doc = document();
    doc->filePath = path;
    QString fileVersion, fileDevice;
    {
        QFile header(path);
        if (header.open(QIODevice::ReadOnly))
            ProjectFile::loadProject(*doc, &header, fileVersion, fileDevice);
    }
    if (compareVersions(fileVersion, QLatin1String(AppVersion)) == 1
        && !ShowWarningMessage(tr("Project created with newer version"),
                               tr("This file was saved with a newer version of %1 (%2).\nIt may not load "
                                  "correctly and resaving it could cause data loss.\nContinue?")
                                   .arg(QStringLiteral("Zentrel"), fileVersion),
                               true, false, m_ctx.parent)) {
        return false;
    }
    const QString current = m_ctx.deviceName ? m_ctx.deviceName() : QString();
    if (!fileDevice.isEmpty() && fileDevice != current && m_ctx.findDevice) {
        const int entry = m_ctx.findDevice(fileDevice);
        if (entry >= 0
            && (silentDeviceSwitch
                || ShowQuestionMessage(tr("Switch devices?"),
                                       tr("This file was created for the device called %1\nWould you like to "
                                          "switch to that device?")
                                           .arg(fileDevice),
                                       true, true, m_ctx.parent))
            && m_ctx.switchDevice) {
            m_ctx.switchDevice(entry);
        }
    }
    QElapsedTimer timer;
    timer.start();
    doc = document();
    if (!ProjectFile::readProjectFile(*doc, path)) {
        // The reader's reason goes to the user: an empty project alone would say nothing.
        const QString reason = doc->loadMessages.join(QLatin1Char('\n')).trimmed();
        ShowCriticalMessage(tr("Open failed"),
                            tr("The project '%1' could not be opened.\n%2").arg(path, reason), false, true,
                            m_ctx.parent);
        return false;
    }
    const qint64 ms = timer.elapsed();
    if (DebugLogging())
        qDebug() << "Import: " << ms << " msecs";
    doc->modified = false;
    if (doc->loadMessages.isEmpty()) {
        message(tr("Project loaded in %1 milliseconds").arg(ms), 0);
    } else {
        ShowWarningMessage(tr("Project file warnings:"), doc->loadMessages.join(QLatin1Char('\n')).trimmed(), false,
                           true, m_ctx.parent);
        doc->loadMessages.clear();
    }
    // A design drawn for other axis directions is mirrored into the device's.
    doc->adaptAxisDirections();
    return true;
}

bool ProjectCommands::openProject(const QString &path, bool remember, bool showNotes, bool silentDeviceSwitch)
{
    return openProjectFile(path, remember, showNotes, silentDeviceSwitch, false);
}

bool ProjectCommands::forceOpenProject(const QString &path)
{
    return openProjectFile(path, false, false, false, true);
}

// Reads a project, or imports a design, into the new current document; a design opened to be
// remembered is named after itself.
bool ProjectCommands::loadInto(const QString &path, bool remember, bool silentDeviceSwitch, QString *derived)
{
    bool opened = false;
    if (isProjectPath(path)) {
        opened = readProjectInto(path, silentDeviceSwitch);
        if (opened && remember && m_ctx.prefs)
            m_ctx.prefs->lastProjectPath = QFileInfo(path).absolutePath();
    } else {
        opened = m_ctx.importDesign && m_ctx.importDesign(path);
        if (opened && remember) {
            *derived = projectPathForDesign(path);
            document()->filePath = *derived;
            if (m_ctx.prefs)
                m_ctx.prefs->lastImportPath = QFileInfo(path).absolutePath();
        }
        if (opened)
            document()->modified = false;
    }
    return opened;
}

bool ProjectCommands::openProjectFile(const QString &path, bool remember, bool showNotes, bool silentDeviceSwitch,
                                      bool forced)
{
    if (!settleUnsaved(!forced))
        return false;
    // A pipe or a device would block the window in open() for good, a folder is no project.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        if (!document())
            createNewProject();
        ShowCriticalMessage(tr("Open failed"), tr("'%1' is not a file and was not opened.").arg(path), false, true,
                            m_ctx.parent);
        return false;
    }
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (!document())
                createNewProject();
            // A file that is there but will not open (no permission) says why, not that it is missing.
            if (info.exists())
                ShowCriticalMessage(tr("Open failed"),
                                    tr("The file '%1' could not be opened: %2").arg(path, file.errorString()), false,
                                    true, m_ctx.parent);
            else
                ShowCriticalMessage(tr("Project not found"), tr("The file '%1' could not be found").arg(path), false,
                                    true, m_ctx.parent);
            return false;
        }
    }
    // The open design waits aside, whole, until the new one is read: only a file that opens
    // replaces it.
    std::unique_ptr<ProjectDocument> previous = std::move(*m_ctx.document);
    auto doc = std::make_unique<ProjectDocument>();
    doc->setPathSharing(true);
    *m_ctx.document = std::move(doc);
    CurrentDocument = m_ctx.document->get();
    countLayersOfCurrentDesign();
    // The layers start from the device's defaults; the open design's come back if this fails.
    const std::vector<CutSetting> vectorBefore = LayerValues(false);
    const std::vector<CutSetting> imageBefore = LayerValues(true);
    if (m_ctx.applyDeviceLayers)
        m_ctx.applyDeviceLayers();
    // So is the variable text: a project that names no data file gets none of the open design's.
    const VariableTextSettings variableTextBefore = GlobalVariableText;
    GlobalVariableText.reset();
    QString derived;
    const int shapesBefore = liveShapeCount;
    const bool opened = loadInto(path, remember, silentDeviceSwitch, &derived);
    const int shapesRead = liveShapeCount - shapesBefore;
    std::unique_ptr<ProjectDocument> next = std::move(*m_ctx.document);
    if (!opened)
        GlobalVariableText = variableTextBefore;
    GlobalVariableText.publishCurrent();
    if (!opened) {
        RestoreLayerValues(vectorBefore, false);
        RestoreLayerValues(imageBefore, true);
        // The unread document goes as a closed one does, with no document current, so that
        // nothing of it touches the design; that comes back with its history and its path.
        CurrentDocument = nullptr;
        next.reset();
        *m_ctx.document = std::move(previous);
        CurrentDocument = m_ctx.document->get();
        countLayersOfCurrentDesign();
        if (!document())
            createNewProject();
        SendLaserEvent(LE_ProjectChanged);
        SendLaserEvent(LE_Repaint);
        return false;
    }
    *m_ctx.document = std::move(previous);
    CurrentDocument = m_ctx.document->get();
    // The unsaved work a forced load replaces lives on in its restore copy, for the next start.
    if (forced && m_ctx.autoSave && document() && document()->modified)
        m_ctx.autoSave->keepCopyForNextStart();
    discardProject(shapesRead);
    *m_ctx.document = std::move(next);
    CurrentDocument = m_ctx.document->get();
    countLayersOfCurrentDesign();
    if (!derived.isEmpty()) {
        m_derivedDocument = document();
        m_derivedPath = derived;
    }
    if (m_ctx.clearAlignment)
        m_ctx.clearAlignment();
    if (remember) {
        if (m_ctx.rememberRecent)
            m_ctx.rememberRecent(path);
        if (m_ctx.updateRecentMenu)
            m_ctx.updateRecentMenu();
    }
    SendLaserEvent(LE_ProjectChanged);
    SendLaserEvent(LE_Repaint);
    if (m_ctx.focusCanvas)
        m_ctx.focusCanvas();
    if (showNotes && document()->showNotesOnLoad == 1 && m_ctx.showNotes)
        m_ctx.showNotes();
    return true;
}

void ProjectCommands::openCommand()
{
    QStringList filters = {projectFilter()};
    filters += ImportFileFilters();
    int index = 0;
    const QString folder = m_ctx.prefs ? m_ctx.prefs->lastProjectPath : QString();
    const QStringList paths =
        RunFileDialog(m_ctx.parent, tr("Open Project"), filters, index, folder, FileDialog_Open);
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    openProject(paths.first(), true, true, false);
}

bool ProjectCommands::saveProject(bool saveAs)
{
    ProjectDocument *doc = document();
    if (!doc)
        return false;
    // A box whose window is not the canvas's (a floating panel) keeps its value when the canvas
    // takes the focus.
    if (m_ctx.commitTypedValue)
        m_ctx.commitTypedValue();
    if (m_ctx.focusCanvas)
        m_ctx.focusCanvas();
    // The design takes a chosen name only once a file of that name is written: after a failed
    // save it keeps the name and folder it had, and Save goes on asking where it asked before.
    QString path = doc->filePath;
    bool chosen = false;
    // A name made from an imported design's was never chosen: a file there may be the user's.
    if (saveAs || !hasFileName(doc->filePath) || pathIsDerived()) {
        QString folder, name;
        if (hasFileName(doc->filePath)) {
            const QFileInfo info(doc->filePath);
            folder = info.absolutePath();
            name = info.completeBaseName();
        } else if (m_ctx.prefs && !m_ctx.prefs->lastProjectPath.isEmpty()) {
            folder = m_ctx.prefs->lastProjectPath;
        } else {
            folder = DocumentsDir();
        }
        int filter = 1;
        if (m_ctx.prefs && m_ctx.prefs->projectSaveVersion != 0
            && doc->filePath.endsWith(QLatin1String("ztrl"), Qt::CaseInsensitive))
            filter = 0;
        const QStringList paths =
            RunFileDialog(m_ctx.parent, tr("Save Project"), saveFilters(), filter, folder, FileDialog_Save, name);
        if (paths.isEmpty() || paths.first().isEmpty())
            return false;
        path = paths.first();
        chosen = true;
    }
    if (m_ctx.autoSave) {
        // A copy being written must not land after the project it stands in for.
        m_ctx.autoSave->waitForWrite();
        m_ctx.autoSave->stop();
    }
    doc->renderThumbnail();
    QString reason;
    ProjectFile::SaveFailure failure = ProjectFile::Save_Ok;
    const QString device = m_ctx.deviceName ? m_ctx.deviceName() : QString();
    if (!ProjectFile::saveProjectFile(*doc, path, formatVersionFor(path), device, &reason, &failure)) {
        // The file that was there is untouched: the new one never replaced it.
        const QString text = failure == ProjectFile::Save_CannotCreate
                                 ? tr("%1 was unable to create '%2'").arg(QStringLiteral("Zentrel"), path)
                                 : tr("%1 encountered an error when saving '%2'").arg(QStringLiteral("Zentrel"), path);
        // No earlier save's success stays in the status line.
        message(QString(), -1);
        ShowCriticalMessage(tr("Save failed"), text + QStringLiteral("\n") + reason, false, true, m_ctx.parent);
        if (m_ctx.autoSave)
            m_ctx.autoSave->restart();
        SendLaserEvent(LE_ProjectChanged);
        return false;
    }
    if (chosen) {
        doc->filePath = path;
        m_derivedDocument = nullptr;
    }
    if (m_ctx.prefs) {
        m_ctx.prefs->lastProjectPath = QFileInfo(path).absolutePath();
        m_ctx.prefs->projectSaveVersion = path.toLower().endsWith(QLatin1String("ztrl")) ? 0 : 1;
    }
    if (m_ctx.autoSave) {
        m_ctx.autoSave->removeFiles();
        m_ctx.autoSave->resetInterval();
    }
    message(tr("Project file saved as %1.").arg(QFileInfo(path).completeBaseName()), -1);
    if (m_ctx.rememberRecent)
        m_ctx.rememberRecent(path);
    if (m_ctx.updateRecentMenu)
        m_ctx.updateRecentMenu();
    doc->modified = false;
    SendLaserEvent(LE_ProjectChanged);
    return true;
}

// The window's file, import, export and clipboard commands: wiring of their services.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "AppFolders.h"
#include "AutoSave.h"
#include "BitmapShape.h"
#include "ClipboardCommands.h"
#include "CutLibrary.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "EditCommands.h"
#include "EditWindow.h"
#include "ImportCommands.h"
#include "LibraryRestore.h"
#include "OutputModes.h"
#include "Platform.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectCommands.h"
#include "ProjectDocument.h"
#include "QTextOptions.h"
#include "ShapeList.h"
#include "TextShape.h"
#include "UndoManager.h"
#include "LayerCutSettings.h"
#include "WindowPollHost.h"
#include "WorkArea.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDebug>

void MainWindow::buildFileServices()
{
    AutoSave::Context saving;
    saving.prefs = m_prefs.get();
    saving.document = [this] { return m_document.get(); };
    saving.nowSecs = [] { return QDateTime::currentMSecsSinceEpoch() / 1000; };
    saving.modalActive = [] { return QApplication::activeModalWidget() != nullptr; };
    saving.prefsFolder = CachedPrefsDir();
    saving.documentsFolder = DocumentsDir();
    saving.processId = Platform::processId();
    saving.showStatus = [this](const QString &text) { setHighlitMessage(text, false); };
    saving.clearStatus = [this] { ClearHighlitMessage_Slot(); };
    saving.reportFailure = [this](const QString &text) { onProtocolMessage(text, -1); };
    m_autoSave = new AutoSave(std::move(saving), this);

    ImportCommands::Context imports;
    imports.parent = this;
    imports.prefs = m_prefs.get();
    imports.document = [this] { return m_document.get(); };
    imports.viewCentre = [this] { return ui->ewEdit->viewCentre(); };
    imports.openProject = [this](const QString &path) { m_projects->openProject(path, true, true, false); };
    imports.selectedShapes = [this] {
        QVector<Shape *> shapes;
        for (Shape *s : m_selection->shapes)
            if (s)
                shapes.append(s);
        return shapes;
    };
    imports.postMessage = [this](const QString &text, int kind) { onProtocolMessage(text, kind); };
    imports.focusCanvas = [this] { ui->ewEdit->setFocus(Qt::OtherFocusReason); };
    m_imports = std::make_unique<ImportCommands>(std::move(imports));

    ProjectCommands::Context projects;
    projects.parent = this;
    projects.prefs = m_prefs.get();
    projects.document = &m_document;
    projects.autoSave = m_autoSave;
    projects.settleTool = [this] {
        ui->ewEdit->finishToolEdit();
        setTool(1);
    };
    // The camera's picture of the bed goes with the project it was taken for.
    projects.forgetHistory = [this] {
        if (CurrentSelection)
            CurrentSelection->clear();
        GlobalUndoManager.clear();
        ui->ewEdit->clearBackgroundCapture();
    };
    projects.rememberRecent = [this](const QString &path) { m_prefs->addRecentFile(path); };
    projects.updateRecentMenu = [this] { updateRecentProjectsMenu(); };
    projects.commitTypedValue = [this] { commitTypedValue(); };
    projects.focusCanvas = [this] { ui->ewEdit->setFocus(Qt::OtherFocusReason); };
    projects.deviceName = [] { return CurrentDevice ? CurrentDevice->DisplayName : QString(); };
    projects.findDevice = [this](const QString &name) {
        for (int k = 0; k < ui->cbDeviceList->count(); ++k) {
            const int index = ui->cbDeviceList->itemData(k).toInt();
            if (index >= 0 && index < m_prefs->deviceList.size() && m_prefs->deviceList.at(index)->DisplayName == name)
                return k;
        }
        return -1;
    };
    projects.switchDevice = [this](int entry) { ui->cbDeviceList->setCurrentIndex(entry); };
    projects.importDesign = [this](const QString &path) {
        const WorkArea &area = WorkArea::instance();
        return m_imports->openOrImportProject(path, Point2(area.width * 0.5f, area.height * 0.5f), false, false);
    };
    projects.showNotes = [this] { on_action_ShowNotes_triggered(); };
    projects.applyDeviceLayers = [] { ApplyDeviceCutSettings(); };
    projects.clearAlignment = [this] {
        if (m_outputModes)
            m_outputModes->clearPrintAndCutAlignment();
    };
    projects.postMessage = [this](const QString &text, int kind) { onProtocolMessage(text, kind); };
    m_projects = std::make_unique<ProjectCommands>(std::move(projects));

    ClipboardCommands::Context clip;
    clip.prefs = m_prefs.get();
    clip.document = [this] { return m_document.get(); };
    clip.selection = [this] { return m_selection.get(); };
    clip.viewCentre = [this] { return ui->ewEdit->viewCentre(); };
    clip.imports = m_imports.get();
    clip.openProject = [this](const QString &path) { m_projects->openProject(path, true, true, false); };
    clip.openSettingsFile = [this](const QString &path) { importSettingsFile(path); };
    clip.importDeviceProfile = [this](const QString &path) { importDeviceProfile(path); };
    clip.createText = [] {
        QTextOptions options;
        return options.createTextShape();
    };
    clip.offerTextToTool = [this](const QString &text) {
        return currentToolId == 6 && ui->ewEdit->forwardInputMethodEvent(text);
    };
    m_clipboard = std::make_unique<ClipboardCommands>(std::move(clip));

    // The command port's import and the restore copy it keeps before a forced load or close.
    m_pollHost->onImportFile = [this](const QString &path) {
        const WorkArea &area = WorkArea::instance();
        return m_imports->openOrImportProject(path, Point2(area.width * 0.5f, area.height * 0.5f), true, true);
    };
    m_pollHost->onWriteRestoreCopy = [this] { return m_autoSave->writeCopyNow(); };
    m_pollHost->onForceOpenProject = [this](const QString &path) { return m_projects->forceOpenProject(path); };
    m_pollHost->onLibraryModified = [] { return LoadedCutLibrary().modified; };
    m_pollHost->onWriteLibraryRestoreCopy = [] {
        QString error;
        if (LibraryRestore::write(LoadedCutLibrary(), CachedPrefsDir(), &error))
            return true;
        if (DebugLogging())
            qDebug() << "Library restore copy not written:" << error;
        return false;
    };
}

void MainWindow::updateRecentProjectsMenu()
{
    ProjectCommands::fillRecentMenu(recentProjectsMenu, recentProjectActions, m_prefs->recentFiles, true);
}

bool MainWindow::cursorWorldPoint(bool useMenuPosition, Point2 *point) const
{
    const QPoint global = useMenuPosition ? m_contextMenuPos : QCursor::pos();
    const QPoint local = ui->ewEdit->mapFromGlobal(global);
    if (!ui->ewEdit->rect().contains(local))
        return false;
    *point = ui->ewEdit->screenToWorld(local);
    return true;
}

void MainWindow::OpenRecentProject()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        m_projects->openProject(action->data().toString(), true, true, false);
}

void MainWindow::on_action_Save_triggered()
{
    m_projects->saveProject(false);
}

void MainWindow::on_actionSave_As_triggered()
{
    m_projects->saveProject(true);
}

void MainWindow::on_actionImport_triggered()
{
    m_imports->importCommand();
}

void MainWindow::on_actionExport_triggered()
{
    m_imports->exportCommand();
}

void MainWindow::on_actionCut_triggered()
{
    if (EditCommands::cutText(QApplication::focusWidget()))
        return;
    m_clipboard->copySelection();
    updateActionStates();
    deleteSelection(true);
}

void MainWindow::on_actionCopy_triggered()
{
    if (EditCommands::copyText(QApplication::focusWidget()))
        return;
    m_clipboard->copySelection();
    updateActionStates();
}

void MainWindow::on_actionPaste_triggered()
{
    if (EditCommands::pasteText(QApplication::focusWidget()))
        return;
    Point2 point(0, 0);
    const bool valid = cursorWorldPoint(m_contextMenuOpen, &point);
    m_clipboard->pasteShapes(true, point, valid);
}

void MainWindow::on_actionPaste_in_place_triggered()
{
    Point2 point(0, 0);
    const bool valid = cursorWorldPoint(false, &point);
    m_clipboard->pasteShapes(false, point, valid);
}

void MainWindow::on_actionSave_Background_Capture_triggered()
{
    BitmapShape *capture = ui->ewEdit->backgroundCapture();
    if (!capture || !capture->sourceImage || capture->sourceImage->isNull())
        return;
    // The bitmap holds its rows flipped for the canvas; the file gets the picture as seen.
    const QImage seen = capture->sourceImage->mirrored(m_prefs->mirrorX, !m_prefs->mirrorY);
    m_imports->saveBitmap(seen, QString());
}

#include "MainWindow.h"

#include "DeviceProfile.h"
#include "GlobalTables.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "Version.h"

#include <QSoundEffect>
#include <QUrl>
#include <QTimer>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_autoSaveTimer(new QTimer(this))
{
    m_autoSaveTimer->setSingleShot(true);
    CurrentMainWindow = this;
    updateWindowTitle(false);
}

MainWindow::~MainWindow()
{
    if (CurrentMainWindow == this)
        CurrentMainWindow = nullptr;
}

bool MainWindow::isHandledLaserEvent(int type)
{
    switch (type) {
    case LE_CaptureReady:
    case LE_WorkAreaStored:
    case LE_WorkAreaReset:
        return false;
    default:
        return type >= LE_First && type <= LE_Last && type != 1004 && type != 1029;
    }
}

bool MainWindow::event(QEvent *event)
{
    const int type = int(event->type());
    if (!isHandledLaserEvent(type))
        return QMainWindow::event(event);
    reactToLaserEvent(type);
    passToDocks(event);
    return true;
}

void MainWindow::passToDocks(QEvent *event)
{
    const int type = int(event->type());
    if ((type == LE_SelectionChanged || type == LE_ShapePropertiesChanged) && m_shapePropertiesDock)
        m_shapePropertiesDock->event(event);
    if (m_materialLibraryDock)
        m_materialLibraryDock->event(event);
}

// Reactions for the window parts that exist so far; the canvas, the cut-layer list and the
// docks add theirs as they arrive.
void MainWindow::reactToLaserEvent(int type)
{
    switch (type) {
    case LE_DeviceChanged:
    case LE_ProjectChanged:
        updateWindowTitle(true);
        break;
    case LE_DocumentModified:
    case LE_MaterialHeightChanged:
    case LE_ShapesModified:
    case LE_ShapePropertiesChanged:
        documentChanged(false);
        break;
    case LE_TabsChanged:
        documentChanged(true);
        break;
    case LE_LaserMoveStarted:
        m_lastLaserMove.start();
        break;
    case LE_JobCompleted:
        if (completionSoundWanted())
            playCompletionSound();
        break;
    default:
        break;
    }
}

bool MainWindow::completionSoundWanted()
{
    bool play = false;
    if (CurrentDevice)
        CurrentDevice->GetBool("PlayCompletionSound", play);
    return play;
}

void MainWindow::playCompletionSound()
{
    // Owned by the window so it goes before the application object does.
    if (!m_completionSound) {
        m_completionSound = new QSoundEffect(this);
        m_completionSound->setSource(QUrl(QStringLiteral("qrc:/res/audio/JobCompleted.wav")));
    }
    m_completionSound->play();
}

void MainWindow::documentChanged(bool documentState)
{
    updateWindowTitle(documentState);
    restartAutoSaveTimer();
}

void MainWindow::updateWindowTitle(bool documentState)
{
    Q_UNUSED(documentState);
    setWindowTitle(ProgramDisplayName.isEmpty() ? QString::fromLatin1(ProductName)
                                                : ProgramDisplayName);
}

void MainWindow::restartAutoSaveTimer()
{
    if (m_autoSaveTimer->isActive() || m_autoSaveSeconds <= 0)
        return;
    m_autoSaveTimer->start(m_autoSaveSeconds * 1000);
}

bool MainWindow::isAutoSaveRunning() const
{
    return m_autoSaveTimer->isActive();
}

qint64 MainWindow::msSinceLaserMove() const
{
    return m_lastLaserMove.isValid() ? m_lastLaserMove.elapsed() : -1;
}

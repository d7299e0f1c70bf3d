#include "MainWindow.h"

#include "AppFolders.h"
#include "Connection_Serial.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "GlobalTables.h"
#include "LaserEvent.h"
#include "LayerCutSettings.h"
#include "LocalCommandPort.h"
#include "Prefs.h"
#include "PrefsFile.h"
#include "ProgramPointers.h"
#include "Version.h"
#include "ui_MainWindow.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()), m_prefs(std::make_unique<Prefs>()),
      m_autoSaveTimer(new QTimer(this))
{
    GlobalPrefs = m_prefs.get();
    ui->setupUi(this);
    m_autoSaveTimer->setSingleShot(true);
    CurrentMainWindow = this;
    applyPrefs(false);
    updateWindowTitle(false);
    bindCommandSocket();
}

MainWindow::~MainWindow()
{
    storeUiStateInPrefs();
    if (CurrentMainWindow == this)
        CurrentMainWindow = nullptr;
    if (GlobalPrefs == m_prefs.get())
        GlobalPrefs = nullptr;
    Connection_Serial::SetPortExclusion(QString(), QStringList());
}

void MainWindow::applyPrefs(bool alreadyLoaded)
{
    if (!alreadyLoaded && !LoadPrefs()) {
        m_prefsLoadFailed = true;
        return;
    }
    m_prefsLoadFailed = false;
    const Prefs &prefs = *m_prefs;
    Connection_Serial::SetPortExclusion(CachedPrefsDir(), prefs.serialPortExcludes);
    if (prefs.windowSizeX > 0 && prefs.windowSizeY > 0)
        resize(int(prefs.windowSizeX), int(prefs.windowSizeY));
    if (prefs.windowPosX >= 0 && prefs.windowPosY >= 0)
        move(int(prefs.windowPosX), int(prefs.windowPosY));
    if (!prefs.windowState.isEmpty())
        restoreState(prefs.windowState);
    if (prefs.windowIsMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

bool MainWindow::mayOverwritePrefsFile() const
{
    // A first run has no file yet; a file that exists but did not load may still be good.
    return !m_prefsLoadFailed
        || !QFileInfo::exists(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
}

void MainWindow::storeUiStateInPrefs()
{
    Prefs &prefs = *m_prefs;
    prefs.windowState = saveState();
    prefs.windowIsMaximized = isMaximized();
    if (!isMaximized()) {
        prefs.windowPosX = float(pos().x());
        prefs.windowPosY = float(pos().y());
        prefs.windowSizeX = float(width());
        prefs.windowSizeY = float(height());
    }
    StoreCutListsInDevice(false);
    // With the names the exclusion file added.
    if (!m_prefsLoadFailed)
        prefs.serialPortExcludes = Connection_Serial::ExcludedPorts();
    if (mayOverwritePrefsFile())
        SavePrefsWithBackup();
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
        storeUiStateInPrefs();
        updateWindowTitle(true);
        break;
    case LE_ProjectChanged:
        updateWindowTitle(true);
        break;
    case LE_StoreWindowState:
        storeUiStateInPrefs();
        break;
    case LE_PreferencesApplied:
        applyPrefs(true);
        updateWindowTitle(false);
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
    if (m_autoSaveTimer->isActive() || m_prefs->autoSaveSeconds <= 0)
        return;
    m_autoSaveTimer->start(m_prefs->autoSaveSeconds * 1000);
}

bool MainWindow::isAutoSaveRunning() const
{
    return m_autoSaveTimer->isActive();
}

qint64 MainWindow::msSinceLaserMove() const
{
    return m_lastLaserMove.isValid() ? m_lastLaserMove.elapsed() : -1;
}

// Local commands come only from this machine: the socket is bound on the loopback address.
void MainWindow::bindCommandSocket()
{
    m_commandSocket = new QUdpSocket(this);
    if (m_commandSocket->bind(QHostAddress(QHostAddress::LocalHost), LocalCommandPort())) {
        connect(m_commandSocket, &QUdpSocket::readyRead, this, &MainWindow::readCommandData);
    } else if (DebugLogging()) {
        qDebug() << "Local command port not bound:" << m_commandSocket->errorString();
    }
}

quint16 MainWindow::commandPort() const
{
    return m_commandSocket->state() == QAbstractSocket::BoundState ? m_commandSocket->localPort() : quint16(0);
}

void MainWindow::readCommandData()
{
    while (m_commandSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_commandSocket->receiveDatagram();
        if (DebugLogging())
            qDebug().noquote() << "Local command:" << QString::fromUtf8(datagram.data().left(4096));
    }
}

#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class Prefs;
class QSoundEffect;
class QTimer;
class QUdpSocket;

namespace Ui {
class MainWindow;
}

// The program's main window: publishes itself as CurrentMainWindow and turns LaserEvents into
// refreshes of the parts of the window that exist.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    bool event(QEvent *event) override;

    // The docks that see every LaserEvent the window handles.
    void setMaterialLibraryDock(QObject *dock) { m_materialLibraryDock = dock; }
    void setShapePropertiesDock(QObject *dock) { m_shapePropertiesDock = dock; }

    // Loads the preferences first unless alreadyLoaded; a failed load leaves the widgets alone.
    void applyPrefs(bool alreadyLoaded);
    // Stores the window state into the preferences and saves them.
    void storeUiStateInPrefs();
    bool prefsLoadFailed() const { return m_prefsLoadFailed; }

    void updateWindowTitle(bool documentState);
    void restartAutoSaveTimer();
    bool isAutoSaveRunning() const;
    // Milliseconds since the jog panel last started a move; -1 before the first.
    qint64 msSinceLaserMove() const;
    // The port of the local command socket on 127.0.0.1; 0 when it could not be bound.
    quint16 commandPort() const;

private slots:
    void readCommandData();

private:
    static bool isHandledLaserEvent(int type);
    void bindCommandSocket();
    // The current device asks for a sound when a job completes.
    static bool completionSoundWanted();
    void reactToLaserEvent(int type);
    void passToDocks(QEvent *event);
    void documentChanged(bool documentState);
    void playCompletionSound();

    bool mayOverwritePrefsFile() const;

    std::unique_ptr<Ui::MainWindow> ui;
    std::unique_ptr<Prefs> m_prefs;
    bool m_prefsLoadFailed = false;
    QPointer<QObject> m_materialLibraryDock;
    QPointer<QObject> m_shapePropertiesDock;
    QTimer *m_autoSaveTimer = nullptr;
    QSoundEffect *m_completionSound = nullptr;
    QElapsedTimer m_lastLaserMove;
    QUdpSocket *m_commandSocket = nullptr;
};

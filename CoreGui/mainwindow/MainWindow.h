#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

class QSoundEffect;
class QTimer;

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

    void updateWindowTitle(bool documentState);
    void restartAutoSaveTimer();
    // Auto-save interval; 0 or less switches auto-save off.
    void setAutoSaveSeconds(int seconds) { m_autoSaveSeconds = seconds; }
    bool isAutoSaveRunning() const;
    // Milliseconds since the jog panel last started a move; -1 before the first.
    qint64 msSinceLaserMove() const;

private:
    static bool isHandledLaserEvent(int type);
    // The current device asks for a sound when a job completes.
    static bool completionSoundWanted();
    void reactToLaserEvent(int type);
    void passToDocks(QEvent *event);
    void documentChanged(bool documentState);
    void playCompletionSound();

    QPointer<QObject> m_materialLibraryDock;
    QPointer<QObject> m_shapePropertiesDock;
    QTimer *m_autoSaveTimer = nullptr;
    QSoundEffect *m_completionSound = nullptr;
    int m_autoSaveSeconds = 0;
    QElapsedTimer m_lastLaserMove;
};

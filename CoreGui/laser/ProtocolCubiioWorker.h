#pragma once

#include "Protocol.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QVector>

#include <atomic>

class Connection_HTTP_Sync;
class QTimer;

// A done flag that one thread sets and another polls.
class WaitFlag
{
public:
    void clear();
    void markDone();
    // Looks every 20 ms until done or timeoutMs has passed; answers done.
    bool wait(int timeoutMs);
    bool isDone() const { return done.load(std::memory_order_acquire); }

private:
    QMutex mutex;
    std::atomic<bool> done{false};
};

// Performs every HTTP request of a Cubiio machine in the worker thread, polls its status and
// job progress, and keeps the last machine state for the GUI thread.
class ProtocolCubiioWorker : public QObject
{
    Q_OBJECT

public:
    ProtocolCubiioWorker();
    ~ProtocolCubiioWorker() override;

    // The readers of the machine's replies; a body that is not the expected JSON reads as false
    // or 0.
    struct Status
    {
        bool ok = false;
        bool ready = false;
        bool busy = false;
        bool paused = false;
    };
    static Status ParseStatus(const QByteArray &body);
    // -1 when the machine does not report a job at work.
    static float ParseProgress(const QByteArray &body);
    static bool ParseSuccess(const QByteArray &body);
    static void ParsePosition(const QByteArray &body, float &x, float &y);
    // The JSON list or the HTML list of stored files; false when the body is not understood.
    static bool ParseFileList(const QByteArray &body, QVector<Protocol::FileEntry> &files);
    // The query of a move: both coordinates negated, 2 decimals; speed and power 1 decimal.
    static QMap<QByteArray, QByteArray> MoveQuery(float mmX, float mmY, float speed, float power);
    static QMap<QByteArray, QByteArray> ExecuteQuery(const QByteArray &filename);

    std::atomic<bool> statusOk{false};
    std::atomic<bool> ready{false};
    std::atomic<bool> busy{false};
    std::atomic<bool> paused{false};
    std::atomic<float> progress{0.0f};
    Connection_HTTP_Sync *connection = nullptr; // not owned

    WaitFlag positionDone;
    float positionX = 0.0f;
    float positionY = 0.0f;
    WaitFlag pauseDone;
    WaitFlag resumeDone;
    WaitFlag stopDone;
    bool commandOk = false;
    WaitFlag deleteDone;
    bool deleteOk = false;
    // Results of the blocking requests, read after the blocking call returned.
    bool uploadOk = false;
    bool executeOk = false;
    QByteArray lastReplyBody;
    QVector<Protocol::FileEntry> files;
    bool filesValid = false;
    std::atomic<bool> shuttingDown{false};

public slots:
    void fetchPosition();
    void homeMachine();
    void move(float mmX, float mmY, float speed, float power, bool fromOrigin);
    void pauseMachine();
    void resumeMachine();
    void stopMachine();
    void uploadFile(QByteArray filename, const QByteArray &fileData);
    void executeFile(QByteArray filename);
    void deleteFile(QByteArray filename);
    void deleteAllFiles();
    void getFiles(bool getExtraInfo);

private slots:
    void fetchStatus();
    void fetchProgress();

private:
    // GET of path; body holds the reply when it is answered and within the size limit.
    bool get(const QByteArray &path, QByteArray &body,
             const QMap<QByteArray, QByteArray> &query = {});

    QTimer *statusTimer = nullptr;
    QTimer *progressTimer = nullptr;
};

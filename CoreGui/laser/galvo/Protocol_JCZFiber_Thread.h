#pragma once

#include "InputStageDetector.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <functional>

class Connection;
class Connection_LibUSB;

// One queued 3072-byte list packet of a JCZ board.
struct JczListPacket
{
    QByteArray bytes;
    bool last = false;
};

// What the protocol hands its board thread from the device settings.
struct JczThreadSettings
{
    int readyBit = -1, busyBit = -1, redLightBit = -1, startFrameBit = -1, startMarkBit = -1, stopMarkBit = -1,
        doorBit = -1, doneBit = -1;
    bool readyHigh = true, busyHigh = true, redLightHigh = true, startFrameHigh = true, startMarkHigh = true,
         stopMarkHigh = true, doorHigh = true, doneHigh = true;
    bool startMarkPulseMode = true;
    int doneMarkDurationMs = 50;
    bool redLightAlways = false;
    QPointF restPosition; // centred board units
    int laserType = 1;
    int fiberType = 0;
    bool pwmEnabled = true;
    bool qPulseWidthEnabled = false;
    bool oscillatorOnDemand = false;
    float maxFreqKHz = 80.0f;
    float ticklePulse = 1.0f;
    float tickleFreqKHz = 5.0f;
    bool tickleEnable = true;
    int uvMinPulse = 1;
    int uvMaxPulse = 20;
    float spiSimmer = 0.0f;
    bool galvo1IsX = true;
    float galvo1Scale = 1.0f;
    float galvo2Scale = 1.0f;
    float fieldSize = 100.0f;
    float defaultJumpSpeed = 4000.0f;
    // Both tables present or both empty.
    QVector<uint16_t> table1, table2;
    // Where a blank board's USB firmware is looked for.
    QString firmwareFolder;

    double speedFactor() const;
};

// The board thread of a JCZ galvo controller: the 12-byte command set over USB bulk transfers,
// the list-packet queue that the GUI thread's builders fill, board start-up and shut-down, job
// streaming and control, and the debounced machine inputs. Commands are little-endian.
class Protocol_JCZFiber_Thread : public QThread
{
    Q_OBJECT

public:
    static constexpr int CommandBytes = 12;
    static constexpr int PacketBytes = 3072;
    static constexpr int CacheMarker = 0x7F7F7F7F;
    static constexpr quint32 NoAxisPosition = 0x80000000u;
    static constexpr int TerminateWaitMs = 30000;
    enum Request { NoRequest = 0, UploadParams = 1, StartJob = 2, PauseJob = 3, ResumeJob = 4, StopJob = 5,
                   AxisMove = 7, AxisRead = 8 };

    // message(text, kind): the protocol's message callback. jobCompleted: posts the job-completed
    // notification. sequenceActive: a runner drives several jobs in a row.
    std::function<void(const QString &, int)> message;
    std::function<void()> jobCompleted;
    std::function<bool()> sequenceActive;

    explicit Protocol_JCZFiber_Thread(Connection *connection, QObject *parent = nullptr);
    ~Protocol_JCZFiber_Thread() override;

    // GUI thread: new settings; the board thread takes them at its next pass.
    void applySettings(const JczThreadSettings &s);
    const JczThreadSettings &builderSettings() const { return gui; }

    // Immediate commands (board thread, or a caller while the thread does not run).
    void sendCommand(int opcode, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0);
    void readReply(QByteArray &buffer, int count);
    bool sendQuery(QByteArray &reply, int opcode, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0);
    bool sendQuery(int opcode, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0);
    void parseStatus(const QByteArray &reply);
    void queryStatus() { sendQuery(0x0007); }
    bool readPosition(int &x, int &y);
    bool readAxisPosition(int &position);
    void readInputs();
    void parseInputs(const QByteArray &reply);
    static bool decodeAxisPosition(const QByteArray &reply, int &position);
    // Board words 1 and 2 of a complete reply; x and y untouched otherwise.
    static bool decodePosition(const QByteArray &reply, int &x, int &y);
    // The board kind of the 0x0009 and 0x0007(1) replies; 0 for an unknown signature, -1 when
    // the signature reply is short.
    static int signatureKind(const QByteArray &identity, const QByteArray &signature);

    // List commands (GUI thread builders).
    void addListCommand(int opcode, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0);
    void queuePacket(bool last);
    void padAndQueueLast();
    void listDelay(int microseconds);
    void listJumpSpeed(float mmPerS);
    void listMarkSpeed(float mmPerS);
    void listPower(float value);
    // Neither sends anything to the board word where the beam already stands.
    void listJumpTo(QPointF p, bool withJumpDelay);
    void listMarkTo(QPointF p);
    void listLaserOnDelay(int us);
    void listLaserOffDelay(int us);
    void listPolygonDelay(int us);
    void setJumpDelayParams(int minUs, int maxUs, float limitMm);
    void resetJob();
    void setLastPosition(QPointF p);
    int queuedPackets();
    // Bytes of list commands appended since the job reset.
    qint64 pendingBytes();
    void postRequest(int code);
    void setRequest(int code) { request = code; }

    // The start-up, shut-down and job operations of the loop, callable on their own by tests.
    bool runStartupSequence();
    void sendKindParams();
    void sendSharedParams();
    void sendCorrectionTable();
    void sendShutdownSequence();
    void beginJobExecution();
    void runningPass();
    void idlePass();
    void sendNextPacket();
    void endJob();
    // The job ended without its end (a lost board, the program's exit): its queue is dropped,
    // nothing is reported done and the thread is idle; failed marks it for LastJobFailed.
    void abandonJob(bool failed);
    void terminateJob();
    void moveExternalAxis();
    bool downloadFirmware();

    static QString jobCompletedText(int seconds);
    qint64 jobElapsedMs() const;
    static QByteArray command(int opcode, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0);

    // Output signals.
    void setSignal(int bit, bool high, bool active);
    void writePortWord() { sendQuery(0x0021, portWord); }
    void setBusyOutput(bool active);
    void setReadyOutput(bool active);
    void setRedLightOutput(bool request);
    void pulseDoneOutput();
    void sendTickle(bool enable);
    void goToRest();

    bool takeFrameTrigger() { return frameDetector.takeTrigger(); }
    bool takeMarkTrigger() { return markDetector.takeTrigger(); }
    bool takeStopTrigger() { return stopDetector.takeTrigger(); }
    bool takeDoorTrigger() { return doorDetector.takeTrigger(); }

    Connection *connection;
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> errorFlag{false};
    std::atomic<bool> ready{false}, busy{false}, paused{false}, axisMoving{false};
    std::atomic<bool> idleAcknowledged{true};
    std::atomic<int> state{0};
    std::atomic<bool> started{false};
    std::atomic<int> boardKind{0};
    std::atomic<int> request{0};
    // The parameters and tables are to be uploaded again; kept apart from the request code so
    // that a settings reload never swallows a job start or a stop.
    std::atomic<bool> uploadPending{false};
    std::atomic<bool> markJob{false};
    std::atomic<bool> redLightJob{false};
    // The last mark job ended without running to its end: the board was lost on the way.
    // Cleared when the next mark job is built.
    std::atomic<bool> jobFailed{false};
    std::atomic<bool> executionStarted{false};
    std::atomic<int> queuedCount{0}, sentCount{0};
    std::atomic<quint16> inputWord{0};
    std::atomic<int> axisPosition{int(NoAxisPosition)};
    std::atomic<bool> redLightAlwaysRequested{false};
    std::atomic<qint64> jobStartMs{0}; // on the monotonic clock
    bool masterOscillatorOn = false;
    bool lastRedLightAlways = false;
    quint16 portWord = 0;
    bool firmwareMessageShown = false;
    // A missing or unopenable board is told once until a board answers.
    bool boardMissingShown = false;
    enum BoardMissing { BoardThere = 0, NoBoardFound = 1, BoardNotOpened = 2 };
    // What was told, until a board answers.
    std::atomic<int> boardMissing{BoardThere};
    // The words for it; empty for BoardThere.
    static QString missingBoardText(int missing);
    // How long the shut-down waits for a busy board.
    int shutdownWaitMs = 5000;

    // External axis request.
    int axisNumber = 0, axisMinSpeed = 0, axisMaxSpeed = 0, axisAccelTime = 0, axisTarget = 0;
    bool axisRelative = false;
    // A move whose moving bit no status poll saw (a move shorter than a poll, a thread kept off
    // the processor, no distance to go) has no falling edge to end it: it ends once the axis
    // stands still at the move's end. Board thread, except that a status reply clears it.
    std::atomic<bool> axisMoveOpen{false};
    int axisMoveEnd = 0;
    static constexpr int AxisArrivalCheckMs = 10;
    // Acknowledges an open move whose axis stands at its end; checks at most every
    // AxisArrivalCheckMs.
    void checkAxisArrival();

    // Encoder state (GUI-thread builders; the board thread only between jobs).
    QByteArray currentPacket;
    QList<JczListPacket> packetQueue;
    QMutex queueMutex;
    QPointF lastPos, prevPos;
    double lastDirection = 0.0;
    int lastXWord = CacheMarker, lastYWord = CacheMarker;
    int jumpDelayMin = 200, jumpDelayMax = 400;
    float jumpDelayLimit = 10.0f;
    int cacheJumpSpeed = CacheMarker, cacheMarkSpeed = CacheMarker, cachePower = CacheMarker,
        cachePulseWidth = CacheMarker, cacheLaserOn = CacheMarker, cacheLaserOff = CacheMarker,
        cachePolygon = CacheMarker, cacheJumpDelay = CacheMarker, cacheQPeriod = CacheMarker,
        cacheQPeriodNs = CacheMarker;

    InputStageDetector frameDetector{QStringLiteral("Frame"), false, true};
    InputStageDetector markDetector{QStringLiteral("Mark"), true, true};
    InputStageDetector stopDetector{QStringLiteral("Stop"), false, false};
    InputStageDetector doorDetector{QStringLiteral("Door"), false, false};

    // Board-thread copy of the settings.
    JczThreadSettings cfg;

protected:
    void run() override;

private:
    void takeSettings();
    void connectPass();
    void waitForJobEnd();
    // Status queries while the board is busy, for at most the given time: a board that never
    // finishes must not hold the thread (and the program's exit) for ever.
    void waitWhileBusy(int timeoutMs);
    bool fiberCheck() const;
    void kindSequence();
    void lmc2Reads(int passes);
    void say(const char *context, const char *text);
    // Why no board could be opened, once, in the console and the status line.
    void reportMissingBoard();
    void writePacketBytes(const QByteArray &bytes);
    QByteArray finalPacket(int jumpSpeed, int jumpDelay);
    Connection_LibUSB *usb() const;
    void listSpeed(int opcode, int &cache, float mmPerS);
    // A delay in us that may be negative: magnitude and a sign word.
    void listSignedDelay(int opcode, int &cache, int us);
    static void appendCommand(QByteArray &to, int opcode, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0);

    JczThreadSettings gui;
    JczThreadSettings shared;
    QMutex settingsMutex;
    std::atomic<bool> settingsChanged{false};
    QMutex ioMutex{QMutex::Recursive};
    int inputPhase = 0;
    QElapsedTimer axisArrivalClock;
};

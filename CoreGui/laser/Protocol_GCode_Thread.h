#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <mutex>

class Connection;
class Protocol_GCode_Base;

// The streaming thread of a G-code protocol: the only code that talks to the controller while it
// runs. One per protocol, owned by it; the protocol's destructor stops it.
class Protocol_GCode_Thread : public QThread
{
    Q_OBJECT

public:
    enum State { Disconnected = 0, Connecting = 1, Ready = 4, AwaitingResponse = 5, Streaming = 6 };

    explicit Protocol_GCode_Thread(Protocol_GCode_Base *owner);
    ~Protocol_GCode_Thread() override;

    // Reply accounting of the buffered stream: every acknowledged line frees the bytes of the
    // oldest counted line in flight.
    void ReadStreamReplies(QByteArray &line, QList<int> &inFlightLengths, int &inFlight,
                           int &replyCount, int &okCount);
    // Classifies one reply line; true when it acknowledges a command (ok, error or alarm).
    bool HandleLine(QByteArray &line, bool echoOk);
    // Reads what arrived while no job streams: banner, probe answers, unlock and status.
    void PollReplies();
    // How a command's answers add to those still owed when it is written.
    enum OwedAnswers {
        Owed_Replace, // a command of its own: earlier answers are no longer waited for
        Owed_After,   // sent while a reply is read: its answers come after those still owed
        Owed_Resent   // the same command once more: its extra answers are dropped elsewhere
    };
    // Writes the mailbox's pending data as one command.
    void SendPending(OwedAnswers owed = Owed_Replace);
    // The first word of every line of a command the controller answers, oldest first.
    QList<QByteArray> AnsweredLines(const QByteArray &data);
    void Trace(const char *text) const;
    static QStringList StatusFields(const QByteArray &line);
    // Job state at the start of either sender.
    void BeginStream();
    void StreamBuffered();
    void StreamSynchronous();
    void WaitForAck(int lineIndex);

    // "Stream completed in ..." of the buffered sender (m:ss, or h:mm:ss from an hour on) and
    // of the line-by-line sender (whole minutes and seconds).
    static QString CompletionText(float seconds, bool lineByLine);

    // How a stream ended. Only a stream whose every line was acknowledged has completed; one
    // the user or the program stopped short did not, nor one cut off by an error or the port.
    enum StreamEnd { StreamEnd_Completed, StreamEnd_Stopped, StreamEnd_Halted, StreamEnd_Lost };
    static StreamEnd ClassifyStreamEnd(bool allAcknowledged, bool stopped, bool halted, bool lost);
    // Tells the user how the stream ended: the completion text and sound are for a completed
    // stream alone.
    void ReportStreamEnd(StreamEnd end, float seconds, bool lineByLine) const;

    // Queues a real-time byte that is written ahead of the next line.
    void QueueRealtime(char byte);
    QByteArray TakeRealtime();

    virtual void ParseStatusReport(QByteArray line);
    virtual void ReportError(QByteArray line);
    // True when "fire " lines get no acknowledgement from the controller.
    virtual bool FireLinesUnacknowledged();
    // True when the controller acknowledges every line, empty and comment lines too.
    virtual bool EmptyLinesAnswered();

    std::atomic<int> synchronous{0};
    std::atomic<bool> stopRequested{false};
    Protocol_GCode_Base *protocol = nullptr; // not owned
    Connection *connection = nullptr;        // not owned
    // The settings and collected reply lines are written here and read by the GUI thread:
    // both only under repliesMutex, or through these copies.
    QMap<int, float> GrblSettings() const;
    QByteArray CollectedReplies() const;
    // Empties the collected lines and collects from the next reply on.
    void StartCollecting();
    std::atomic<bool> collectReplies{false};
    QByteArray collectedReplies;
    QByteArray realtimeQueue; // guarded by realtimeMutex
    QMutex realtimeMutex;
    std::atomic<int> state{Disconnected};
    std::atomic<int> targetBufferSize{128};
    std::atomic<int> clusterSize{8};
    // The controller said "[CLUSTER:n]": it takes clustered raster lines.
    std::atomic<bool> clusterAnnounced{false};
    static constexpr int kMinBufferSize = 16;
    static constexpr int kMaxBufferSize = 32768;
    bool bannerSeen = false;
    bool controllerAlive = false;
    bool echoToConsole = false;
    bool portFailureReported = false;
    QMap<int, float> grblSettings; // guarded by repliesMutex
    mutable QMutex repliesMutex;
    std::atomic<int> connectProbeStage{0};
    bool statusQueryPending = false;
    QElapsedTimer statusQueryTimer;
    // A resent status query is answered twice, each answer a report and an "ok". Every answer
    // but the last is dropped, so an older one still on its way is not taken as the answer to
    // whatever is sent next (nor, while streaming, as room in the controller's buffer).
    int surplusStatusAnswers = 0;
    bool dropNextOk = false;
    // The command in hand is done at the last answer it is owed, not at the first: a later
    // answer of a multi-line command would otherwise answer the next one before it is sent.
    // An answer when none is owed belongs to nothing sent since and is passed over.
    QList<QByteArray> owedAnswers; // the lines still unanswered, in the order sent
    // Since the last line was written or answered; a controller that swallowed a line would
    // otherwise hold the link busy for good.
    QElapsedTimer owedSince;
    // Generous: with the planner full, an answer waits for a slow move to end.
    std::atomic<int> answerBoundMs{120000};
    std::atomic<int> slowAnswerBoundMs{600000};
    // The connect query is answered at once by a controller of this type: a silent one is told
    // within seconds, not after the bound of a slow move.
    std::atomic<int> connectAnswerBoundMs{5000};
    // How long a Stop's laser-off waits for the greeting of the controller it soft-reset.
    std::atomic<int> resetGreetingBoundMs{1000};
    bool commandFailed = false;    // a line of the command in hand was answered with an error
    std::atomic<bool> xToolDevice{false};
    std::atomic<bool> busy{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> abortRequested{false};
    // Stop's soft reset and laser-off are still to be written: the machine counts as busy until
    // they are out, though the stream that was stopped has ended.
    std::atomic<bool> stopping{false};
    std::atomic<bool> haltedByError{false};
    std::atomic<bool> resetRequired{false};
    std::atomic<bool> pauseRequested{false};
    std::atomic<bool> deviceWorking{false};
    std::atomic<float> progress{1.0f};
    // Counts the passes that read what the controller sent. A sender's wait for an answer counts
    // a pause as silent only when this moved: a pause in which this thread did not run is the
    // machine's load, not the controller's silence.
    std::atomic<unsigned> replyLooks{0};
    std::atomic<float> elapsedSeconds{-1.0f};
    std::atomic<float> remainingSeconds{-1.0f};
    std::atomic<float> estimatedSeconds{0.0f};

protected:
    void run() override;

private:
    void Write(const QByteArray &bytes, bool echo);
    void Echo(const QByteArray &bytes);
    void Post(const QString &text, int kind) const;
    // A job line the buffered sender can never fit into the controller's buffer; -1 when none.
    int FindOversizedLine(const QByteArray &job, int bufferSize, QByteArray &line);
    void StepRun(const QByteArray &wakeText);
    // Counts one answer line of PollReplies against the command in hand; true when it was owed.
    bool TakeAnswer(const QByteArray &line);
    // Ends the command or stream in hand. busy is cleared before transferDone is set: a sender
    // that sees the last request done then finds the link free, and is not refused as busy.
    void EndCommand();
    // After a soft reset the controller drops what it held and greets again. What it sent before
    // that greeting (late answers to job lines) and the greeting itself answer nothing sent after
    // the reset, so they are read first, for at most boundMs.
    void AwaitResetBanner();
    // GRBL greetings read (one after every reset).
    unsigned banners = 0;
    // After a soft reset: nothing is owed, and a command still waiting has failed.
    void ForgetOwedAnswers();
    // A soft reset or Stop: what waited to go out after the command in hand (the connect steps,
    // a command in the mailbox) is dropped, so the machine does nothing more after Stop.
    void DropQueued();
    // The longest wait for the answer to this line.
    int AnswerBoundMs(const QByteArray &line) const;
    // Fails the command in hand, naming its line, when its next answer is overdue.
    void GiveUpLateAnswer();

    struct BufferedStream;
    enum SendStep { SendStep_Sent, SendStep_Comment, SendStep_Blocked };
    // Sends the stream's next line if the controller's buffer has room for it, or passes over
    // a comment.
    SendStep SendNextLine(BufferedStream &stream);
    // The input listener of a buffered stream, on the thread that read the reply.
    void TopUpStream();
    // Held by the stream thread except while it waits between rounds, and by the listener.
    std::mutex streamMutex;
    BufferedStream *activeStream = nullptr; // guarded by streamMutex
};

/*
 * Runs the conversation with a G-code controller on its own thread: it connects, sends single
 * commands or whole jobs, and turns reply lines into results. run() repeats StepRun, a state
 * machine that takes requests from the owning protocol through its flags sendRequested and
 * isStream and reports back through transferDone and transferOk. A single command goes out in
 * SendPending and stays open until TakeAnswer has matched the answers it owes. A job is streamed
 * inside one StepRun call, either by filling the controller's buffer or by waiting for each line's
 * answer. Realtime bytes take a separate queue that is not part of this counting.
 */
#include "Protocol_GCode_Thread.h"

#include "Connection.h"
#include "Connection_Serial.h"
#include "DebugLog.h"
#include "LaserEvent.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread_XTool.h"
#include "ProtocolMsgCallback.h"
#include "SystemPower.h"
#include "ThreadLatency.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QStringList>

namespace {

// Works in place and on the right end only. "ok\r\n" becomes "ok", which ReadStreamReplies
// compares exactly, while leading blanks stay and still affect the prefix tests.
void stripTrailingSpace(QByteArray &line)
{
    int n = line.size();
    while (n > 0 && (line.at(n - 1) == ' ' || line.at(n - 1) == '\t' || line.at(n - 1) == '\r'
                     || line.at(n - 1) == '\n'))
        --n;
    line.truncate(n);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QString threadText(const char *text)
{
    return QCoreApplication::translate("gcode_thread", text);
}

// Lines the controller never acknowledges and that take no room in its line buffer.
bool isUncountedLine(const QByteArray &line, bool fireUnacknowledged)
{
    // Reads the first byte, so the line must not be empty; the callers test that first.
    const unsigned char first = static_cast<unsigned char>(line.at(0));
    if (first < 0x20 || first >= 0x80)
        return true;
    return fireUnacknowledged && line.startsWith("fire ");
}

// The line that starts at pos: its end (first CR, LF or the end of the data).
int lineEnd(const QByteArray &data, int pos)
{
    const int n = data.size();
    int end = pos;
    while (end < n && data.at(end) != '\r' && data.at(end) != '\n')
        ++end;
    return end;
}

// A line without a space is returned whole, so "$H" and "M100 x" give "$H" and "M100".
QByteArray firstWord(const QByteArray &line)
{
    const int space = line.indexOf(' ');
    return space < 0 ? line : line.left(space);
}

// The first line of a command, as a message names it.
QByteArray firstLine(const QByteArray &data)
{
    // Trimmed before the search, so a leading line end does not produce an empty name.
    const QByteArray trimmed = data.trimmed();
    const int end = trimmed.indexOf('\n');
    return end < 0 ? trimmed : trimmed.left(end).trimmed();
}

} // namespace

// Stores only the owner. The connection and the buffer size are read from it in run(), so they
// have to be set before the thread starts.
Protocol_GCode_Thread::Protocol_GCode_Thread(Protocol_GCode_Base *owner) : protocol(owner)
{
}

// Fractions of a second are cut off and a negative time counts as zero. 3725.9 s becomes 3725,
// which reads "1:02:05" in the buffered form and "62:05" in the line-by-line form, where minutes
// run past 59.
QString Protocol_GCode_Thread::CompletionText(float seconds, bool lineByLine)
{
    const int total = seconds > 0.0f ? int(seconds) : 0;
    if (lineByLine)
        return QString::asprintf("Stream completed in %d:%02d", total / 60, total % 60);
    const int h = total / 3600;
    const int m = (total / 60) % 60;
    const int s = total % 60;
    if (h == 0)
        return threadText("Stream completed in %1:%2").arg(total / 60).arg(s, 2, 10, QLatin1Char('0'));
    return threadText("Stream completed in %1:%2:%3")
        .arg(h)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

Protocol_GCode_Thread::StreamEnd Protocol_GCode_Thread::ClassifyStreamEnd(bool allAcknowledged, bool stopped,
                                                                       bool halted, bool lost)
{
    // An error or alarm line explains the end even when a stop followed it.
    if (halted)
        return StreamEnd_Halted;
    // A closed port outranks a stop, so a stop requested while the link went down is reported as a
    // lost connection.
    if (lost)
        return StreamEnd_Lost;
    if (stopped)
        return StreamEnd_Stopped;
    // Short of its acknowledgements for no reason seen: not a success either.
    return allAcknowledged ? StreamEnd_Completed : StreamEnd_Halted;
}

void Protocol_GCode_Thread::ReportStreamEnd(StreamEnd end, float seconds, bool lineByLine) const
{
    // The sound is for jobs: frames and other command streams end quietly.
    if (end == StreamEnd_Completed && protocol->jobStream)
        PostLaserEvent(LE_JobCompleted);
    // Placed after the sound event, which therefore goes out even when nobody takes messages.
    if (protocol->msgCallback == nullptr)
        return;
    switch (end) {
    case StreamEnd_Completed:
        // The line-by-line result goes to the console, the buffered one to the status line.
        Post(CompletionText(seconds, lineByLine),
             lineByLine ? ProtocolMsgCallback::MsgNormal : ProtocolMsgCallback::MsgStatus);
        break;
    case StreamEnd_Stopped:
        Post(threadText("Job stopped"), ProtocolMsgCallback::MsgStatus);
        break;
    case StreamEnd_Halted:
        Post(threadText("Job halted"), ProtocolMsgCallback::MsgError);
        break;
    case StreamEnd_Lost:
        Post(threadText("Connection lost"), ProtocolMsgCallback::MsgError);
        break;
    }
}

Protocol_GCode_Thread::~Protocol_GCode_Thread() = default;

void Protocol_GCode_Thread::Post(const QString &text, int kind) const
{
    protocol->PostMessage(text, kind);
}

void Protocol_GCode_Thread::Echo(const QByteArray &bytes)
{
    // Latin-1 maps each byte to one character, so binary payloads can be echoed without a
    // conversion error.
    if (echoToConsole)
        Post(QString::fromLatin1(bytes), ProtocolMsgCallback::MsgNormal);
}

// Does nothing without a connection or without bytes. The long-payload loop in SendPending
// bypasses this method because it needs the number of bytes taken.
void Protocol_GCode_Thread::Write(const QByteArray &bytes, bool echo)
{
    if (connection == nullptr || bytes.isEmpty())
        return;
    connection->Wait(bytes.size());
    connection->Write(bytes);
    if (echo)
        Echo(bytes);
}

void Protocol_GCode_Thread::Trace(const char *text) const
{
    if (DebugLogging())
        qDebug().noquote() << text << " busy: " << busy.load() << " state: " << state.load();
}

// Clears what an earlier run left behind, picks the wake text, then steps the state machine until
// a stop is requested. A stream runs inside a single step, so the stream loops test stopRequested
// themselves.
void Protocol_GCode_Thread::run()
{
    // Whichever of this thread and the port's wakes first for a reply sends the next line.
    RequestShortTimeSlice();
    connected = false;
    portFailureReported = false;
    progress = 1.0f;
    targetBufferSize = protocol->targetBufferSize;
    clusterSize = 8;
    clusterAnnounced = false;
    connection = protocol->connection;
    // Minus one means that no stream is running; an estimate of zero means none is known, and the
    // remaining time is then not computed.
    elapsedSeconds = -1.0f;
    remainingSeconds = -1.0f;
    estimatedSeconds = 0.0f;
    bannerSeen = false;
    controllerAlive = false;
    statusQueryPending = false;
    surplusStatusAnswers = 0;
    dropNextOk = false;
    owedAnswers.clear();
    commandFailed = false;

    // Repeated while connecting until the controller answers. The xTool test comes last and so
    // overrides the other two choices.
    QByteArray wakeText("G0\n");
    if (protocol->IsGrbl() && protocol->wakeWithNewline)
        wakeText = "\n";
    if (protocol->IsXTool())
        wakeText = "M116\n";

    Post(threadText("Waiting for connection..."), ProtocolMsgCallback::MsgNormal);
    Trace("starting");
    while (!stopRequested)
        StepRun(wakeText);
    busy = false;
    deviceWorking = false;
}

// One pass: realtime bytes first, then the work of the current state, then a check that the port
// is still open. The port check comes last, so a close during the step is seen before the next
// one.
void Protocol_GCode_Thread::StepRun(const QByteArray &wakeText)
{
    echoToConsole = protocol->echoToConsole;
    if (connection == nullptr) {
        msleep(20);
        return;
    }
    // Overrides and jog cancels also go out between jobs.
    if (state == Ready || state == AwaitingResponse) {
        const QByteArray realtime = TakeRealtime();
        if (!realtime.isEmpty()) {
            Write(realtime, false);
            if (realtime.contains('\x18')) {
                // The stopped command's late answer and the greeting come next: read while the
                // link still reads busy, so that they answer no job sent right after the Stop.
                stopping = true;
                // The waiting command is failed and the queued one cancelled before the greeting
                // is read, so that no reply read meanwhile is credited to either of them.
                ForgetOwedAnswers();
                DropQueued();
                AwaitResetBanner();
                stopping = false;
            }
        }
    }
    switch (state.load()) {
    case Disconnected:
        if (connection->IsOpen()) {
            state = Connecting;
            msleep(100);
            // Stage 0 means the connect query has not been sent, 1 that it has been sent or was
            // not needed, and 2 that the connect steps are over. Going back to 0 here repeats them
            // after each reconnect.
            connectProbeStage = 0;
            Trace("Attempting to connect");
            bannerSeen = false;
            controllerAlive = false;
            xToolDevice = protocol->IsXTool();
        } else {
            msleep(20);
            auto *serial = qobject_cast<Connection_Serial *>(connection);
            if (connection->Kind() == 0 && serial != nullptr && !portFailureReported) {
                // Once in the console and the status line, not at every retry.
                QString problem;
                if (serial->NamedPortFailed())
                    problem = threadText("Port failed to open - already in use?");
                else if (serial->NamedPortMissing())
                    problem = threadText("Port %1 not found").arg(serial->NamedPortPath());
                if (!problem.isEmpty()) {
                    Post(problem, ProtocolMsgCallback::MsgNormal);
                    Post(problem, ProtocolMsgCallback::MsgStatus);
                    portFailureReported = true;
                }
            }
        }
        break;
    case Connecting:
        if (busy) {
            Trace("Waiting for not busy...");
            msleep(20);
            break;
        }
        Trace("Connecting...");
        connected = true;
        // Set by PollReplies at the first line that counts as an answer. Until then each pass
        // sends the wake text again, with about a quarter of a second of rest in between.
        if (controllerAlive) {
            state = Ready;
            portFailureReported = false;
        } else {
            Write(wakeText, true);
            msleep(50);
            PollReplies();
            msleep(200);
        }
        break;
    case Ready:
        // The query keeps busy set until it is answered, which holds back stage 1. If the answer
        // stays out, GiveUpLateAnswer moves straight to stage 2. For GRBL the reply also carries
        // the buffer size that PollReplies picks up. Other controllers get no query and reach
        // stage 1 at once.
        if (!busy && connectProbeStage == 0) {
            if (protocol->IsGrbl()) {
                if (DebugLogging())
                    qDebug() << "issuing buffer check";
                protocol->SetPendingData("$I\n");
                SendPending();
            } else if (protocol->IsXTool()) {
                if (DebugLogging())
                    qDebug() << "issuing IP check";
                protocol->SetPendingData("M2002\nM100\n");
                SendPending();
                xToolDevice = true;
            }
            connectProbeStage = 1;
            break;
        }
        if (!busy && connectProbeStage == 1) {
            // The controller answered: an earlier connect problem in the status line is over.
            Post(QString(), ProtocolMsgCallback::MsgStatus);
            // Runs before homing, and homing is written in the same pass.
            protocol->OnConnect();
            if (protocol->homeOnConnect) {
                const QByteArray home = protocol->HomeCommand();
                if (!home.isEmpty()) {
                    // Homing is written directly instead of through SendPending, so the same
                    // bookkeeping is repeated here: flags cleared, owed answers listed and the
                    // clock started. Leaving one out would end the wait too early or let it run
                    // without a bound.
                    busy = true;
                    protocol->transferDone = false;
                    protocol->sendRequested = false;
                    protocol->transferOk = false;
                    Post(threadText("Homing"), ProtocolMsgCallback::MsgNormal);
                    owedAnswers = AnsweredLines(home);
                    commandFailed = false;
                    Write(home, true);
                    owedSince.restart();
                    state = AwaitingResponse;
                    Trace("Waiting for response...");
                }
            }
            // Set whether or not a homing command went out, so the connect steps run once per
            // connection.
            connectProbeStage = 2;
            break;
        }
        if (protocol->sendRequested && !protocol->isStream) {
            SendPending();
        } else if (protocol->sendRequested && protocol->isStream) {
            Post(threadText("Starting stream"), ProtocolMsgCallback::MsgNormal);
            // The stream calls below return only when the job has ended, so this state covers the
            // whole transfer. Bytes queued before the job are dropped, so that an old override or
            // jog cancel does not act on it.
            state = Streaming;
            synchronous = protocol->transferMode.load();
            {
                QMutexLocker locker(&realtimeMutex);
                realtimeQueue.clear();
            }
            if (synchronous == 0) {
                if (DebugLogging())
                    qDebug() << "Got stream - sending asynchronous";
                StreamBuffered();
            } else {
                if (DebugLogging())
                    qDebug() << "Got stream - sending synchronous";
                StreamSynchronous();
            }
            if (abortRequested) {
                stopping = true;
                abortRequested = false;
                // The stream request is withdrawn first, so that the abort and off commands below
                // run as plain commands.
                protocol->isStream = false;
                protocol->sendRequested = false;
                protocol->transferDone = false;
                if (DebugLogging())
                    qDebug() << "User abort";
                msleep(200);
                // An empty text would leave the thread waiting for an answer that never comes.
                const QByteArray abort = protocol->AbortCommand();
                if (!abort.isEmpty()) {
                    // A soft reset's greeting is read inside (see SendPending).
                    protocol->SetPendingData(abort);
                    SendPending();
                }
                msleep(200);
                // The laser is switched off by a command of its own, after the abort. Without an
                // off text the link has to be released by hand, because transferDone was cleared
                // above.
                const QByteArray off = protocol->ToolCommand(false, true);
                if (!off.isEmpty()) {
                    protocol->SetPendingData(off);
                    SendPending();
                } else {
                    EndCommand();
                }
                stopping = false;
                // The off command may still owe its answer here. Busy stays set in that case, and
                // the polling branch of the Ready state collects the answer or gives it up.
                state = Ready;
            }
            // Cleared after each stream; left set, it would end the next one before its first
            // line.
            haltedByError = false;
        } else {
            PollReplies();
            // Any reply line brings the state here, also one that is not the answer still owed.
            GiveUpLateAnswer();
        }
        break;
    case AwaitingResponse:
        PollReplies();
        GiveUpLateAnswer();
        break;
    // Reached on the pass after a stream that was not aborted, and only hands back to Ready.
    case Streaming:
        state = Ready;
        break;
    default:
        state = Disconnected;
        break;
    }

    if (!connection->IsOpen() && state != Disconnected) {
        state = Disconnected;
        connected = false;
        busy = false;
        deviceWorking = false;
        // A command waiting for its answer will never get one.
        protocol->transferDone = true;
        msleep(20);
        Trace("Disconnecting...");
        owedAnswers.clear();
        bannerSeen = false;
        controllerAlive = false;
        // The flag belongs to the connection that has just ended and must not carry over to the
        // next one.
        protocol->hasWorkOffset = false;
    }
}

// Sends the protocol's pending data and opens the wait for its answers. Owed_Replace forgets
// answers still owed, Owed_After adds the new ones behind them, and Owed_Resent leaves the list
// alone because the same query is going out again. A single 0x18 is a reset, which owes nothing
// and is finished before this returns.
void Protocol_GCode_Thread::SendPending(OwedAnswers owed)
{
    busy = true;
    protocol->transferDone = false;
    protocol->sendRequested = false;
    protocol->transferOk = false;
    statusQueryPending = false;

    // Empty data still owes one answer, since AnsweredLines returns one entry for text without a
    // line end. Callers with optional texts therefore test for empty first.
    const QByteArray data = protocol->PendingData();
    const int n = data.size();
    if (connection == nullptr) {
        EndCommand();
        return;
    }
    // A soft reset empties the controller's buffer: nothing before it is answered any more.
    const bool reset = n == 1 && data.at(0) == '\x18';
    if (reset || owed == Owed_Replace)
        owedAnswers.clear();
    // An earlier error is forgotten only when nothing is owed any more. A command added behind a
    // failed one that is still open shares its verdict.
    if (owedAnswers.isEmpty())
        commandFailed = false;
    if (!reset && owed != Owed_Resent)
        owedAnswers += AnsweredLines(data);
    if (!reset && owedAnswers.isEmpty()) {
        // Lines the controller never answers (Smoothieware's "fire"): done once written.
        Write(data, true);
        progress = 1.0f;
        protocol->transferOk = true;
        EndCommand();
        return;
    }
    // Long payloads go out in pieces so that progress can be shown and a stop or a closed port
    // ends the loop. 1100 bytes make four pieces of 256 and one of 76 if each is taken whole. A
    // shorter write advances only by the bytes taken, and a write that takes nothing rests 1 ms
    // before the next try.
    if (n > 1023) {
        int done = 0;
        while (done < n && !stopRequested && connection->IsOpen()) {
            const int piece = qMin(256, n - done);
            connection->Wait(piece);
            const int written = connection->Write(data.constData() + done, piece);
            if (written > 0) {
                Echo(data.mid(done, written));
                done += written;
                progress = 1.0f - float(n - done) / float(n);
            } else {
                msleep(1);
            }
        }
    } else {
        Write(data, true);
        if (reset) {
            ForgetOwedAnswers();
            DropQueued();
            // What the controller sent before its greeting, and the greeting, answer nothing sent
            // after the reset: read them before the link is free for the next command.
            AwaitResetBanner();
            EndCommand();
            return;
        }
        // Starts the clock by which PollReplies resends a status query that brought no report.
        if (n == 2 && data.at(0) == '?') {
            statusQueryPending = true;
            statusQueryTimer.restart();
        }
    }
    progress = 1.0f;
    state = AwaitingResponse;
    // A resent query is still the same wait: resending it for ever must not hold the link.
    if (owed != Owed_Resent || !owedSince.isValid())
        owedSince.restart();
    Trace("Waiting for response...");
}

// Waits for the greeting count to change, not for bannerSeen, which is already true on a link that
// has greeted once. The wait is bounded, for controllers that send no greeting. PollReplies rests
// on the port when there is nothing to read, so the loop does not spin.
void Protocol_GCode_Thread::AwaitResetBanner()
{
    const unsigned before = banners;
    QElapsedTimer waited;
    waited.start();
    while (banners == before && waited.elapsed() < resetGreetingBoundMs && !stopRequested && connection != nullptr
           && connection->IsOpen())
        PollReplies();
}

// Releases whoever waits for the transfer. It leaves transferOk alone, so the verdict has to be
// set before this call, or a waiter could read an old one.
void Protocol_GCode_Thread::EndCommand()
{
    busy = false;
    protocol->transferDone = true;
}

void Protocol_GCode_Thread::ForgetOwedAnswers()
{
    // The reset controller has dropped every line it held: none of them is answered any more, and
    // the command waiting for them has failed.
    const bool waiting = !owedAnswers.isEmpty() || state == AwaitingResponse;
    owedAnswers.clear();
    statusQueryPending = false;
    // With nothing waiting, the flags and the verdict of the last finished command stay as they
    // are.
    if (!waiting)
        return;
    protocol->transferOk = false;
    EndCommand();
    if (state == AwaitingResponse)
        state = Ready;
}

void Protocol_GCode_Thread::DropQueued()
{
    if (connectProbeStage == 1) {
        // The connect steps after the query (the start-up commands, homing) are not run.
        connectProbeStage = 2;
        Post(threadText("Soft reset: the connect steps and homing after it were not sent"),
             ProtocolMsgCallback::MsgNormal);
    }
    // A request that was made but not yet sent is ended as failed, which releases its waiter
    // instead of sending it to a controller that has just been reset.
    if (protocol->sendRequested) {
        protocol->sendRequested = false;
        protocol->isStream = false;
        protocol->transferOk = false;
        protocol->transferDone = true;
    }
}

// Compares by prefix and without regard to case, so "g4P2" and "G28.1" get the long bound as well.
int Protocol_GCode_Thread::AnswerBoundMs(const QByteArray &line) const
{
    // Homing, dwells and waits for the end of motion answer only once done.
    const QByteArray word = firstWord(line).toUpper();
    static const QList<QByteArray> slow = {"$H", "G28", "G4", "M400", "M109", "M190", "G29"};
    for (const QByteArray &w : slow) {
        if (word.startsWith(w))
            return slowAnswerBoundMs;
    }
    return answerBoundMs;
}

// Ends a command whose next answer is overdue. The bound follows the oldest owed line, and
// TakeAnswer restarts the clock with each answer, so it limits the gap between answers and not the
// whole command. Ready is accepted too, because any reply line moves the state there while the
// command is still open.
void Protocol_GCode_Thread::GiveUpLateAnswer()
{
    if ((state != AwaitingResponse && state != Ready) || !busy || owedAnswers.isEmpty() || !owedSince.isValid())
        return;
    const QByteArray line = owedAnswers.first();
    const bool connectQuery = connectProbeStage == 1;
    const int bound = connectQuery ? connectAnswerBoundMs.load() : AnswerBoundMs(line);
    if (owedSince.elapsed() < bound)
        return;
    // An upload's "line" is its whole payload: the message names its start.
    const QString named = line.size() > 80 ? QString::fromLatin1(line.left(77)) + QStringLiteral("...")
                                            : QString::fromLatin1(line);
    if (connectQuery) {
        // A controller that does not answer its own query is not homed or set up blindly.
        const QString text =
            threadText("The controller did not answer \"%1\" at connect within %2 s: check the device type "
                       "and the baud rate. The connect steps and homing after it were left out.")
                .arg(named)
                .arg(bound / 1000.0);
        Post(text, ProtocolMsgCallback::MsgError);
        Post(text, ProtocolMsgCallback::MsgStatus);
        // Skips stage 1, and with it OnConnect and homing.
        connectProbeStage = 2;
    } else {
        Post(threadText("No answer to \"%1\" within %2 s: the command failed").arg(named).arg(bound / 1000.0),
             ProtocolMsgCallback::MsgError);
    }
    // With the list empty, an answer that arrives later finds nothing owed, and PollReplies then
    // restores the verdict set here.
    owedAnswers.clear();
    statusQueryPending = false;
    protocol->transferOk = false;
    EndCommand();
    state = Ready;
}

// Sorts one reply line and returns true when it acknowledges something: "ok", an error or an
// alarm. The caller's line is changed in place: trimmed, freed of a leading "{...}" part, or
// emptied when it answers a superseded query. The transferOk set here is provisional for commands,
// since TakeAnswer decides once all answers are in.
bool Protocol_GCode_Thread::HandleLine(QByteArray &line, bool echoOk)
{
    stripTrailingSpace(line);
    if (line.isEmpty())
        return false;
    // "{abc}ok" becomes "ok", so the tests below see the answer itself.
    if (line.startsWith('{')) {
        const int close = line.indexOf('}', 1);
        if (close > 0)
            line.remove(0, close + 1);
    }
    // The line is emptied, so neither the caller nor the rest of this treats it as an answer.
    if (surplusStatusAnswers > 0 && line.startsWith('<')) {
        --surplusStatusAnswers;
        dropNextOk = true;
        // The controller answers: the last query is not resent again meanwhile.
        statusQueryPending = false;
        line.clear();
        return false;
    }
    if (dropNextOk && (line.startsWith("ok") || line.startsWith("error"))) {
        dropNextOk = false;
        line.clear();
        return false;
    }
    if (line.startsWith("ok")) {
        protocol->transferOk = true;
        if (echoOk)
            Post(QString::fromLatin1(line), ProtocolMsgCallback::MsgNormal);
        collectReplies = false;
        // "ok:IDLE" gives "IDLE". StreamBuffered keeps waiting after the last line while
        // deviceWorking is set.
        if (xToolDevice && line.size() > 2 && line.at(2) == ':') {
            const QByteArray status = line.mid(3);
            if (status == "WORKING_ONLINE")
                deviceWorking = true;
            else if (status == "IDLE")
                deviceWorking = false;
        }
        return true;
    }
    if (line.startsWith("er") || line.startsWith("AL")) {
        protocol->transferOk = false;
        // While connecting, a locked GRBL answers the wake text with this error. That still proves
        // that a controller is there, so it counts as an answer and no error is shown.
        if (state == Connecting && line == "error:9")
            return true;
        Post(QString::fromLatin1(line), ProtocolMsgCallback::MsgError);
        collectReplies = false;
        ReportError(line);
        return true;
    }

    // "$110=6000.000 (x max rate)" stores 6000 under 110, with the trailing description cut off
    // first. Names that are not numbers, such as "$N0=G54", and lines with a second '=' are passed
    // over. The map is also read through GrblSettings, hence the lock.
    if (line.startsWith('$') && line.contains('=')) {
        const QList<QByteArray> parts = line.mid(1).split('=');
        if (parts.size() == 2) {
            bool ok = false;
            const int id = parts.at(0).toInt(&ok);
            QByteArray value = parts.at(1);
            const int comment = value.indexOf(" (");
            if (comment > 0)
                value.truncate(comment);
            bool valueOk = false;
            const float number = value.toFloat(&valueOk);
            if (ok && valueOk) {
                QMutexLocker locker(&repliesMutex);
                grblSettings[id] = number;
            }
        }
    }
    if (protocol->msgCallback != nullptr)
        Post(QString::fromLatin1(line), ProtocolMsgCallback::MsgNormal);
    if (line.startsWith('<')) {
        ParseStatusReport(line);
        // The report has arrived, so PollReplies no longer resends the query.
        statusQueryPending = false;
    } else if (line.startsWith("X:")) {
        const QString type = protocol->DeviceTypeName();
        if (type == QLatin1String("Marlin") || type == QLatin1String("SnapMaker"))
            ParseStatusReport(line);
    } else if (line.startsWith('[')) {
        // GRBL gets its reset at once. SendPending then reads replies itself until the greeting,
        // so this method can be entered again from within this call. Other controllers only raise
        // a flag.
        if (line == "[MSG:Reset to continue]") {
            if (protocol->IsGrbl()) {
                if (DebugLogging())
                    qDebug() << "issuing reset";
                protocol->SetPendingData(QByteArray(1, '\x18'));
                SendPending();
            } else {
                resetRequired = true;
            }
        } else if (line.startsWith("[xTool")) {
            xToolDevice = true;
        }
    }
    // The closing "ok" or error returned earlier and switched collecting off, so the collected
    // text holds only the lines before it.
    if (collectReplies) {
        QMutexLocker locker(&repliesMutex);
        collectedReplies.append(line);
        collectedReplies.append('\n');
    }
    return false;
}

namespace {

// The greeting of each GRBL build the program drives ("Grbl 1.1h ['$' for help]", FluidNC's
// "Grbl 3.7 [FluidNC …]", "GrblHAL 1.1f ['$' or '$HELP' for help]"): where its version starts,
// or -1 for any other line.
int grblGreetingVersionAt(const QByteArray &line)
{
    // The space in "Grbl " keeps "GrblHAL" out of this test. In "Grbl 1.1h" index 5 is the first
    // digit of the version. Neither result is 0, so callers can test for a value above zero.
    if (line.startsWith("Grbl "))
        return 5;
    if (line.startsWith("GrblHAL "))
        return 8;
    return -1;
}

// GRBL 1.1f and later take M4 dynamic power.
bool grblVersionNewEnough(const QByteArray &v)
{
    // Compares characters, not numbers: "1.1h" passes because 'h' is not below 'f', "1.1e" fails,
    // and "1.2" passes on its third character. Versions outside "1." are judged by the first
    // character, so "3.7" passes and "0.9" does not.
    if (v.startsWith("1.")) {
        if (v.size() < 3)
            return false;
        const char c2 = v.at(2);
        const char c3 = v.size() > 3 ? v.at(3) : '\0';
        return c2 > '1' || (c2 == '1' && c3 >= 'f') || (c2 >= '1' && c3 == '.');
    }
    return !v.isEmpty() && v.at(0) > '1';
}

// No further digit is taken once the value has reached 100000000, so the result stays at or below
// 999999999 and fits a 32-bit int. The flag tells a real 0 from text without digits.
int leadingNumber(const QByteArray &text, int from, bool *any)
{
    int value = 0;
    int i = from;
    while (i < text.size() && text.at(i) >= '0' && text.at(i) <= '9' && value < 100000000) {
        value = value * 10 + (text.at(i) - '0');
        ++i;
    }
    if (any != nullptr)
        *any = i > from;
    return value;
}

} // namespace

// Reads all waiting lines outside a stream. Each goes through HandleLine, then is checked for a
// greeting, matched with the owed answers, and searched for messages that call for action. With
// nothing to read it rests briefly on the port, so the loops that call it need no sleep of their
// own.
void Protocol_GCode_Thread::PollReplies()
{
    if (connection == nullptr)
        return;
    QByteArray line;
    bool readAny = false;
    while (connection->ReadLine(line)) {
        readAny = true;
        stripTrailingSpace(line);
        // An answer owed to nothing must not turn the verdict of the last command.
        const bool okBefore = protocol->transferOk;
        HandleLine(line, true);
        if (line.isEmpty())
            continue;
        const int greetingVersionAt = grblGreetingVersionAt(line);
        // Counted for every greeting, while the block below runs only until the first one of a
        // connection. AwaitResetBanner relies on this count.
        if (greetingVersionAt > 0)
            ++banners;

        if (!bannerSeen) {
            QByteArray name;
            if (xToolDevice && Protocol_GCode_Thread_XTool::ParseModelLine(line, name)) {
                bannerSeen = true;
                protocol->firmwareName = QString::fromLatin1(name);
                // Asked for behind whatever is still owed, so the open command keeps its place in
                // the list.
                if (name.endsWith("S1")) {
                    protocol->SetPendingData("$I\n");
                    SendPending(Owed_After);
                }
            } else if (greetingVersionAt > 0) {
                bannerSeen = true;
                const int bracket = line.indexOf('[');
                // "Grbl 1.1h ['$' for help]" is stored as "Grbl 1.1h".
                protocol->firmwareName =
                    QString::fromLatin1(bracket >= 0 ? line.left(bracket) : line).trimmed();
                if (!grblVersionNewEnough(line.mid(greetingVersionAt)) && protocol->powerMode == 1) {
                    Post(QStringLiteral("Your Grbl may not support Variable Power mode (M4)"),
                         ProtocolMsgCallback::MsgError);
                    Post(QStringLiteral("If your laser does not turn off between cuts,"),
                         ProtocolMsgCallback::MsgError);
                    Post(QStringLiteral("switch to the GRBL-M3 device"),
                         ProtocolMsgCallback::MsgError);
                }
            } else if (line.startsWith("Smoothie")) {
                bannerSeen = true;
                protocol->firmwareName = QStringLiteral("Smoothie");
            }
        }

        // Decides what proves that a controller is listening. Besides "ok", errors and alarms, an
        // xTool line such as "M100 ..." counts, and so does a GRBL greeting that ends in its help
        // hint, since a board that resets when the port opens may send only that.
        const bool answer = line.startsWith("ok") || line.startsWith("er") || line.startsWith("AL")
            || (xToolDevice && line.size() >= 2 && line.at(0) == 'M' && line.at(1) >= '0'
                && line.at(1) <= '9')
            || (greetingVersionAt > 0 && line.endsWith(" for help]"));
        if (answer) {
            controllerAlive = true;
            // False means that nothing was owed, so the change HandleLine made to the verdict is
            // undone.
            if (!TakeAnswer(line))
                protocol->transferOk = okBefore;
        }
        // While connecting, StepRun alone makes the change to Ready, because it has to run the
        // wake cycle. Afterwards any line brings Ready, and busy still marks the command as open.
        if (state != Connecting)
            state = Ready;

        if (line.startsWith('[') || line.startsWith('A')) {
            // The unlock is added behind the open command. An alarm line has already emptied the
            // owed list by now, whereas a bracketed message leaves it as it was.
            if (line == "[MSG:'$H'|'$X' to unlock]" || line == "['$H'|'$X' to unlock]"
                || line == "ALARM:Abort during cycle" || line == "ALARM: Abort during cycle") {
                if (DebugLogging())
                    qDebug() << "issuing unlock";
                protocol->SetPendingData("$X\n");
                SendPending(Owed_After);
            } else if (line.startsWith("[OPT:")) {
                // The buffer size is the number after the second comma: "[OPT:V,15,128]" gives
                // 128. With fewer commas the current size is kept.
                const int first = line.indexOf(',');
                const int second = first >= 0 ? line.indexOf(',', first + 1) : -1;
                if (second >= 0 && second + 1 < line.size()) {
                    bool any = false;
                    const int size = leadingNumber(line, second + 1, &any);
                    // 0 would refuse every job; a huge size overruns the controller's buffer.
                    if (any && size >= kMinBufferSize && size <= kMaxBufferSize) {
                        targetBufferSize = size;
                        Post(QStringLiteral("Target buffer size found"),
                             ProtocolMsgCallback::MsgNormal);
                    } else {
                        Post(threadText("Controller buffer size %1 ignored (outside %2 to %3); "
                                        "keeping %4")
                                 .arg(any ? QString::number(size) : QStringLiteral("?"))
                                 .arg(kMinBufferSize)
                                 .arg(kMaxBufferSize)
                                 .arg(targetBufferSize.load()),
                             ProtocolMsgCallback::MsgError);
                    }
                }
            } else if (line.startsWith("[CLUSTER:")) {
                // The number starts at index 9, right after the colon. A missing or zero value
                // becomes 1, and "[CLUSTER:64]" is limited to 16.
                bool any = false;
                int size = leadingNumber(line, 9, &any);
                if (!any || size < 1)
                    size = 1;
                if (size > 16)
                    size = 16;
                clusterSize = size;
                clusterAnnounced = true;
                Post(QStringLiteral("Cluster size found"), ProtocolMsgCallback::MsgNormal);
            }
        }
    }
    // Counts each look at the port, also one that found nothing.
    ++replyLooks;
    if (!readAny) {
        // Ends at the next reply, so a command's answer is seen at once.
        connection->WaitForInput(5);
        // The query goes out again about every 200 ms until a report arrives. Owed_Resent leaves
        // the owed answer and its clock untouched, so GiveUpLateAnswer still ends the wait in
        // time. The surplus count tells HandleLine how many extra reports to drop.
        if (statusQueryPending && statusQueryTimer.elapsed() > 200
            && protocol->PendingData().size() == 2 && protocol->PendingData().at(0) == '?') {
            ++surplusStatusAnswers;
            SendPending(Owed_Resent);
        }
    }
}

// Lists the lines of a command that will each bring an answer. "G21\\n\\n;x\\nG90\\n" owes two, or
// four if the controller also answers empty lines and comments. An empty list means that the
// command is done once written, and SendPending then ends it at once.
QList<QByteArray> Protocol_GCode_Thread::AnsweredLines(const QByteArray &data)
{
    QList<QByteArray> words;
    // Without a line end the controller has nothing to answer yet: any answer ends it. A file
    // sent to the controller's storage, up to its closing 0x1A, is answered once, at its end.
    if (!data.contains('\n') || data.contains('\x1A')) {
        words.append(firstLine(data));
        return words;
    }
    const bool everyLine = EmptyLinesAnswered();
    const bool fireUnacknowledged = FireLinesUnacknowledged();
    bool onlyFire = true;
    int pos = 0;
    // Only text closed by a line end is counted: "G0\\nG1" owes one answer, because the controller
    // is still waiting for the end of the second line.
    for (int end = data.indexOf('\n'); end >= 0; end = data.indexOf('\n', pos)) {
        const QByteArray line = data.mid(pos, end - pos).trimmed();
        pos = end + 1;
        if (fireUnacknowledged && line.startsWith("fire "))
            continue;
        // Keeps text made up of "fire" lines apart from text with only blank or comment lines: the
        // first owes nothing, the second gets one entry below.
        onlyFire = false;
        if (!everyLine
            && (line.isEmpty() || line.startsWith(';') || line.startsWith('(')
                || isUncountedLine(line, false)))
            continue;
        words.append(line);
    }
    // Only lines such a controller may pass over: its first answer, if any, ends the command.
    if (words.isEmpty() && !onlyFire)
        words.append(firstLine(data));
    return words;
}

// Takes one answer off the owed list and returns false when nothing was owed. For "G21\\nG90\\n",
// an "ok" and then an error empty the list with commandFailed set, so the command fails although
// one line succeeded.
bool Protocol_GCode_Thread::TakeAnswer(const QByteArray &line)
{
    if (owedAnswers.isEmpty())
        return false;
    // Every answer restarts the wait for the next one.
    owedSince.restart();
    if (line.startsWith("ok")) {
        owedAnswers.removeFirst();
    } else if (line.startsWith("er")) {
        commandFailed = true;
        owedAnswers.removeFirst();
    } else if (line.startsWith("AL") || grblGreetingVersionAt(line) > 0) {
        // An alarm stops the controller; its banner says it was reset and dropped the rest.
        commandFailed = true;
        owedAnswers.clear();
    } else {
        // An xTool reply line names its command ("M100 ..."); the "ok" after it is that line's.
        // Lines before it that got no answer of their own never will.
        const QByteArray word = firstWord(line);
        // With M2002 and M100 owed, a reply "M100 ..." drops M2002 from the list and keeps M100
        // until its "ok". A reply that names no owed line changes nothing.
        int at = -1;
        for (int k = 0; k < owedAnswers.size() && at < 0; ++k) {
            if (firstWord(owedAnswers.at(k)) == word)
                at = k;
        }
        if (at < 0)
            return true;
        owedAnswers.erase(owedAnswers.begin(), owedAnswers.begin() + at);
        return true;
    }
    // The verdict is settled only with the last answer and replaces what HandleLine set for each
    // line on the way.
    if (owedAnswers.isEmpty()) {
        protocol->transferOk = !commandFailed;
        EndCommand();
    }
    return true;
}

// Takes all waiting replies of a buffered stream. Answers come in the order of the lines, so each
// acknowledgement frees the oldest length: with 12 and 8 in flight, one "ok" lowers the total from
// 20 to 8. replyCount covers "ok" and error, okCount only "ok". In a buffered stream the caller
// holds streamMutex, because these counters are shared.
void Protocol_GCode_Thread::ReadStreamReplies(QByteArray &line, QList<int> &inFlightLengths,
                                              int &inFlight, int &replyCount, int &okCount)
{
    if (connection == nullptr)
        return;
    while (connection->ReadLine(line)) {
        stripTrailingSpace(line);
        if (line.isEmpty())
            continue;
        bool acknowledged = HandleLine(line, false);
        if (line != "ok") {
            bool halts = false;
            if (line.startsWith("error")) {
                ++replyCount;
                halts = true;
                acknowledged = true;
            } else if (line.startsWith("ALARM:")) {
                halts = true;
            }
            // The hint goes with the halting line, not with every status line after it.
            if (halts) {
                haltedByError = true;
                // okCount is the number of lines accepted so far. The controller buffers lines,
                // hence "on or near".
                if (protocol->msgCallback != nullptr)
                    Post(threadText("On or near line %1:").arg(okCount),
                         ProtocolMsgCallback::MsgDetail);
            }
            if (!acknowledged)
                continue;
        } else {
            ++replyCount;
            ++okCount;
        }
        if (!inFlightLengths.isEmpty()) {
            const int length = inFlightLengths.takeFirst();
            inFlight -= length;
            if (DebugLogging())
                qDebug().noquote() << "R:" << length << "TB:" << inFlight << "OK:" << okCount
                                   << "RC:" << replyCount;
        }
    }
}

// Returns the number of the first line that could not fit, counted from 1, or -1. It skips the
// same lines SendNextLine does not count, so the two must stay in step.
int Protocol_GCode_Thread::FindOversizedLine(const QByteArray &job, int bufferSize,
                                             QByteArray &line)
{
    const bool fireUnacknowledged = FireLinesUnacknowledged();
    int lineNumber = 1;
    int pos = 0;
    const int n = job.size();
    while (pos < n) {
        const int end = lineEnd(job, pos);
        int start = pos;
        while (start < end && (job.at(start) == ' ' || job.at(start) == '\t'))
            ++start;
        if (start < end && job.at(start) != ';') {
            const QByteArray text = job.mid(start, end - start);
            // The added line end counts, and SendNextLine needs a total strictly below the size.
            // With a buffer of 128, a line of 126 characters passes and one of 127 is refused.
            if (!isUncountedLine(text, fireUnacknowledged) && text.size() + 1 >= bufferSize) {
                line = text;
                return lineNumber;
            }
        }
        // A CR and LF pair is one line end; taken as two, it would double the line numbers shown
        // to the user.
        if (end < n && job.at(end) == '\r' && end + 1 < n && job.at(end + 1) == '\n')
            pos = end + 2;
        else
            pos = end + 1;
        ++lineNumber;
    }
    return -1;
}

// The fields of a status report: "<Idle|MPos:…|…>", or the older form without bars, whose one
// field starts at the first position word.
QStringList Protocol_GCode_Thread::StatusFields(const QByteArray &line)
{
    // "<Idle|MPos:0,0,0|FS:0,0>" gives three fields. "<Idle,MPos:0,0,0>" gives the single field
    // "MPos:0,0,0", without the state word. A report with neither bars nor a position gives an
    // empty list.
    QString text = QString::fromLatin1(line);
    if (text.startsWith(QLatin1Char('<')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('>')))
        text.chop(1);
    QStringList fields;
    if (text.contains(QLatin1Char('|'))) {
        fields = text.split(QLatin1Char('|'));
    } else {
        int at = text.indexOf(QLatin1String("mpos:"), 0, Qt::CaseInsensitive);
        if (at < 0)
            at = text.indexOf(QLatin1String("wpos:"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            fields << text.mid(at);
    }
    return fields;
}

// Shared start of both stream kinds. It claims the link and clears the request flag, so the same
// request is not taken up twice.
void Protocol_GCode_Thread::BeginStream()
{
    connection = protocol->connection;
    // The stream counts its own answers; none left from a command counts against it.
    owedAnswers.clear();
    busy = true;
    protocol->transferOk = false;
    protocol->sendRequested = false;
    protocol->transferDone = false;
    progress = 0.0f;
    estimatedSeconds = protocol->streamEstimate.load();
}

// The state of a buffered stream, shared by the stream thread and the port's input listener
// under streamMutex.
struct Protocol_GCode_Thread::BufferedStream
{
    QByteArray job;
    int length = 0;
    // Offset of the first job byte not yet dealt with; it moves past comments as well as sent
    // lines.
    int pos = 0;
    int bufferSize = 0;
    // Sum of the entries in lengths: bytes sent that the controller has not yet acknowledged. The
    // two have to change together.
    int inFlight = 0;
    QList<int> lengths;
    // Counts every line written, while countedLines leaves out those that bring no answer. Only
    // the latter can be compared with the reply counts.
    int linesSent = 0;
    int countedLines = 0;
    int okCount = 0;
    int replyCount = 0;
    bool fireUnacknowledged = false;
    // State of the laser as the job lines last set it. The off command sent for a pause does not
    // change it, so that the resume knows what to restore.
    bool laserIsOn = false;
    bool paused = false;
    QByteArray laserOff;
    QByteArray laserOn;
    QByteArray replyLine;
};

// Deals with at most one line of the job and must be called with streamMutex held. Blocked means
// that the line has to wait for room, or that no line is left; a comment is consumed without being
// sent.
Protocol_GCode_Thread::SendStep Protocol_GCode_Thread::SendNextLine(BufferedStream &s)
{
    const QByteArray &job = s.job;
    while (s.pos < s.length && isSpace(job.at(s.pos)))
        ++s.pos;
    const int end = lineEnd(job, s.pos);
    // Includes the line end that is added on sending, so "G1 X10" counts as 7. A length of 1 means
    // an empty line or the end of the job, which is why the tests below ask for more than 1 before
    // they read a character.
    const int L = end - s.pos + 1;
    const bool isComment = L > 1 && job.at(s.pos) == ';';
    const bool isSetting = L > 1 && job.at(s.pos) == '$';
    if (isComment) {
        const QByteArray text = job.mid(s.pos, end - s.pos);
        // Layer comments go to the status line without their "; ", which shows the user which
        // layer is being sent.
        if (L > 8 && text.startsWith("; Layer "))
            Post(QString::fromLatin1(text.mid(2)), ProtocolMsgCallback::MsgStatus);
        s.pos = end;
        return SendStep_Comment;
    }
    // Settings lines go out only into an empty buffer: the controller does not take them by
    // character counting.
    if (!(L > 1 && s.inFlight + L < s.bufferSize && (!isSetting || s.inFlight == 0)))
        return SendStep_Blocked;
    QByteArray text = job.mid(s.pos, end - s.pos);
    const bool counted = !isUncountedLine(text, s.fireUnacknowledged);
    text.append('\n');
    Write(text, true);
    // The line end is already attached, so a command text that ends in one can match. Off is
    // tested first and wins if a line holds both. Without an off text the laser is taken as off,
    // and a pause then sends no laser command.
    if (s.laserOff.isEmpty() || text.contains(s.laserOff))
        s.laserIsOn = false;
    else if (s.laserOn.isEmpty() || text.contains(s.laserOn))
        s.laserIsOn = true;
    // Uncounted lines are written all the same, but they must not enter the list: no reply would
    // ever remove them, and the stream would wait for them at the end.
    if (counted) {
        s.lengths.append(L);
        s.inFlight += L;
        ++s.countedLines;
    }
    ++s.linesSent;
    if (DebugLogging())
        qDebug().noquote() << "S:" << L << "TB:" << s.inFlight << "LC:" << s.linesSent << "OK:" << s.okCount
                           << "RC:" << s.replyCount;
    progress = s.length > 0 ? float(end) / float(s.length) : 1.0f;
    s.pos = end;
    return SendStep_Sent;
}

void Protocol_GCode_Thread::TopUpStream()
{
    // A reply has just been stored: take it and refill the controller's buffer on the thread
    // that read it. While the stream thread holds the state it is in a round, which takes the
    // reply itself; waiting for it could hold up the port's thread behind a full send buffer.
    std::unique_lock<std::mutex> lock(streamMutex, std::try_to_lock);
    // No active stream means that the job has ended or not yet begun, and the reply is left for
    // the normal reading.
    if (!lock.owns_lock() || !activeStream)
        return;
    BufferedStream &s = *activeStream;
    // Replies are taken before sending, so that the room they free can be used at once.
    ReadStreamReplies(s.replyLine, s.lengths, s.inFlight, s.replyCount, s.okCount);
    // Repeats the stop conditions of the main loop, since this can run on another thread while
    // that loop waits. Comments do not end the loop; a blocked line does.
    while (!pauseRequested && !s.paused && !stopRequested && !haltedByError && !abortRequested
           && s.countedLines >= s.replyCount && s.pos < s.length && SendNextLine(s) != SendStep_Blocked) {
    }
}

// Sends a job by character counting: lines go out as long as the unacknowledged bytes stay below
// the controller's buffer size, which keeps its planner fed without overrunning it. This thread
// and the port's listener share the work through the state in BufferedStream.
void Protocol_GCode_Thread::StreamBuffered()
{
    BeginStream();

    const QByteArray pauseText = protocol->PauseCommand();
    const QByteArray resumeText = protocol->ResumeCommand();
    BufferedStream s;
    s.laserOff = protocol->ToolCommand(false, true);
    s.laserOn = protocol->ToolCommand(true, true);
    // Room for the pause, resume and laser commands together. A pause begins only once this much
    // is free, so that its commands do not overrun the buffer.
    const int reserve = pauseText.size() + resumeText.size() + s.laserOff.size() + s.laserOn.size();
    s.fireUnacknowledged = FireLinesUnacknowledged();
    const int b = targetBufferSize;
    s.bufferSize = b;
    float elapsedBeforePause = 0.0f;
    s.job = protocol->PendingData();
    s.length = s.job.size();
    s.replyLine.reserve(64);

    // Common end for a refused and a finished job. On an abort, stopping is raised before busy
    // drops, so the link does not look idle before StepRun has sent the abort commands.
    auto finish = [&](bool ok) {
        AllowSystemSleep(true);
        pauseRequested = false;
        progress = 1.0f;
        protocol->transferOk = ok;
        elapsedSeconds = -1.0f;
        remainingSeconds = -1.0f;
        estimatedSeconds = 0.0f;
        if (abortRequested)
            stopping = true;
        EndCommand();
    };

    // A counted line as long as the controller's buffer could never be sent: the stream would
    // wait for room for ever. Refuse the job before anything goes out.
    QByteArray oversized;
    const int badLine = FindOversizedLine(s.job, b, oversized);
    if (badLine > 0) {
        Post(threadText("Line %1 is longer than the controller's buffer of %2 bytes: %3")
                 .arg(badLine)
                 .arg(b)
                 .arg(QString::fromLatin1(oversized.left(80))),
             ProtocolMsgCallback::MsgError);
        Post(threadText("Job halted"), ProtocolMsgCallback::MsgError);
        finish(false);
        return;
    }

    connection->Flush();
    AllowSystemSleep(false);
    QElapsedTimer timer;
    timer.start();
    elapsedSeconds = 0.0f;
    bool lost = false;
    {
        // The state is published before the listener is installed, so that the first callback
        // finds it.
        std::lock_guard<std::mutex> lock(streamMutex);
        activeStream = &s;
    }
    // With a listener a reply is acted on by the thread that reads it, this one or the port's.
    connection->SetInputListener([this] { TopUpStream(); });

    // Held for a whole round and given up only around the wait, which is when the port's thread
    // may top up the buffer. The loop also stays while bytes are in flight, so it outlasts the
    // last line sent.
    std::unique_lock<std::mutex> lock(streamMutex);
    while (!stopRequested && !haltedByError && !abortRequested && (s.pos < s.length || s.inFlight > 0)) {
        if (!connection->IsOpen()) {
            lost = true;
            break;
        }
        if (!pauseRequested && !s.paused) {
            elapsedSeconds = float(timer.elapsed()) / 1000.0f + elapsedBeforePause;
            if (estimatedSeconds != 0.0f)
                remainingSeconds = estimatedSeconds - elapsedSeconds;
        }
        echoToConsole = protocol->echoToConsole;
        {
            // The queue is swapped out under its lock and written afterwards, so a slow port does
            // not hold up QueueRealtime. These bytes are not counted, because the controller takes
            // them out of the stream directly.
            QByteArray realtime;
            {
                QMutexLocker locker(&realtimeMutex);
                realtime.swap(realtimeQueue);
            }
            if (!realtime.isEmpty())
                Write(realtime, false);
        }

        // Waiting for room in the controller's buffer ends as soon as a reply arrives, so the
        // buffer is topped up at once instead of after a fixed rest. No job line goes out while
        // paused, nor after a resume before the laser is back on.
        const bool wait = pauseRequested || s.paused || s.inFlight >= b || SendNextLine(s) == SendStep_Blocked;

        if (pauseRequested && !s.paused && s.inFlight + reserve < b) {
            // The off text is only a substitute for a missing pause text. It is an ordinary line
            // that gets an answer, so it is counted like one; the pause text is not.
            if (!s.laserOff.isEmpty() && s.laserIsOn && pauseText.isEmpty()) {
                Write(s.laserOff, true);
                s.lengths.append(s.laserOff.size());
                s.inFlight += s.laserOff.size();
                ++s.linesSent;
                ++s.countedLines;
            }
            if (!pauseText.isEmpty())
                Write(pauseText, true);
            s.paused = true;
            // The time so far is put aside and the timer restarts on resume. 40 s of work, a pause
            // of 15 s and 5 s more therefore show as 45 s.
            elapsedBeforePause = elapsedSeconds;
        }
        if (!pauseRequested && s.paused) {
            if (!resumeText.isEmpty())
                Write(resumeText, true);
            if (!s.laserOn.isEmpty() && s.laserIsOn && resumeText.isEmpty()) {
                Write(s.laserOn, true);
                s.lengths.append(s.laserOn.size());
                s.inFlight += s.laserOn.size();
                ++s.linesSent;
                ++s.countedLines;
            }
            s.paused = false;
            timer.restart();
        }

        ReadStreamReplies(s.replyLine, s.lengths, s.inFlight, s.replyCount, s.okCount);
        // More replies than counted lines means that the count no longer matches the controller,
        // and the free room can no longer be trusted.
        if (s.countedLines < s.replyCount)
            break;
        if (wait && (s.pos < s.length || s.inFlight > 0)) {
            lock.unlock();
            connection->WaitForInput(1);
            lock.lock();
        }
    }
    lock.unlock();
    // The lock is released and the listener removed before the pointer is cleared under the lock.
    // The state is a local variable, so no callback may reach it after this method returns.
    connection->SetInputListener({});
    {
        std::lock_guard<std::mutex> guard(streamMutex);
        activeStream = nullptr;
    }

    const float seconds = float(timer.elapsed()) / 1000.0f;
    if (DebugLogging()) {
        if (!haltedByError && !abortRequested && seconds > 0.0f)
            qDebug().noquote() << s.length << "bytes in" << seconds << "seconds,"
                               << float(s.length) / seconds << "avg bytes per second";
        qDebug().noquote() << s.linesSent << "lines @" << (seconds > 0.0f ? s.linesSent / seconds : 0.0f)
                           << "avg lines per second";
    }

    // Collects answers still outstanding after the loop, and for an xTool also waits until it
    // reports that it is idle.
    while ((deviceWorking || s.inFlight > 0) && connection->IsOpen() && !abortRequested
           && !haltedByError && !stopRequested) {
        ReadStreamReplies(s.replyLine, s.lengths, s.inFlight, s.replyCount, s.okCount);
        connection->WaitForInput(1);
    }
    // After a halt the lines already in flight still get their answers; taken here, they
    // cannot pass for the answer of the next command.
    if (haltedByError && !stopRequested) {
        QElapsedTimer settle;
        settle.start();
        // Limited to one second, because a halted controller may not answer all the lines it was
        // sent.
        while (s.inFlight > 0 && connection->IsOpen() && settle.elapsed() < 1000) {
            ReadStreamReplies(s.replyLine, s.lengths, s.inFlight, s.replyCount, s.okCount);
            connection->WaitForInput(1);
        }
    }
    if (!connection->IsOpen() && (s.pos < s.length || s.inFlight > 0))
        lost = true;

    elapsedSeconds = float(timer.elapsed()) / 1000.0f + elapsedBeforePause;
    // Success needs the whole job sent, nothing in flight and an "ok" for each counted line. An
    // error reply raises replyCount but not okCount, so it cannot pass as success.
    const StreamEnd end = ClassifyStreamEnd(s.pos >= s.length && s.inFlight == 0 && s.countedLines == s.okCount,
                                            abortRequested || stopRequested, haltedByError, lost);
    // Reported before finish, which resets the elapsed time to -1.
    ReportStreamEnd(end, elapsedSeconds, false);
    finish(end == StreamEnd_Completed);
}

// Sends one line and waits for its answer before the next, so no buffer size matters here. Pauses
// and stops take effect between lines.
void Protocol_GCode_Thread::StreamSynchronous()
{
    BeginStream();

    const QByteArray pauseText = protocol->PauseCommand();
    const QByteArray resumeText = protocol->ResumeCommand();
    const QByteArray laserOff = protocol->ToolCommand(false, true);
    const QByteArray laserOn = protocol->ToolCommand(true, true);
    bool laserIsOn = false;

    QByteArray stale;
    // Reads away old replies; an "ok" left over from before would otherwise acknowledge the first
    // line and put each later answer one line off.
    while (connection->IsOpen() && !haltedByError && !abortRequested && !stopRequested
           && connection->ReadLine(stale)) {
    }

    AllowSystemSleep(false);
    QElapsedTimer timer;
    timer.start();
    elapsedSeconds = 0.0f;
    bool paused = false;
    float beforePause = 0.0f;
    int lineIndex = 0;
    const QByteArray job = protocol->PendingData();
    const int length = job.size();
    int pos = 0;

    if (!haltedByError && !abortRequested && !stopRequested) {
        while (pos < length) {
            if (!connection->IsOpen())
                break;
            if (!pauseRequested && !paused) {
                echoToConsole = protocol->echoToConsole;
                elapsedSeconds = float(timer.elapsed()) / 1000.0f + beforePause;
                // Without an estimate there is no remaining time to show.
                if (estimatedSeconds != 0.0f)
                    remainingSeconds = estimatedSeconds - elapsedSeconds;
                while (pos < length && isSpace(job.at(pos)))
                    ++pos;
                const int end = lineEnd(job, pos);
                // Blank and comment lines are not sent, since waiting for their answer could block
                // the job, but lineIndex below still counts them.
                if (end > pos && job.at(pos) != ';') {
                    QByteArray text = job.mid(pos, end - pos);
                    text.append('\n');
                    Write(text, true);
                    if (laserOff.isEmpty() || text.contains(laserOff))
                        laserIsOn = false;
                    else if (laserOn.isEmpty() || text.contains(laserOn))
                        laserIsOn = true;
                    progress = length > 0 ? float(end) / float(length) : 1.0f;
                    WaitForAck(lineIndex);
                }
                pos = end;
                ++lineIndex;
            } else {
                msleep(1);
            }
            if (pauseRequested && !paused) {
                // As in the buffered stream, the off text replaces a missing pause text and
                // laserIsOn is kept for the resume. Its answer is awaited here, so that it is not
                // taken for that of the next job line.
                if (!laserOff.isEmpty() && laserIsOn && pauseText.isEmpty()) {
                    Write(laserOff, true);
                    WaitForAck(lineIndex);
                }
                if (!pauseText.isEmpty())
                    Write(pauseText, true);
                paused = true;
                beforePause = elapsedSeconds;
            }
            if (!pauseRequested && paused) {
                if (!resumeText.isEmpty())
                    Write(resumeText, true);
                if (!laserOn.isEmpty() && laserIsOn && resumeText.isEmpty()) {
                    Write(laserOn, true);
                    WaitForAck(lineIndex);
                }
                paused = false;
                timer.restart();
            }
            // Tested after each line, so that nothing more is sent once a wait has ended early.
            if (abortRequested || haltedByError || stopRequested)
                break;
        }
    }

    elapsedSeconds = float(timer.elapsed()) / 1000.0f + beforePause;
    if (DebugLogging())
        qDebug().noquote() << lineIndex << "lines in" << elapsedSeconds.load() << "seconds";
    // The last line's answer is not counted here: a port that closed at the end leaves it
    // unknown, and an unknown end is not reported as a success.
    const bool lost = !connection->IsOpen();
    const StreamEnd end = ClassifyStreamEnd(pos >= length && !lost, abortRequested || stopRequested,
                                            haltedByError, lost);
    ReportStreamEnd(end, elapsedSeconds, true);
    AllowSystemSleep(true);
    pauseRequested = false;
    progress = 1.0f;
    protocol->transferOk = end == StreamEnd_Completed;
    elapsedSeconds = -1.0f;
    remainingSeconds = -1.0f;
    estimatedSeconds = 0.0f;
    // Raised before the link is released, so that it does not look idle before the abort commands.
    if (abortRequested)
        stopping = true;
    EndCommand();
}

// Returns at "ok", at an error or alarm, or when the stream is stopped or the port closes; the
// caller tells these apart by the flags. There is no time limit, since a controller with a full
// planner may answer only after a long move. Other lines, such as status reports, are handled and
// passed over.
void Protocol_GCode_Thread::WaitForAck(int lineIndex)
{
    QByteArray line;
    int idle = 0;
    for (;;) {
        if (connection == nullptr || !connection->IsOpen() || haltedByError || abortRequested
            || stopRequested)
            return;
        if (!connection->ReadLine(line)) {
            // Yield first so that an answer is taken at once; then rest a little.
            if (++idle < 1000)
                yieldCurrentThread();
            else
                usleep(200);
            continue;
        }
        idle = 0;
        stripTrailingSpace(line);
        if (line.isEmpty())
            continue;
        HandleLine(line, false);
        // Matches by prefix, so an xTool answer such as "ok:IDLE" is accepted too.
        if (line.startsWith("ok"))
            return;
        if (line.startsWith("error") || line.startsWith("ALARM:")) {
            haltedByError = true;
            Post(QString::asprintf("On or near line %d:", lineIndex), ProtocolMsgCallback::MsgDetail);
            return;
        }
    }
}

// Returns a copy made under the lock, so the caller can read it while new settings arrive.
QMap<int, float> Protocol_GCode_Thread::GrblSettings() const
{
    QMutexLocker locker(&repliesMutex);
    return grblSettings;
}

// Also a copy. Before the closing "ok" or error it holds only the lines received so far.
QByteArray Protocol_GCode_Thread::CollectedReplies() const
{
    QMutexLocker locker(&repliesMutex);
    return collectedReplies;
}

// The old text is cleared before collecting is switched on; the other way round, a line arriving
// in between would be lost.
void Protocol_GCode_Thread::StartCollecting()
{
    {
        QMutexLocker locker(&repliesMutex);
        collectedReplies.clear();
    }
    collectReplies = true;
}

// Only queues the byte. StepRun sends it between jobs and the buffered stream loop during one,
// each on the stream thread, so it does not cut into a line being written.
void Protocol_GCode_Thread::QueueRealtime(char byte)
{
    QMutexLocker locker(&realtimeMutex);
    realtimeQueue.append(byte);
}

// Swapping empties the queue in the same locked step, so each byte is taken once and one queued
// meanwhile waits for the next call.
QByteArray Protocol_GCode_Thread::TakeRealtime()
{
    QMutexLocker locker(&realtimeMutex);
    QByteArray bytes;
    bytes.swap(realtimeQueue);
    return bytes;
}

// Does nothing here. HandleLine has already shown the line and ends the resending of the query
// itself.
void Protocol_GCode_Thread::ParseStatusReport(QByteArray line)
{
    Q_UNUSED(line)
}

// Does nothing here; HandleLine has posted the error text before this call.
void Protocol_GCode_Thread::ReportError(QByteArray line)
{
    Q_UNUSED(line)
}

// False means that "fire" lines are counted like any other. The answer feeds the owed list, the
// length check and the stream's counting, so it must not change during a transfer.
bool Protocol_GCode_Thread::FireLinesUnacknowledged()
{
    return false;
}

// False leaves blank and comment lines out of the owed answers. With true, AnsweredLines expects a
// reply to each of them.
bool Protocol_GCode_Thread::EmptyLinesAnswered()
{
    return false;
}

#pragma once

#include "Protocol.h"

#include <QMutex>

#include <atomic>
#include <functional>

class CutSetting;
class Protocol_GCode_Thread;
struct GCodeValue;

// Common base of the protocols that stream text G-code over a serial or TCP transport: the
// settings the output code uses, the streaming thread and the answers the whole family shares.
class Protocol_GCode_Base : public Protocol
{
    Q_OBJECT

public:
    Protocol_GCode_Base();
    ~Protocol_GCode_Base() override;

    bool GetTCPPort(quint16 &port) override;
    bool IsGCodeBased() override;
    bool StreamsGCode() override;
    void SetAxisMapping(bool swapXY, bool negativeWorkspace) override;
    bool UsesDTR() override;
    bool FindsPortItself() override;
    bool SupportsUserOrigin() override;
    bool SupportsGoToOrigin() override;
    bool ClearUserOrigin() override;
    bool SetUserFinish() override;
    bool GetUserOrigin(float &x, float &y) override;
    bool SupportsFinishPosition() override;
    bool SupportsZ() override;
    bool GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter) override;
    bool SetRotarySettings(bool enabled, int axis, float steps, float diameter) override;
    bool GetRotaryEnabled(bool &enabled) override;
    bool SetRotaryEnabled(bool enabled) override;
    bool CanJogAAxis() override;
    bool SupportsMaterialHeight() override;
    bool SupportsSkipWhite() override;
    bool HasConsole() override;
    bool SupportsStartEndDelays() override;
    bool SupportsOverscan() override;
    bool SupportsG0Overscan() override;
    bool SupportsOutlineFrame() override;
    bool IsConnected() override;
    bool IsBusy() override;
    bool ReportsMotion() override;
    float JobProgress() override;
    float JobElapsedTime() override;
    float JobRemainingTime() override;
    bool MachineState() override;
    bool HasWorkOffset() override;
    std::array<float, 12> StatusPositions() override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    bool SendRawCommand(const QByteArray &command, bool waitForReply) override;
    bool FocusZ(float value) override;
    bool SupportsContinuousFrame() override;
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool MoveX(float x, float speed, float powerPct, bool absolute) override;
    bool MoveY(float y, float speed, float powerPct, bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;
    bool MoveTo(float x, float y, float speed, float powerPct, bool absolute) override;
    bool Jog(char axis, float direction, float speed) override;
    bool StopJog(char axis, float direction) override;
    bool Home(float speed) override;
    QString JobFileType() override;
    QStringList JobFileFilters() override;
    void SetEstimatedJobTime(float seconds) override;
    int SendJob(const QByteArray &job, int option, bool asCommands) override;
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                      bool scramble) override;

    // The dialect's command texts; empty means no command.
    virtual QByteArray HomeCommand();
    virtual QByteArray AbortCommand();
    virtual QByteArray ToolCommand(bool on, bool dynamicAllowed);
    virtual QByteArray PowerModeCommand();
    virtual QByteArray AirAssistCommand(bool on, const CutSetting *setting);
    virtual QByteArray FocusCommand();
    virtual QByteArray PauseCommand();
    virtual QByteArray ResumeCommand();
    virtual QByteArray JobEndCommand(int originMode);
    virtual bool SupportsJogCommand();
    bool SupportsGrblJog() override { return SupportsJogCommand(); }
    virtual void OnConnect();

    // The X/Y move of MoveTo, MoveX and MoveY: an axis that is not asked for is not written,
    // so a move of one axis never drives the other to 0.
    virtual bool MoveAxes(bool withX, float x, bool withY, float y, float speed, float powerPct,
                          bool absolute);
    // Moves are refused while a job runs or no controller is there.
    bool CanSendMove();
    // The power a move or frame may fire at: 0 to 100 percent; anything not above 0 is off.
    static float MovePower(float powerPct);
    // The S value that stands for 100 percent in moves and frames.
    float MoveSScale();
    // "G21 " or, in inch display units, "G20 "; sets the coordinate decimals (3 or 4).
    void AppendUnitWord(QByteArray &out);
    // The GRBL jog forms of the moves: clamped to the bed, never a power word.
    bool SendJogMoveXY(bool withX, float x, bool withY, float y, float speed, bool absolute);
    bool SendJogMoveZA(bool withZ, float z, bool withA, float a, float speed, bool absolute);
    // Whether the moves go out as GRBL jog commands.
    bool UsesJogMoves();
    // Writes the command to the debug log when debug logging is on.
    static void LogCommand(const QByteArray &command);

    // The rotary output state of a job or frame; reset after the frame.
    void SetRotaryState(const JobParameters &params);
    void ResetRotaryState();
    // While set, the writers never switch the laser on: a frame or move without power.
    bool laserLocked = false;

    // Sends the position query; on an answer the current X and Y become the user origin.
    bool StoreUserOrigin(const QByteArray &query);

    // Before a job on a controller that speaks GRBL: reads "$$" when this connection has not
    // seen its laser mode ($32), then asks when laser mode is off or unknown or $30 differs
    // from the S value for 100 %. False when the user declines; true unasked while the machine
    // is busy or gone, as the job is then refused for that.
    bool ConfirmGrblJob();
    // One command through the transfer mailbox; with wait the controller's verdict.
    bool SendCommand(const QByteArray &command, bool wait);
    // Streams the lines one at a time, whatever the transfer mode.
    bool QueueCommand(const QByteArray &lines) override;
    void SetConsoleEcho(bool on) override { echoToConsole = on; }

    // Appends value with at most decimals decimals, trailing zeros dropped; answers the value
    // as written, so positions follow what the machine was told.
    float FormatNumber(float value, int decimals, QByteArray &out) const;
    QByteArray Number(float value, int decimals) const;
    // The power word for a power in percent on a scale of fullScale for 100 %: the percent is
    // held to 0..100 (anything not a number is 0), so no setting or plan can write a negative
    // power or one past the controller's maximum.
    static float PowerWordValue(float powerPct, float fullScale);
    float SWordValue(float powerPct) const { return PowerWordValue(powerPct, sScale); }
    // A feed in mm/s held to the range the cut settings editors offer; not a number gives the
    // slowest, so a broken speed never becomes a negative or unreadable F word.
    static float FeedWordMmS(float speedMmS);
    // A pause of the cut settings (milliseconds) as the dialect's dwell word takes it:
    // milliseconds, or seconds. Every dwell and pulse of the family goes through here, so the
    // unit is decided once; a negative or non-finite pause is no pause.
    static float DwellWordValue(float milliseconds, bool inMilliseconds);
    // The decimals of that word: whole milliseconds, or seconds to 0.1 ms.
    static int DwellWordDecimals(bool inMilliseconds) { return inMilliseconds ? 0 : 4; }
    // Raster power clustering: takes the segment from last to target into the open cluster.
    bool AddToCluster(int &count, float values[], float step[2], const float target[2],
                      const float last[2], float power) const;
    void WriteCluster(int kind, const float end[2], int count, const float values[],
                      QByteArray &out, bool rapidForBlank);
    // The motion word of a rapid (0) or a cut (1); with modal motion only when it changes.
    // compact leaves out the blank after it.
    void WriteMotionWord(int motion, QByteArray &out, bool compact = false);

    // Readers of a template value vector for the output code.
    static float SpeedValue(const QVector<GCodeValue> &values);
    static float YValue(const QVector<GCodeValue> &values, bool forced);
    static float ZValue(const QVector<GCodeValue> &values, bool forced);

    QByteArray axisLetters = "XYZAB";
    int powerMode = 1;
    float sScale = 1.0f;
    bool homeOnConnect = true;
    bool wakeWithNewline = false;
    std::atomic<bool> echoToConsole{false};
    bool enableUserFinish = true;
    bool skipWhite = false;
    bool useG0ForOverscan = false;
    bool skipWhiteNoSpeed = false;
    bool clustering = false;
    bool optimizeZ = false;
    bool enableGrblJCommand = false;
    bool forceSValueOutput = false;
    float skipWhiteSpeed = 0.0f; // mm/s
    float userOriginX = 0.0f;
    float userOriginY = 0.0f;
    float userFinishX = 0.0f;
    float userFinishY = 0.0f;
    std::atomic<int> transferMode{0};
    int baudRate = 115200;
    bool enableDTR = false;
    bool useHardwareFlow = false;
    int targetBufferSize = 128; // bytes the controller may hold unacknowledged
    bool swapXY = false;
    bool negativeWorkspace = false;
    char xLetter = 'X';
    char yLetter = 'Y';
    float signFactor = 1.0f;
    Protocol_GCode_Thread *streamThread = nullptr; // owned
    // The transfer mailbox: one command or job at a time; sendRequested is set last. The data
    // is read and written by two threads, so only through these two.
    void SetPendingData(const QByteArray &data);
    QByteArray PendingData() const;
    std::atomic<bool> sendRequested{false};
    std::atomic<bool> isStream{false};
    std::atomic<bool> transferDone{true};
    std::atomic<bool> transferOk{false};
    std::atomic<bool> jobStream{false};
    std::atomic<bool> hasWorkOffset{false};
    // The state word of the last status report had the head moving or holding moves.
    std::atomic<bool> reportedMotion{false};
    QString firmwareName;
    // Last reported position X Y Z A, and work offset, machine and work position.
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float statusPositions[12] = {};
    // Replies that set the position, counted by the reply parsers: a query is answered only by
    // one that came after it, not by an "ok" alone.
    std::atomic<unsigned> positionReports{0};
    // Sends the position query and waits for the controller's answer with a position in it.
    bool QueryFreshPosition(const QByteArray &query);
    int coordinateDecimals = 3;
    int powerDecimals = 1;
    // Output flags of the dialects that drop leading zeros and keep motion words modal.
    bool dropLeadingZeros = false;
    bool modalMotion = false;
    float estimatedJobTime = 0.0f; // s
    // The estimate of the stream handed to the thread; each estimate belongs to one job, so a
    // later command block or machine file is not timed against it.
    std::atomic<float> streamEstimate{0.0f};
    char rotaryLetter = 'Y';
    float rotaryScale = 1.0f;
    // The feed of a rotary 'A' cut that keeps the surface at the layer speed: u the X distance
    // (mm), r the rotary distance (axis units).
    float RotaryFeed(float u, float r) const;

    // Output state of one job generation.
    bool constantPower = false; // forceConstantPower of the layer being written
    bool rotaryOn = false;
    float rotaryCircumference = 0.0f;
    bool relativeMode = false;
    bool zRelative = false;
    double currentX = 0.0;
    double currentY = 0.0;
    double currentZ = 0.0;
    float originX = 0.0f;
    float originY = 0.0f;
    float originZ = 0.0f;
    int motionState = -1; // 0 after a rapid, 1 after a cut
    float lastFeed = -1.0f;  // mm/s
    float lastPower = -1.0f; // percent
    float currentSpeed = 0.0f;
    float currentPower = 0.0f;
    int outputClusterSize = 8;

private:
    QByteArray pendingData; // guarded by pendingMutex
    mutable QMutex pendingMutex;

protected:
    // The read of the settings shared by the classic protocols and their flavours.
    void LoadClassicSettings();
    // Answers of a few classes re-read from the profile on every call.
    float ProfilePowerScale();
    void StoreProfilePowerScale(float sValueFor100Pct);
    int ProfileBaudRate();
    // A device setting that counts only when it is a JSON true.
    bool ProfileBoolSetting(const char *key) const;
    void StoreProfileBaudRate(int baud);
    void StopThread();
    // Start of the streaming protocols: settings, then the one thread create makes, started
    // at high priority; false without a transport or a thread.
    bool StartStreaming(const std::function<Protocol_GCode_Thread *()> &create);
    // Binds a transport that carries text lines; a serial one gets the profile's baud rate
    // (and its DTR line with withDTR). The transport is opened at once.
    void AttachTextTransport(Connection *newConnection, bool withDTR);
    // Binds a transport that needs no set-up of ours and opens it at once.
    void OpenTransport(Connection *newConnection);
    // The wait for the previous request; false when it did not finish in about a second.
    bool WaitForPrevious(bool whileConnected);
};

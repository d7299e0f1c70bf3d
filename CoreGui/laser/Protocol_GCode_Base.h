#pragma once

#include "Protocol.h"

#include <atomic>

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
    void SetAxisOptions(bool swapXY, bool negativeWorkspace) override;
    bool UsesDTR() override;
    bool FindsPortItself() override;
    bool SupportsUserOrigin() override;
    bool SupportsGoToOrigin() override;
    bool ClearUserOrigin() override;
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
    float JobProgress() override;
    float JobElapsedTime() override;
    float JobRemainingTime() override;
    bool SupportsContinuousFrame() override;
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool MoveX(float x, float speed, float powerPct, bool absolute) override;
    bool MoveY(float y, float speed, float powerPct, bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;
    bool Home(float speed) override;
    QString JobFileType() override;
    QStringList JobFileFilters() override;
    void SetEstimatedJobTime(float seconds) override;
    int SendJob(const QByteArray &job, int option, bool asCommands) override;
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                      bool scramble) override;

    // Readers of a template value vector for the output code.
    static float SpeedValue(const QVector<GCodeValue> &values);
    static float YValue(const QVector<GCodeValue> &values, bool forced);
    static float ZValue(const QVector<GCodeValue> &values, bool forced);

    QByteArray axisLetters = "XYZAB";
    int powerMode = 1;
    float sScale = 1.0f;
    bool homeOnStartup = true;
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
    int transferMode = 0;
    int baudRate = 115200;
    bool enableDTR = false;
    bool useHardwareFlow = false;
    int targetBufferSize = 128; // bytes the controller may hold unacknowledged
    bool swapXY = false;
    bool negativeWorkspace = false;
    char xLetter = 'X';
    char yLetter = 'Y';
    float signFactor = 1.0f;
    Protocol_GCode_Thread *thread = nullptr; // owned
    QByteArray pendingCommand;
    std::atomic<bool> commandPending = false;
    std::atomic<bool> queuedOnly = false;
    std::atomic<bool> commandDone = true;
    std::atomic<bool> replyOk = false;
    int coordinateDecimals = 3;
    int powerDecimals = 1;
    // Output flags of the dialects that drop leading zeros and keep motion words modal.
    bool dropLeadingZeros = false;
    bool modalMotion = false;
    float estimatedJobTime = 0.0f; // s
    char rotaryLetter = 'Y';
    float rotaryScale = 1.0f;

protected:
    // The read of the settings shared by the classic protocols and their flavours.
    void LoadClassicSettings();
    // Answers of a few classes re-read from the profile on every call.
    float ProfilePowerScale();
    void StoreProfilePowerScale(float sValueFor100Pct);
    int ProfileBaudRate();
    void StoreProfileBaudRate(int baud);
    void StopThread();
};

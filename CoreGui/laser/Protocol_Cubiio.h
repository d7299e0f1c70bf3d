#pragma once

#include "Protocol_GCode.h"

class Connection_HTTP_Sync;
class ProtocolCubiioWorker;
class QThread;

// Cubiio 2 machines, reached over HTTP: a job is stored on the machine as a G-code file and run
// there. Every request goes through the worker in its own thread; there is no command stream.
class Protocol_Cubiio : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_Cubiio();
    ~Protocol_Cubiio() override;

    QString DeviceTypeName() override;
    bool GetTCPPort(quint16 &port) override;
    void SetConnection(Connection *newConnection) override;
    bool Start() override;
    // Jobs are uploaded as files over HTTP.
    bool StreamsGCode() override;
    bool SupportsStartFrom() override;
    bool SupportsUserOrigin() override;
    bool SupportsFinishPosition() override;
    bool DefaultRelativeZOnly() override;
    bool SupportsRotary() override;
    bool GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter) override;
    bool SetRotarySettings(bool enabled, int axis, float steps, float diameter) override;
    bool GetRotaryEnabled(bool &enabled) override;
    bool SetRotaryEnabled(bool enabled) override;
    bool SupportsJogCommand() override;
    bool HasFileStorage() override;
    bool HasConsole() override;

    bool IsConnected() override;
    bool IsBusy() override;
    bool CanSend() override;
    float JobProgress() override;
    float JobElapsedTime() override;
    bool MachineState() override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    bool Home(float speed) override;
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool MoveTo(float x, float y, float speed, float powerPct, bool absolute) override;
    bool MoveAxes(bool withX, float x, bool withY, float y, float speed, float powerPct,
                  bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;
    bool MoveU(float u, float speed, float powerPct, bool absolute) override;
    bool MoveToXYZ(float x, float y, float z, float speedXY, float speedZ, float powerPct,
                   bool absolute) override;
    bool Jog(char axis, float direction, float speed) override;
    bool StopJog(char axis, float direction) override;
    bool FocusZ(float value) override;
    bool SendRawCommand(const QByteArray &command, bool waitForReply) override;
    bool SetUserOrigin() override;
    bool SetUserFinish() override;
    bool ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed, float powerPct,
                   bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params, float speed,
                        float powerPct, bool keepLaserOn, bool wait) override;

    QString JobFileType() override;
    QStringList JobFileFilters() override;
    int SendJob(const QByteArray &job, int option, bool asCommands) override;
    int UploadFile(const QByteArray &data, bool scrambled, bool runAfter) override;
    bool ListFiles(QVector<FileEntry> &files, bool withTimes) override;
    bool RunFileByName(const QByteArray &name) override;
    bool DeleteFileByName(const QByteArray &name) override;
    bool DeleteAllFiles() override;

    QByteArray HomeCommand() override;
    QByteArray AbortCommand() override;
    QByteArray ToolCommand(bool on, bool dynamicAllowed) override;
    Protocol_GCode_Thread *CreateThread() override;

    // The file an upload is stored under: the project's remembered job name, else the project
    // file's base name with ".txt", else DefaultFileName.
    QByteArray UploadName() const;
    static constexpr const char *DefaultFileName = "zentrel.txt";
    // How long a state request may take before the operation gives up, ms.
    static constexpr int RequestWaitMs = 1000;

    Connection_HTTP_Sync *httpConnection = nullptr; // not owned
    QThread *workerThread = nullptr;                // child of the protocol
    ProtocolCubiioWorker *worker = nullptr;         // released by the thread's finished signal

signals:
    void positionDataNeeded();
    void homeMachine();
    void moveNeeded(float mmX, float mmY, float speed, float power, bool fromOrigin);
    void pauseMachine();
    void resumeMachine();
    void stopMachine();
    void uploadFile(QByteArray filename, const QByteArray &fileData);
    void executeFile(QByteArray filename);
    void deleteFile(QByteArray filename);
    void deleteAllFiles();
    void getFiles(bool getExtraInfo);

private:
    bool WorkerPresent() const;
    // Stores the file and, with run, starts it; the transfer result.
    int StoreFile(const QByteArray &filename, const QByteArray &data, bool run);
    bool ExecuteStored(const QByteArray &name);
    // The head position as the user origin or, with asFinish, as the finish position.
    bool StoreHeadPosition(bool asFinish);
};

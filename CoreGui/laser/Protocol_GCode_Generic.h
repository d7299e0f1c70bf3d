/*
 * Declares a device protocol that hooks into the shared G-code base by overriding its queries,
 * command texts, movement calls and job output. The command methods return text as byte arrays,
 * while the Write methods take the output array by reference, so one array passes through a whole
 * job. GenerateCuts and GenerateJob are the entry points for job output, and the smaller Write
 * methods cover its moves, dwells and pulses. Two sets of values are held side by side, one for
 * jobs and one for immediate commands.
 */
#pragma once

#include "GCodeProfileConfig.h"
#include "GCodeValue.h"
#include "Protocol_GCode_Base.h"

#include <QChar>

class GCodeBlocks;
class GCodeProfiles;
class PathShape;
class Shape;

// The "Custom GCode" device: every command comes from the user-editable templates of a built-in
// flavour, overlaid by the device's own blocks.
class Protocol_GCode_Generic : public Protocol_GCode_Base
{
    Q_OBJECT

public:
    Protocol_GCode_Generic();
    ~Protocol_GCode_Generic() override;

    // The communication thread compares this name with "Marlin" and "SnapMaker" to decide whether
    // a reply that starts with "X:" is parsed as a position report.
    QString DeviceTypeName() override;
    void SetConnection(Connection *newConnection) override;
    void SetDeviceProfile(DeviceProfile *newProfile) override;
    void LoadDeviceSettings() override;
    bool Start() override;
    bool AllowsComms() override;
    bool HasConsole() override;
    // Decides what the communication thread sends at connect: true brings the "$I" query and, if
    // so configured, a bare newline as the wake text.
    bool IsGrbl() override;
    int SendJob(const QByteArray &job, int option, bool asCommands) override;
    bool HasGenericGCodeConfig() override;
    bool HasBaudRateChoice() override;
    int GetBaudRate() override;
    void SetBaudRate(int baud) override;
    bool SupportsAutoFocus() override;
    bool SupportsConstantPowerOption() override;
    bool SupportsCutThrough() override;
    bool UsesSValue() override;
    float PowerScale() override;
    void SetPowerScale(float sValueFor100Pct) override;
    bool CanFire() override;
    bool SupportsContinuousFrame() override;
    bool CanJogContinuousXY() override;
    bool CanJogContinuousZ() override;
    bool CanJogContinuousA() override;
    void SetEstimatedJobTime(float seconds) override;
    bool IsQuietError(const QString &line) override;
    bool SendRawCommand(const QByteArray &command, bool waitForReply) override;

    // Commands, each one block expanded with cleared command values; empty when undefined.
    QByteArray BuildNamedCommand(const QString &name);
    // Sent after connecting when homeOnConnect is set; an empty text skips homing.
    QByteArray HomeCommand() override;
    // Sent after an aborted stream. The thread leaves it out when it is empty, because an empty
    // command would still wait for an answer.
    QByteArray AbortCommand() override;
    // The stream code asks for the off and the on text with dynamicAllowed true and searches each
    // job line for them to learn whether the laser is on. A job that switches the laser with a
    // different text is not recognised by that search.
    QByteArray ToolCommand(bool on, bool dynamicAllowed) override;
    QByteArray AirAssistCommand(bool on, const CutSetting *setting) override;
    QByteArray FocusCommand() override;
    // With an empty pause text, the stream thread pauses by sending the off text of ToolCommand if
    // the laser was on; an empty resume text brings the on text in the same way.
    QByteArray PauseCommand() override;
    QByteArray ResumeCommand() override;
    QByteArray FireCommand(float powerPct) override;
    QByteArray FireOffCommand() override;
    QByteArray JobEndCommand(int originMode) override;
    bool SupportsJogCommand() override;
    // Run by the communication thread once the connect query is over, and before the homing
    // command.
    void OnConnect() override;
    bool ProbeZ() override;
    float ZProbeOffset() override;

    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool MoveAxes(bool withX, float x, bool withY, float y, float speed, float powerPct,
                  bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;
    bool MoveU(float u, float speed, float powerPct, bool absolute) override;
    bool MoveToXYZ(float x, float y, float z, float speedXY, float speedZ, float powerPct,
                   bool absolute) override;
    bool Home(float speed) override;
    bool ZeroAxis(int axis) override;
    bool SetUserOrigin() override;
    bool ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed, float powerPct,
                   bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params, float speed,
                        float powerPct, bool keepLaserOn, bool wait) override;

    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                      bool scramble) override;
    bool GenerateJob(const QVector<Shape *> &shapes, const JobParameters &params, QByteArray &out);
    void WriteJobStart(const QVector<Shape *> &shapes, int originMode, QByteArray &out);
    void WriteJobEnd(const QVector<Shape *> &shapes, int originMode, QByteArray &out);
    // kind 0 rapid, 1 cut; target in plan millimetres, -1e26 for an axis not given.
    void WriteMove(int kind, const float target[2], QByteArray &out, bool withZ, float z,
                   bool force);
    // kind 1 burn, 0 blank; always relative.
    void WriteRasterMove(int kind, const float target[2], QByteArray &out, bool rapidForBlank,
                         bool imageLayer);
    void WriteZMove(float z, QByteArray &out);
    void WriteDwell(float milliseconds, QByteArray &out);
    void WritePulse(float powerPct, float milliseconds, QByteArray &out);

    // The template-related settings of the device profile.
    void LoadBlockSettings();
    // Stores the user's block texts; texts equal to a block's default are not kept.
    void SetBlocks(const QVariantMap &userBlocks) override;
    QString FlavorName(int index) const override;
    QString FlavorTitle(int index) const override;
    int GCodeFlavor() override;
    QVariantMap UserBlocks() override;
    Protocol_GCode_Thread *CreateThread();

    // The type is only forward-declared here, so code that deletes or uses it, the destructor
    // included, must see the full definition.
    GCodeBlocks *blocks = nullptr; // owned
    GCodeValues jobValues;
    GCodeValues immediateValues;
    QChar commentOpen = QLatin1Char(';');
    // Null by default, which matches the default ';': such a comment ends with its line and needs
    // no closing mark.
    QChar commentClose;
    bool suppressComments = false;
    GCodeProfileConfig profileConfig;
    bool supportsContinuousJogXY = false;
    bool supportsContinuousJogZ = false;
    bool supportsContinuousJogA = false;
    bool dwellIsMilliseconds = false;
    bool toolStateIsAutomatic = false;
    GCodeProfiles *profiles = nullptr; // owned
    bool variableLaserPower = true;

private:
    void SelectFlavor();
    // The move block of a command with cleared values: x, y, z and a as given, speed and
    // power for a cut.
    void AppendMoveBlock(QByteArray &out, float speed, float power);
    // A command with power needs a way to switch the laser off again.
    bool PowerAllowed(float power);
    bool SendMove(const QByteArray &command);
    // The three references carry state from one shape to the next, so the same variables must be
    // passed for all shapes of a job, in job order.
    void WriteShape(PathShape *path, int shapeIndex, const JobParameters &params,
                    QByteArray &out, const void *&lastSetting, const void *&lastComment,
                    int &lastCommentPass, bool lastShape);
    void WriteRasterPass(PathShape *path, int startPrim, float floor, float span,
                         bool imageLayer, QByteArray &out);

    bool enableZ = false;
    bool relativeZOnly = false;
    float zSign = 1.0f;
    float zStart = 0.0f;
    bool enableQPulse = false;
    bool kivlaserMachine = false;
};

#pragma once

#include "Protocol_GCode.h"

// xTool machines: a G-code firmware with its own motor, fan, air, homing and focus commands, a
// status word in its "ok" replies and a model name that picks the homing command.
class Protocol_XTool : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_XTool();

    QString DeviceTypeName() override;
    void SetConnection(Connection *newConnection) override;
    void LoadDeviceSettings() override;
    bool IsXTool() override;
    bool SupportsContinuousFrame() override;
    bool CanFire() override;
    bool CanJogAAxis() override;
    bool SupportsMaterialHeight() override;
    bool EmitsProgramEnd() override;

    bool IsBusy() override;
    bool Pause() override;
    bool Stop() override;
    bool SetUserOrigin() override;
    bool MoveAxes(bool withX, float x, bool withY, float y, float speed, float powerPct,
                  bool absolute) override;
    bool MoveToXYZ(float x, float y, float z, float speedXY, float speedZ, float powerPct,
                   bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;
    bool MoveU(float u, float speed, float powerPct, bool absolute) override;

    QByteArray FireCommand(float powerPct) override;
    QByteArray FireOffCommand() override;
    QByteArray HomeCommand() override;
    QByteArray AbortCommand() override;
    QByteArray ToolCommand(bool on, bool dynamicAllowed) override;
    QByteArray AirAssistCommand(bool on, const CutSetting *setting) override;
    QByteArray FocusCommand() override;
    QByteArray JobEndCommand(int originMode) override;
    Protocol_GCode_Thread *CreateThread() override;

    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                      bool scramble) override;
    void WriteJobStart(const QVector<Shape *> &shapes, int originMode, QByteArray &out) override;
    void WriteJobEnd(const QVector<Shape *> &shapes, int originMode, QByteArray &out) override;
    void WriteVectorMove(int kind, const float target[2], QByteArray &out, bool withZ, float z,
                         bool force) override;
    void WriteRasterMove(int kind, const float target[2], QByteArray &out,
                         bool rapidForBlank) override;
    bool ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed, float powerPct,
                   bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params, float speed,
                        float powerPct, bool keepLaserOn, bool wait) override;

    // The start commands of a job for the origin mode; sets the units and the relative mode.
    QByteArray JobStartCommand(int originMode);

private:
    // "G21" (3 coordinate decimals) or "G20" (4) and a line end.
    void AppendUnitsLine(QByteArray &out);
    // A feed of speed mm/s in the display units per minute.
    void AppendFeed(float speed, QByteArray &out);
    void AppendSValue(float powerPct, QByteArray &out);
    // The second axis letter of the output: the rotary letter while rotary output is on.
    char SecondAxisLetter() const;
    // The move of the rotary axis by the process offset around the job body.
    void AppendRotaryOffset(float sign, QByteArray &out);
    // The single-axis move after the units line in out: axis word and value, feed and power of a
    // cut, then absolute mode again and, with power, the fire command.
    bool SendAxisMove(QByteArray out, const char *axisWord, float value, float speed,
                      float powerPct, bool absolute);
    bool TraceXToolFrame(const QVector<Point2> &outline, const JobParameters &params, float speed,
                         float powerPct, bool keepLaserOn, bool wait, bool tight);
    // One move line of X and Y: a cut with feed and power when speed is not 0, else a rapid.
    void AppendXYMoveLine(bool withX, float x, bool withY, float y, float speed, float power,
                          QByteArray &out);
};

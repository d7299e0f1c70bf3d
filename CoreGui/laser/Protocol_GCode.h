#pragma once

#include "Protocol_GCode_Base.h"

#include <QVector>

class PathShape;
class Rect2;
class Shape;

// The classic G-code protocol: fixed dialect commands, the job writers of the plain dialect,
// the settings read shared by its flavours and a streaming thread chosen by each flavour.
class Protocol_GCode : public Protocol_GCode_Base
{
    Q_OBJECT

public:
    Protocol_GCode();

    void LoadDeviceSettings() override;
    bool Start() override;
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                      bool scramble) override;
    // The job text for the plan's output shapes, in their order; always true.
    bool GenerateJob(const QVector<Shape *> &shapes, const JobParameters &params, QByteArray &out);

    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool MoveAxes(bool withX, float x, bool withY, float y, float speed, float powerPct,
                  bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;
    bool MoveU(float u, float speed, float powerPct, bool absolute) override;
    bool MoveToXYZ(float x, float y, float z, float speedXY, float speedZ, float powerPct,
                   bool absolute) override;
    bool Home(float speed) override;
    bool SetUserOrigin() override;
    bool ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed, float powerPct,
                   bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params, float speed,
                        float powerPct, bool keepLaserOn, bool wait) override;
    // Polls until the head rests within tolerance of the point; false on a lost connection or
    // after timeoutMs.
    bool WaitForPosition(const Point2 &point, float tolerance, int timeoutMs);

    QByteArray HomeCommand() override;
    QByteArray PowerModeCommand() override;
    QByteArray JobEndCommand(int originMode) override;

    virtual bool EmitsProgramEnd();
    virtual bool DwellInMilliseconds();
    virtual QByteArray PositionQueryCommand();
    // A new, not started streaming thread of the flavour.
    virtual Protocol_GCode_Thread *CreateThread() = 0;
    virtual void WriteJobStart(const QVector<Shape *> &shapes, int originMode, QByteArray &out);
    virtual void WriteJobEnd(const QVector<Shape *> &shapes, int originMode, QByteArray &out);
    // kind 0 rapid, 1 cut; target in plan millimetres.
    virtual void WriteVectorMove(int kind, const float target[2], QByteArray &out, bool withZ,
                                 float z, bool force);
    void WriteZMove(float z, QByteArray &out);
    // What a Z move does first: the laser goes off while it moves.
    virtual void WriteLaserOffForZ(QByteArray &out);
    // Whether an absolute Z target is where the head already is.
    virtual bool AtZ(double z) const;
    // kind 1 burn, 0 blank; always relative.
    virtual void WriteRasterMove(int kind, const float target[2], QByteArray &out,
                                 bool rapidForBlank);
    virtual void WritePulse(float powerPct, float milliseconds, QByteArray &out);
    // kind 1 on, 0 off.
    virtual void WritePowerChange(int kind, QByteArray &out, bool force);

protected:
    // The trace of a frame through the job writers; the outline is closed back to its first
    // point.
    bool TraceFrame(const QVector<Point2> &outline, const JobParameters &params, float speed,
                    float powerPct, bool keepLaserOn, bool wait);
    // The X/Y part of a classic move, up to its line break.
    void WriteMoveXY(bool withX, float x, bool withY, float y, float speed, float power,
                     bool absolute, QByteArray &out);
    // What follows every classic move: absolute mode, the program end of the dialect and,
    // with power, the fire command that keeps the laser on after the move.
    void FinishMove(float power, QByteArray &out);
    bool SendMoveCommand(const QByteArray &command);

    // Dwell of the start and end delays.
    void WriteDwell(float milliseconds, QByteArray &out);
    // "G4 P" and the pause in the dialect's dwell unit, without the line end.
    void AppendDwellWord(float milliseconds, QByteArray &out);
    void WriteShape(PathShape *path, int shapeIndex, const JobParameters &params, QByteArray &out,
                    const void *&lastSetting, const void *&lastComment, int &lastCommentPass,
                    bool lastShape);
    void WriteVectorPass(PathShape *path, int startPrim, bool reversed, float floor, float span,
                         QByteArray &out);
    void WriteOvercut(PathShape *path, float distance, float floor, float span, QByteArray &out);
    void WriteRasterPass(PathShape *path, int startPrim, bool clustered, float floor, float span,
                         QByteArray &out);
    // The Kivlaser 2 and Pro always have a Z axis, moved in both directions and absolutely.
    void StoreKivlaserZAxis();
    // The SnapMaker file header; answers where the line count goes.
    int WriteSnapMakerHeader(const QVector<Shape *> &shapes, const Rect2 &bounds, QByteArray &out);

    bool enableZ = false;
    float zSign = 1.0f;
    float zStart = 0.0f;
    float jobOriginX = 0.0f;
    float jobOriginY = 0.0f;
    bool kivlaserMachine = false;
    // Raster lines of this job are clustered (the profile asks and the controller takes them).
    bool clusterLines = false;
    // The CanCam form of the moves: motion words without a blank, no S words, the laser
    // switched by tool commands, wider tolerances.
    bool compactMoves = false;
};

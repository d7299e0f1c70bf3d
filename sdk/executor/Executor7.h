#pragma once

#include "Executor.h"
#include "laser/SisdPara.h"

#include <array>
#include <cstdint>
#include <optional>

struct AxisClearParam;
struct AxisConfigParam;
struct AxisEnableParam;
struct AxisLinkageParam;
struct AxisMoveParam;
struct AxisMoveZeroParam;
struct AxisStopParam;
struct FlyParam;
struct GalvoParam;

// The executor of board protocol 1 (protocol version 7): list commands carry their length in
// byte 2 and go through the queue; immediate commands are 12-byte data-form commands whose
// answer holds the board's status at offset 2. Port masks and levels, mark input, offline I/O
// and parameters and the heartbeat counter travel low byte first, every other field big-endian.
class EXECUTOR_API Executor7 : public Executor
{
public:
    Executor7();
    ~Executor7() override;

    void sendRedSignal(bool on) override;
    bool setRedSignal(bool on) override;
    void sendLenPara(const LmcParam &lmc, bool red, MarkType markType) override;
    void sendPreionFPS(const LaserParam &laser) override;
    void sendLightOnDelay(const PenParam &pen) override;
    void sendMOSignal(bool on, std::uint16_t delay) override;
    void sendAPSignal(bool on) override;
    // freq in kHz.
    void sendPRRSignal(LaserType type, float freq, double ratio) override;
    void sendFiberPower(LaserType type, double freq, double width, std::uint16_t power, std::uint16_t extra) override;
    void sendPWMSignal(const LaserParam &laser, double freq, double width, bool rampFlag, bool bit3) override;
    void sendPWM2Signal(const LaserParam &laser, double freq, double width, bool unused, bool bit3) override;
    void sendDASignal(std::uint16_t percent, bool a, bool b) override;
    void sendDA2Signal(std::uint16_t percent, bool a, bool b) override;
    void sendMOPALaser(LaserType type, std::uint16_t pulse) override;
    void sendLaserEffectTime(std::uint16_t time) override;
    // us: microseconds.
    void sendDelayTime(std::uint32_t us) override;
    std::uint32_t sendMoveToAbs(Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay) override;
    std::uint32_t sendMoveToRel(Point2dConcept<int> d, std::uint16_t steps, std::uint16_t delay) override;
    std::uint32_t sendLineToAbs(Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay) override;
    std::uint32_t sendLineToRel(Point2dConcept<int> d, std::uint16_t steps, std::uint16_t delay) override;
    void sendMovePulse(AxisID axis, bool homing, bool signalLevel, std::uint32_t pulses, bool reverse,
                       float startSpeed, float runSpeed, std::uint16_t accMs) override;
    bool sendAxisMovePulse(const ExtAxisParArray &axes, std::vector<int> pulses, std::vector<bool> reverse) override;
    bool sendAxisMovePulse(const ExtAxisPar &axis, int pulses, bool reverse) override;

protected:
    bool getDevType(BOARD_TYPE &type, BOARD_TYPE_SUB &subType, DevSysInfo &info) override;
    bool getDevHardID(DevSysInfo &info) override;

public:
    BoardMode getBoardMode() override;
    bool setBootMode() override;
    bool setAppMode() override;
    bool getDevHeartState(std::uint16_t &counter, bool &alive) override;
    bool getDevState(DevBaseState &state, bool refresh) override;
    bool getDevExtState(DevExtState &ext, bool refresh) override;
    bool getAxisStates(const std::vector<AxisSetting> &axes, std::vector<AxisState> &states,
                       bool withPosition) override;
    bool setResetCount() override;
    void sendCountOnce() override;
    bool setClearCache() override;
    bool setReset() override;
    bool setReady() override;
    bool setRun() override;
    bool setPauseMark() override;
    bool setResumeMark() override;
    bool setDevOffline() override;
    bool setDevOnline() override;
    void sendMarkInport(std::uint32_t a, std::uint32_t b, std::uint16_t c, bool flag) override;
    bool setGpoPar(GpoPar gpo) override;
    void sendGpoPar(GpoPar gpo) override;
    bool setOutPortStateAll(std::uint32_t mask, std::uint32_t levels) override;
    void sendOutPortStateAll(std::uint32_t mask, std::uint32_t levels) override;
    bool setOutPortState(std::uint32_t port, bool level, std::uint32_t time) override;
    void sendOutPortState(std::uint32_t port, bool level, std::uint32_t time) override;
    void sendHardwareBlock(std::uint32_t port, bool on) override;
    bool setSoftTiggerMark() override;
    bool getUserRamInfo(std::uint32_t &start, std::uint32_t &size) override;
    bool writeUserData(const std::uint8_t *data, std::uint32_t len) override;
    bool getUserDataSize(std::uint32_t &size) override;
    bool readUserData(std::uint8_t *buf, std::uint32_t len) override;
    bool setEepromData(std::uint16_t addr, const std::uint8_t *data, std::uint16_t len) override;
    bool getEepromData(std::uint16_t addr, std::uint8_t *buf, std::uint16_t len) override;

protected:
    bool setEepromDataSize(std::uint32_t size, std::uint32_t check) override;

public:
    bool getOfflineRamSize(std::uint32_t &size) override;
    void sendOfflineParam(std::vector<OfflineParam> docs) override;
    void sendOfflineBlock(std::uint16_t a, std::uint32_t b, bool flag) override;
    void sendOfflineStopIo(std::uint32_t a, std::uint32_t b) override;
    void sendOfflineWarnIo(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) override;
    void sendSramBack() override;
    bool setOfflineClearFile(std::uint32_t addr) override;

protected:
    void modifyOfflineAddr(QrxCmd *cmd, std::vector<std::uint32_t> addrs) override;
    bool setOfflineWriteOnePage(std::uint16_t pages, std::uint16_t page, std::uint32_t addr, std::uint8_t *data,
                                std::uint16_t len) override;
    bool getOfflineCmdSize(std::uint32_t &size) override;

public:
    // The operations of protocol 1 alone, after the shared table.
    virtual void sendDA1SISD(DASISDPara p);
    virtual void sendDA2SISD(DASISDPara p);
    virtual void sendPWM1SISD(PWMSISDPara p);
    virtual void sendPWM2SISD(PWMSISDPara p);
    virtual void sendPowerSISD(PowerSISDPara p);
    virtual void sendStartFlyMark(bool on);
    virtual void sendBoundaryLength(std::uint32_t len);
    virtual void sendEncoderParam(const FlyParam &fly);
    virtual void sendTriggerParam(const FlyParam &fly);
    virtual bool setWatchDog(bool on, std::uint16_t time);
    virtual void sendGalvoBoxParam(GalvoParam galvo);
    virtual void sendGalvoEquiScaleParam(GalvoParam galvo);
    virtual void sendDelayDistanceClear();
    // Millimetres.
    virtual void sendDelayDistanceWait(float a, float b);
    virtual void sendDelayTimeClear();
    // Milliseconds.
    virtual void sendDelayTimeWait(std::uint32_t ms);
    virtual void sendBitmapMode(bool on);
    // At most 80 levels; only whether each is non-zero reaches the board.
    virtual void sendBitmapLight(const std::uint8_t *levels, std::uint8_t count);
    virtual void sendMotionAxisSetPar(AxisSetting s);
    virtual void sendMotionAxisJoinMove(AxisSetting s, int distance, std::uint32_t u1, std::uint32_t u2,
                                        std::uint32_t u3, std::uint32_t u4, bool reverse);
    virtual void sendMotionAxisAloneMove(AxisSetting s, int distance, std::uint32_t u1, std::uint32_t u2,
                                         std::uint32_t u3, std::uint32_t u4, bool reverse);
    virtual void sendMotionAxisRcvFlag(bool on);
    virtual void sendMotionAxisJoinEnergy(std::uint32_t e1, std::uint32_t e2, std::uint32_t e3, std::uint8_t b,
                                          std::uint32_t e4);
    virtual void sendMotionAxisRunFlag(bool f0, bool f1, std::uint8_t n);
    virtual void sendAxisLinkageXYZR(AxisMoveParam x, AxisMoveParam y, AxisMoveParam z, AxisMoveParam r);
    virtual void sendAxisLinkageABCD(AxisMoveParam a, AxisMoveParam b, AxisMoveParam c, AxisMoveParam d);
    virtual void sendAxisLinkageParam(AxisLinkageParam p);
    virtual bool getAxisStatesEx(const std::vector<AxisSetting> &axes, std::vector<AxisState> &states,
                                 bool withPosition);
    virtual bool setClearAxisPulse(AxisClearParam p);
    virtual bool setHandwheelParam(bool on, std::uint32_t value);
    virtual void sendAxisLinkageXYZRToZero(AxisMoveZeroParam x, AxisMoveZeroParam y, AxisMoveZeroParam z,
                                           AxisMoveZeroParam r);
    virtual void sendAxisLinkageABCDToZero(AxisMoveZeroParam a, AxisMoveZeroParam b, AxisMoveZeroParam c,
                                           AxisMoveZeroParam d);
    virtual void sendAxisLinkageToZeroTime(std::uint32_t t);
    virtual bool setAxisLinkageStopParam(AxisStopParam p);
    virtual bool setAxisLinkageStop();
    virtual bool setAxisConfig(AxisConfigParam p);
    virtual bool setEnableAxis(AxisEnableParam p);
    virtual void sendEnableAxis(AxisEnableParam p);
    virtual bool setSwitchSweepChannel(bool on);
    // Exchanges raw bytes (at most 1460 each way); the number of answer bytes copied to out,
    // -1 when nothing was exchanged.
    virtual int setDataTransmit(std::uint8_t *data, std::uint16_t len, bool flag, std::uint8_t *out,
                                std::uint16_t outLen);

protected:
    // One command for axes 0 and 1; false, nothing queued, when a homing axis has no zero switch.
    virtual bool sendAxis_03A0(const ExtAxisPar pars[2], double pulses[2], bool reverse[2]);

public:
    virtual void sendAxis_03B1(int axis, std::uint32_t value, bool flag, bool useX, bool bit7, Point2dConcept<int> p,
                               std::uint32_t u);
    virtual bool setLedStatus(std::uint8_t v);
    virtual bool setGpiFilter(std::uint32_t port, std::uint32_t value);

protected:
    // A list command of `len` bytes in all, zero after the code and length; the caller queues it.
    static QrxCmd *listCommand(std::uint16_t code, int len);
    // The immediate exchange: true when the board answered with at least `need` bytes and,
    // with `checkStatus`, accepted the command (status byte 0).
    bool exchange(QrxCmd &cmd, std::uint8_t reply[256], int need, bool checkStatus);
    // A command answered by its status only: accepted by the board, or sent and answered
    // whatever the status.
    bool accepted(QrxCmd &cmd);
    bool delivered(QrxCmd &cmd);
    bool exchangeValue(std::uint16_t code, std::uint16_t value);
    // The board type code from the identity bytes; 0x1579 and 0x1700 swap port value halves.
    std::uint16_t boardCode() const;

    // Device units per millimetre of the scan field, as the last sendLenPara set it.
    double bitsPerMm = 546.0;
    std::optional<std::array<std::uint8_t, 9>> boardIdentity;

private:
    std::uint32_t sendMove(std::uint16_t code, Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay,
                           bool relative);
    void sendSignalLevel(std::uint16_t code, std::uint16_t percent, bool a, bool b);
    void sendSisd16(std::uint16_t code, std::uint16_t v0, std::uint16_t v1, std::uint16_t v2, bool flag);
    void sendSisd32(std::uint16_t code, const PWMSISDPara &p);
    void sendAxisMove(std::uint16_t code, const AxisSetting &s, int distance, std::uint32_t u1, std::uint32_t u2,
                      std::uint32_t u3, std::uint32_t u4, bool reverse);
    void sendLinkage(std::uint16_t code, const AxisMoveParam group[4]);
    void sendLinkageToZero(std::uint16_t code, const AxisMoveZeroParam group[4]);
    // Runs the three extra homing passes on the slots selected in `which`.
    bool preciseHoming(ExtAxisPar slots[2], double pulses[2], bool reverse[2], const bool which[2]);
    void fillGpo(QrxCmd &cmd, const GpoPar &gpo) const;
};

/*
 * Implements the Executor interface for one kind of board by building commands from numeric codes
 * and either listing them or exchanging them and decoding the reply. Status queries store what
 * they decode in inherited members such as baseState, extState and axisStates, then copy it to the
 * caller; where a query takes a refresh flag, false returns the stored copy without asking the
 * board. getDevType turns the board's version bytes into a sub-type and capability flags, the kind
 * of values by which setSPIMode and getOfflineCmdSize later choose their behaviour. The protected
 * overrides and private helpers hold steps that the public calls share.
 */
#pragma once

#include "Executor.h"

// The executor of board protocol 0 (protocol version 5): every command is a 12-byte data-form
// command; list commands go through the queue, immediate ones are exchanged at once.
class EXECUTOR_API Executor5 : public Executor
{
public:
    Executor5();
    ~Executor5() override;

    void sendRedSignal(bool on) override;
    bool setRedSignal(bool on) override;
    void sendLenPara(const LmcParam &lmc, bool red, MarkType markType) override;
    void sendPortPara(const IOParam &io) override;
    void sendCO2PreionFPS(const LaserParam &laser, float freq) override;
    void sendPreionFPS(const LaserParam &laser) override;
    void sendLightOnDelay(const PenParam &pen) override;
    void sendMOSignal(bool on, std::uint16_t time) override;
    void sendSpiPower(std::uint16_t a, std::uint16_t b, std::uint8_t c, std::uint8_t d, bool e) override;
    void sendFiberPower(LaserType type, double freq, double width, std::uint16_t power, std::uint16_t extra) override;
    void sendDASignal(std::uint16_t value, bool a, bool b) override;
    void sendMOPALaser(LaserType type, std::uint16_t pulse) override;
    // Acts only on sub-type 11 and reports success at once for the others. A complete run sleeps
    // twice for 200 ms, so the caller is blocked for at least 400 ms.
    bool setSPIMode(std::uint8_t mode) override;
    void sendDelayTime(std::uint32_t time) override;
    std::uint32_t sendMoveToAbs(Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay) override;
    std::uint32_t sendMoveToRel(Point2dConcept<int> d, std::uint16_t steps, std::uint16_t delay) override;
    std::uint32_t sendLineToAbs(Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay) override;
    std::uint32_t sendLineToRel(Point2dConcept<int> d, std::uint16_t steps, std::uint16_t delay) override;
    void sendMovePulse(AxisID axis, bool homing, bool signalLevel, std::uint32_t pulses, bool reverse,
                       float startSpeed, float runSpeed, std::uint16_t accMs) override;
    bool sendAxisMovePulse(const ExtAxisParArray &axes, std::vector<int> pulses, std::vector<bool> reverse) override;
    bool sendAxisMovePulse(const ExtAxisPar &axis, int pulses, bool reverse) override;

protected:
    // info must arrive with its capability flags cleared, because they are only ever raised here.
    // A true result means that the board answered, not that subType was written: an unlisted
    // version leaves it alone.
    bool getDevType(BOARD_TYPE &type, BOARD_TYPE_SUB &subType, DevSysInfo &info) override;
    bool getDevHardID(DevSysInfo &info) override;

public:
    BoardMode getBoardMode() override;
    bool setBootMode() override;
    bool setAppMode() override;
    bool getDevHeartState(std::uint16_t &heart, bool &alive) override;
    // state is filled even when the call fails, then holding the last decoded values with
    // stateValid false, so check the result or that flag before using the rest.
    bool getDevState(DevBaseState &state, bool refresh) override;
    // The axisBusy entries in ext are decoded by getDevState, not by this query, so refresh the
    // base state first when they must be current.
    bool getDevExtState(DevExtState &ext, bool refresh) override;
    // states can be shorter than axes and in a different order, so match entries by axisId and not
    // by index.
    bool getAxisStates(const std::vector<AxisSetting> &axes, std::vector<AxisState> &states,
                       bool withPosition) override;
    bool setResetCount() override;
    void sendCountOnce() override;
    bool setClearCache() override;
    // A successful reset raises stopRun; a successful setReady or setRun lowers it again.
    bool setReset() override;
    bool setReady() override;
    bool setRun() override;
    bool setPauseMark() override;
    bool setResumeMark() override;
    bool setDevOffline() override;
    bool setDevOnline() override;
    bool sendReMarkStart() override;
    bool sendReMarkEnd() override;
    void sendMarkInport(std::uint32_t a, std::uint32_t b, std::uint16_t c, bool flag) override;
    bool getOutPortState(std::uint32_t &levels, bool refresh) override;
    // Reaches ports 0 to 7 only, with one exchange for each bit set in mask; higher mask bits are
    // ignored.
    bool setOutPortStateAll(std::uint32_t mask, std::uint32_t levels) override;
    void sendOutPortStateAll(std::uint32_t mask, std::uint32_t levels) override;
    bool setOutPortState(std::uint32_t port, bool level, std::uint32_t time) override;
    void sendOutPortState(std::uint32_t port, bool level, std::uint32_t time) override;
    void sendHardwareBlock(std::uint32_t a, bool b) override;
    bool setSoftTiggerMark() override;
    bool getUserRamInfo(std::uint32_t &base, std::uint32_t &size) override;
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
    void sendSramBack() override;
    // addr must be a multiple of 4096 no higher than 0x7FF000; anything else fails before a
    // command is sent.
    bool setOfflineClearFile(std::uint32_t addr) override;

protected:
    void modifyOfflineAddr(QrxCmd *cmd, std::vector<std::uint32_t> addrs) override;
    // addr must be a multiple of 256 no higher than 0x7FFF00, and len a multiple of 256. data may
    // be null only when len is 0.
    bool setOfflineWriteOnePage(std::uint16_t pages, std::uint16_t page, std::uint32_t addr, std::uint8_t *data,
                                std::uint16_t len) override;
    bool getOfflineCmdSize(std::uint32_t &size) override;

public:
    // The axis board has no state of its own per axis: a move is finished when the list is.
    bool waitForMoveFinish(std::uint8_t axis) override;

    // Pair arrays: entry 0 is axis 0 (or 2), entry 1 axis 1 (or 3).
    virtual void sendAxis_0230(ExtAxisPar pair[2], const double dist[2], const bool reverse[2], bool homing);
    virtual void sendAxis_0231(ExtAxisPar pair[2], bool homing);
    virtual void sendAxis_0232(ExtAxisPar pair[2], bool homing);
    virtual void sendAxis_0233();
    virtual void sendAxis_0234(ExtAxisPar pair[2], const double dist[2], const bool reverse[2], bool homing);
    virtual void sendAxis_0235(ExtAxisPar pair[2], bool homing);
    virtual void sendAxis_0236(bool on);

private:
    // A new data-form command, queued by the caller with addCmd.
    static QrxCmd *command(std::uint16_t code);
    void queue(std::uint16_t code);
    std::uint32_t sendMove(std::uint16_t code, Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay,
                           bool keepZeroSteps);
    // The exchange of one parameterless immediate command.
    bool exchangeOnly(std::uint16_t code);
    // Puts value in byte 2 of the command, for pairs of actions that share one code, such as pause
    // and resume.
    bool exchangeByte2(std::uint16_t code, std::uint8_t value);
    void axisDistance(std::uint16_t code, ExtAxisPar pair[2], const double dist[2], const bool reverse[2],
                      bool homing);
    void axisSpeed(std::uint16_t code, ExtAxisPar pair[2], bool homing);
    void preciseHoming(ExtAxisPar pair[2], const double dist[2], const bool reverse[2], bool pairB, bool both,
                       int axisIndex);
};

#pragma once

#include "ExecutorExport.h"
#include "ExecutorTypes.h"
#include "QrxCmdList.h"
#include "Transfer.h"
#include "debug/SdkError.h"
#include "laser/LaserType.h"
#include "marking/MarkCtrlData.h"
#include "shape/Point2dConcept.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct ExtAxisPar;
class ExtAxisParArray;
class QrxCmd;
struct AxisSetting;
struct GpoPar;
struct IOParam;
struct LaserParam;
struct LmcParam;
struct PenParam;

// The result codes of the executor.
enum : std::uint32_t {
    ExecutorError_NotOffline = 0x500000,
    ExecutorError_Bind = 0x500001,
    ExecutorError_BoundElsewhere = 0x500002,
    ExecutorError_OfflineTooBig = 0x500003,
    ExecutorError_NoOfflineData = 0x500004,
    ExecutorError_NoTransfer = 0x500005,
    ExecutorError_OpenFailed = 0x500006,
};

// Where one protocol's EEPROM commands hold their fields (buffer positions): the address, the
// byte count less one (a write's chunk, a read's whole length), the written data; whether
// answer offset 2 is a status that must be 0; where an answer's busy bit 0, or a fetch's
// count, stands; and where the fetched bytes begin.
struct EepromWire
{
    std::uint16_t writeCode;
    std::uint16_t announceCode;
    std::uint16_t fetchCode;
    int addrAt;
    int countAt;
    int dataAt;
    bool status;
    int busyAt;
    int fetchedAt;
};

// The per-card board command builder: turns marking requests into board commands, queues the
// list commands and sends them through the card's transport in chunks that fit the board's
// receive buffer and free cache. The transport is borrowed, never owned. The order of the
// virtual operations is the interface the board API calls through.
class EXECUTOR_API Executor
{
public:
    // Protocol 0 or 1; null for any other protocol. The type is not used.
    static Executor *create(BOARD_TYPE type, BOARD_PROTOCOL protocol);
    // Probes the board through the transport; protocol is untouched when the board does not answer.
    static bool getProtocol(Transfer *t, BOARD_PROTOCOL &protocol);

    Executor(const Executor &) = delete;
    Executor &operator=(const Executor &) = delete;
    virtual ~Executor();

    virtual SdkError init(const DevPar &devPar, bool switchOnline, bool centreBeam, bool flag);
    virtual bool unInit();
    virtual void setTransfer(Transfer *t);
    virtual void setBufferSize(std::uint32_t bytes);
    virtual void setSRamMaxSize(std::uint32_t bytes);
    virtual void setEnable(bool on);
    virtual bool isEnable();
    virtual void setOfflineMode(bool on);
    virtual bool isOfflineMode();
    virtual int getProtVer();
    virtual bool isVirtual();

protected:
    virtual void setValid(bool on);
    virtual bool isValid();

public:
    virtual void sendMarkPara(const LmcParam &lmc, bool red, MarkType markType);
    virtual void sendRedSignal(bool on) = 0;
    virtual bool setRedSignal(bool on) = 0;
    virtual void sendLenPara(const LmcParam &lmc, bool red, MarkType markType) = 0;
    virtual void sendPortPara(const IOParam &io);
    virtual void sendCO2PreionFPS(const LaserParam &laser, float freq);
    virtual void sendPreionFPS(const LaserParam &laser) = 0;
    virtual void sendLightOnDelay(const PenParam &pen) = 0;
    virtual void sendMOSignal(bool on, std::uint16_t time) = 0;
    virtual void sendAPSignal(bool on);
    virtual void sendPRRSignal(LaserType type, float freq, double ratio);
    virtual void sendSpiPower(std::uint16_t a, std::uint16_t b, std::uint8_t c, std::uint8_t d, bool e);
    // freq in kHz, width in microseconds, power in percent.
    virtual void sendFiberPower(LaserType type, double freq, double width, std::uint16_t power,
                                std::uint16_t extra) = 0;
    virtual void sendPWMSignal(const LaserParam &laser, double freq, double width, bool penPower, bool second);
    virtual void sendPWM2Signal(const LaserParam &laser, double freq, double width, bool penPower, bool second);
    virtual void sendDASignal(std::uint16_t value, bool a, bool b) = 0;
    virtual void sendDA2Signal(std::uint16_t value, bool a, bool b);
    virtual void sendMOPALaser(LaserType type, std::uint16_t pulse) = 0;
    virtual bool setSPIMode(std::uint8_t mode);
    virtual void sendLaserEffectTime(std::uint16_t time);
    // A negative power takes the pen's.
    virtual void setPower(const LaserParam &laser, const PenParam &pen, std::int16_t power, std::uint16_t extra);
    virtual void sendPenPara(const LaserParam &laser, const PenParam &pen);
    // Each returns steps + delay.
    virtual std::uint32_t gotoPositionAbs(const LmcParam &lmc, Point2dConcept<double> pt, std::uint16_t steps,
                                          std::uint16_t delay, const MarkCtrlData &mcd);
    virtual std::uint32_t gotoPositionRel(const LmcParam &lmc, Point2dConcept<double> d, std::uint16_t steps,
                                          std::uint16_t delay, const MarkCtrlData &mcd);
    virtual std::uint32_t linetoPositionAbs(const LmcParam &lmc, Point2dConcept<double> pt, std::uint16_t steps,
                                            std::uint16_t delay, const MarkCtrlData &mcd);
    virtual std::uint32_t linetoPositionRel(const LmcParam &lmc, Point2dConcept<double> d, std::uint16_t steps,
                                            std::uint16_t delay, const MarkCtrlData &mcd);
    virtual void sendDelayTime(std::uint32_t time) = 0;
    virtual bool sendMoveToCenter(std::uint16_t steps, std::uint16_t delay);
    // Each returns the move's duration.
    virtual std::uint32_t sendMoveToAbs(Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay) = 0;
    virtual std::uint32_t sendMoveToRel(Point2dConcept<int> d, std::uint16_t steps, std::uint16_t delay) = 0;
    virtual std::uint32_t sendLineToAbs(Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay) = 0;
    virtual std::uint32_t sendLineToRel(Point2dConcept<int> d, std::uint16_t steps, std::uint16_t delay) = 0;
    virtual void moveAxis(const ExtAxisParArray &axes, std::vector<int> pulses, std::vector<bool> reverse, bool wait);
    virtual void moveAxis(const ExtAxisPar &axis, int pulses, bool reverse, bool wait);
    virtual void sendMovePulse(AxisID axis, bool homing, bool signalLevel, std::uint32_t pulses, bool reverse,
                               float startSpeed, float runSpeed, std::uint16_t accMs) = 0;
    virtual bool sendAxisMovePulse(const ExtAxisParArray &axes, std::vector<int> pulses,
                                   std::vector<bool> reverse) = 0;
    virtual bool sendAxisMovePulse(const ExtAxisPar &axis, int pulses, bool reverse) = 0;
    virtual bool isBind();
    virtual bool isBindByMe();
    virtual bool setBind(bool on);
    virtual bool setIPAddr(std::string ip);
    virtual bool setMacAddr(std::string mac);
    virtual bool writeUPort(std::uint8_t *data, int &len);
    virtual bool readUPort(std::uint8_t *buf, int &len);

protected:
    virtual bool getDevType(BOARD_TYPE &type, BOARD_TYPE_SUB &subType, DevSysInfo &info) = 0;
    virtual bool getDevHardID(DevSysInfo &info) = 0;

public:
    virtual BoardMode getBoardMode() = 0;
    virtual bool setBootMode() = 0;
    virtual bool setAppMode() = 0;
    virtual bool getDevHeartState(std::uint16_t &heart, bool &alive) = 0;
    virtual bool getDevState(DevBaseState &state, bool refresh) = 0;
    virtual bool getDevExtState(DevExtState &ext, bool refresh) = 0;
    virtual bool getAxisStates(const std::vector<AxisSetting> &axes, std::vector<AxisState> &states,
                               bool withPosition) = 0;
    virtual std::string getDevID();
    virtual bool getDevInfo(DevInfo &info);
    virtual bool getDevOfflineState(bool refresh);
    virtual bool getDevFlashState(bool refresh);
    virtual bool isStopRun();
    virtual bool setStartMark();
    virtual bool setStopMark();
    virtual bool getMarkCount(bool refresh, std::uint32_t &count);
    virtual bool setResetCount() = 0;
    virtual void sendCountOnce() = 0;
    virtual bool setClearCache() = 0;
    virtual bool setReset() = 0;
    virtual bool setReady() = 0;
    virtual bool setRun() = 0;
    virtual bool setPauseMark() = 0;
    virtual bool setResumeMark() = 0;
    virtual bool setDevOffline() = 0;
    virtual bool setDevOnline() = 0;
    virtual bool sendReMarkStart();
    virtual bool sendReMarkEnd();
    virtual bool getInPortState(std::uint32_t &levels, bool refresh);
    virtual void sendMarkInport(std::uint32_t a, std::uint32_t b, std::uint16_t c, bool flag);
    virtual bool getOutPortState(std::uint32_t &levels, bool refresh);
    virtual bool setGpoPar(GpoPar gpo);
    virtual void sendGpoPar(GpoPar gpo);
    virtual bool setOutPortStateAll(std::uint32_t mask, std::uint32_t levels) = 0;
    virtual void sendOutPortStateAll(std::uint32_t mask, std::uint32_t levels) = 0;
    // time in milliseconds; 0 for a plain level change.
    virtual bool setOutPortState(std::uint32_t port, bool level, std::uint32_t time) = 0;
    virtual void sendOutPortState(std::uint32_t port, bool level, std::uint32_t time) = 0;
    virtual bool getLaserState(std::uint8_t &state);
    virtual void sendHardwareBlock(std::uint32_t a, bool b) = 0;
    virtual bool setSoftTiggerMark() = 0;
    virtual bool getUserRamInfo(std::uint32_t &base, std::uint32_t &size) = 0;
    virtual bool writeUserData(const std::uint8_t *data, std::uint32_t len) = 0;
    virtual bool getUserDataSize(std::uint32_t &size) = 0;
    virtual bool readUserData(std::uint8_t *buf, std::uint32_t len) = 0;
    virtual bool setEepromData(std::uint16_t addr, const std::uint8_t *data, std::uint16_t len) = 0;
    virtual bool getEepromData(std::uint16_t addr, std::uint8_t *buf, std::uint16_t len) = 0;

protected:
    virtual bool setEepromDataSize(std::uint32_t size, std::uint32_t check) = 0;

public:
    virtual bool getOfflineRamSize(std::uint32_t &size) = 0;
    virtual void sendOfflineParam(std::vector<OfflineParam> docs) = 0;
    virtual void sendOfflineBlock(std::uint16_t a, std::uint32_t b, bool flag) = 0;
    virtual void sendOfflineStopIo(std::uint32_t a, std::uint32_t b);
    virtual void sendOfflineWarnIo(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    virtual void sendSramBack() = 0;
    virtual void setOfflineDocIndex(std::uint8_t index);
    virtual bool OfflineDownload(SdkError &err);
    virtual bool setOfflineClearFile(std::uint32_t addr) = 0;

protected:
    virtual void modifyOfflineAddr(QrxCmd *cmd, std::vector<std::uint32_t> addrs) = 0;
    virtual bool setOfflineWriteOnePage(std::uint16_t pages, std::uint16_t page, std::uint32_t addr,
                                        std::uint8_t *data, std::uint16_t len) = 0;
    virtual bool getOfflineCmdSize(std::uint32_t &size) = 0;

public:
    // Takes ownership in every case; a command it does not queue is deleted.
    virtual bool addCmd(QrxCmd *cmd);
    virtual bool exeCurCmd(bool wait);
    virtual void clearCmdList();
    virtual bool waitForEnoughCache(std::uint32_t bytes);
    virtual bool waitForMoveFinish(std::uint8_t axis);
    virtual bool waitForFinish();
    // While a stop is under way, from any thread, the waits for room, for an axis and for the
    // list's end give up at once, and a flush without room drops its queue: nothing a stopped run
    // sends has to wait for a full or busy board. Calls pair up and may overlap; the next run is
    // not touched once the last stop has ended.
    // resetFollows: the stop resets the board once it holds the Executor, which takes from the
    // board whatever it was sent: a flush under such a stop drops its queue, room or not, so the
    // board marks nothing more before the reset.
    void beginStop(bool resetFollows = false);
    void endStop(bool resetFollows = false);
    bool stopUnderWay() const;
    // True once a flush gave up on commands it had taken (no room on the board within the wait's
    // bound, or a send that failed): the run cannot go on without a gap in its marking, so the
    // queue is dropped and nothing is queued or sent until the next start or stop mark.
    bool sendFailed() const;
    // How long each wait for room polls a board that stays full (kCacheWaitLimitMs until set).
    void setCacheWaitLimit(std::uint32_t ms);
    // For ms from now a flush sends nothing until a stop begins (0 ends the hold). Set by the
    // restart of a paused list until its caller's next call: a stop that follows at once (the way
    // a paused run is stopped) resets the board before the run's next chunk can reach it.
    void holdSends(std::uint32_t ms);
    // True while a flush with a chunk ready waits out such a hold.
    bool waitingOutAHold() const;
    // While a flush holds the card in a wait on the board (for room, read every 10 ms; for the
    // list's end, read every 5 ms; or waiting out a hold): true with a copy of its last read, so a
    // status read from another thread need not wait for the card.
    bool boardWaitState(DevBaseState &state) const;
    // The board's state as its last successful read decoded it, by whichever thread read it:
    // false before the first. A read for another thread while the card is held answers from it.
    bool lastStateRead(DevBaseState &state) const;
    // While set (a pause sent to the board, until its resume or a stop), a flush with a chunk
    // ready sends nothing: the paused board gets no more of the run, as under a hold.
    void holdWhilePaused(bool on);

    // How long each wait polls a board that never gets there, in milliseconds of poll sleeps.
    static constexpr std::uint32_t kCacheWaitLimitMs = 60000;
    static constexpr std::uint32_t kMoveWaitLimitMs = 600000;
    // A list may run for a long time; an hour of a busy board is taken as a board that hangs.
    static constexpr std::uint32_t kFinishWaitLimitMs = 3600000;
    static constexpr std::uint32_t kFlashWaitLimitMs = 10000;
    // Consecutive unanswered state reads that end an axis wait.
    static constexpr int kMoveReadFailLimit = 50;

protected:
    explicit Executor(int protocolVersion);

    // map: 11 entries for 0 %, 10 %, ... 100 %; current map: for 0, 1, ... 10.
    static std::uint16_t calcPower(const float map[11], float percent);
    static std::uint16_t calcCurrentPower(const float map[11], float current);

    // Every pause of the executor; tests replace it.
    void sleepMs(std::uint32_t ms);
    // Until a hold set by holdSends ends, the run's stop begins or the run is over.
    void waitOutAHold();
    // Writes in chunks of 32 bytes, sent again while the board is busy; reads after announcing
    // the range.
    bool writeEeprom(const EepromWire &w, std::uint16_t addr, const std::uint8_t *data, std::uint16_t len);
    bool readEeprom(const EepromWire &w, std::uint16_t addr, std::uint8_t *buf, std::uint16_t len);
    // The EEPROM's user area, alike on both protocols; addresses never pass 65535. A read longer
    // than firstRead bytes (0: any length) is made in two requests.
    bool readUserRecord(std::uint32_t addr, std::uint8_t record[32]);
    bool userRamInfo(std::uint32_t &start, std::uint32_t &size);
    bool loadUserDataSize(std::uint32_t &size);
    bool storeUserDataSize(std::uint32_t size, std::uint32_t check);
    bool storeUserData(const std::uint8_t *data, std::uint32_t len);
    bool loadUserData(std::uint8_t *buf, std::uint32_t len, std::uint32_t firstRead);
    // An immediate exchange through the transfer: true only when the board answered with at
    // least `need` bytes (a shorter answer would make the decoders read past it).
    bool exchangeCmd(std::uint8_t *cmd, int size, std::uint8_t *reply, int &replyLen, bool checkEcho, int need);
    bool exchangeCmd(QrxCmd &cmd, std::uint8_t *reply, int need, bool checkEcho = true);

    bool stopRun = true;
    std::atomic<int> stopsUnderWay{0};
    std::atomic<int> resetsUnderWay{0};
    std::atomic<bool> commandsLost{false};
    std::atomic<std::int64_t> sendsHeldUntilMs{0};
    std::atomic<bool> inHold{false};
    std::atomic<bool> pauseHeld{false};
    // Publishes a read of the board for boardWaitState until the scope of the wait ends.
    void noteWaitRead(const DevBaseState &state);
    // Publishes a decoded state read for lastStateRead.
    void noteStateRead(const DevBaseState &state);
    struct BoardWaitScope;
    mutable std::mutex waitStateLock;
    DevBaseState waitState; // under waitStateLock
    bool inBoardWait = false; // under waitStateLock
    DevBaseState lastRead;     // under waitStateLock
    bool haveLastRead = false; // under waitStateLock
    std::uint32_t cacheWaitLimitMs = kCacheWaitLimitMs;
    bool valid = false;
    bool enable = false;
    bool offlineMode = false;
    bool reMark = false;
    DevBaseState baseState;
    DevExtState extState;
    std::vector<AxisState> axisStates;
    DevPar devPar;
    DevSysInfo sysInfo;
    BOARD_TYPE boardType = static_cast<BOARD_TYPE>(-1);
    BOARD_TYPE_SUB boardSubType = static_cast<BOARD_TYPE_SUB>(-1);
    std::uint16_t lastMopaPulse = 0;
    std::uint32_t lastRawCount = 0;
    std::vector<std::uint32_t> offlineDocAddr;
    std::uint32_t offlineCmdSize = 0;
    QrxCmdList pending;
    QrxCmdList offlineList;
    Transfer *transfer = nullptr;
    std::uint32_t boardBufferSize = 0;
    std::uint32_t bufferSize = 0;
    std::uint32_t sramMaxSize = 1048576;
    int protVer;
    std::uint32_t userDataBase = 0;
    std::uint32_t eepromLimit = 8192;
    std::uint32_t userDataSize = 0;
    std::uint32_t userDataCrc = 0;
    Point2dConcept<double> lastLogical;
    Point2dConcept<int> lastDevice;

    // Seams: the pause, and the probe whether a host already answers at an address (both
    // addresses in network order).
    std::function<void(std::uint32_t)> sleeper;
    std::function<bool(unsigned, unsigned)> addressInUse;

private:
    bool eepromExchange(const EepromWire &w, QrxCmd &cmd, std::uint8_t reply[256], int &replyLen);
    // Converts a logical point (relative: to the last one) and queues the jump or mark to it.
    std::uint32_t moveLogical(const LmcParam &lmc, Point2dConcept<double> pt, bool relative, bool laserOn,
                              std::uint16_t steps, std::uint16_t delay, const MarkCtrlData &mcd);
    // Polls until the board's flash is free or stops answering; false once the limit passed.
    bool waitForFlashFree();
    void loseCommands();
    // Sends a network configuration packet; false unsent when a text in it does not parse.
    bool sendConfigPacket(std::uint8_t *packet, int size);
};

// Protocol 1 marking list commands, byte for byte: every expected command is worked out by
// hand from the protocol's command tables (code, total length, 0, parameters from offset 4).
#include "Executor7Fixture.h"
#include "card/FlyParam.h"
#include "card/LmcParam.h"
#include "pen/PenParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

// A row of a table test: run issues its calls, and expected lists the complete commands, in order,
// that must then stand in the queue. An empty expected list means that nothing may be queued,
// which is a different result from a command whose parameters are zero.
struct Protocol1Case
{
    // Put into the failure message by SCOPED_TRACE, so a failing row can be told from its
    // neighbours, which share the same comparison line.
    const char *name;
    // Rows may capture locals of the test by reference. They are called while the test body is
    // still running, so a local has to be filled before the table runs and can be read after it.
    std::function<void(Executor7Peer &)> run;
    std::vector<ScriptedTransfer::Bytes> expected;
};

} // namespace

// Adds the table runner to the protocol fixture; the equal-scale fixture further down builds on it
// in turn.
class Executor7List : public Executor7Test
{
protected:
    // Feeds the rows in order to the fixture's executor, so state that a call leaves behind, such
    // as the units per millimetre, carries over to the rows after it. EXPECT_EQ does not stop the
    // loop: one wrong row still lets the later ones report.
    void expectCases(const std::vector<Protocol1Case> &cases)
    {
        for (const Protocol1Case &c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(queuedBy(c.run), c.expected);
        }
    }
};

// 1000 us become 2000 = 0x07D0 half microseconds. A move holds two 16-bit counts and then X and Y
// as 24-bit values, high byte first, so -1 is FF FF FF. A change of position asked for with 0
// steps is sent with 1, while a relative move by (0, 0) keeps the count it was given.
TEST_F(Executor7List, DelaysJumpsAndMarks)
{
    // Filled by the jump rows through their capture and compared after the table, because the
    // comparison of the queued bytes does not see a return value.
    std::uint32_t jump = 0, centreJump = 0, dwell = 0;
    expectCases({
        {"delay in half microseconds", [](Executor7Peer &e) { e.sendDelayTime(1000); },
         {{0x0A, 0x00, 0x08, 0x00, 0x00, 0x00, 0x07, 0xD0}}},
        {"no delay", [](Executor7Peer &e) { e.sendDelayTime(0); }, {}},
        // 2^31 us doubled would wrap to a delay of 0.
        {"longest delay saturates", [](Executor7Peer &e) { e.sendDelayTime(0x80000000u); },
         {listBytes(0x0A00, 8, {0xFF, 0xFF, 0xFF, 0xFF})}},
        {"jump", [&](Executor7Peer &e) { jump = e.sendMoveToAbs({100, 200}, 0, 5); },
         {{0x02, 0x41, 0x12, 0x00, 0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x64, 0x00, 0x00, 0xC8, 0, 0, 0, 0}}},
        {"jump to the origin moves one step", [&](Executor7Peer &e) { centreJump = e.sendMoveToAbs({0, 0}, 0, 0); },
         {listBytes(0x0241, 18, {0x00, 0x01})}},
        {"dwell keeps zero steps", [&](Executor7Peer &e) { dwell = e.sendMoveToRel({0, 0}, 0, 0); },
         {listBytes(0x0242, 18)}},
        {"relative jump in two's complement", [](Executor7Peer &e) { e.sendMoveToRel({-1, 2}, 3, 0); },
         {listBytes(0x0242, 18, {0x00, 0x03, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02})}},
        {"relative move off the spot moves a step", [](Executor7Peer &e) { e.sendLineToRel({0, 1}, 0, 0); },
         {listBytes(0x0246, 18, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01})}},
        {"mark keeps the low 24 bits", [](Executor7Peer &e) { e.sendLineToAbs({0x01234567, -5}, 7, 0x0102); },
         {listBytes(0x0245, 18, {0x00, 0x07, 0x01, 0x02, 0x23, 0x45, 0x67, 0xFF, 0xFF, 0xFB})}},
        {"laser dwell", [](Executor7Peer &e) { e.sendLineToRel({0, 0}, 50000, 0); },
         {listBytes(0x0246, 18, {0xC3, 0x50})}},
        {"centre", [](Executor7Peer &e) { EXPECT_TRUE(e.sendMoveToCenter(10, 2)); },
         {listBytes(0x0241, 18, {0x00, 0x0A, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0x80, 0x00})}},
        // 1 mm at 546 units per mm is 0x222; a negative distance is no wait.
        {"distance wait", [](Executor7Peer &e) { e.sendDelayDistanceWait(1.0f, -2.0f); },
         {listBytes(0x022B, 12, {0x00, 0x00, 0x02, 0x22, 0, 0, 0, 0})}},
        {"distance wait not finite",
         [](Executor7Peer &e) {
             // The two values end differently: infinity becomes the largest 32-bit value and NaN
             // becomes 0. Converting either one straight to an integer is undefined in C++, so
             // without a check the bytes sent would depend on the platform.
             e.sendDelayDistanceWait(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN());
         },
         {listBytes(0x022B, 12, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})}},
        {"distance clear", [](Executor7Peer &e) { e.sendDelayDistanceClear(); }, {listBytes(0x022A, 6)}},
        {"time wait in microseconds", [](Executor7Peer &e) { e.sendDelayTimeWait(5); },
         {listBytes(0x022D, 8, {0x00, 0x00, 0x13, 0x88})}},
        {"time wait saturates", [](Executor7Peer &e) { e.sendDelayTimeWait(5000000); },
         {listBytes(0x022D, 8, {0xFF, 0xFF, 0xFF, 0xFF})}},
        {"time clear", [](Executor7Peer &e) { e.sendDelayTimeClear(); }, {listBytes(0x022C, 6)}},
    });
    // The return value is the sum of both counts as sent, not as asked for: 0 raised to 1, plus 5,
    // gives 6.
    EXPECT_EQ(jump, 6u);
    EXPECT_EQ(centreJump, 1u);
    // There is no raise for a relative move that goes nowhere, so 0 + 0 comes back.
    EXPECT_EQ(dwell, 0u);
}

// In the analogue rows the level is scaled to 12 bits, 100 % being 0x0FFF. Bit 0 of the flag byte
// is set in the rows with a level above 0, and the two booleans land in bits 1 and 2: 0 % with
// both gives 0x06, 50 % with the last one gives 0x05.
TEST_F(Executor7List, LaserAndSignalCommands)
{
    PenParam pen;
    // 300 = 0x012C goes into the first field. The second takes openDelay, where -5 stored as a
    // 16-bit number would read as 65531, a long wait, so it has to become 0.
    pen.openBehind = 300;
    pen.openDelay = -5;
    // NaN and 0 kHz have different results: 0 fills both period fields with ones, NaN leaves them
    // 0. Comparisons with NaN are false, so a check for 0 alone does not catch it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The repetition rate is sent as a period, 48000 divided by the kHz, in two widths: 20 kHz
    // gives 2400 = 0x0960 in the 16-bit field and again in the 24-bit one. The narrow field is
    // full from 65535 on, that is, below about 0.73 kHz.
    expectCases({
        {"red light", [](Executor7Peer &e) { e.sendRedSignal(true); }, {listBytes(0x0212, 6, {1})}},
        {"master oscillator", [](Executor7Peer &e) { e.sendMOSignal(true, 5000); },
         {listBytes(0x0210, 8, {0x01, 0x00, 0x13, 0x88})}},
        {"master oscillator off", [](Executor7Peer &e) { e.sendMOSignal(false, 100); },
         {listBytes(0x0210, 8, {0x00, 0x00, 0x00, 0x64})}},
        {"amplifier", [](Executor7Peer &e) { e.sendAPSignal(true); }, {listBytes(0x0211, 6, {1})}},
        // A negative delay of the pen is none.
        {"light-on delay", [&](Executor7Peer &e) { e.sendLightOnDelay(pen); },
         {listBytes(0x0208, 8, {0x01, 0x2C, 0x00, 0x00})}},
        // 48000 / 0.5 = 96000: the 16-bit field is full, the 24-bit one holds 0x017700.
        {"repetition rate", [](Executor7Peer &e) { e.sendPRRSignal(QRX_FIBER, 0.5f, 1.0); },
         {{0x02, 0x13, 0x0C, 0x00, 0xFF, 0xFF, 0x01, 0x77, 0x00, 0x00, 0x00, 0x00}}},
        {"repetition rate of a MOPA source", [](Executor7Peer &e) { e.sendPRRSignal(QRX_MOPA, 20.0f, 1.0); },
         {listBytes(0x0213, 12, {0x09, 0x60, 0x00, 0x09, 0x60})}},
        {"no repetition rate for CO2", [](Executor7Peer &e) { e.sendPRRSignal(QRX_CO2, 20.0f, 1.0); }, {}},
        {"frequency 0 is the longest period", [](Executor7Peer &e) { e.sendPRRSignal(QRX_FIBER, 0.0f, 1.0); },
         {listBytes(0x0213, 12, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}},
        {"frequency not a number", [&](Executor7Peer &e) { e.sendPRRSignal(QRX_FIBER, nan, 1.0); },
         {listBytes(0x0213, 12)}},
        {"fiber power", [](Executor7Peer &e) { e.sendFiberPower(QRX_FIBER, 20, 10, 100, 20); },
         {{0x02, 0x14, 0x0A, 0x00, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x14}}},
        // 50 * 65535 / 100 = 32767.5, truncated.
        {"half power", [](Executor7Peer &e) { e.sendFiberPower(QRX_MOPA, 20, 10, 50, 0); },
         {listBytes(0x0214, 10, {0x7F, 0xFF, 0x00, 0x01})}},
        // 65535 % overflowed the 32-bit product; more than 100 % is full power.
        {"power beyond 100 %", [](Executor7Peer &e) { e.sendFiberPower(QRX_FIBER, 20, 10, 65535, 0); },
         {listBytes(0x0214, 10, {0xFF, 0xFF, 0x00, 0x01})}},
        {"no fiber power for UV", [](Executor7Peer &e) { e.sendFiberPower(QRX_UV, 20, 10, 50, 0); }, {}},
        {"analogue full scale", [](Executor7Peer &e) { e.sendDASignal(100, false, false); },
         {listBytes(0x021A, 20, {0, 0, 0x0F, 0xFF, 0, 0, 0x01})}},
        {"analogue zero with both flags", [](Executor7Peer &e) { e.sendDASignal(0, true, true); },
         {listBytes(0x021A, 20, {0, 0, 0, 0, 0, 0, 0x06})}},
        {"analogue beyond 100 %", [](Executor7Peer &e) { e.sendDASignal(300, false, false); },
         {listBytes(0x021A, 20, {0, 0, 0x0F, 0xFF, 0, 0, 0x01})}},
        // 50 * 40.95 = 2047.5, rounded half away from zero.
        {"second analogue output", [](Executor7Peer &e) { e.sendDA2Signal(50, false, true); },
         {listBytes(0x0219, 20, {0, 0, 0x08, 0x00, 0, 0, 0x05})}},
        {"laser effect time", [](Executor7Peer &e) { e.sendLaserEffectTime(0x1234); },
         {listBytes(0x0220, 6, {0x12, 0x34})}},
        {"analogue SISD", [](Executor7Peer &e) { e.sendDA1SISD({1, 2, 3, true}); },
         {listBytes(0x0250, 12, {0, 1, 0, 2, 0, 3, 1})}},
        {"second analogue SISD", [](Executor7Peer &e) { e.sendDA2SISD({0x0102, 0, 0xFFFF, false}); },
         {listBytes(0x0251, 12, {0x01, 0x02, 0, 0, 0xFF, 0xFF, 0})}},
        {"power SISD", [](Executor7Peer &e) { e.sendPowerSISD({7, 8, 9, true}); },
         {listBytes(0x0254, 12, {0, 7, 0, 8, 0, 9, 1})}},
        {"PWM SISD", [](Executor7Peer &e) { e.sendPWM1SISD({0x01020304, 5, 6, true}); },
         {listBytes(0x0252, 18, {1, 2, 3, 4, 0, 0, 0, 5, 0, 0, 0, 6, 1})}},
        {"second PWM SISD", [](Executor7Peer &e) { e.sendPWM2SISD({0, 0xFFFFFFFF, 0, false}); },
         {listBytes(0x0253, 18, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})}},
    });
}

// Three calls leave one command: the second repeats the pulse already sent, and the third is for a
// source that gets no such command. An error in the remembered pulse shows either as a doubled
// command here or as a missing one after init.
TEST_F(Executor7List, MopaPulseIsSentOnlyWhenItChanges)
{
    // The last two bytes hold the pulse, high byte first: 10 = 0x000A.
    const ScriptedTransfer::Bytes pulse10 = listBytes(0x0216, 8, {0xA5, 0x01, 0x00, 0x0A});
    exec->sendMOPALaser(QRX_MOPA, 10);
    exec->sendMOPALaser(QRX_MOPA, 10);
    // 12 differs from the remembered 10, so the comparison of pulses would let it pass; the source
    // type is what holds it back.
    exec->sendMOPALaser(QRX_FIBER, 12);
    EXPECT_EQ(queuedCommands(), std::vector<ScriptedTransfer::Bytes>{pulse10});

    // init forgets the last pulse, so the next job sends it again.
    board->answer(0xFFF1, answer(0xFFF1, {0x04}));
    // The answer scripted just above reports application mode and has to be in place before the
    // call. ASSERT is used because the checks below mean nothing after a failed init.
    ASSERT_EQ(exec->init(DevPar(), false, false, false), SdkError_Ok);
    // 0 stands for no pulse remembered, so a first pulse of 10 counts as a change.
    EXPECT_EQ(exec->lastPulse(), 0);
    // Sending the same pulse as before is what gives this check its force: with the old value
    // still remembered, the queue would be empty.
    EXPECT_EQ(queuedBy([](Executor7Peer &e) { e.sendMOPALaser(QRX_MOPA, 10); }),
              std::vector<ScriptedTransfer::Bytes>{pulse10});
}

// After a flag byte and a zero come 32-bit values, high byte first: period, ramp start, width, a
// zero and the ramp step. Bit 0 of the flags says that the PWM runs, and the last argument sets
// bit 3 even when it does not. The ramp with both arguments true gives 0x0D = 0x08 + 0x04 + 0x01;
// with both false the same ramp numbers go out under 0x01.
TEST_F(Executor7List, PulseWidthModulation)
{
    LaserParam co2;
    co2.laserType = QRX_CO2;
    // Copied after the source type was set, so ramp differs from co2 in its three ramp fields
    // alone, and co2 remains the case without a ramp.
    LaserParam ramp = co2;
    ramp.co2Par.fpsEnable = true;
    ramp.co2Par.fpsStartPower = 10.0f;
    ramp.co2Par.fpsPowerStep = 2.5f;
    // The PWM switch stays at its default, which is off. The frequency and width given to the call
    // are then not sent: the period and width fields are 0.
    LaserParam yag;
    yag.laserType = QRX_YAG;
    LaserParam uv;
    uv.laserType = QRX_UV;
    // Inversion sends the rest of the period in place of the width and keeps it between 1 us and
    // the period less 1 us. At 20 kHz the period is 50 us: width 0 gives 49 and not 50, and width
    // 60 gives 1 and not -10, which is 48 = 0x30 ticks.
    uv.uvPar.pwmPulseInverse = true;
    LaserParam qcw;
    qcw.laserType = QRX_QCW;
    // This switch decides about the second output. The row with co2, which does not set it,
    // expects just the 0x08 of the last argument, although frequency and width are the same.
    qcw.qcwPar.pwm2Enable = true;
    expectCases({
        // 20 kHz: period 48000 / 20 = 2400 = 0x960; 10 us = 480 = 0x1E0 ticks.
        {"CO2", [&](Executor7Peer &e) { e.sendPWMSignal(co2, 20, 10, true, false); },
         {listBytes(0x0218, 30, {0x01, 0, 0, 0, 0x09, 0x60, 0, 0, 0, 0, 0, 0, 0x01, 0xE0})}},
        // Ramp start 2400 * 10 / 100 = 240, step 2400 * 2.5 / 100 = 60.
        {"CO2 first-pulse ramp", [&](Executor7Peer &e) { e.sendPWMSignal(ramp, 20, 10, true, true); },
         {listBytes(0x0218, 30,
                    {0x0D, 0, 0, 0, 0x09, 0x60, 0, 0, 0, 0xF0, 0, 0, 0x01, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0x3C})}},
        {"CO2 ramp without the flag", [&](Executor7Peer &e) { e.sendPWMSignal(ramp, 20, 10, false, false); },
         {listBytes(0x0218, 30,
                    {0x01, 0, 0, 0, 0x09, 0x60, 0, 0, 0, 0xF0, 0, 0, 0x01, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0x3C})}},
        {"YAG with PWM off keeps only bit 3", [&](Executor7Peer &e) { e.sendPWMSignal(yag, 20, 10, true, true); },
         {listBytes(0x0218, 30, {0x08})}},
        // Inverted: the low time 50 - 10 = 40 us = 1920 = 0x780 ticks.
        {"UV inverted", [&](Executor7Peer &e) { e.sendPWMSignal(uv, 20, 10, false, false); },
         {listBytes(0x0218, 30, {0x01, 0, 0, 0, 0x09, 0x60, 0, 0, 0, 0, 0, 0, 0x07, 0x80})}},
        // No width leaves the whole period: one microsecond less, 49 us = 2352 = 0x930.
        {"UV inverted without width", [&](Executor7Peer &e) { e.sendPWMSignal(uv, 20, 0, false, false); },
         {listBytes(0x0218, 30, {0x01, 0, 0, 0, 0x09, 0x60, 0, 0, 0, 0, 0, 0, 0x09, 0x30})}},
        {"UV inverted, width past the period", [&](Executor7Peer &e) { e.sendPWMSignal(uv, 20, 60, false, false); },
         {listBytes(0x0218, 30, {0x01, 0, 0, 0, 0x09, 0x60, 0, 0, 0, 0, 0, 0, 0x00, 0x30})}},
        {"frequency 0 is the longest period", [&](Executor7Peer &e) { e.sendPWMSignal(co2, 0, 10, false, false); },
         {listBytes(0x0218, 30, {0x01, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x01, 0xE0})}},
        // 10 kHz: 4800 = 0x12C0; 20 us = 960 = 0x3C0.
        {"second PWM of a QCW source", [&](Executor7Peer &e) { e.sendPWM2Signal(qcw, 10, 20, true, false); },
         {listBytes(0x0217, 30, {0x01, 0, 0, 0, 0x12, 0xC0, 0, 0, 0, 0, 0, 0, 0x03, 0xC0})}},
        {"second PWM off", [&](Executor7Peer &e) { e.sendPWM2Signal(co2, 10, 20, true, true); },
         {listBytes(0x0217, 30, {0x08})}},
    });
}

// One command serves both functions, and the source type chooses the fields: CO2 fills period and
// width in bytes 6 to 9, YAG and UV the first-pulse time in bytes 10 and 11. A source with neither
// still gets the command, with zeros, and not an empty queue.
TEST_F(Executor7List, FirstPulseAndPreionisation)
{
    LaserParam co2;
    co2.laserType = QRX_CO2;
    co2.co2Par.preionEnable = true;
    LaserParam stopped = co2;
    // 0 kHz has no finite period. The 16-bit field gets its largest value, 0xFFFF, in place of a
    // division by 0, while the enable bit and the width stay as in the row before.
    stopped.co2Par.preionFreq = 0.0f;
    LaserParam yag;
    yag.laserType = QRX_YAG;
    yag.yagPar.fpsEnable = true;
    // Adds 0x04 to the 0x02 of fpsEnable, hence 0x06 for YAG and 0x02 for UV, which does not set
    // it. The YAG time is not set here, so the expected 10 is the default of the record.
    yag.yagPar.fpsEndOpenPwm = true;
    LaserParam uv;
    uv.laserType = QRX_UV;
    uv.uvPar.fpsEnable = true;
    uv.uvPar.fpsTime = 300;
    LaserParam fiber;
    expectCases({
        // 48000 / 5 kHz = 9600 = 0x2580; 1 us = 48 ticks.
        {"CO2 preionisation", [&](Executor7Peer &e) { e.sendPreionFPS(co2); },
         {listBytes(0x021B, 12, {0x01, 0, 0x25, 0x80, 0x00, 0x30})}},
        {"preionisation at 0 kHz", [&](Executor7Peer &e) { e.sendPreionFPS(stopped); },
         {listBytes(0x021B, 12, {0x01, 0, 0xFF, 0xFF, 0x00, 0x30})}},
        {"YAG first pulse", [&](Executor7Peer &e) { e.sendPreionFPS(yag); },
         {listBytes(0x021B, 12, {0x06, 0, 0, 0, 0, 0, 0x00, 0x0A})}},
        {"UV first pulse", [&](Executor7Peer &e) { e.sendPreionFPS(uv); },
         {listBytes(0x021B, 12, {0x02, 0, 0, 0, 0, 0, 0x01, 0x2C})}},
        {"other sources send zeros", [&](Executor7Peer &e) { e.sendPreionFPS(fiber); }, {listBytes(0x021B, 12)}},
    });
}

// The three calls run on one executor and their order matters: the last one checks that the units
// set by the second survive.
TEST_F(Executor7List, FieldParametersSetTheUnitsPerMillimetre)
{
    LmcParam plain;
    plain.galvoParam.nResolution = 65535;
    plain.galvoParam.galvoSize = 110.0;
    // 65535 fits into 16 bits, so it fills both axis fields, and bytes 10 and 11, which take the
    // higher bits, stay 0.
    EXPECT_EQ(queuedBy([&](Executor7Peer &e) { e.sendLenPara(plain, false, static_cast<MarkType>(1)); }),
              (std::vector<ScriptedTransfer::Bytes>{{0x02, 0x21, 0x0C, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}}));
    EXPECT_DOUBLE_EQ(exec->unitsPerMm(), 65535.0 / 110.0);

    // On the fly the field is cut to the work area: ceil(50 / 100 * 131072) = 65536 for X,
    // while Y (200 mm) stays at the resolution 131072 = 0x020000.
    LmcParam fly;
    // 131072 does not fit into 16 bits. The axis fields hold the low 16, which are 0 for both
    // 65536 and 131072, and bytes 10 and 11 carry the rest: 1 for X and 2 for Y.
    fly.galvoParam.nResolution = 131072;
    fly.galvoParam.galvoSize = 100.0;
    fly.galvoParam.workSize = {50.0, 200.0};
    // Sets byte 8 to 1 in this call. The same switch leaves it 0 in the next one, where a
    // correction file is in use.
    fly.galvoParam.bXYFlip = true;
    EXPECT_EQ(queuedBy([&](Executor7Peer &e) { e.sendLenPara(fly, false, static_cast<MarkType>(100)); }),
              std::vector<ScriptedTransfer::Bytes>{listBytes(0x0221, 12, {0, 0, 0, 0, 0x01, 0, 0x01, 0x02})});
    // The scale comes from the whole field, 131072 / 100. Taking the cut X range of 65536 would
    // halve it.
    EXPECT_DOUBLE_EQ(exec->unitsPerMm(), 1310.72);

    // A correction file decides the axis swap; a field without size keeps the units.
    LmcParam corrected;
    corrected.galvoParam.nResolution = 1000;
    // Dividing 1000 by this size would give infinite units and spoil the distances converted
    // later, so the check below expects the value of the second call.
    corrected.galvoParam.galvoSize = 0.0;
    corrected.galvoParam.bXYFlip = true;
    corrected.galvoParam.bUseCorFile = true;
    EXPECT_EQ(queuedBy([&](Executor7Peer &e) { e.sendLenPara(corrected, false, static_cast<MarkType>(100)); }),
              std::vector<ScriptedTransfer::Bytes>{listBytes(0x0221, 12, {0x03, 0xE8, 0x03, 0xE8})});
    EXPECT_DOUBLE_EQ(exec->unitsPerMm(), 1310.72);
}

TEST_F(Executor7List, BitmapLightAndFlyMarking)
{
    // Levels are reduced to one bit apiece: nine values other than 0 set bits 0 to 8, giving 0xFF
    // and 0x01, low byte first. The values themselves are not sent.
    const std::uint8_t nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::uint8_t some[4] = {0, 5, 0, 7};
    // The 14-byte command has 10 bytes after its header, which is 80 bits. An 81st level has no
    // place, and the call is then dropped whole, not cut to 80.
    std::uint8_t many[81] = {};
    FlyParam fly;
    FlyParam second;
    // The encoder settings are arrays indexed by this ID, so the values for encoder 1 go to index
    // 1. The encoder byte becomes 2, and the flag byte loses 0x01 through flowLineType 0 and gains
    // 0x06 through the two booleans.
    second.flyEncoderID = 1;
    second.encodePusleLen[1] = 20.0f;
    second.encodeRevert[1] = true;
    second.encodeNoDirection[1] = true;
    second.flowLineType = 0;
    FlyParam unknownEncoder = fly;
    unknownEncoder.flyEncoderID = 5;
    // One record serves both the encoder row and the trigger row. NaN ends as 0 and infinity as
    // the largest value of its field, which has 32 bits for the speed but 24 for the trigger
    // interval.
    FlyParam broken;
    broken.encodePusleLen[0] = std::numeric_limits<float>::quiet_NaN();
    broken.flowFixSpeed = std::numeric_limits<float>::infinity();
    broken.triggerIntervalMode = 1;
    broken.triggerIntervalDistance = std::numeric_limits<float>::infinity();
    broken.triggerDelayMode = 2;
    broken.triggerDelayTime = std::numeric_limits<float>::quiet_NaN();
    // In the flag byte a mode takes two bits: 1, by distance, gives 01 and 2, by time, gives 11.
    // Here the interval 0x03, the delay 0x04 and the continuous signal 0x10 add up to 0x17; the
    // broken record has 0x01 and 0x0C, so 0x0D.
    FlyParam trigger;
    trigger.triggerIntervalMode = 2;
    trigger.triggerIntervalTime = 1.5f;
    trigger.triggerDelayMode = 1;
    trigger.triggerDelayDistance = 2.0f;
    trigger.continuousSignal = true;
    trigger.continuousDelayDistance = 0.5f;
    expectCases({
        {"bitmap mode", [](Executor7Peer &e) { e.sendBitmapMode(true); }, {listBytes(0x022E, 6, {1})}},
        {"81 levels are too many", [&](Executor7Peer &e) { e.sendBitmapLight(many, 81); }, {}},
        {"nine lit levels", [&](Executor7Peer &e) { e.sendBitmapLight(nine, 9); },
         {listBytes(0x022F, 14, {0xFF, 0x01})}},
        {"dark levels leave their bits", [&](Executor7Peer &e) { e.sendBitmapLight(some, 4); },
         {listBytes(0x022F, 14, {0x0A})}},
        {"no levels", [](Executor7Peer &e) { e.sendBitmapLight(nullptr, 0); }, {listBytes(0x022F, 14)}},
        {"start on the fly", [](Executor7Peer &e) { e.sendStartFlyMark(true); }, {listBytes(0x0203, 6, {1})}},
        {"boundary keeps 24 bits", [](Executor7Peer &e) { e.sendBoundaryLength(0x12345678); },
         {listBytes(0x0206, 8, {0x34, 0x56, 0x78})}},
        // 0.015 mm * 546 * 65536 = 536739.84 -> 0x830A4; 10 mm/s * 546 * 32768 * 1000 / 1.2e8
        // = 1490.944 -> 0x5D3.
        {"default encoder", [&](Executor7Peer &e) { e.sendEncoderParam(fly); },
         {listBytes(0x0222, 16, {0x00, 0x08, 0x30, 0xA4, 0x01, 0x00, 0x01, 0x00, 0x00, 0x05, 0xD3})}},
        // 0.020 * 546 * 65536 = 715653.12 -> 0xAEB85.
        {"second encoder", [&](Executor7Peer &e) { e.sendEncoderParam(second); },
         {listBytes(0x0222, 16, {0x00, 0x0A, 0xEB, 0x85, 0x02, 0x00, 0x06, 0x00, 0x00, 0x05, 0xD3})}},
        {"unknown encoder is the first", [&](Executor7Peer &e) { e.sendEncoderParam(unknownEncoder); },
         {listBytes(0x0222, 16, {0x00, 0x08, 0x30, 0xA4, 0x01, 0x00, 0x01, 0x00, 0x00, 0x05, 0xD3})}},
        {"encoder values not finite", [&](Executor7Peer &e) { e.sendEncoderParam(broken); },
         {listBytes(0x0222, 16, {0, 0, 0, 0, 0x01, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF})}},
        {"no trigger", [&](Executor7Peer &e) { e.sendTriggerParam(fly); }, {listBytes(0x0223, 16)}},
        {"trigger values not finite", [&](Executor7Peer &e) { e.sendTriggerParam(broken); },
         {listBytes(0x0223, 16, {0x0D, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})}},
        // 1.5 ms = 1500 us = 0x5DC; 2 mm = 1092 = 0x444; 0.5 mm = 273 = 0x111.
        {"trigger by time and distance", [&](Executor7Peer &e) { e.sendTriggerParam(trigger); },
         {listBytes(0x0223, 16, {0x17, 0x00, 0x05, 0xDC, 0x00, 0x00, 0x04, 0x44, 0x00, 0x00, 0x01, 0x11})}},
    });
}

TEST_F(Executor7List, GalvoBoxCorrection)
{
    // A default record has to give the neutral matrix: shape terms of 0 and both scales 1.0, which
    // is 0x4000 with 14 fraction bits.
    GalvoParam plain;
    GalvoParam shaped;
    // For the shape values 1.0 is neutral and the difference from it is sent: 1.5 gives 0.5, 0.5
    // gives -0.5 and 1.25 gives 0.25. The scales are percentages, so 50.0 becomes the factor 0.5.
    shaped.boxCorPar.trapeX = 1.5;
    shaped.boxCorPar.bucketY = 0.5;
    shaped.boxCorPar.scaleX = 50.0;
    shaped.boxCorPar.prrlY = 1.25;
    // Inversion negates both terms of the X row, not just the scale: -(0.5 * 0.25) * 16384 = -2048
    // = 0xF800.
    shaped.bXInvert = true;
    GalvoParam swapped;
    swapped.bXYFlip = true;
    // 200 % is 2.0 * 16384 = 32768, one more than a signed 16-bit number can hold.
    swapped.boxCorPar.scaleY = 200.0;
    expectCases({
        {"no correction", [&](Executor7Peer &e) { e.sendGalvoBoxParam(plain); },
         {listBytes(0x0224, 24, {0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x00, 0, 0, 0, 0, 0x40, 0x00})}},
        // Trapezoid 0.5 * 16384 = 0x2000, bucket -0.5 -> 0xE000; the inverted X row is
        // -(0.5) and -(0.5 * 0.25) -> 0xE000 and 0xF800; the Y row 1.0 -> 0x4000.
        {"shaped and inverted", [&](Executor7Peer &e) { e.sendGalvoBoxParam(shaped); },
         {listBytes(0x0224, 24,
                    {0x20, 0x00, 0, 0, 0, 0, 0xE0, 0x00, 0xE0, 0x00, 0xF8, 0x00, 0, 0, 0x40, 0x00})}},
        // Swapped axes move the scales off the diagonal; 2.0 does not fit 2.14 and is the
        // largest value rather than wrapping to -2.
        {"swapped axes", [&](Executor7Peer &e) { e.sendGalvoBoxParam(swapped); },
         {listBytes(0x0224, 24, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0x40, 0x00, 0, 0})}},
    });
}

// The equal-scale tables, on a field of 100 mm with 100 units per mm around 32768.
class Executor7EquiScale : public Executor7List
{
protected:
    // This override replaces the inherited setup, so it has to call it, and does so first. After
    // that it fills the record g alone.
    void SetUp() override
    {
        Executor7List::SetUp();
        // With 100 mm centred on 0 the edges lie at -50 and 50 mm. A position becomes mm * 100 +
        // 32768, so the edges are 27768 and 37768 in device values.
        g.galvoSize = 100.0;
        g.bitsPerMm = 100.0;
        g.centre = 32768;
        g.nResolution = 65535;
        g.equiCorPar.bEquiScaleCor = true;
    }

    // Builds one table entry: a zero for the kind of record, then the set and the actual position
    // as 24-bit values, high byte first, and the slope in 16 bits. The slope defaults to 0 because
    // the first entry of a table has no entry before it to measure from.
    static ScriptedTransfer::Bytes entry(std::uint16_t code, std::uint32_t set, std::uint32_t actual,
                                         std::uint16_t slope = 0)
    {
        return listBytes(code, 14,
                         {0, 0, static_cast<std::uint8_t>(set >> 16), static_cast<std::uint8_t>(set >> 8),
                          static_cast<std::uint8_t>(set), static_cast<std::uint8_t>(actual >> 16),
                          static_cast<std::uint8_t>(actual >> 8), static_cast<std::uint8_t>(actual),
                          static_cast<std::uint8_t>(slope >> 8), static_cast<std::uint8_t>(slope)});
    }
    // The first parameter tells the kinds of record apart: 1 opens a table, 0 is an entry and 2
    // closes it. The code chooses the table, 0x02A0 or 0x02A1.
    static ScriptedTransfer::Bytes start(std::uint16_t code) { return listBytes(code, 14, {1}); }
    static ScriptedTransfer::Bytes end(std::uint16_t code) { return listBytes(code, 14, {2}); }

    // Reads g at the time of the call, so a test changes the record first and sends afterwards.
    std::vector<ScriptedTransfer::Bytes> send()
    {
        return queuedBy([&](Executor7Peer &e) { e.sendGalvoEquiScaleParam(g); });
    }

    GalvoParam g;
};

// Both lists are filled, so the switch alone keeps the queue empty, and not even the start and end
// records go out. With the switch on, an axis without points still sends those two.
TEST_F(Executor7EquiScale, NothingWithoutTheCorrection)
{
    g.equiCorPar.bEquiScaleCor = false;
    g.equiCorPar.setValX = {1.0};
    g.equiCorPar.actualValX = {1.0};
    EXPECT_TRUE(send().empty());
}

TEST_F(Executor7EquiScale, TablesPairTheShorterList)
{
    // Three set values meet five actual ones: pairs are made up to the shorter list, so 20.0 and
    // 30.0 are left out. Going on to the fifth would read past the end of setValX.
    g.equiCorPar.setValX = {-10.0, 0.0, 10.0};
    g.equiCorPar.actualValX = {-11.0, 0.0, 12.0, 20.0, 30.0};
    // Kept to compare with the record after the call. In the numbers below, a slope is the set
    // distance over the actual distance from the entry before, with 4096 for 1.0 and the fraction
    // cut off: 3723.6 gives 3723.
    const GalvoEquiScale before = g.equiCorPar;
    // -10 mm -> 31768 = 0x7C18, -11 -> 31668 = 0x7BB4, 0 -> 0x8000, 10 -> 33768 = 0x83E8,
    // 12 -> 33968 = 0x84B0; slopes 10 / 11 * 4096 = 3723.6 -> 0x0E8B, 10 / 12 * 4096 -> 0x0D55.
    EXPECT_EQ(send(), (std::vector<ScriptedTransfer::Bytes>{
                          start(0x02A0), entry(0x02A0, 0x7C18, 0x7BB4), entry(0x02A0, 0x8000, 0x8000, 0x0E8B),
                          entry(0x02A0, 0x83E8, 0x84B0, 0x0D55), end(0x02A0), start(0x02A1), end(0x02A1)}));
    // The record was taken by value.
    EXPECT_EQ(g.equiCorPar.setValX, before.setValX);
    EXPECT_EQ(g.equiCorPar.actualValX, before.actualValX);
}

// The third pair (45, 45) lies inside the field again but must not appear, since the table ends
// with the crossing. The actual position there is 37434.67 and is sent as 37434, the fraction cut
// off.
TEST_F(Executor7EquiScale, PairsBeyondTheFieldEndAtItsEdge)
{
    // (40, 40) = 36768 = 0x8FA0, then (70, 60): k = 30 / 20 = 1.5, (50 - 40) * 1.5 + 40 = 55 passes the edge, so
    // the crossing is (50, 10 / 1.5 + 40 = 46.67): 37768 = 0x9388 and 37434 = 0x923A, slope
    // 10 / 6.67 = 1.5 -> 6144 = 0x1800. The walk stops there.
    g.equiCorPar.setValX = {40.0, 70.0, 45.0};
    g.equiCorPar.actualValX = {40.0, 60.0, 45.0};
    EXPECT_EQ(send(), (std::vector<ScriptedTransfer::Bytes>{start(0x02A0), entry(0x02A0, 0x8FA0, 0x8FA0),
                                                            entry(0x02A0, 0x9388, 0x923A, 0x1800), end(0x02A0),
                                                            start(0x02A1), end(0x02A1)}));
}

// The lower edge, on the Y axis this time, so the X table is just a start and an end. The outer
// pair is not sent; it serves to place the entry point, which becomes the first entry with slope
// 0. The first inner pair then has its slope measured from that point.
TEST_F(Executor7EquiScale, PairsBelowTheFieldEnterAtItsEdge)
{
    // (-70, -60) is below; entering at (-40, -40): k = 1.5, (-50 + 40) * 1.5 - 40 = -55 passes
    // the edge, so the entry is (-50, -10 / 1.5 - 40 = -46.67): 27768 = 0x6C78, 28101 = 0x6DC5;
    // then (-40, -40) = 28768 = 0x7060 with slope 10 / 6.67 -> 0x1800.
    g.equiCorPar.setValY = {-70.0, -40.0};
    g.equiCorPar.actualValY = {-60.0, -40.0};
    EXPECT_EQ(send(), (std::vector<ScriptedTransfer::Bytes>{start(0x02A0), end(0x02A0), start(0x02A1),
                                                            entry(0x02A1, 0x6C78, 0x6DC5),
                                                            entry(0x02A1, 0x7060, 0x7060, 0x1800), end(0x02A1)}));
}

// The two switches act in different places: inversion changes the signs of both positions before
// they become device values, and the swap changes the command code. X is still sent first, so
// 0x02A1 comes before 0x02A0.
TEST_F(Executor7EquiScale, InvertedAndSwappedAxes)
{
    g.bXInvert = true;
    g.bXYFlip = true;
    g.equiCorPar.setValX = {10.0};
    g.equiCorPar.actualValX = {12.0};
    // Negated to (-10, -12): 31768 = 0x7C18 and 31568 = 0x7B50; X goes with 0x02A1.
    EXPECT_EQ(send(), (std::vector<ScriptedTransfer::Bytes>{start(0x02A1), entry(0x02A1, 0x7C18, 0x7B50),
                                                            end(0x02A1), start(0x02A0), end(0x02A0)}));
}

// 49 and -49 lie within the 50 mm edges, so the cut at the field edge does not act and the limit
// to 0 and 65535 is tested by itself.
TEST_F(Executor7EquiScale, DeviceValuesStayInTheField)
{
    g.bitsPerMm = 1000.0;
    g.equiCorPar.setValX = {49.0};
    g.equiCorPar.actualValX = {-49.0};
    // 49000 + 32768 is past 65535; -49000 + 32768 is below 0.
    EXPECT_EQ(send(), (std::vector<ScriptedTransfer::Bytes>{start(0x02A0), entry(0x02A0, 0xFFFF, 0), end(0x02A0),
                                                            start(0x02A1), end(0x02A1)}));
}

namespace {

// The table slot of a virtual operation: the Itanium C++ ABI keeps one plus the slot's byte
// offset in the first word of a pointer to a virtual member.
template <typename F>
std::ptrdiff_t slotOf(F f)
{
    // The copy below takes the first of two words. This stops the build where a pointer to member
    // has another size.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t), "a pointer to member is two words");
    std::ptrdiff_t word = 0;
    // C++ has no cast from a pointer to member to an integer, so its bytes are copied.
    std::memcpy(&word, &f, sizeof word);
    // With 8-byte pointers a word of 17 means offset 16 and so slot 2. This holds for virtual
    // members; for another function the word is its address.
    return (word - 1) / static_cast<std::ptrdiff_t>(sizeof(void *));
}

} // namespace

// The board API calls through the table: the operations of protocol 1 follow the shared ones,
// in the order of the interface.
TEST(Executor7Table, AppendedOperationsFollowTheSharedTableInOrder)
{
    // Starts with an operation of the shared table as the anchor for the first difference. A
    // caller that goes by slot number depends on this order: a virtual function put between two
    // others shifts the ones behind it, and the entries here have to follow the declarations.
    const std::vector<std::ptrdiff_t> slots = {
        slotOf(&Executor::waitForFinish),
        slotOf(&Executor7::sendDA1SISD),
        slotOf(&Executor7::sendDA2SISD),
        slotOf(&Executor7::sendPWM1SISD),
        slotOf(&Executor7::sendPWM2SISD),
        slotOf(&Executor7::sendPowerSISD),
        slotOf(&Executor7::sendStartFlyMark),
        slotOf(&Executor7::sendBoundaryLength),
        slotOf(&Executor7::sendEncoderParam),
        slotOf(&Executor7::sendTriggerParam),
        slotOf(&Executor7::setWatchDog),
        slotOf(&Executor7::sendGalvoBoxParam),
        slotOf(&Executor7::sendGalvoEquiScaleParam),
        slotOf(&Executor7::sendDelayDistanceClear),
        slotOf(&Executor7::sendDelayDistanceWait),
        slotOf(&Executor7::sendDelayTimeClear),
        slotOf(&Executor7::sendDelayTimeWait),
        slotOf(&Executor7::sendBitmapMode),
        slotOf(&Executor7::sendBitmapLight),
        slotOf(&Executor7::sendMotionAxisSetPar),
        slotOf(&Executor7::sendMotionAxisJoinMove),
        slotOf(&Executor7::sendMotionAxisAloneMove),
        slotOf(&Executor7::sendMotionAxisRcvFlag),
        slotOf(&Executor7::sendMotionAxisJoinEnergy),
        slotOf(&Executor7::sendMotionAxisRunFlag),
        slotOf(&Executor7::sendAxisLinkageXYZR),
        slotOf(&Executor7::sendAxisLinkageABCD),
        slotOf(&Executor7::sendAxisLinkageParam),
        slotOf(&Executor7::getAxisStatesEx),
        slotOf(&Executor7::setClearAxisPulse),
        slotOf(&Executor7::setHandwheelParam),
        slotOf(&Executor7::sendAxisLinkageXYZRToZero),
        slotOf(&Executor7::sendAxisLinkageABCDToZero),
        slotOf(&Executor7::sendAxisLinkageToZeroTime),
        slotOf(&Executor7::setAxisLinkageStopParam),
        slotOf(&Executor7::setAxisLinkageStop),
        slotOf(&Executor7::setAxisConfig),
        slotOf(&Executor7::setEnableAxis),
        slotOf(&Executor7::sendEnableAxis),
        slotOf(&Executor7::setSwitchSweepChannel),
        slotOf(&Executor7::setDataTransmit),
    };
    // Begins at 1 because a slot is compared with the one before it; the printed index shows where
    // the order breaks.
    for (std::size_t i = 1; i < slots.size(); ++i)
        EXPECT_EQ(slots[i], slots[i - 1] + 1) << i;
    // The protected pulse move of two axes stands between the raw exchange and the follower.
    EXPECT_EQ(slotOf(&Executor7::sendAxis_03B1), slots.back() + 2);
    // Counted from setDataTransmit, the last entry of the list: one slot is passed over, then
    // these three stand at +2, +3 and +4.
    EXPECT_EQ(slotOf(&Executor7::setLedStatus), slots.back() + 3);
    EXPECT_EQ(slotOf(&Executor7::setGpiFilter), slots.back() + 4);
}

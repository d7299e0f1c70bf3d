/*
 * Adapts the generic G-code streaming thread to GRBL controllers: status reports become the
 * protocol's position and motion flag, and numeric error and alarm codes become messages for the
 * user. The coordinates of a report are kept raw in the protocol's statusPositions; the work
 * position is worked out from them, mirrored or swapped as the protocol asks, and stored in
 * position. Codes are cut from the reply line and looked up in two constant tables, whose texts
 * are translated only when a message is posted.
 */
#include "Protocol_GCode_Thread_Grbl.h"

#include "Protocol_GCode_Base.h"
#include "ProtocolMsgCallback.h"

#include <QCoreApplication>
#include <QStringList>

#include <cctype>

#include <utility>

namespace {

// The index is the code itself, so the order must not change and codes without a text keep a
// nullptr place: dropping the three after entry 16 would give error 20 the text of error 23.
// QT_TRANSLATE_NOOP only marks a text for extraction; ReportError translates it and must use the
// same context, "grbl_thread".
const char *const errorTexts[] = {
    nullptr,
    QT_TRANSLATE_NOOP("grbl_thread", "G-code words consist of a letter and a value. Letter was not found."),
    QT_TRANSLATE_NOOP("grbl_thread", "Numeric value format is not valid or missing an expected value."),
    QT_TRANSLATE_NOOP("grbl_thread", "Grbl '$' system command was not recognized or supported."),
    QT_TRANSLATE_NOOP("grbl_thread", "Negative value received for an expected positive value."),
    QT_TRANSLATE_NOOP("grbl_thread", "Homing cycle is not enabled in your Grbl settings."),
    QT_TRANSLATE_NOOP("grbl_thread", "Minimum step pulse time must be greater than 3usec."),
    QT_TRANSLATE_NOOP("grbl_thread", "EEPROM read failed. Reset and restored to default values."),
    QT_TRANSLATE_NOOP("grbl_thread", "Grbl \u2018$\u2019 command cannot be used unless Grbl is IDLE. Ensures smooth operation during a job."),
    QT_TRANSLATE_NOOP("grbl_thread", "G-code locked out during alarm or jog state."),
    QT_TRANSLATE_NOOP("grbl_thread", "Soft limits cannot be enabled without homing also enabled."),
    QT_TRANSLATE_NOOP("grbl_thread", "Max characters per line exceeded. Line was not processed and executed."),
    QT_TRANSLATE_NOOP("grbl_thread", "(Compile Option) Grbl \u2018$\u2019 setting value exceeds the maximum step rate supported."),
    QT_TRANSLATE_NOOP("grbl_thread", "Safety door detected as opened and door state initiated."),
    QT_TRANSLATE_NOOP("grbl_thread", "(Grbl-Mega Only) Build info or startup line exceeded EEPROM line length limit."),
    QT_TRANSLATE_NOOP("grbl_thread", "Jog target exceeds machine travel. Command ignored."),
    QT_TRANSLATE_NOOP("grbl_thread", "Jog command with no \u2018=\u2019 or contains prohibited g-code."),
    nullptr,
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("grbl_thread", "Unsupported or invalid g-code command found in block."),
    QT_TRANSLATE_NOOP("grbl_thread", "More than one g-code command from same modal group found in block."),
    QT_TRANSLATE_NOOP("grbl_thread", "Feed rate has not yet been set or is undefined."),
    QT_TRANSLATE_NOOP("grbl_thread", "G-code command in block requires an integer value."),
    QT_TRANSLATE_NOOP("grbl_thread", "Two G-code commands that both require the use of the XYZ axis words were detected in the block."),
    QT_TRANSLATE_NOOP("grbl_thread", "A G-code word was repeated in the block."),
    QT_TRANSLATE_NOOP("grbl_thread", "A G-code command implicitly or explicitly requires XYZ axis words in the block, but none were detected."),
    QT_TRANSLATE_NOOP("grbl_thread", "N line number value is not within the valid range of 1 \u2013 9,999,999."),
    QT_TRANSLATE_NOOP("grbl_thread", "A G-code command was sent, but is missing some required P or L value words in the line."),
    QT_TRANSLATE_NOOP("grbl_thread", "Grbl supports six work coordinate systems G54-G59. G59.1, G59.2, and G59.3 are not supported."),
    QT_TRANSLATE_NOOP("grbl_thread", "The G53 G-code command requires either a G0 seek or G1 feed motion mode to be active. A different motion was active."),
    QT_TRANSLATE_NOOP("grbl_thread", "There are unused axis words in the block and G80 motion mode cancel is active."),
    QT_TRANSLATE_NOOP("grbl_thread", "A G2 or G3 arc was commanded but there are no XYZ axis words in the selected plane to trace the arc."),
    nullptr,
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("grbl_thread", "There are unused, leftover G-code words that aren\u2019t used by any command in the block."),
    nullptr,
    QT_TRANSLATE_NOOP("grbl_thread", "An invalid tool number sent to the parser"),
};

// Indexed by alarm code in the same way; the texts cover alarms 1 to 9.
const char *const alarmTexts[] = {
    nullptr,
    QT_TRANSLATE_NOOP("grbl_thread", "Hard limit triggered. Machine position is likely lost due to sudden and immediate halt. Re-homing is highly recommended."),
    QT_TRANSLATE_NOOP("grbl_thread", "G-code motion target exceeds machine travel. Machine position safely retained. Alarm may be unlocked. (Right-click the 'Devices' button to reset the connection)"),
    QT_TRANSLATE_NOOP("grbl_thread", "Reset while in motion. Grbl cannot guarantee position. Lost steps are likely. Re-homing is highly recommended."),
    QT_TRANSLATE_NOOP("grbl_thread", "Probe fail. The probe is not in the expected initial state before starting probe cycle, where G38.2 and G38.3 is not triggered and G38.4 and G38.5 is triggered."),
    QT_TRANSLATE_NOOP("grbl_thread", "Probe fail. Probe did not contact the workpiece within the programmed travel for G38.2 and G38.4."),
    QT_TRANSLATE_NOOP("grbl_thread", "Homing fail. Reset during active homing cycle."),
    QT_TRANSLATE_NOOP("grbl_thread", "Homing fail. Safety door was opened during active homing cycle."),
    QT_TRANSLATE_NOOP("grbl_thread", "Homing fail. Cycle failed to clear limit switch when pulling off. Try increasing pull-off setting or check wiring."),
    QT_TRANSLATE_NOOP("grbl_thread", "Homing fail. Could not find limit switch within search distance. Defined as 1.5 * max_travel on search and 5 * pulloff on locate phases."),
};

template <size_t N>
const char *lookup(const char *const (&table)[N], int code)
{
    // The code can be anything the controller sends, so both ends are checked: -1 from codeAfter,
    // or 39 with the 39 entries of errorTexts, gives null just as a gap in the table does.
    if (code < 0 || size_t(code) >= N)
        return nullptr;
    return table[code];
}

// The decimal number that makes up the whole rest of the line; -1 when there is none.
int codeAfter(const QByteArray &line, int from)
{
    const QByteArray rest = line.mid(from);
    bool ok = false;
    // "error:20" with from 6 gives 20. Words in place of a number, or nothing after the colon,
    // make toInt fail, and the resulting -1 finds no text.
    const int code = rest.toInt(&ok);
    return ok ? code : -1;
}

} // namespace

Protocol_GCode_Thread_Grbl::Protocol_GCode_Thread_Grbl(Protocol_GCode_Base *owner)
    : Protocol_GCode_Thread(owner)
{
}

const char *Protocol_GCode_Thread_Grbl::ErrorText(int code)
{
    return lookup(errorTexts, code);
}

const char *Protocol_GCode_Thread_Grbl::AlarmText(int code)
{
    return lookup(alarmTexts, code);
}

bool Protocol_GCode_Thread_Grbl::EmptyLinesAnswered()
{
    // GRBL sends an "ok" for blank and comment lines too, so an answer must be expected for them.
    return true;
}

void Protocol_GCode_Thread_Grbl::ReportError(QByteArray line)
{
    const char *text = nullptr;
    // Both prefixes are six characters long, hence the 6 passed to codeAfter.
    if (line.startsWith("error:"))
        text = ErrorText(codeAfter(line, 6));
    else if (line.startsWith("ALARM:"))
        text = AlarmText(codeAfter(line, 6));
    // A line with neither prefix, or with an unlisted code, posts nothing here.
    if (text != nullptr)
        protocol->PostMessage(QCoreApplication::translate("grbl_thread", text),
                              ProtocolMsgCallback::MsgDetail);
}

bool Protocol_GCode_Thread_Grbl::ReportsMotion(const QByteArray &report)
{
    // "<Run|...", "<Hold:0|...", or the older "<Idle,MPos:...".
    if (!report.startsWith('<'))
        return false;
    // Starts after the '<' and stops at the first character that is not a letter, so '|', ':' and
    // ',' all end the word: for "<Hold:0|" end becomes 5 and the word is "Hold". The cast is
    // needed because isalpha is undefined for negative char values.
    int end = 1;
    while (end < report.size() && std::isalpha(static_cast<unsigned char>(report.at(end))))
        ++end;
    const QByteArray state = report.mid(1, end - 1).toLower();
    return state == "run" || state == "jog" || state == "hold" || state == "door" || state == "home";
}

bool ParseGrblPositionField(const QString &field, float out[4])
{
    const int colon = field.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    QStringList parts = field.mid(colon + 1).split(QLatin1Char(','));
    if (parts.size() < 2)
        return false;
    // No more than four values are taken, the size of out. With fewer, the other entries keep what
    // the caller had there: "WCO:1.0,2.0,3.0" leaves out[3] alone.
    for (int i = 0; i < parts.size() && i < 4; ++i) {
        QString part = parts.at(i);
        // The last field of a report may still carry the closing '>', which would make toFloat
        // fail.
        if (part.endsWith(QLatin1Char('>')))
            part.chop(1);
        bool ok = false;
        const float value = part.toFloat(&ok);
        if (!ok)
            return false;
        out[i] = value;
    }
    return true;
}

void Protocol_GCode_Thread_Grbl::ParseStatusReport(QByteArray line)
{
    // Set before the position is looked at, so a report without coordinates still updates it.
    protocol->reportedMotion = ReportsMotion(line);
    const QStringList fields = StatusFields(line);
    // Three groups of four axes: offset at 0, machine at 4, work at 8, so statusPositions needs at
    // least 12 floats. They outlive the call because GRBL sends WCO only in some reports; the last
    // offset serves until a new one arrives.
    float *wco = protocol->statusPositions;
    float *mpos = protocol->statusPositions + 4;
    float *wpos = protocol->statusPositions + 8;
    bool machineParsed = false;
    bool workParsed = false;
    for (const QString &field : std::as_const(fields)) {
        if (field.startsWith(QLatin1String("mpos:"), Qt::CaseInsensitive)) {
            machineParsed = ParseGrblPositionField(field, mpos);
        } else if (field.startsWith(QLatin1String("wpos:"), Qt::CaseInsensitive)) {
            workParsed = ParseGrblPositionField(field, wpos);
        } else if (field.startsWith(QLatin1String("WCO:"), Qt::CaseInsensitive)) {
            if (ParseGrblPositionField(field, wco))
                protocol->hasWorkOffset = true;
        }
    }
    const float *source = nullptr;
    // Decided after the loop because WCO can follow MPos in the same report and must already
    // count. A work position from the controller is preferred; otherwise it is machine minus
    // offset, so MPos 10 with WCO 3 gives 7.
    if (workParsed) {
        source = wpos;
    } else if (machineParsed) {
        // Until the controller reports an offset it is taken as 0: a controller that never
        // sends one would otherwise leave the position at 0,0 and every jog start from there.
        for (int i = 0; i < 4; ++i)
            wpos[i] = protocol->hasWorkOffset ? mpos[i] - wco[i] : mpos[i];
        source = wpos;
    }
    // Without a readable position the previous one stays, and positionReports does not move.
    if (source == nullptr)
        return;
    // Only X and Y are mirrored and swapped, and only on the way to position; wpos keeps the
    // unmirrored values. With signFactor -1 and swapXY set, 10,20 becomes x -20, y -10.
    float x = source[0] * protocol->signFactor;
    float y = source[1] * protocol->signFactor;
    if (protocol->swapXY)
        std::swap(x, y);
    protocol->position[0] = x;
    protocol->position[1] = y;
    protocol->position[2] = source[2];
    protocol->position[3] = source[3];
    ++protocol->positionReports;
}

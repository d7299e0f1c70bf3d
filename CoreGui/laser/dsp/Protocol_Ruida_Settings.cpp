// Controller parameter memory of the Ruida protocol: the settings table, its codec and the
// scanning-offset table.
#include "Protocol_Ruida.h"

#include "ConnectionUse.h"
#include "DeviceProfile.h"
#include "DspLog.h"
#include "DspNumbers.h"
#include "MachineSetting.h"
#include "RuidaBoardTable.h"

#include <QtCore/QCoreApplication>

#include <cmath>

namespace {

// Translates between the controller's 32-bit parameter words and a map of setting values, and
// carries both over the link. Reading goes from SettingAddresses through readRegister to
// DecodeSettings; writing first fetches register words the map lacks, then goes through
// EncodeSettings to WriteMemory. Both directions take their rules from codecOf and fieldOf, so a
// change there alters reading and writing together. A bit field has the key register << 16 |
// selector, and the rows of SettingsTable must use the same keys. The scanning-offset table shares
// the scaling and register access but keeps its own header and word layout.
constexpr int kSettleMs = 150;
constexpr int kAeonBoard = 18;
// The three areas touch: 16 speeds fill 0x0545 to 0x0554 and the shifts start at 0x0555. A larger
// kScanSlots would make speeds overwrite shifts.
constexpr quint16 kScanHeader = 0x0544;
constexpr quint16 kScanSpeeds = 0x0545;
constexpr quint16 kScanShifts = 0x0555;
// The low byte is left zero for the entry count, so a table of 3 speeds has the header 0x77885503.
constexpr qint32 kScanMarker = 0x77885500;
constexpr int kScanSlots = 16;

QString ruidaText(const char *text)
{
    return QCoreApplication::translate("RuidaProtocol", text);
}

// How a word becomes a value. None marks a key that the decoder and the scalar pass of the encoder
// pass over without an error.
enum class Codec { None, Thousandths, Tenths, Millionths, Integer, Return, Register };

// Both ends of a range belong to it, so a single address is written as a pair of equal numbers.
bool inRanges(quint16 a, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto &r : ranges) {
        if (a >= r.first && a <= r.second)
            return true;
    }
    return false;
}

// Takes an int so that keys above 0xFFFF can be told apart before narrowing: the bit-field key
// 0x02260001 gives None here instead of being cut down to address 0x0001.
Codec codecOf(int address)
{
    if (address < 1 || address > 0xFFFF)
        return Codec::None;
    const quint16 a = quint16(address);
    // Fixed point with three decimals: the word 12500 is the value 12.5.
    if (inRanges(a, {{0x0005, 0x0005}, {0x000C, 0x000C}, {0x000E, 0x000E}, {0x0023, 0x002B},
                     {0x0033, 0x003B}, {0x0043, 0x004A}, {0x0053, 0x005A}, {0x0201, 0x0203},
                     {0x0209, 0x020A}, {0x020E, 0x020E}, {0x0215, 0x0216}, {0x021F, 0x021F},
                     {0x0221, 0x0221}, {0x0224, 0x0225}, {0x022D, 0x022D}, {0x0231, 0x0235},
                     {0x0238, 0x0238}, {0x0240, 0x0243}, {0x0351, 0x0352}}))
        return Codec::Thousandths;
    if (a == 0x000B || a == 0x001B || a == 0x001D)
        return Codec::Tenths;
    if (a == 0x0021 || a == 0x0031 || a == 0x0041 || a == 0x0051)
        return Codec::Millionths;
    if (inRanges(a, {{0x0011, 0x0013}, {0x0017, 0x001A}, {0x001C, 0x001C}, {0x021A, 0x021C},
                     {0x0237, 0x0237}}))
        return Codec::Integer;
    // The one address whose value sits in the upper bits of its word, from bit 14 up.
    if (a == 0x0200)
        return Codec::Return;
    // Words made of bit fields. An address added here also needs its fields in fieldOf and
    // selectorsOf and a place in kRegisterOrder.
    if (inRanges(a, {{0x0004, 0x0004}, {0x0010, 0x0010}, {0x0020, 0x0020}, {0x0030, 0x0030},
                     {0x0040, 0x0040}, {0x0050, 0x0050}, {0x0226, 0x0226}, {0x030F, 0x030F}}))
        return Codec::Register;
    return Codec::None;
}

double scaleOf(Codec c)
{
    switch (c) {
    case Codec::Thousandths: return 1000.0;
    case Codec::Tenths: return 10.0;
    case Codec::Millionths: return 1000000.0;
    default: return 1.0;
    }
}

bool isAxisRegister(int reg) { return reg == 0x0020 || reg == 0x0030 || reg == 0x0040 || reg == 0x0050; }

// A field of a register: its mask and whether the map carries it as an integer.
struct Field
{
    // Zero means that the register has no such field; callers test for it before they change a
    // word.
    quint32 mask;
    bool integer;
};

// The field a bit-field selector names; mask 0 for one the register does not have.
Field fieldOf(int reg, int selector)
{
    // Selectors of the axis registers are ordinals, not masks: 1 to 8 stand for bits 8 to 15, so
    // selector 2 gives 0x0200 and selector 8 gives 0x8000. In the other registers the selector is
    // the mask itself.
    if (isAxisRegister(reg))
        return {selector >= 1 && selector <= 8 ? quint32(0x100) << (selector - 1) : 0u, false};
    // Accepts the selector only when it is one of the listed single bits, and treats it as a
    // yes/no field.
    auto one = [selector](std::initializer_list<int> bits) {
        for (int b : bits) {
            if (b == selector)
                return Field{quint32(selector), false};
        }
        return Field{0u, false};
    };
    switch (reg) {
    case 0x0004: return one({0x0400, 0x0200, 0x0040, 0x0020, 0x0002, 0x0001});
    case 0x0010:
        // 0x0400 is a single bit but is carried as the number 0 or 1, because its row is a choice
        // between two texts.
        if (selector == 0x0400 || selector == 0x0003 || selector == 0x000C)
            return {quint32(selector), true};
        return one({0x8000, 0x4000, 0x2000});
    case 0x0226: return one({0x0001, 0x0004});
    case 0x030F:
        if (selector == 0x0600)
            return {0x0600u, true};
        return one({0x0001, 0x0008});
    default: return {0u, false};
    }
}

// Gives the shift that brings a field down to bit 0: 9 for 0x0600, 2 for 0x000C. The test of mask
// keeps a zero mask from looping for ever; it returns 0.
int lowestBit(quint32 mask)
{
    int n = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// Selectors the decoder produces for a register.
QVector<int> selectorsOf(int reg, int boardType)
{
    // Each selector listed in this function must also be known to fieldOf; otherwise its mask is 0
    // and the setting would always decode as false.
    if (isAxisRegister(reg))
        return {1, 2, 3, 4, 5, 6, 7, 8};
    switch (reg) {
    case 0x0004: return {0x0400, 0x0200, 0x0040, 0x0020, 0x0002, 0x0001};
    case 0x0010:
        // The field 0x000C is decoded for this board alone, matching the condition on the second
        // tube row in SettingsTable.
        if (boardType == kAeonBoard)
            return {0x8000, 0x4000, 0x2000, 0x0400, 0x0003, 0x000C};
        return {0x8000, 0x4000, 0x2000, 0x0400, 0x0003};
    case 0x0226: return {0x0001, 0x0004};
    case 0x030F: return {0x0001, 0x0008, 0x0600};
    default: return {};
    }
}

// A value times scale, rounded to nearest, as a 32-bit word; false when it is not a number or
// does not fit.
bool scaledWord(const QVariant &value, double scale, qint32 &word)
{
    // The ok flag catches text that is no number; rounding and the range check are left to
    // dspScaledWord.
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && dspScaledWord(v, scale, word);
}

// The range spans both signed and unsigned 32-bit numbers, since a register word with bit 31 set
// may arrive either way: -1 and 4294967295 both end as 0xFFFFFFFF once cast to quint32. Fractions
// round to the nearest integer.
bool integerValue(const QVariant &value, qint64 &out)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    // Not-a-number compares false with both limits, so it needs the separate isfinite test before
    // llround.
    if (!ok || !std::isfinite(v) || v > 4294967295.0 || v < -2147483648.0)
        return false;
    out = qint64(std::llround(v));
    return true;
}

// The order in which register words are written, after all scalars. EncodeSettings walks this list
// alone, so a register missing from it would be dropped without an error.
const int kRegisterOrder[] = {0x0020, 0x0030, 0x0040, 0x0050, 0x0226, 0x0004, 0x0010, 0x030F};

} // namespace

QVector<quint16> Protocol_Ruida::SettingAddresses(int board)
{
    // ReadSettingValues asks for the addresses in exactly this order. A setting whose address is
    // not in the list never reaches the map.
    QVector<quint16> list{0x0005, 0x020A, 0x0203, 0x0201, 0x0209, 0x0202, 0x021A, 0x021C, 0x021B,
                          0x0010, 0x0004, 0x0224, 0x0234, 0x0225, 0x0235, 0x000E, 0x000B, 0x0237,
                          0x020E, 0x0200, 0x002B, 0x003B, 0x000C, 0x0020, 0x0030, 0x0040, 0x0050,
                          0x0226, 0x021F, 0x0221, 0x0231, 0x0232};
    // The axis registers themselves are already in the list above. For X this adds 0x0021 and
    // 0x0023 to 0x002A; offset 2 is skipped.
    for (quint16 axis : {quint16(0x0020), quint16(0x0030), quint16(0x0040), quint16(0x0050)}) {
        list.append(axis + 1);
        for (quint16 a = axis + 3; a <= axis + 0x0A; ++a)
            list.append(a);
    }
    list += {0x0012, 0x0013, 0x0011, 0x001A, 0x001B, 0x0018, 0x0019, 0x0017, 0x001C, 0x001D};
    // The same addresses back the rows that SettingsTable adds for newer boards, so the two lists
    // have to change together.
    if (RuidaBoardTable::isNewerBoard(board))
        list += {0x0215, 0x0216, 0x022D, 0x0233, 0x0238, 0x0351, 0x0352, 0x030F, 0x0240, 0x0241,
                 0x0242, 0x0243};
    return list;
}

// Builds the rows in display order. Which rows appear depends on the board type as it stands at
// the call, so a table built before the board is known may differ from one built afterwards.
void Protocol_Ruida::SettingsTable(QVector<MachineSetting> &rows)
{
    rows.clear();
    const bool newer = IsNewerBoard();
    // Group ids are not addresses: several groups share 0 or -1, so they cannot serve as keys into
    // the value map.
    auto group = [&rows](const char *name, int id) {
        MachineSetting s;
        s.id = id;
        s.name = QString::fromLatin1(name);
        s.kind = MachineSetting::Group;
        rows.append(s);
    };
    // The decimals belong to the row alone; the resolution that reaches the controller is set by
    // the codec of the address.
    auto real = [&rows](const char *name, int id, double lo, double hi, int decimals = 3) {
        MachineSetting s;
        s.id = id;
        s.name = QString::fromLatin1(name);
        s.kind = MachineSetting::Double;
        s.minimum = lo;
        s.maximum = hi;
        s.decimals = decimals;
        rows.append(s);
    };
    auto integer = [&rows](const char *name, int id, double lo, double hi) {
        MachineSetting s;
        s.id = id;
        s.name = QString::fromLatin1(name);
        s.kind = MachineSetting::Int;
        s.minimum = lo;
        s.maximum = hi;
        rows.append(s);
    };
    auto check = [&rows](const char *name, int id) {
        MachineSetting s;
        s.id = id;
        s.name = QString::fromLatin1(name);
        s.kind = MachineSetting::Bool;
        rows.append(s);
    };
    // Choices are numbered from 0 in the order given, and that number is what gets encoded.
    // Reordering the texts or inserting one in the middle would change the meaning of stored
    // values; a new text belongs at the end.
    auto choice = [&rows](const char *name, int id, std::initializer_list<const char *> texts) {
        MachineSetting s;
        s.id = id;
        s.name = QString::fromLatin1(name);
        s.kind = MachineSetting::Enum;
        int value = 0;
        for (const char *t : texts)
            s.choices.append({value++, QString::fromLatin1(t)});
        rows.append(s);
    };

    group("Cut Parameters", 0);
    real("Idle speed (mm/s)", 0x0005, 0, 1000);
    real("Idle acceleration (mm/s^2)", 0x020A, 0, 100000);
    real("Idle delay (ms)", 0x0203, 0, 10000);
    real("Start speed (mm/s)", 0x0201, 0, 1000);
    real("Min acceleration (mm/s^2)", 0x0209, 0, 100000);
    real("Max acceleration (mm/s^2)", 0x0202, 0, 100000);
    integer("Accel factor % (0 to 200)", 0x021A, 0, 200);
    integer("G0 accel factor % (0 to 200)", 0x021C, 0, 200);
    integer("Speed factor % (0 to 200)", 0x021B, 0, 200);
    group("Engraving Parameters", 0);
    real("X start speed (mm/sec)", 0x0224, 0, 2000);
    real("Y start speed (mm/sec)", 0x0234, 0, 2000);
    real("X acceleration (mm/s^2)", 0x0225, 0, 100000);
    real("Y acceleration (mm/s^2)", 0x0235, 0, 100000);
    real("Line shift speed (mm/sec)", 0x000E, 0, 10000);
    real("Facula Size (50 - 99%)", 0x000B, 50, 99);
    integer("Engraving factor % (0 to 100)", 0x0237, 0, 100);
    group("Rotary Parameters", 0);
    // Register 0x0226, selector 0x0001. The row edits one bit of that word and leaves the others
    // alone.
    check("Enable Rotary", 0x02260001);
    real("Pulses per rotation", 0x021F, 0, 100000000);
    real("Diameter", 0x0221, 0, 1000000);
    group("Miscellaneous", 0);
    real("Focus Distance", 0x020E, 0, 1000000);
    real("X Axis Backlash (mm)", 0x002B, -1000, 1000);
    real("Y Axis Backlash (mm)", 0x003B, -1000, 1000);
    check("Enable wireless panel speed shift", 0x02260004);
    real("Wireless panel speed fast (mm/sec)", 0x0231, 0, 1000000);
    real("Wireless panel speed slow (mm/sec)", 0x0232, 0, 1000000);
    if (newer) {
        real("X Axis docking position (mm)", 0x0215, 0, 20000);
        real("Y Axis docking position (mm)", 0x0216, 0, 20000);
        real("Z Axis docking position (mm)", 0x022D, 0, 20000);
        real("Reset delay (ms)", 0x0233, 0, 1000);
        real("Status on delay (ms)", 0x0238, 0, 1000);
        real("Status off delay (ms)", 0x0351, 0, 1000);
        real("Finish delay (ms)", 0x0352, 0, 1000);
        check("Focus Enabled", 0x030F0001);
        check("Z Axis return to docking", 0x030F0008);
        choice("Air Assist Mode", 0x030F0600, {"On/off with laser", "On/off by layer"});
    }
    choice("Engraving Mode", 0x00100400, {"Common Mode", "Special Mode"});
    // The fourth choice, value 3, is offered on newer boards only. The codec does not depend on
    // the board, so a 3 read from another board still decodes but has no text here.
    if (newer)
        choice("Return Position", 0x0200, {"Absolute Origin", "No Return", "Origin", "Docking point"});
    else
        choice("Return Position", 0x0200, {"Absolute Origin", "No Return", "Origin"});
    group("Vendor Settings", -2);
    real("Homing Speed (mm/sec)", 0x000C, 0, 1000000);
    // The two output signal fields decode as booleans although they are shown as choices: false
    // corresponds to entry 0 and true to entry 1. Encoding uses toBool, which takes either form.
    choice("Laser 1 Output Signal", 0x00040200, {"Low", "High"});
    choice("Laser 2 Output Signal", 0x00040400, {"Low", "High"});
    check("Water Protect Enable, Laser 1", 0x00040020);
    check("Water Protect Enable, Laser 2", 0x00040040);
    check("Enable air-assist output", 0x00040002);
    check("Enable door open protect", 0x00040001);
    const char *axes[] = {"X Axis Settings", "Y Axis Settings", "Z Axis Settings", "U Axis Settings"};
    for (int i = 0; i < 4; ++i) {
        // The axis blocks lie 0x10 apart, so i = 2 gives 0x0040, the Z register.
        const int reg = 0x0020 + 0x10 * i;
        group(axes[i], -1);
        // The low part is the ordinal that fieldOf expects; for X the key 0x00200008 reaches bit
        // 0x8000. Ordinals 1 and 7 are decoded too but have no row.
        check("Enable Homing", (reg << 16) | 8);
        check("Limit Trigger", (reg << 16) | 6);
        check("Invert Keypad Direction", (reg << 16) | 5);
        check("PWM Rising Edge Valid", (reg << 16) | 4);
        check("Limiter Polarity", (reg << 16) | 3);
        check("Direction Polarity", (reg << 16) | 2);
        real("Step length (um)", reg + 0x01, 0, 10000, 6);
        real("Max speed (mm/sec)", reg + 0x03, 0, 1000000);
        real("Jumpoff speed (mm/s^2)", reg + 0x04, 0, 1000000);
        real("Max acceleration (mm/s^2)", reg + 0x05, 0, 1000000);
        real("Max travel (mm)", reg + 0x06, 0, 1000000, 6);
        real("Keypad jumpoff speed (mm/sec)", reg + 0x07, 0, 1000000);
        real("Keypad acceleration (mm/s^2)", reg + 0x08, 0, 1000000);
        real("E-Stop acceleration (mm/s^2)", reg + 0x09, 0, 1000000);
        real("Home offset (mm)", reg + 0x0A, 0, 1000000);
        // These speeds lie outside the axis blocks, so their addresses cannot be formed from reg.
        if (newer && i == 2) {
            real("Z Home Speed (mm/sec)", 0x0240, 0, 1000000);
            real("Z Work Speed (mm/sec)", 0x0241, 0, 1000000);
        } else if (newer && i == 3) {
            real("U Home Speed (mm/sec)", 0x0242, 0, 1000000);
            real("U Work Speed (mm/sec)", 0x0243, 0, 1000000);
        }
    }
    const std::initializer_list<const char *> tubes{"Glass Tube", "RF (no pre-ignition)",
                                                   "RF (with pre-ignition)"};
    group("Laser Settings", -1);
    choice("Tube Type", 0x00100003, tubes);
    if (boardType == kAeonBoard)
        choice("Tube 2 Type", 0x0010000C, tubes);
    check("Multi-Tube Enable", 0x00108000);
    check("Laser 1 Enabled", 0x00102000);
    check("Laser 2 Enabled", 0x00104000);
    integer("Laser 1 minimum power (%)", 0x0012, 0, 100);
    integer("Laser 1 maximum power (%)", 0x0013, 0, 100);
    integer("Laser 1 frequency (hz)", 0x0011, 0, 100000);
    integer("Laser 1 pre-ignition frequency (hz)", 0x001A, 0, 100000);
    real("Laser 1 pre-ignition percent (%)", 0x001B, 0, 100, 1);
    integer("Laser 2 minimum power (%)", 0x0018, 0, 100);
    integer("Laser 2 maximum power (%)", 0x0019, 0, 100);
    integer("Laser 2 frequency (hz)", 0x0017, 0, 100000);
    integer("Laser 2 pre-ignition frequency (hz)", 0x001C, 0, 100000);
    real("Laser 2 pre-ignition percent (%)", 0x001D, 0, 100, 1);
}

// Adds to the map without clearing it; a key that is already there is replaced. Words of addresses
// without a codec are ignored.
void Protocol_Ruida::DecodeSettings(const QVector<QPair<quint16, qint32>> &words, int board,
                                    QMap<int, QVariant> &values)
{
    for (const auto &pair : words) {
        const int a = pair.first;
        const qint32 w = pair.second;
        const Codec c = codecOf(a);
        switch (c) {
        case Codec::Thousandths:
        case Codec::Tenths:
        case Codec::Millionths:
            values.insert(a, double(w) / scaleOf(c));
            break;
        case Codec::Integer:
            values.insert(a, int(w));
            break;
        case Codec::Return:
            // The shift keeps the sign and drops the low 14 bits: the word 49152 gives 3.
            values.insert(a, int(w >> 14));
            break;
        case Codec::Register:
            // The raw word is kept beside its fields because EncodeSettings starts from it and so
            // preserves the bits that have no selector.
            values.insert(a, int(w));
            for (int sel : selectorsOf(a, board)) {
                const Field f = fieldOf(a, sel);
                const quint32 bits = quint32(w) & f.mask;
                // Number fields are moved down to bit 0: with 0x030F holding 0x0200, selector
                // 0x0600 gives 0x0200 >> 9 = 1.
                if (f.integer)
                    values.insert((a << 16) | sel, int(bits >> lowestBit(f.mask)));
                else
                    values.insert((a << 16) | sel, bits != 0);
            }
            break;
        case Codec::None:
            break;
        }
    }
}

bool Protocol_Ruida::EncodeSettings(const QMap<int, QVariant> &values,
                                    QVector<QPair<quint16, qint32>> &words)
{
    // On failure the list may already hold some words, so a caller must not send it after a false
    // result.
    words.clear();
    QMap<int, quint32> registers;
    // Scalars in ascending address order; register words are where the bit fields start from.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const Codec c = codecOf(it.key());
        // For a bit-field key this cast loses the register half, which does no harm: the codec is
        // then None and the number is not used.
        const quint16 a = quint16(it.key());
        qint32 word = 0;
        qint64 n = 0;
        switch (c) {
        case Codec::Thousandths:
        case Codec::Tenths:
        case Codec::Millionths:
            if (!scaledWord(it.value(), scaleOf(c), word))
                return false;
            words.append({a, word});
            break;
        case Codec::Integer:
            // Goes through the scaling with factor 1 to get the same rounding and range check:
            // 49.6 becomes 50.
            if (!scaledWord(it.value(), 1.0, word))
                return false;
            words.append({a, word});
            break;
        case Codec::Return:
            // Bits 14-31 carry the choice; an arithmetic shift back must give it again.
            if (!integerValue(it.value(), n) || n < -131072 || n > 131071)
                return false;
            // Shifted as unsigned so that a negative number is well defined: 3 becomes 49152 and
            // -1 becomes 0xFFFFC000, which the decoder turns back into 3 and -1.
            words.append({a, qint32(quint32(n) << 14)});
            break;
        case Codec::Register:
            if (!integerValue(it.value(), n))
                return false;
            // Held back rather than appended, because the fields handled in the second pass still
            // have to be merged in.
            registers.insert(a, quint32(n));
            break;
        case Codec::None:
            break;
        }
    }
    // Needs its own pass after all register words are collected. Where a field and the raw word
    // disagree, the field wins, so an edited row takes effect although the map still holds the
    // word as read.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() <= 0xFFFF)
            continue;
        const int reg = it.key() >> 16;
        const Field f = fieldOf(reg, it.key() & 0xFFFF);
        // A selector that the register does not have is skipped, not refused; the remaining
        // settings are still encoded.
        if (f.mask == 0 || codecOf(reg) != Codec::Register)
            continue;
        // Without the register word as read, the other bits of the register are unknown.
        if (!registers.contains(reg))
            return false;
        // A reference into the map, so several fields of one register build up in the same word.
        quint32 &word = registers[reg];
        qint64 n = 0;
        // With 0x0010 holding 0x0001 and the value 2 for selector 0x000C, the field is cleared, 2
        // << 2 = 8 is put in, and the word becomes 0x0009.
        if (f.integer) {
            if (!integerValue(it.value(), n))
                return false;
            // Held to the field: a larger number must not reach the neighbouring bits.
            word = (word & ~f.mask) | ((quint32(n) << lowestBit(f.mask)) & f.mask);
        } else {
            word = it.value().toBool() ? (word | f.mask) : (word & ~f.mask);
        }
    }
    for (int reg : kRegisterOrder) {
        if (registers.contains(reg))
            words.append({quint16(reg), qint32(registers.value(reg))});
    }
    return true;
}

QVector<quint16> Protocol_Ruida::RegistersWithoutWord(const QMap<int, QVariant> &values)
{
    // Applies the same tests as the field pass of EncodeSettings, so it finds exactly the
    // registers that would make that pass fail. A map holding just 0x02260001 gives 0x0226;
    // several fields of one register name it once.
    QVector<quint16> missing;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() <= 0xFFFF)
            continue;
        const int reg = it.key() >> 16;
        if (codecOf(reg) == Codec::Register && fieldOf(reg, it.key() & 0xFFFF).mask != 0
            && !values.contains(reg) && !missing.contains(quint16(reg)))
            missing.append(quint16(reg));
    }
    return missing;
}

bool Protocol_Ruida::ReadSettingValues(QVector<QPair<quint16, qint32>> &words)
{
    // Scoped: the use of the link ends on whichever return is taken.
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!EnsureIdle() || !Identify())
        return false;
    // Must follow Identify, since the list depends on the board type.
    const QVector<quint16> addresses = SettingAddresses(boardType);
    words.clear();
    progress.OpenProgress(addresses.size(), ruidaText("Reading controller settings..."));
    for (int i = 0; i < addresses.size(); ++i) {
        qint32 word = 0;
        // The answer has to name the address asked for, so a stray reply cannot be stored under
        // the wrong setting. One failed read ends the whole run, leaving words partly filled.
        if (!readRegister(addresses[i], word)) {
            // Each early return closes the progress display itself; nothing else in this method
            // would.
            progress.CloseProgress();
            return false;
        }
        words.append({addresses[i], word});
        progress.SetProgress(i, QString());
    }
    progress.CloseProgress();
    return true;
}

bool Protocol_Ruida::WriteSettingValues(const QVector<QPair<quint16, qint32>> &words)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!EnsureIdle() || !Identify())
        return false;
    progress.OpenProgress(words.size(), ruidaText("Writing controller settings..."));
    for (int i = 0; i < words.size(); ++i) {
        // Words are sent one by one in the order given. A failure stops here, and the words
        // already sent stay in the controller.
        if (!WriteMemory(words[i].first, words[i].second)) {
            progress.CloseProgress();
            return false;
        }
        progress.SetProgress(i, QString());
    }
    progress.CloseProgress();
    // These two writes close a change of parameters and come last, as they do in WriteScanOffsets.
    // The result is true only if both succeed.
    return WriteMemory(0x0207, 0) && WriteMemory(0x020B, 0);
}

bool Protocol_Ruida::ReadSettings(QMap<int, QVariant> &values)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    QVector<QPair<quint16, qint32>> words;
    if (!ReadSettingValues(words))
        return false;
    // Decoded into a local map and swapped in at the end, so a failed read leaves the caller's
    // values untouched.
    QMap<int, QVariant> decoded;
    DecodeSettings(words, boardType, decoded);
    values.swap(decoded);
    return true;
}

bool Protocol_Ruida::WriteSettings(const QMap<int, QVariant> &values)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    // A copy, because the register words fetched below are added to it and the caller's map is
    // const.
    QMap<int, QVariant> complete = values;
    const QVector<quint16> missing = RegistersWithoutWord(values);
    if (!missing.isEmpty()) {
        // A bit field changes one bit of a word whose other bits only the controller knows.
        if (!EnsureIdle() || !Identify())
            return false;
        // Runs before anything is written, so a failed read here leaves the controller's settings
        // as they were.
        for (quint16 reg : missing) {
            qint32 word = 0;
            if (!readRegister(reg, word))
                return false;
            complete.insert(reg, int(word));
        }
    }
    QVector<QPair<quint16, qint32>> words;
    // Encodes the whole map before the first write: one bad value stops the operation with no
    // setting sent.
    if (!EncodeSettings(complete, words)) {
        qCWarning(lcDsp) << "Ruida settings not written: a value is not a number or does not fit";
        return false;
    }
    return WriteSettingValues(words);
}

// ---- scanning offsets ----

bool Protocol_Ruida::readScanHeader(int &count)
{
    // Separates two outcomes: true with count -1 means that the controller answered but keeps no
    // table, while false means that the header could not be read.
    count = -1;
    if (magicUnknown && !Start())
        return false;
    qint32 status = 0;
    // With bit 0 of the status word set, the header is not asked for and the call counts as
    // failed.
    if (!Identify() || !ReadMachineStatus(status) || (status & 1))
        return false;
    qint32 header = 0;
    if (!readRegister(kScanHeader, header))
        return false;
    if (IsScanOffsetHeader(header))
        count = header & 0xFF;
    return true;
}

bool Protocol_Ruida::IsScanOffsetHeader(qint32 header)
{
    // The upper 24 bits must equal the marker and the low byte must not exceed the slots:
    // 0x77885500 is a valid empty table, 0x77885510 a full one, and 0x77885511 is refused.
    return (quint32(header) & 0xFFFFFF00u) == quint32(kScanMarker) && (header & 0xFF) <= kScanSlots;
}

qint32 Protocol_Ruida::ScanShiftWord(qint32 lineShiftUm, qint32 startAdjustUm)
{
    // The mask keeps a negative start adjust from filling the upper half: 50 and -20 give
    // 0x0032FFEC. Numbers beyond 16 signed bits would be cut silently, so WriteScanOffsets checks
    // the range first.
    return qint32((quint32(lineShiftUm) << 16) | (quint32(startAdjustUm) & 0xFFFFu));
}

void Protocol_Ruida::ScanShiftsOf(qint32 word, float &lineShift, float &startAdjust)
{
    // The cast to qint16 restores the sign of each half: 0xFFEC is -20 micrometres, or -0.02 mm.
    lineShift = float(qint16(quint16(quint32(word) >> 16))) / 1000.0f;
    startAdjust = float(qint16(quint16(quint32(word) & 0xFFFFu))) / 1000.0f;
}

bool Protocol_Ruida::HasScanOffsetTable()
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    int count = -1;
    // A failed exchange and a controller without a table both give false, so false does not prove
    // that the table is absent.
    return readScanHeader(count) && count >= 0;
}

bool Protocol_Ruida::ReadScanOffsets(QVector<ScanOffsetEntry> &offsets)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    int count = -1;
    if (!readScanHeader(count) || count < 0)
        return false;
    // Cleared only once the header is accepted; a read that fails later leaves the entries read up
    // to then.
    offsets.clear();
    for (int k = 0; k < count; ++k) {
        qint32 speed = 0, shifts = 0;
        // Entry k is spread over two parallel areas, its speed at 0x0545 + k and its shifts at
        // 0x0555 + k. The header check limits count to 16, which keeps k inside both.
        if (!readRegister(quint16(kScanSpeeds + k), speed)
            || !readRegister(quint16(kScanShifts + k), shifts))
            return false;
        ScanOffsetEntry e;
        e.Speed = float(double(speed) / 1000.0);
        ScanShiftsOf(shifts, e.LineShift, e.StartAdjust);
        offsets.append(e);
    }
    return true;
}

bool Protocol_Ruida::WriteScanOffsets(const QVector<ScanOffsetEntry> &offsets)
{
    // Entries are taken in the order given, without sorting, so it is the ones after the sixteenth
    // that are left out.
    const int m = qMin(offsets.size(), kScanSlots);
    QVector<QPair<qint32, qint32>> entryWords;
    for (int k = 0; k < m; ++k) {
        const ScanOffsetEntry &e = offsets[k];
        qint32 speed = 0, shift = 0, start = 0;
        // Each shift has 16 signed bits of micrometres on the controller.
        const bool fits = scaledWord(double(e.Speed), 1000.0, speed) && speed >= 0
            && scaledWord(double(e.LineShift), 1000.0, shift) && shift >= -32768 && shift <= 32767
            && scaledWord(double(e.StartAdjust), 1000.0, start) && start >= -32768 && start <= 32767;
        // All entries are checked before the link is opened, which is what makes the message's
        // statement that nothing was written true.
        if (!fits) {
            ShowMessage(ruidaText("Scanning offsets"),
                        ruidaText("The offsets at %1 mm/s cannot be stored in the controller: "
                                  "a shift must lie between -32.767 and 32.767 mm. Nothing was "
                                  "written.")
                            .arg(double(e.Speed)),
                        false, false);
            return false;
        }
        entryWords.append({speed, ScanShiftWord(shift, start)});
    }
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    if (!EnsureIdle() || !Identify())
        return false;
    // The count is added into the empty low byte; at most 16, it cannot disturb the marker. An
    // empty list writes a count of 0, which leaves the table valid but without entries.
    if (!WriteMemory(kScanHeader, kScanMarker + m))
        return false;
    for (int k = 0; k < m; ++k) {
        if (!WriteMemory(quint16(kScanSpeeds + k), entryWords[k].first)
            || !WriteMemory(quint16(kScanShifts + k), entryWords[k].second))
            return false;
    }
    if (!WriteMemory(0x0207, 0) || !WriteMemory(0x020B, 0))
        return false;
    // Shown after the writes have succeeded, and the result is still true: with 20 entries, 16 are
    // stored and the message reports the other 4.
    if (offsets.size() > kScanSlots)
        ShowMessage(ruidaText("Scanning offsets"),
                    ruidaText("The controller holds %1 speeds; the other %2 were not written.")
                        .arg(kScanSlots)
                        .arg(offsets.size() - kScanSlots),
                    false, false);
    return true;
}

// Controller parameters of the Trocen protocol: the settings table, its codec, the one-packet
// reads and writes and the machine dynamics taken from them.
#include "Protocol_Trocen.h"

#include "Connection.h"
#include "ConnectionUse.h"
#include "DspLog.h"
#include "DspNumbers.h"
#include "DspSettingRows.h"
#include "DspXorPackets.h"
#include "MachineDynamics.h"
#include "MachineSetting.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace {

// Base addresses of the X, Y, Z and U axes, in the order SettingsTable pairs them with its
// letters. Each base is a word of flag bits; the numeric parameters of that axis sit at base + 1
// and base + 3 to base + 6.
const quint16 kAxisRegisters[] = {0x0020, 0x0030, 0x0040, 0x0050};
// The flag bits that get a settings row of their own. Decoding and encoding both go by this list,
// so a bit missing here is carried only inside the whole register word.
const quint32 kAxisBits[] = {0x2000, 0x1000, 0x0400, 0x0200};

QString trocenText(const char *text)
{
    return QCoreApplication::translate("TrocenProtocol", text);
}

bool isAxisRegister(int a)
{
    return a == 0x0020 || a == 0x0030 || a == 0x0040 || a == 0x0050;
}

// Takes the low 16 bits of a settings id; a combination of two flags is not in the list and gives
// false.
bool isAxisBit(int selector)
{
    return std::find(std::begin(kAxisBits), std::end(kAxisBits), quint32(selector))
        != std::end(kAxisBits);
}

// The scale of a plain parameter address; 0 for a register or an address without a codec.
double scaleOf(int a)
{
    static const QVector<int> thousandths{0x0005, 0x000C, 0x0070, 0x0071, 0x0101, 0x0103,
                                          0x0104, 0x0201, 0x0202, 0x0209, 0x020A, 0x0211,
                                          0x0214, 0x0225, 0x057A, 0x057B};
    if (thousandths.contains(a))
        return 1000.0;
    if (a == 0x0212)
        return 10.0;
    // Offsets are relative to each axis base: 0x0033 is 0x0030 + 3 and scales by 1000, 0x0031
    // scales by 1000000, and 0x0032 falls through to 0.
    for (quint16 b : kAxisRegisters) {
        if (a == b + 1)
            return 1000000.0;
        if (a >= b + 3 && a <= b + 6)
            return 1000.0;
    }
    return 0.0;
}

} // namespace

// The addresses read from the controller: 17 plain ones and six for each of the four axes, 41 in
// all. Each is either an axis register or has a scale in scaleOf; an address added here without a
// scale would be read and then dropped by DecodeSettings.
QVector<quint16> Protocol_Trocen::SettingAddresses()
{
    QVector<quint16> list{0x0005, 0x0201, 0x0212, 0x0214, 0x0211, 0x0209, 0x0202, 0x020A, 0x0225,
                          0x000C, 0x0070, 0x0071, 0x0103, 0x0104, 0x0101, 0x057A, 0x057B};
    for (quint16 b : kAxisRegisters)
        list += {b, quint16(b + 1), quint16(b + 3), quint16(b + 4), quint16(b + 5), quint16(b + 6)};
    return list;
}

// The id given to each row is the key under which DecodeSettings stores the value and
// EncodeSettings looks for it, so ids must stay in step with both.
void Protocol_Trocen::SettingsTable(QVector<MachineSetting> &rows)
{
    DspSettingRows table(rows);
    table.add(QStringLiteral("User Settings"), MachineSetting::Group, 0);
    table.real("Idle speed (mm/s)", 0x0005, 0, 1000);
    table.real("Start speed (mm/s)", 0x0201, 0, 1000);
    table.real("Min acceleration (mm/s^2)", 0x0209, 0, 10000);
    table.real("Idle acceleration (mm/s^2)", 0x020A, 0, 100000);
    table.real("Cutting acceleration (mm/s^2)", 0x0202, 0, 100000);
    table.real("Engraving acceleration (mm/s^2)", 0x0225, 0, 100000);
    table.real("Idle jerk limit (mm/s^3)", 0x0214, 0, 10000000);
    table.real("Cutting jerk limit (mm/s^3)", 0x0211, 0, 10000000);
    table.real("Speed factor", 0x0212, 0.1, 5, 1);
    table.real("X/Y homing speed (mm/s)", 0x000C, 0.1, 1000);
    table.real("Z homing speed (mm/s)", 0x0070, 0.1, 1000);
    table.real("U homing speed (mm/s)", 0x0071, 0.1, 1000);
    table.real("Z axis speed (mm/s)", 0x0103, 0.1, 1000);
    table.real("U axis speed (mm/s)", 0x0104, 0.1, 1000);
    table.real("Keypad move speed (mm/s)", 0x0101, 0.1, 1000);
    table.real("Frame move speed (mm/s)", 0x057A, 0.1, 1000);
    table.real("Frame cut speed (mm/s)", 0x057B, 0.1, 1000);
    table.add(QStringLiteral("Manufacturer Settings"), MachineSetting::Group, -2);
    const QVector<QPair<int, QString>> edges{{0, QStringLiteral("Falling Edge")},
                                             {1, QStringLiteral("Rising Edge")}};
    const QVector<QPair<int, QString>> senses{{0, QStringLiteral("Negative")},
                                              {1, QStringLiteral("Positive")}};
    const char letters[] = {'X', 'Y', 'Z', 'U'};
    for (int i = 0; i < 4; ++i) {
        const int b = kAxisRegisters[i];
        const QString a = QString(QChar::fromLatin1(letters[i]));
        auto label = [&a](const char *rest) { return a + QString::fromLatin1(rest); };
        table.add(label(" Axis Settings"), MachineSetting::Group, -1);
        // The id of a flag row holds the register in its upper half and the bit in its lower half:
        // for X this one is 0x0020 << 16 | 0x2000 = 0x00202000.
        table.add(label(" Pulse Edge"), MachineSetting::Enum, (b << 16) | 0x2000, 0, 0, 0, edges);
        table.add(label(" Keypad Direction"), MachineSetting::Enum, (b << 16) | 0x1000, 0, 0, 0,
                  senses);
        table.add(label(" Limit Switch Polarity"), MachineSetting::Enum, (b << 16) | 0x0400, 0,
                  0, 0, senses);
        table.add(label(" Homing Direction"), MachineSetting::Enum, (b << 16) | 0x0200, 0, 0, 0,
                  senses);
        // Six decimals match the scale of 1000000 for this address, so a word of 5000000 shows as
        // 5 um and a single unit remains visible.
        table.add(label(" Step length (um)"), MachineSetting::Double, b + 1, 0, 1000, 6);
        table.add(label(" Max Speed (mm/sec)"), MachineSetting::Double, b + 3, 0, 10000, 3);
        table.add(label(" Start Speed (mm/sec)"), MachineSetting::Double, b + 4, 0, 1000, 3);
        table.add(label(" Max Accel (mm/sec^2)"), MachineSetting::Double, b + 5, 0, 100000, 3);
        table.add(label(" Range (mm)"), MachineSetting::Double, b + 6, 0, 10000, 3);
    }
}

// Turns raw words into dialog values without clearing the map first: entries already there stay
// unless the same key comes again. Words whose address has no scale are passed over.
void Protocol_Trocen::DecodeSettings(const QVector<QPair<quint16, qint32>> &words,
                                     QMap<int, QVariant> &values)
{
    for (const auto &pair : words) {
        const int a = pair.first;
        const qint32 w = pair.second;
        if (isAxisRegister(a)) {
            // The whole register is kept beside its split flags because EncodeSettings needs it to
            // preserve the bits that have no row.
            values.insert(a, int(w));
            // A word of 0x3000 at 0x0020 sets 0x00202000 and 0x00201000 to true, and 0x00200400
            // and 0x00200200 to false.
            for (quint32 bit : kAxisBits)
                values.insert((a << 16) | int(bit), (quint32(w) & bit) != 0);
        } else if (const double scale = scaleOf(a)) {
            // For example, 300000 at 0x0005 becomes 300 mm/s.
            values.insert(a, double(w) / scale);
        }
    }
}

// Works in two passes: the first converts plain values and collects the register words, the second
// folds the flag values into those words. On false the list may already hold some entries, so the
// caller must not send it.
bool Protocol_Trocen::EncodeSettings(const QMap<int, QVariant> &values,
                                     QVector<QPair<quint16, qint32>> &words)
{
    words.clear();
    QMap<int, quint32> registers;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int a = it.key();
        // Flag ids lie above 0xFFFF and wait for the second pass.
        if (a < 1 || a > 0xFFFF)
            continue;
        bool ok = false;
        const double v = it.value().toDouble(&ok);
        qint32 word = 0;
        if (isAxisRegister(a)) {
            // DecodeSettings stores a register as a signed int, so a word with bit 31 set comes
            // back negative. Adding 2^32 restores its unsigned value: -1 becomes 4294967295.
            if (!ok || !dspScaledUnsignedWord(v < 0 ? v + 4294967296.0 : v, 1.0, word))
                return false;
            registers.insert(a, quint32(word));
        } else if (const double scale = scaleOf(a)) {
            if (!ok || !dspScaledWord(v, scale, word))
                return false;
            words.append({quint16(a), word});
        }
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int reg = it.key() >> 16, bit = it.key() & 0xFFFF;
        if (it.key() <= 0xFFFF || !isAxisRegister(reg) || !isAxisBit(bit))
            continue;
        // Without the word as read, the other bits of the axis set-up are unknown.
        if (!registers.contains(reg))
            return false;
        // The flag value wins over the same bit in the register word, and all other bits pass
        // through unchanged.
        quint32 &word = registers[reg];
        word = it.value().toBool() ? (word | quint32(bit)) : (word & ~quint32(bit));
    }
    // Registers go out last, once each and after all flags are merged, even when no flag differs
    // from the word as read.
    for (quint16 reg : kAxisRegisters) {
        if (registers.contains(reg))
            words.append({reg, qint32(registers.value(reg))});
    }
    return true;
}

// Fetches the raw words only; scaling and splitting are left to DecodeSettings.
bool Protocol_Trocen::ReadSettingValues(QVector<QPair<quint16, qint32>> &words)
{
    return readRegisterWords(commandPacket({}), 0xD7, 4, SettingAddresses(),
                             trocenText("Reading controller settings..."), words);
}

bool Protocol_Trocen::WriteSettingValues(const QVector<QPair<quint16, qint32>> &words)
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    // Only status 0 counts as idle. An unanswered read or any other value ends the call before the
    // packet is built.
    for (int i = 0; i < 2; ++i) {
        if (!ReadStatus(status) || status != 0)
            return false;
    }
    // All words share this packet, each as two command bytes, the address and the number, so they
    // are sent together under one acknowledgement.
    QByteArray packet = commandPacket({});
    for (const auto &w : words) {
        packet.append(char(0xD7));
        packet.append(char(0x01));
        dspAppendAddress(packet, w.first);
        // Every operand byte keeps bit 7 clear, whatever the sign of the word.
        dspAppendNumber35(packet, w.second);
    }
    // Scrambling covers the whole packet and must follow the last append; bytes added later would
    // go out plain.
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    return Transact(packet, packet.size(), reply, 4);
}

bool Protocol_Trocen::ReadSettings(QMap<int, QVariant> &values)
{
    return readDecodedSettings(values, &DecodeSettings);
}

// Encoding comes before anything is sent, so one value that does not fit leaves the controller
// with all its old settings.
bool Protocol_Trocen::WriteSettings(const QMap<int, QVariant> &values)
{
    if (!connection)
        return false;
    QVector<QPair<quint16, qint32>> words;
    if (!EncodeSettings(values, words)) {
        qCWarning(lcDsp) << "Trocen settings not written: a value does not fit, or an axis "
                            "field came without its register word";
        return false;
    }
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return WriteSettingValues(words);
}

// Fills the result in three stages and gives up at the first one whose addresses are missing.
// After false the fields of the earlier stages are already set, so the return value decides
// whether the result is complete.
bool Protocol_Trocen::DynamicsFromSettings(const QMap<int, QVariant> &map,
                                           MachineDynamics &dynamics)
{
    // Starts from defaults so that nothing from an earlier call remains in the fields.
    dynamics = MachineDynamics();
    auto value = [&map](int address) { return map.value(address).toFloat(); };
    auto has = [&map](std::initializer_list<int> addresses) {
        return std::all_of(addresses.begin(), addresses.end(),
                           [&map](int a) { return map.contains(a); });
    };
    // Base + 3 is the axis maximum speed, so these are X, Y and the idle speed.
    if (!has({0x0023, 0x0033, 0x0005}))
        return false;
    dynamics.maxSpeedX = value(0x0023);
    dynamics.maxSpeedY = value(0x0033);
    dynamics.rapidSpeed = value(0x0005);
    if (!has({0x0202, 0x0025, 0x0035}))
        return false;
    // An axis cannot exceed its own limit, so the lower value counts: an X maximum of 8000 with a
    // cutting acceleration of 3000 gives 3000. The engraving values below are limited the same
    // way.
    dynamics.maxAccelX = std::min(value(0x0025), value(0x0202));
    dynamics.maxAccelY = std::min(value(0x0035), value(0x0202));
    if (!has({0x0225}))
        return false;
    dynamics.scanAccelX = std::min(value(0x0025), value(0x0225));
    dynamics.scanAccelY = std::min(value(0x0035), value(0x0225));
    // A fixed factor, not taken from the controller.
    dynamics.globalFactor = 0.8f;
    return true;
}

// Reads the full settings list, although only seven of its addresses enter the result.
bool Protocol_Trocen::ReadMachineDynamics(MachineDynamics &dynamics)
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    QMap<int, QVariant> map;
    if (!ReadSettings(map))
        return false;
    return DynamicsFromSettings(map, dynamics);
}

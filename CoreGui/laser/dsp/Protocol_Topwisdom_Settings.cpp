// Controller parameters of the TopWisdom protocol: the settings table, its codec and the
// one-packet reads and writes.
#include "Protocol_Topwisdom.h"

#include "Connection.h"
#include "ConnectionUse.h"
#include "DspLog.h"
#include "DspNumbers.h"
#include "DspSettingRows.h"
#include "DspXorPackets.h"
#include "MachineSetting.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace {

const quint16 kAxisRegisters[] = {0x0020, 0x0030, 0x0040, 0x0050, 0x0060};
const quint32 kAxisBits[] = {0x4000, 0x2000, 0x1000, 0x0400, 0x0200};
const quint16 kWriteOrder[] = {0x0020, 0x0030, 0x0040, 0x0010, 0x0050, 0x0060, 0x0001, 0x0016};

QString topwisdomText(const char *text)
{
    return QCoreApplication::translate("TopwisdomProtocol", text);
}

bool isAxisRegister(int a)
{
    return std::find(std::begin(kAxisRegisters), std::end(kAxisRegisters), a)
        != std::end(kAxisRegisters);
}

// The multi-bit field of a plain register; 0 for none.
quint32 fieldOf(int reg)
{
    switch (reg) {
    case 0x0001: return 0x0070;
    case 0x0010: return 0x0018;
    case 0x0016: return 0x0001;
    default: return 0;
    }
}

bool isRegister(int a) { return isAxisRegister(a) || fieldOf(a) != 0; }

// The mask a bit-field id of this register names; 0 for one it does not have.
quint32 maskOf(int reg, int selector)
{
    if (isAxisRegister(reg))
        return std::find(std::begin(kAxisBits), std::end(kAxisBits), quint32(selector))
                != std::end(kAxisBits)
            ? quint32(selector)
            : 0u;
    return fieldOf(reg) != 0 && quint32(selector) == fieldOf(reg) ? fieldOf(reg) : 0u;
}

// The scale of a plain parameter address; 0 for a register or an address without a codec.
double scaleOf(int a)
{
    static const QVector<int> thousandths{0x000A, 0x000C, 0x0017, 0x0209, 0x020A, 0x0211, 0x0217};
    if (thousandths.contains(a))
        return 1000.0;
    if (a == 0x000B)
        return 100000000.0;
    if (a == 0x0212)
        return 100.0;
    if (a == 0x0011 || a == 0x0012 || a == 0x0013 || a == 0x0206)
        return 1.0;
    for (quint16 b : kAxisRegisters) {
        if (a == b + 1)
            return 100000000.0;
        if ((a >= b + 3 && a <= b + 6) || a == b + 8)
            return 1000.0;
    }
    return 0.0;
}

} // namespace

QVector<quint16> Protocol_Topwisdom::SettingAddresses()
{
    QVector<quint16> list{0x0209, 0x020A, 0x0217, 0x0211, 0x0212, 0x0213, 0x0206, 0x0001,
                          0x000A, 0x000B, 0x000C};
    for (quint16 b : kAxisRegisters)
        list += {b, quint16(b + 1), quint16(b + 3), quint16(b + 4), quint16(b + 5), quint16(b + 6),
                 quint16(b + 8), quint16(0x0404 + b)};
    list += {0x0010, 0x0011, 0x0012, 0x0013, 0x0016, 0x0200, 0x0214, 0x0017};
    return list;
}

void Protocol_Topwisdom::SettingsTable(QVector<MachineSetting> &rows)
{
    DspSettingRows table(rows);
    auto text = [](std::initializer_list<QPair<int, const char *>> list) {
        QVector<QPair<int, QString>> out;
        for (const auto &c : list)
            out.append({c.first, QString::fromLatin1(c.second)});
        return out;
    };
    table.add(QStringLiteral("User Settings"), MachineSetting::Group, 0);
    table.real("Idle speed (mm/s)", 0x0209, 0, 1000);
    table.real("Idle acceleration (mm/s^2)", 0x020A, 0, 100000);
    table.real("Idle jerk (mm/s^3)", 0x0217, 0, 10000000);
    table.real("Min acceleration (mm/s^2)", 0x0211, 0, 100000);
    table.real("Speed rate (0.1 to 5.0)", 0x0212, 0.1, 5, 2);
    table.add(QStringLiteral("Back speed (mm/s)"), MachineSetting::Int, 0x0206, 1, 100);
    table.real("Focus height (mm)", 0x0017, 0, 100);
    table.add(QStringLiteral("Rotary Settings"), MachineSetting::Group, 0);
    table.real("Rotary diameter (mm)", 0x000C, 0, 10000);
    table.real("Reference diameter (mm)", 0x000A, 0, 100000);
    table.real("Reference resolution", 0x000B, 0, 1000000, 8);
    const auto modes =
        text({{0, "Normal"}, {32, "Rotary mode"}, {48, "Metal cutting"}, {64, "Rotating knife"}});
    table.add(QStringLiteral("Machine Mode (rotary, etc)"), MachineSetting::Enum, 0x00010070, 0, 0,
              0, modes);
    table.add(QStringLiteral("Manufacturer Settings"), MachineSetting::Group, -2);
    const auto edges = text({{0, "Falling Edge"}, {1, "Rising Edge"}});
    const auto senses = text({{0, "Negative"}, {1, "Positive"}});
    const char letters[] = {'X', 'Y', 'Z', 'U', 'V'};
    for (int i = 0; i < 5; ++i) {
        const int b = kAxisRegisters[i];
        const QString a = QString(QChar::fromLatin1(letters[i]));
        auto label = [&a](const char *rest) { return a + QString::fromLatin1(rest); };
        table.add(label(" Axis Settings"), MachineSetting::Group, -1);
        table.add(label(" Pulse Edge"), MachineSetting::Enum, (b << 16) | 0x4000, 0, 0, 0, edges);
        table.add(label(" Limit Enabled"), MachineSetting::Bool, (b << 16) | 0x2000);
        table.add(label(" Keypad Direction"), MachineSetting::Enum, (b << 16) | 0x1000, 0, 0, 0,
                  senses);
        table.add(label(" Homing Direction"), MachineSetting::Enum, (b << 16) | 0x0400, 0, 0, 0,
                  senses);
        table.add(label(" Limit Switch Polarity"), MachineSetting::Enum, (b << 16) | 0x0200, 0,
                  0, 0, senses);
        table.add(label(" Step length (um)"), MachineSetting::Double, b + 1, 0, 1000, 6);
        table.add(label(" Max Speed (mm/sec)"), MachineSetting::Double, b + 3, 0, 10000, 3);
        table.add(label(" Corner Speed (mm/sec)"), MachineSetting::Double, b + 4, 0, 1000, 3);
        table.add(label(" Max Accel (mm/sec^2)"), MachineSetting::Double, b + 5, 0, 100000, 3);
        table.add(label(" Range (mm)"), MachineSetting::Double, b + 6, 0, 10000, 3);
        table.add(label(" Max Jerk (mm/sec^3)"), MachineSetting::Double, b + 8, 0, 100000, 3);
    }
    table.add(QStringLiteral("Laser Settings"), MachineSetting::Group, -1);
    table.add(QStringLiteral("Tube Type"), MachineSetting::Enum, 0x00100018, 0, 0, 0,
              text({{0, "Glass Tube"}, {8, "Coherent"}, {16, "RF"}}));
    table.add(QStringLiteral("Laser pwm rate (hz)"), MachineSetting::Int, 0x0011, 0, 100);
    table.add(QStringLiteral("Laser minimum power (%)"), MachineSetting::Int, 0x0012, 0, 100);
    table.add(QStringLiteral("Laser maximum power (%)"), MachineSetting::Int, 0x0013, 0, 100);
    table.add(QStringLiteral("PWM polarity"), MachineSetting::Enum, 0x00160001, 0, 0, 0,
              text({{0, "Negative"}, {1, "Positive"}}));
}

void Protocol_Topwisdom::DecodeSettings(const QVector<QPair<quint16, qint32>> &words,
                                        QMap<int, QVariant> &values)
{
    for (const auto &pair : words) {
        const int a = pair.first;
        const quint32 w = quint32(pair.second);
        if (isAxisRegister(a)) {
            values.insert(a, int(pair.second));
            for (quint32 bit : kAxisBits)
                values.insert((a << 16) | int(bit), (w & bit) != 0);
        } else if (const quint32 mask = fieldOf(a)) {
            values.insert(a, int(pair.second));
            values.insert((a << 16) | int(mask), int(w & mask));
        } else if (a == 0x000B) {
            values.insert(a, double(w) / scaleOf(a));
        } else if (const double scale = scaleOf(a)) {
            values.insert(a, double(pair.second) / scale);
        }
    }
}

bool Protocol_Topwisdom::EncodeSettings(const QMap<int, QVariant> &values,
                                        QVector<QPair<quint16, qint32>> &words)
{
    words.clear();
    QMap<int, quint32> registers;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int a = it.key();
        if (a < 1 || a > 0xFFFF)
            continue;
        bool ok = false;
        const double v = it.value().toDouble(&ok);
        qint32 word = 0;
        if (isRegister(a)) {
            if (!ok || !dspScaledUnsignedWord(v < 0 ? v + 4294967296.0 : v, 1.0, word))
                return false;
            registers.insert(a, quint32(word));
        } else if (a == 0x000B) {
            if (!ok || !dspScaledUnsignedWord(v, scaleOf(a), word))
                return false;
            words.append({quint16(a), word});
        } else if (const double scale = scaleOf(a)) {
            if (!ok || !dspScaledWord(v, scale, word))
                return false;
            words.append({quint16(a), word});
        }
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int reg = it.key() >> 16;
        const quint32 mask = it.key() > 0xFFFF ? maskOf(reg, it.key() & 0xFFFF) : 0u;
        if (mask == 0)
            continue;
        // Without the word as read, the register's other bits are unknown.
        if (!registers.contains(reg))
            return false;
        quint32 &word = registers[reg];
        if (isAxisRegister(reg)) {
            word = it.value().toBool() ? (word | mask) : (word & ~mask);
        } else {
            bool ok = false;
            const qlonglong n = it.value().toLongLong(&ok);
            if (!ok)
                return false;
            // Held to the field: a larger number must not reach the neighbouring bits.
            word = (word & ~mask) | (quint32(n) & mask);
        }
    }
    for (quint16 reg : kWriteOrder) {
        if (registers.contains(reg))
            words.append({reg, qint32(registers.value(reg))});
    }
    return true;
}

bool Protocol_Topwisdom::ReadSettingValues(QVector<QPair<quint16, qint32>> &words)
{
    return readRegisterWords(QByteArray(2, '\0'), 0xD4, 0, SettingAddresses(),
                             topwisdomText("Reading controller settings..."), words);
}

bool Protocol_Topwisdom::WriteSettingValues(const QVector<QPair<quint16, qint32>> &words)
{
    if (words.isEmpty())
        return true;
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    QByteArray packet(2, '\0');
    for (const auto &w : words) {
        packet.append(char(0xD4));
        packet.append(char(0x01));
        dspAppendAddress(packet, w.first);
        dspAppendNumber35Signed(packet, w.second);
        dspAppendNumber35Signed(packet, w.second);
    }
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    return Transact(packet, packet.size(), reply, 0);
}

bool Protocol_Topwisdom::ReadSettings(QMap<int, QVariant> &values)
{
    return readDecodedSettings(values, &DecodeSettings);
}

bool Protocol_Topwisdom::WriteSettings(const QMap<int, QVariant> &values)
{
    QVector<QPair<quint16, qint32>> words;
    if (!EncodeSettings(values, words)) {
        qCWarning(lcDsp) << "TopWisdom settings not written: a value does not fit, or a field "
                            "came without its register word";
        return false;
    }
    if (words.isEmpty())
        return true;
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return WriteSettingValues(words);
}

/*
 * Three formatters scan their text once from left to right and append to a new string. The CSV and
 * serial formatters depend on their arguments alone. The cut-setting formatter also reads the
 * current device, the program's layer lists and the display units, so one text can give different
 * results after any of these change. Quoted literals work alike in the serial and cut-setting
 * patterns; the CSV text has none.
 */
#include "VariableTextSettingsFormatters.h"

#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "LayerLists.h"
#include "ProgramPointers.h"
#include "VariableTextSettings.h"

namespace {

// QChar::isDigit would also take digits of other scripts; those stay plain text here.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int digitRunEnd(const QString &text, int from)
{
    while (from < text.size() && isAsciiDigit(text.at(from)))
        ++from;
    return from;
}

// The text between a quote at i and the next one; "''" is one quote, an unclosed quote takes
// the rest. Returns the index after the literal.
int appendQuotedLiteral(const QString &text, int i, QString &out)
{
    // A doubled quote counts only outside a literal: 'it''s' is read as 'it' followed by 's' and
    // gives "its".
    const int close = text.indexOf(QLatin1Char('\''), i + 1);
    if (close < 0) {
        out += text.mid(i + 1);
        return text.size();
    }
    if (close == i + 1)
        out += QLatin1Char('\'');
    else
        out += text.mid(i + 1, close - i - 1);
    return close + 1;
}

// Six significant digits without trailing zeros: 12.50 gives "12.5", 1234567 gives "1.23457e+06".
QString cutNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// Entry n of a layer list: a number outside the list takes entry 0, an empty list keeps the
// current setting and an empty entry the shape's own.
const CutSetting *layerEntry(const QVector<CutSetting *> &list, const QString &digits, const CutSetting *current,
                             const CutSetting *own)
{
    if (list.isEmpty())
        return current;
    // Digits too long for an int fail to convert and so count as outside the list.
    bool ok = false;
    const int n = digits.toInt(&ok);
    const CutSetting *entry = ok && n >= 0 && n < list.size() ? list.at(n) : list.at(0);
    return entry ? entry : own;
}

// The spec is "start" or "start,length", counted from 0. With the name "Laser-50", "0,5" gives
// "Laser" and "6" gives "50"; "6,5" would run past the end and gives the rest, "50"; "9" starts
// past the end and gives the whole name. Without a device the result is empty.
QString deviceNamePart(const QString &spec)
{
    const QString name = CurrentDevice ? CurrentDevice->DisplayName : QString();
    const QStringList parts = spec.split(QLatin1Char(','));
    const int a0 = parts.value(0).toInt();
    bool hasLength = false;
    const int b = parts.size() > 1 ? parts.at(1).toInt(&hasLength) : 0;
    int a = a0 < 0 ? 0 : a0;
    if (a > 0 && a >= name.size())
        a = 0;
    // Added in 64 bits, because a length near the int maximum would overflow the sum.
    if (!hasLength || (b > 0 && qint64(a) + b > name.size()))
        return name.mid(a);
    return name.mid(a, b);
}

} // namespace

// A percent sign is held in the flag until the next character decides its meaning: "%%1" gives
// "%1", while "%x" gives "x" and a single percent sign at the end disappears.
QString csvFieldsOf(const VariableTextSettings &settings, const QString &text, int row, bool dropEmptyLines)
{
    QString out;
    bool percent = false;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%')) {
            if (percent)
                out += c;
            percent = !percent;
            ++i;
        } else if (isAsciiDigit(c) && percent) {
            // The whole digit run is the column, so "%12" is column 12 and not column 1 followed
            // by a 2.
            const int runEnd = digitRunEnd(text, i);
            bool ok = false;
            const int column = text.mid(i, runEnd - i).toInt(&ok);
            i = runEnd;
            percent = false;
            if (!ok) {
                out += QLatin1String("---");
                continue;
            }
            const QString value = settings.cell(row, column);
            // The break before the empty cell goes first, else the one after it. With column 1
            // empty, "A\n%1\nB" loses the first break and gives "A\nB"; "%1\nB" has none before it
            // and gives "B".
            if (!dropEmptyLines || !value.isEmpty()) {
                out += value;
            } else if (out.endsWith(QLatin1Char('\n'))) {
                out.chop(1);
            } else if (i < n && text.at(i) == QLatin1Char('\n')) {
                ++i;
            }
        } else {
            out += c;
            percent = false;
            ++i;
        }
    }
    return out;
}

// A 0 is held back until the next character shows whether it is a fill mark or plain text. Only
// the last zero before a run is the mark: "00ddd" with 7 writes one plain 0 and then "007".
QString serialNumberOf(const QString &pattern, int value)
{
    QString out;
    bool zeroPending = false;
    bool written = false;
    const int n = pattern.size();
    int i = 0;
    auto flushZero = [&] {
        if (zeroPending)
            out += QLatin1Char('0');
        zeroPending = false;
    };
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            flushZero();
            i = appendQuotedLiteral(pattern, i, out);
        } else if (c == QLatin1Char('0')) {
            flushZero();
            zeroPending = true;
            ++i;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('h') || c == QLatin1Char('H')) {
            int runEnd = i;
            while (runEnd < n && pattern.at(runEnd) == c)
                ++runEnd;
            // One number per pattern: a second run replaces the whole result with this message. A
            // literal d, h or H therefore has to be quoted.
            if (written)
                return QStringLiteral("bad serial format");
            const int width = runEnd - i;
            // Widened first, because the smallest int has no positive counterpart in 32 bits.
            const qint64 wide = value;
            QString digits = QString::number(wide < 0 ? -wide : wide, c == QLatin1Char('d') ? 10 : 16);
            if (c == QLatin1Char('H'))
                digits = digits.toUpper();
            const QString sign = wide < 0 ? QStringLiteral("-") : QString();
            QString number = sign + digits;
            // Too long a number keeps its last characters: "ddd" with 12345 gives "345". Zeros go
            // between sign and digits: "0dddd" with -7 gives "-007". Without the mark a short
            // number is not padded.
            if (number.size() > width)
                number = number.right(width);
            else if (zeroPending)
                number = sign + digits.rightJustified(width - sign.size(), QLatin1Char('0'));
            out += number;
            written = true;
            zeroPending = false;
            i = runEnd;
        } else {
            flushZero();
            out += c;
            ++i;
        }
    }
    flushZero();
    return out;
}

// The setting chosen by a C code stays in force for the codes after it, so the setting and its
// first sublayer are looked up again for each character. Capital codes add the unit, small ones
// give the bare number: "Pp" at power 80 gives "80%80". A code without data writes nothing, not
// even its letter.
QString cutSettingFieldsOf(const QString &text, const CutSetting *own)
{
    QString out;
    const CutSetting *current = own;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // Other characters must not be narrowed to char: U+0150 would turn into 'P'. As '\0' they
        // reach the default branch and are copied.
        const char code = c.unicode() < 128 ? char(c.unicode()) : '\0';
        const bool hasPass = current && !current->subLayers.isEmpty();
        const SubLayer *pass = hasPass ? &current->subLayers.first() : nullptr;
        ++i;
        switch (code) {
        case '\'':
            i = appendQuotedLiteral(text, i - 1, out);
            break;
        case 'C': {
            const bool image = i < n && text.at(i) == QLatin1Char('I');
            if (image)
                ++i;
            const int runEnd = digitRunEnd(text, i);
            if (runEnd > i)
                current = layerEntry(image ? imageLayers : vectorLayers, text.mid(i, runEnd - i), current, own);
            i = runEnd;
            break;
        }
        case 'L': {
            int runEnd = i;
            while (runEnd < n && (isAsciiDigit(text.at(runEnd)) || text.at(runEnd) == QLatin1Char(',')))
                ++runEnd;
            out += deviceNamePart(text.mid(i, runEnd - i));
            i = runEnd;
            break;
        }
        case 'D':
        case 'd':
            if (current)
                out += cutNumber(current->dpi) + (code == 'D' ? QStringLiteral(" DPI") : QString());
            break;
        case 'I':
        case 'i':
            if (hasPass)
                out += cutNumber(double(pass->interval) * DistanceScale)
                       + (code == 'I' ? QLatin1Char(' ') + DistanceUnitLabel : QString());
            break;
        case 'K':
        case 'k':
            if (hasPass)
                out += QString::number(pass->frequency / 1000.0, 'f', 1)
                       + (code == 'K' ? QStringLiteral(" kHz") : QString());
            break;
        case 'M':
        case 'm':
            if (hasPass)
                out += cutNumber(pass->minPower) + (code == 'M' ? QStringLiteral("%") : QString());
            break;
        case 'P':
        case 'p':
            if (hasPass)
                out += cutNumber(pass->maxPower) + (code == 'P' ? QStringLiteral("%") : QString());
            break;
        case 'Q':
        case 'q':
            if (hasPass)
                out += cutNumber(pass->QPulseWidth) + (code == 'Q' ? QStringLiteral("ns") : QString());
            break;
        case 'S':
        case 's':
            if (hasPass)
                out += cutNumber(double(pass->speed) * SpeedScale)
                       + (code == 'S' ? QLatin1Char(' ') + SpeedUnitLabel : QString());
            break;
        case 'Z':
        case 'z':
            if (hasPass)
                out += cutNumber(double(pass->zOffset) * DistanceScale)
                       + (code == 'Z' ? QLatin1Char(' ') + DistanceUnitLabel : QString());
            break;
        case 'c':
            if (current)
                out += current->name;
            break;
        case 'n':
            if (hasPass)
                out += QString::number(pass->numPasses);
            break;
        case 't':
            if (current)
                out += current->typeKeyword();
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

#include "FileDialogRequestReader.h"

#include <QList>
#include <QRegularExpression>

#include <climits>
#include <cstdlib>

namespace {

QString stripTrailing(QString line)
{
    int end = line.size();
    while (end > 0) {
        const QChar c = line.at(end - 1);
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            break;
        --end;
    }
    line.truncate(end);
    return line;
}

// Never splits a surrogate pair.
QString cutChars(const QString &value, int max)
{
    if (value.size() <= max)
        return value;
    int n = max;
    if (n > 0 && value.at(n - 1).isHighSurrogate())
        --n;
    return value.left(n);
}

// Cut at a character boundary so that the UTF-8 form holds at most max bytes.
QString cutUtf8(const QString &value, int max)
{
    if (value.toUtf8().size() <= max)
        return value;
    QString out;
    int bytes = 0;
    for (int i = 0; i < value.size(); ++i) {
        int len = 1;
        if (value.at(i).isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate())
            len = 2;
        const int add = value.mid(i, len).toUtf8().size();
        if (bytes + add > max)
            break;
        out += value.mid(i, len);
        bytes += add;
        i += len - 1;
    }
    return out;
}

// The patterns a description shows in its closing parentheses, as Qt reads a name filter.
QStringList shownPatterns(const QString &description)
{
    const QString text = description.trimmed();
    const int open = text.lastIndexOf(QLatin1Char('('));
    if (!text.endsWith(QLatin1Char(')')) || open < 0)
        return {};
    return text.mid(open + 1, text.size() - open - 2).split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
}

} // namespace

qint64 LeadingInteger(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    // strtoll holds an overlong number to the 64-bit limits.
    const long long v = std::strtoll(latin.constData(), nullptr, 10);
    return qint64(v);
}

bool ReadFileDialogRequest(const QByteArray &bytes, FileDialogRequestFields &fields)
{
    if (bytes.size() > MaxFileDialogRequestBytes)
        return false;
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    FileDialogRequestFields f;
    // Whole lines: a long value never spills into a line of its own that could set a key.
    for (const QByteArray &raw : body.split('\n')) {
        const QString line = stripTrailing(QString::fromUtf8(raw));
        if (line.size() < 2 || line.at(1) != QLatin1Char(':'))
            continue;
        const QString value = line.mid(2);
        switch (line.at(0).unicode()) {
        case 'E':
            f.extension = cutChars(value, MaxExtensionChars);
            break;
        case 'F':
            f.filterParts = value.split(QLatin1Char('|'));
            if (value.isEmpty())
                f.filterParts.clear();
            break;
        case 'H':
            f.owner = LeadingInteger(value);
            break;
        case 'I': {
            const qint64 v = LeadingInteger(value);
            f.filterIndex = int(qBound(qint64(INT_MIN), v, qint64(INT_MAX)));
            break;
        }
        case 'M':
            f.save = value.startsWith(QLatin1Char('S'));
            break;
        case 'N':
            f.name = cutUtf8(value, MaxPathBytes);
            break;
        case 'O':
            f.multiple = value.startsWith(QLatin1Char('M'));
            break;
        case 'P':
            f.folder = cutUtf8(value, MaxPathBytes);
            break;
        case 'T':
            f.title = cutChars(value, MaxTitleChars);
            break;
        default:
            break;
        }
    }
    fields = f;
    return true;
}

QStringList QtNameFilters(const QStringList &filterParts)
{
    QStringList out;
    // A description without its pattern is dropped, as the desktop's dialog drops it.
    for (int i = 0; i + 1 < filterParts.size(); i += 2) {
        const QString &description = filterParts.at(i);
        QStringList patterns;
        for (const QString &p : filterParts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            if (!t.isEmpty())
                patterns.append(t);
        }
        const QString list = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        if (shownPatterns(description) == patterns)
            out.append(description);
        else if (description.isEmpty())
            out.append(list);
        else
            out.append(description + QLatin1Char(' ') + list);
    }
    return out;
}

QByteArray FileDialogAnswer(const QStringList &paths)
{
    QByteArray out("\xEF\xBB\xBF");
    for (const QString &p : paths)
        out += p.toUtf8() + '\n';
    return out;
}

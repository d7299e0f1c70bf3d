#include "GalvoConfigReader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextCodec>
#include <QTextStream>

#include <cmath>

namespace {

// The whole file, when it is a regular file of at most the limit; a device or a pipe picked as
// a configuration would block or never end.
bool readLimited(const QString &path, QByteArray &bytes)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.read(MaxGalvoConfigBytes + 1);
    return bytes.size() <= MaxGalvoConfigBytes;
}

// Lines in the local 8-bit code page unless a byte-order mark names a Unicode encoding.
QStringList textLines(const QByteArray &bytes)
{
    QTextStream in(bytes);
    in.setCodec(QTextCodec::codecForLocale());
    in.setAutoDetectUnicode(true);
    QStringList lines;
    QString line;
    while (in.readLineInto(&line))
        lines.append(line);
    // The UTF-16 and UTF-32 decoders keep the byte-order mark as a character.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    return lines;
}

} // namespace

bool readConfigNumber(const QString &text, double &out)
{
    static const QLocale c = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    bool ok = false;
    const double v = c.toDouble(text.trimmed(), &ok);
    // "inf" and "nan" are words, not numbers a setting can hold.
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool parseGalvoConfigValues(const QByteArray &bytes, const QString &header, ConfigValueMap &out)
{
    QMap<QString, QString> pairs;
    bool seen = false;
    for (const QString &line : textLines(bytes)) {
        if (!seen) {
            seen = line.startsWith(header);
            continue;
        }
        const QStringList parts = line.trimmed().split(QLatin1Char('='));
        if (parts.size() == 2)
            pairs.insert(parts.at(0), parts.at(1));
    }
    if (!seen)
        return false;
    out.clear();
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        double number = 0.0;
        // Single precision: a number beyond its range is no usable value either.
        if (readConfigNumber(it.value(), number) && std::isfinite(float(number)))
            out.insert(it.key(), float(number));
        else if (it.key() == QLatin1String("CORFILE"))
            out.insert(it.key(), it.value());
    }
    return true;
}

bool readGalvoConfigValues(const QString &path, const QString &header, ConfigValueMap &out)
{
    QByteArray bytes;
    return readLimited(path, bytes) && parseGalvoConfigValues(bytes, header, out);
}

QJsonObject parseIniText(const QByteArray &bytes)
{
    QJsonObject document;
    QJsonObject section;
    QString name = QStringLiteral("untitled");
    for (const QString &raw : textLines(bytes)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            if (!section.isEmpty())
                document.insert(name, section);
            section = QJsonObject();
            name = line.mid(1, line.size() - 2);
            continue;
        }
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        double number = 0.0;
        if (readConfigNumber(parts.at(1), number))
            section.insert(parts.at(0), number);
        else
            section.insert(parts.at(0), parts.at(1));
    }
    if (!section.isEmpty())
        document.insert(name, section);
    return document;
}

bool readIniFile(const QString &path, QJsonObject &out)
{
    QByteArray bytes;
    if (!readLimited(path, bytes)) {
        qDebug() << "Couldn't open" << path << "for reading";
        return false;
    }
    out = parseIniText(bytes);
    return true;
}

QString penLibraryPath(const QString &configPath)
{
    QDir dir(configPath);
    for (int i = 0; i < 2; ++i) {
        QDir up = dir;
        if (up.cdUp())
            dir = up;
    }
    if (dir.exists(QStringLiteral("PARAM")))
        dir.cd(QStringLiteral("PARAM"));
    return dir.absolutePath() + QStringLiteral("/MarkParam.lib");
}

/*
 * Builds a diagnostic report as one line of text and turns such text back into a tree for display.
 * Writing gathers three JSON objects, compresses them and encodes the result as Base64; reading
 * undoes those steps in reverse order and hands the bytes to a QJsonModel. The two directions
 * share the format of qCompress, whose output starts with a four-byte size.
 */
#include "SupportData.h"

#include "Prefs.h"
#include "QJsonModel.h"
#include "Version.h"

#include <QDateTime>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSysInfo>

namespace {
// 64 MiB, or 0x04000000: a size word equal to it still passes, one byte more is refused.
constexpr quint32 MaxSupportDataBytes = 64u * 1024u * 1024u;
}

QJsonObject SupportBuildObject(const QString &version)
{
    // Local time of the machine that writes the report; the text names no zone, so one build can
    // show different times on two machines.
    const QDateTime built = QDateTime::fromSecsSinceEpoch(BuildTimeSecs()).toLocalTime();
    return QJsonObject{{QStringLiteral("build_hash"), BuildHash()},
                       {QStringLiteral("build_type"), ReleaseChannelName()},
                       {QStringLiteral("date"), built.toString(QStringLiteral("ddd yyyy-MM-dd @ hh:mm"))},
                       {QStringLiteral("version"), version}};
}

QJsonObject SupportSystemObject()
{
    QJsonArray screens;
    // Without a GUI application there are no screens to list.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (const QScreen *screen : QGuiApplication::screens()) {
            // Positions are relative to the whole desktop, so a screen left of the primary one can
            // have a negative PosX.
            const QRect g = screen->geometry();
            screens.append(QJsonObject{{QStringLiteral("PosX"), g.x()},
                                       {QStringLiteral("PosY"), g.y()},
                                       {QStringLiteral("SizeX"), g.width()},
                                       {QStringLiteral("SizeY"), g.height()}});
        }
    }
    return QJsonObject{{QStringLiteral("arch"), QSysInfo::currentCpuArchitecture()},
                       {QStringLiteral("build_arch"), QSysInfo::buildCpuArchitecture()},
                       {QStringLiteral("kernel"), QSysInfo::kernelType()},
                       {QStringLiteral("kernel_version"), QSysInfo::kernelVersion()},
                       {QStringLiteral("name"), QSysInfo::prettyProductName()},
                       {QStringLiteral("os_version"), QSysInfo::productVersion()},
                       {QStringLiteral("screens"), screens},
                       {QStringLiteral("type"), QSysInfo::productType()}};
}

QString CollectSupportData(const QString &version, const Prefs &prefs)
{
    QJsonObject prefsJson;
    prefs.toJson(prefsJson);
    QJsonObject report;
    report.insert(QStringLiteral("build"), SupportBuildObject(version));
    report.insert(QStringLiteral("prefs"), prefsJson);
    report.insert(QStringLiteral("system"), SupportSystemObject());
    // Compact output starts with the brace and quote that DecodeSupportData looks for in
    // uncompressed JSON; indented output would put a line break between them.
    const QByteArray json = QJsonDocument(report).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(qCompress(json).toBase64());
}

QByteArray DecodeSupportData(const QString &text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toUtf8());
    // The test runs on the decoded bytes. Read as a size word, these two characters would claim at
    // least 0x7B220000 bytes, far above the cap, so it takes no acceptable compressed report for
    // plain JSON.
    if (bytes.startsWith("{\""))
        return bytes;
    // qUncompress allocates what the size word at the front claims; a report is far smaller than
    // the cap, so a forged word is refused before it asks for gigabytes.
    if (bytes.size() < 4)
        return QByteArray();
    const auto *head = reinterpret_cast<const uchar *>(bytes.constData());
    // The size is stored high byte first: 00 01 00 00 claims 65,536 bytes.
    const quint32 claimed = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8) | head[3];
    if (claimed > MaxSupportDataBytes)
        return QByteArray();
    return qUncompress(bytes);
}

std::unique_ptr<QJsonModel> LoadSupportDataModel(const QString &text)
{
    auto model = std::make_unique<QJsonModel>();
    model->setHeaders({QStringLiteral("key"), QStringLiteral("value")});
    // On failure the caller still gets a model, with its headers but no rows, and not a null
    // pointer.
    if (!model->loadJson(DecodeSupportData(text)))
        qDebug() << "Unable to load Support Data JSON!";
    return model;
}

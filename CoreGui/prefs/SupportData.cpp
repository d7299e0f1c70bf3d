#include "SupportData.h"

#include "Prefs.h"
#include "QJsonModel.h"

#include <QDebug>

#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr quint32 MaxSupportDataBytes = 64u * 1024u * 1024u;
}

QString CollectSupportData(const QString &version, const Prefs &prefs)
{
    QJsonObject prefsJson;
    prefs.toJson(prefsJson);
    QJsonObject report;
    report.insert(QStringLiteral("build"), QJsonObject{{QStringLiteral("version"), version}});
    report.insert(QStringLiteral("prefs"), prefsJson);
    const QByteArray json = QJsonDocument(report).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(qCompress(json).toBase64());
}

QByteArray DecodeSupportData(const QString &text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toUtf8());
    if (bytes.startsWith("{\""))
        return bytes;
    // qUncompress allocates what the size word at the front claims; a report is far smaller than
    // the cap, so a forged word is refused before it asks for gigabytes.
    if (bytes.size() < 4)
        return QByteArray();
    const auto *head = reinterpret_cast<const uchar *>(bytes.constData());
    const quint32 claimed = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8) | head[3];
    if (claimed > MaxSupportDataBytes)
        return QByteArray();
    return qUncompress(bytes);
}

std::unique_ptr<QJsonModel> LoadSupportDataModel(const QString &text)
{
    auto model = std::make_unique<QJsonModel>();
    model->setHeaders({QStringLiteral("key"), QStringLiteral("value")});
    if (!model->loadJson(DecodeSupportData(text)))
        qDebug() << "Unable to load Support Data JSON!";
    return model;
}

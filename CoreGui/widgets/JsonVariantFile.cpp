#include "JsonVariantFile.h"

#include "DebugLog.h"
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

JsonVariantFile::JsonVariantFile(const QVariant &root) : m_root(root)
{
}

JsonVariantFile::JsonVariantFile(const QString &path)
{
    load(path);
}

bool JsonVariantFile::load(const QString &path)
{
    m_path = path;
    m_error.clear();
    m_opened = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Unable to open file: %1\n%2").arg(path, f.errorString());
        return false;
    }
    m_opened = true;
    const QByteArray bytes = f.readAll();
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    if (pe.error != QJsonParseError::NoError) {
        m_error = pe.errorString();
        if (DebugLogging())
            qDebug().noquote() << m_error;
        return false;
    }
    if (doc.isObject())
        m_root = doc.object().toVariantMap();
    else if (doc.isArray())
        m_root = doc.array().toVariantList();
    else
        m_root = QVariant();
    return true;
}

bool JsonVariantFile::save(const QString &path)
{
    if (!path.isEmpty())
        m_path = path;
    m_error.clear();
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Unable to open file: %1").arg(m_path);
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromVariant(m_root);
    const QByteArray text = doc.toJson(QJsonDocument::Indented);
    if (f.write(text) != text.size() || !f.commit()) {
        m_error = QStringLiteral("Unable to write file: %1\n%2").arg(m_path, f.errorString());
        return false;
    }
    return true;
}

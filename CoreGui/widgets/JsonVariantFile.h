#pragma once

#include <QString>
#include <QVariant>

// One JSON document held as a variant tree, with its file and the error of its last operation.
class JsonVariantFile
{
public:
    explicit JsonVariantFile(const QVariant &root = QVariant());
    explicit JsonVariantFile(const QString &path);

    bool load(const QString &path);
    // Writes through a new file that replaces the old one only when the whole text was written.
    bool save(const QString &path = QString());

    QVariant root() const { return m_root; }
    void setRoot(const QVariant &root) { m_root = root; }
    QString path() const { return m_path; }
    QString errorText() const { return m_error; }
    // Whether the last load could open the file.
    bool opened() const { return m_opened; }

private:
    QVariant m_root;
    QString m_path;
    QString m_error;
    bool m_opened = false;
};

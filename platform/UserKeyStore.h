#pragma once

#include <QJsonObject>
#include <QString>

// The current user's own store of keys with a default value each, kept as a JSON file in the
// user's configuration folder: where the program records what the desktop needs to know of it.
class UserKeyStore
{
public:
    enum ValueType { Type_None = 0, Type_String = 1, Type_Binary = 3, Type_Number = 4 };
    enum Status { Status_Ok, Status_NotFound, Status_Error };

    explicit UserKeyStore(const QString &filePath = defaultPath());

    static QString defaultPath();
    QString filePath() const { return m_path; }

    // The key's default value; a key that exists without a value reads as Type_None.
    Status readDefault(const QString &key, QString *value, int *type, QString *error) const;
    bool createKey(const QString &key, QString *error);
    bool setDefault(const QString &key, const QString &value, QString *error);
    // Removes the key and everything below it.
    Status deleteKey(const QString &key, QString *error);

private:
    bool load(QJsonObject *keys, QString *error) const;
    bool save(const QJsonObject &keys, QString *error);

    QString m_path;
};

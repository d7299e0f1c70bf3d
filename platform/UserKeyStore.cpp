/*
 * Stores keys and their default values as one flat JSON object under the member keys, with the
 * hierarchy expressed only by backslashes inside the key names. Nothing is cached: each operation
 * loads the whole file, and a change writes the whole file back through SaveFileWriter. A load
 * error stops an operation before it saves, so a damaged file is not replaced by an almost empty
 * one.
 */
#include "UserKeyStore.h"

#include "SaveFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

const char KeysMember[] = "keys";

} // namespace

UserKeyStore::UserKeyStore(const QString &filePath) : m_path(filePath)
{
}

QString UserKeyStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QLatin1String("/Zentrel/userkeys.json");
}

// A missing file, or one without the keys member, counts as an empty store and succeeds.
// Unreadable files, invalid JSON and a keys member of another type return false with error set and
// keys left empty; error must not be null here.
bool UserKeyStore::load(QJsonObject *keys, QString *error) const
{
    *keys = QJsonObject();
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("%1 is not a valid key store: %2")
                     .arg(m_path, pe.error != QJsonParseError::NoError ? pe.errorString()
                                                                       : QStringLiteral("not an object"));
        return false;
    }
    const QJsonValue member = doc.object().value(QLatin1String(KeysMember));
    if (!member.isUndefined() && !member.isObject()) {
        *error = QStringLiteral("%1 is not a valid key store: keys are not an object").arg(m_path);
        return false;
    }
    *keys = member.toObject();
    return true;
}

bool UserKeyStore::save(const QJsonObject &keys, QString *error)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QJsonObject root;
    root.insert(QLatin1String(KeysMember), keys);
    return SaveFileWriter::write(m_path, QJsonDocument(root).toJson(QJsonDocument::Indented), error);
}

UserKeyStore::Status UserKeyStore::readDefault(const QString &key, QString *value, int *type, QString *error) const
{
    QJsonObject keys;
    if (!load(&keys, error))
        return Status_Error;
    const auto it = keys.constFind(key);
    if (it == keys.constEnd())
        return Status_NotFound;
    const QJsonValue v = it.value();
    value->clear();
    // Only strings are returned as text; a number or a boolean reports its type and leaves value
    // empty, and arrays and objects report Type_Binary.
    switch (v.type()) {
    case QJsonValue::Null: *type = Type_None; break;
    case QJsonValue::String:
        *type = Type_String;
        *value = v.toString();
        break;
    case QJsonValue::Double:
    case QJsonValue::Bool: *type = Type_Number; break;
    default: *type = Type_Binary; break;
    }
    return Status_Ok;
}

bool UserKeyStore::createKey(const QString &key, QString *error)
{
    QJsonObject keys;
    if (!load(&keys, error))
        return false;
    // An existing key keeps its value and the file is not rewritten.
    if (keys.contains(key))
        return true;
    keys.insert(key, QJsonValue::Null);
    return save(keys, error);
}

bool UserKeyStore::setDefault(const QString &key, const QString &value, QString *error)
{
    QJsonObject keys;
    if (!load(&keys, error))
        return false;
    keys.insert(key, value);
    return save(keys, error);
}

UserKeyStore::Status UserKeyStore::deleteKey(const QString &key, QString *error)
{
    QJsonObject keys;
    if (!load(&keys, error))
        return Status_Error;
    // The added backslash keeps siblings out: deleting A removes A and A\B but leaves AB.
    const QString below = key + QLatin1Char('\\');
    bool found = false;
    // keys() returns a separate list, so removing entries does not disturb the loop.
    for (const QString &k : keys.keys()) {
        if (k == key || k.startsWith(below)) {
            keys.remove(k);
            found = true;
        }
    }
    if (!found)
        return Status_NotFound;
    return save(keys, error) ? Status_Ok : Status_Error;
}

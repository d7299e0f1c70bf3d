#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

// One JSON document held as a variant tree, with its file and the error of its last operation.
// Objects become QVariantMaps, arrays QVariantLists, numbers doubles, null a Nullptr variant.
class JsonVariantFile
{
public:
    explicit JsonVariantFile(const QVariant &root = QVariant());
    // Loads the file at once; the caller reads opened(), errorText() and root().
    explicit JsonVariantFile(const QString &path);

    // An empty path reads the stored one again.
    bool load(const QString &path = QString());
    // Writes through a new file that replaces the old one only when the whole text was written.
    // An empty path writes to the stored one.
    bool save(const QString &path = QString());
    // The text of the tree, indented four blanks a level or compact; empty unless the tree is
    // a map or a list.
    QString toJson(bool indented) const;
    // Replaces the tree by the document in the UTF-8 text; on a parse error the tree stays.
    bool parse(const QByteArray &utf8);

    QVariant root() const { return m_root; }
    void setRoot(const QVariant &root) { m_root = root; }
    QString path() const { return m_path; }
    QString errorText() const { return m_error; }
    // Whether the last load could open the file (also when its text then failed to parse).
    bool opened() const { return m_opened; }

    static QVariant variantFromJson(const QJsonValue &value);
    static QVariantMap mapFromJsonObject(const QJsonObject &object);
    static QVariantList listFromJsonArray(const QJsonArray &array);
    // Bool, int, double, float (widened exactly), text, maps, lists and null convert; any other
    // type sets *converted false and is left out of its object or array.
    static QJsonValue jsonFromVariant(const QVariant &value, bool *converted);
    static QJsonObject jsonObjectFromMap(const QVariantMap &map);
    static QJsonArray jsonArrayFromList(const QVariantList &list);

private:
    QVariant m_root;
    QString m_path;
    QString m_error;
    bool m_opened = false;
};

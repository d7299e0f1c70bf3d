/*
 * Converts between JSON text and a tree of QVariants, and reads and writes that text as a file.
 * Loading cleans the bytes and hands them to parse(), which replaces the tree; saving turns the
 * tree into text with toJson() and gives it to SaveFileWriter. The static converters call each
 * other recursively, one group for each direction, so nested objects and arrays are handled at any
 * depth. Load, parse and save share one error text, which each of them clears first.
 */
#include "JsonVariantFile.h"

#include "DebugLog.h"
#include "SaveFileWriter.h"
#include <QDebug>
#include <QFile>
#include <QJsonDocument>

JsonVariantFile::JsonVariantFile(const QVariant &root) : m_root(root)
{
}

JsonVariantFile::JsonVariantFile(const QString &path)
{
    load(path);
}

bool JsonVariantFile::load(const QString &path)
{
    m_opened = false;
    m_error.clear();
    // The path is stored before the file is opened, so a failed load still changes path(), while
    // the tree keeps its former content.
    if (!path.isEmpty())
        m_path = path;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Unable to open file: %1\n%2").arg(m_path, f.errorString());
        return false;
    }
    m_opened = true;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The text ends at the first zero byte: {"a":1} followed by a zero and leftover bytes is read
    // as {"a":1}, where the parser would otherwise report the extra bytes as an error.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // Malformed sequences become U+FFFD before the parser sees them.
    return parse(QString::fromUtf8(bytes).toUtf8());
}

bool JsonVariantFile::parse(const QByteArray &utf8)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &pe);
    m_error.clear();
    if (pe.error != QJsonParseError::NoError) {
        m_error = pe.errorString();
        if (DebugLogging())
            qDebug().noquote() << m_error;
        return false;
    }
    // The old tree is dropped only here, after the error check, which is what keeps it intact when
    // the text does not parse.
    m_root = QVariant();
    if (doc.isObject())
        m_root = mapFromJsonObject(doc.object());
    else if (doc.isArray())
        m_root = listFromJsonArray(doc.array());
    return true;
}

QString JsonVariantFile::toJson(bool indented) const
{
    // The type is compared exactly, so a root of a related type such as QStringList is not taken
    // for a list and gives an empty text.
    QJsonDocument doc;
    if (m_root.userType() == QMetaType::QVariantList)
        doc.setArray(jsonArrayFromList(m_root.toList()));
    else if (m_root.userType() == QMetaType::QVariantMap)
        doc.setObject(jsonObjectFromMap(m_root.toMap()));
    else
        return QString();
    return QString::fromUtf8(doc.toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact));
}

bool JsonVariantFile::save(const QString &path)
{
    if (!path.isEmpty())
        m_path = path;
    m_error.clear();
    const QByteArray text = toJson(true).toUtf8();
    QString error;
    // The result separates a file that could not be opened from one that could not be written
    // completely; only the second message carries the writer's error text.
    SaveFileWriter::Result result = SaveFileWriter::Write_Ok;
    if (SaveFileWriter::write(m_path, text, &error, &result))
        return true;
    // A full disk or a vanished folder must not pass for a saved file.
    m_error = result == SaveFileWriter::Write_NotOpened
                  ? QStringLiteral("Unable to open file: %1").arg(m_path)
                  : QStringLiteral("Unable to write file: %1\n%2").arg(m_path, error);
    return false;
}

QVariant JsonVariantFile::variantFromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        return mapFromJsonObject(value.toObject());
    case QJsonValue::Array:
        return listFromJsonArray(value.toArray());
    // jsonFromVariant() turns a Nullptr variant back into null. An invalid QVariant would land in
    // its default branch, and {"a":null} would lose its key on the way back.
    case QJsonValue::Null:
        return QVariant::fromValue(nullptr);
    case QJsonValue::Double:
        // Whole numbers would come back as 64-bit integers, which the tree never holds.
        return value.toDouble();
    default:
        return value.toVariant();
    }
}

QVariantMap JsonVariantFile::mapFromJsonObject(const QJsonObject &object)
{
    QVariantMap map;
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), variantFromJson(it.value()));
    return map;
}

QVariantList JsonVariantFile::listFromJsonArray(const QJsonArray &array)
{
    QVariantList list;
    list.reserve(array.size());
    for (const QJsonValue &v : array)
        list.append(variantFromJson(v));
    return list;
}

// Where the type has no JSON form the result is a default QJsonValue, which is null too, so only
// the flag tells a failure from a real null. The flag pointer may be null.
QJsonValue JsonVariantFile::jsonFromVariant(const QVariant &value, bool *converted)
{
    bool ok = true;
    QJsonValue out;
    switch (value.userType()) {
    case QMetaType::Bool:
        out = value.toBool();
        break;
    // JSON has one number type, so an int 5 that is written and parsed again comes back as the
    // double 5.0.
    case QMetaType::Int:
        out = value.toInt();
        break;
    case QMetaType::Double:
        out = value.toDouble();
        break;
    // Widening keeps the float's exact value, so 0.1f is written as about 0.10000000149 and not as
    // 0.1.
    case QMetaType::Float:
        out = double(value.toFloat());
        break;
    case QMetaType::QString:
        out = value.toString();
        break;
    case QMetaType::QVariantMap:
        out = jsonObjectFromMap(value.toMap());
        break;
    case QMetaType::QVariantList:
        out = jsonArrayFromList(value.toList());
        break;
    case QMetaType::Nullptr:
        out = QJsonValue(QJsonValue::Null);
        break;
    default:
        ok = false;
        break;
    }
    if (converted)
        *converted = ok;
    return out;
}

QJsonObject JsonVariantFile::jsonObjectFromMap(const QVariantMap &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        bool ok = false;
        const QJsonValue v = jsonFromVariant(it.value(), &ok);
        if (ok)
            object.insert(it.key(), v);
    }
    return object;
}

// An item that does not convert leaves no gap, so later items move up: a number, a date and a
// number become an array of two, and the last one changes from index 2 to index 1.
QJsonArray JsonVariantFile::jsonArrayFromList(const QVariantList &list)
{
    QJsonArray array;
    for (const QVariant &item : list) {
        bool ok = false;
        const QJsonValue v = jsonFromVariant(item, &ok);
        if (ok)
            array.append(v);
    }
    return array;
}

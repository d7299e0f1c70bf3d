/*
 * Converts controller settings to JSON bytes and turns such bytes back into a list of property
 * edits. Writing is one pass in encode over the settings table. Reading takes two steps: parse
 * bounds and decodes the bytes, then changesFor matches the resulting object against the table and
 * the held values. describe runs parse itself and needs no table, so it can show entries the
 * current table does not have. No state is kept between calls and no edit is applied here; the
 * caller does that with the returned list.
 */
#include "MachineSettingsFile.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QObject>

#include <cmath>
#include <limits>

namespace MachineSettingsFile {

namespace {

// These keys are shared by the writer and both readers. changesFor and describe skip an element
// that lacks the ID or Value key, so changing a string here makes entries in existing files
// unreadable.
const QString kName = QStringLiteral("Name");
const QString kSettings = QStringLiteral("Settings");
const QString kId = QStringLiteral("ID");
const QString kDesc = QStringLiteral("Desc");
const QString kValue = QStringLiteral("Value");

// The row's kind, not the type inside the QVariant, picks the JSON type. changesFor insists on
// that same JSON type for the kind, so the two switches must change together.
QJsonValue fileValue(const MachineSetting &row, const QVariant &value)
{
    switch (row.kind) {
    case MachineSetting::Bool:
        return value.toBool();
    case MachineSetting::Int:
        return qint64(value.toLongLong());
    case MachineSetting::Double:
        return value.toDouble();
    case MachineSetting::Enum:
        for (const auto &choice : row.choices)
            if (choice.first == value.toInt())
                return choice.second;
        // A held number that matches no choice becomes null. encode still writes such an element,
        // and changesFor later skips it because null is not a string.
        return QJsonValue::Null;
    default:
        // Undefined tells encode to leave the row out.
        return QJsonValue::Undefined;
    }
}

} // namespace

QString idText(int id)
{
    // The unsigned cast keeps a minus sign out of the text: -1 is written as 0xffffffff, and
    // parseId turns that back into -1.
    return QStringLiteral("0x%1").arg(quint32(id), 0, 16);
}

// Digits are hexadecimal with or without the prefix, so "21A" and "0x21a" both give 538. Empty
// text or a number over 32 bits fails, and id then keeps its old value.
bool parseId(const QString &text, int &id)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits.remove(0, 2);
    bool ok = false;
    const uint n = digits.toUInt(&ok, 16);
    if (!ok)
        return false;
    id = int(n);
    return true;
}

QByteArray encode(const QVector<MachineSetting> &table, const QMap<int, QVariant> &source, bool hasName,
                  const QString &name)
{
    QJsonArray settings;
    for (const MachineSetting &row : table) {
        // A row without a value in source is left out rather than written with a default, so
        // loading the file cannot change that setting.
        if (row.kind == MachineSetting::Group || !source.contains(row.id))
            continue;
        const QJsonValue value = fileValue(row, source.value(row.id));
        if (value.isUndefined())
            continue;
        QJsonObject element;
        element.insert(kId, idText(row.id));
        element.insert(kDesc, row.name);
        element.insert(kValue, value);
        settings.append(element);
    }
    QJsonObject top;
    top.insert(kSettings, settings);
    if (hasName)
        top.insert(kName, name);
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

bool parse(const QByteArray &bytes, QJsonObject &top, QString &error, int &offset)
{
    offset = 0;
    // The size is checked before the parser sees the bytes. offset stays 0 for failures that have
    // no place in the text, such as this one.
    if (bytes.size() > MaxBytes) {
        error = QObject::tr("file larger than %1 bytes").arg(MaxBytes);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = parseError.errorString();
        offset = parseError.offset;
        return false;
    }
    if (!doc.isObject()) {
        error = QObject::tr("no settings object");
        return false;
    }
    top = doc.object();
    // A missing Settings key, or one that is no array, counts as an empty array: parse succeeds
    // and changesFor returns nothing. When the limit is exceeded top is already filled, so callers
    // must go by the return value.
    if (top.value(kSettings).toArray().size() > MaxElements) {
        error = QObject::tr("more than %1 settings").arg(MaxElements);
        return false;
    }
    return true;
}

QVector<Change> changesFor(const QJsonObject &top, const QVector<MachineSetting> &table,
                           const QMap<int, QVariant> &values)
{
    // Holds pointers into table, valid because table is not modified during the call. If an id
    // occurs twice, its first row decides the kind.
    QHash<int, const MachineSetting *> rows;
    for (const MachineSetting &row : table)
        if (row.kind != MachineSetting::Group && !rows.contains(row.id))
            rows.insert(row.id, &row);

    QVector<Change> changes;
    const QJsonArray settings = top.value(kSettings).toArray();
    for (const QJsonValue &item : settings) {
        const QJsonObject element = item.toObject();
        if (!item.isObject() || !element.contains(kId) || !element.contains(kValue))
            continue;
        const QString desc = element.value(kDesc).toString();
        int id = 0;
        // Unreadable text would name setting 0, which is a real setting on GRBL.
        if (!parseId(element.value(kId).toString(), id)) {
            qDebug() << "Loaded setting for" << desc << "has no readable id";
            continue;
        }
        // An element needs both a held value to compare with and a row that gives its kind.
        if (!values.contains(id))
            continue;
        const MachineSetting *row = rows.value(id);
        if (!row)
            continue;
        const QJsonValue v = element.value(kValue);
        const QVariant held = values.value(id);
        switch (row->kind) {
        case MachineSetting::Bool:
            if (!v.isBool()) {
                qDebug() << "Loaded setting for" << desc << "is not bool, but" << int(v.type());
                break;
            }
            if (v.toBool() != held.toBool())
                changes.append({id, v.toBool()});
            break;
        case MachineSetting::Int: {
            if (!v.isDouble()) {
                qDebug() << "Loaded setting for" << desc << "is not numeric, but" << int(v.type());
                break;
            }
            const double d = v.toDouble();
            // A fraction or a number past int would otherwise load as 0.
            if (d != std::floor(d) || d < double(std::numeric_limits<int>::min()) ||
                d > double(std::numeric_limits<int>::max())) {
                qDebug() << "Loaded setting for" << desc << "is not a whole number:" << d;
                break;
            }
            // The checks above make this cast exact: 2.5 and 3000000000 have already been refused.
            if (int(d) != held.toInt())
                changes.append({id, int(d)});
            break;
        }
        case MachineSetting::Double:
            if (!v.isDouble()) {
                qDebug() << "Loaded setting for" << desc << "is not numeric, but" << int(v.type());
                break;
            }
            if (v.toDouble() != held.toDouble())
                changes.append({id, v.toDouble()});
            break;
        case MachineSetting::Enum: {
            if (!v.isString()) {
                qDebug() << "Loaded setting for" << desc << "is not a string, but" << int(v.type());
                break;
            }
            const QString text = v.toString();
            int position = -1;
            for (int i = 0; i < row->choices.size() && position < 0; ++i)
                if (row->choices.at(i).second == text)
                    position = i;
            if (position < 0) {
                qDebug() << "Loaded setting for" << desc << ": Enum value" << text << "not found.";
                break;
            }
            // The comparison uses the choice's stored number, but the change carries its position
            // in the list. With choices (0, "Off") and (4, "On") and 0 held, "On" yields 1, not 4.
            if (row->choices.at(position).first != held.toInt())
                changes.append({id, position});
            break;
        }
        default:
            break;
        }
    }
    return changes;
}

QString describe(const QByteArray &bytes)
{
    QJsonObject top;
    QString error;
    int offset = 0;
    // A failed parse is reported in the returned text itself, so the caller has no separate error
    // to handle.
    if (!parse(bytes, top, error, offset))
        return QObject::tr("Machine settings parse error:\n%1 %2").arg(error.toHtmlEscaped()).arg(offset);
    QString text = QObject::tr("<h2>Settings:</h2>\n\n<ul>\n");
    const QJsonArray settings = top.value(kSettings).toArray();
    for (const QJsonValue &item : settings) {
        const QJsonObject element = item.toObject();
        if (!item.isObject() || !element.contains(kId) || !element.contains(kValue))
            continue;
        const QJsonValue v = element.value(kValue);
        QString shown;
        if (v.isDouble()) {
            shown = QString::number(v.toDouble(), 'f', 5);
            // Whole numbers lose the point and five zeros: 3 is first "3.00000", then "3", while
            // 2.5 stays "2.50000".
            if (shown.endsWith(QLatin1String(".00000")))
                shown.chop(6);
        } else {
            // Booleans appear as "true" or "false", and enum values as the choice text stored in
            // the file.
            shown = v.toVariant().toString();
        }
        // Names and values come from the file: text, never markup.
        text += QStringLiteral("<li><b>%1:</b> %2</li>\n")
                        .arg(element.value(kDesc).toString().toHtmlEscaped(), shown.toHtmlEscaped());
    }
    return text + QStringLiteral("</ul>\n");
}

} // namespace MachineSettingsFile

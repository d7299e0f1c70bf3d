/*
 * Holds the settings of a variable text job: a CSV data file parsed into rows, and a counter that
 * walks a range of them. Text read by loadFile is cut into records by splitRecords, then into
 * fields by splitFields, and cell looks up the result. Methods that move the counter end in
 * publishCurrent, which mirrors it into VariableTextCounter for the program-wide instance. readXml
 * and writeXml carry the settings to and from a project, and the data file itself is read again
 * from its name.
 */
#include "VariableTextSettings.h"

#include "DebugLog.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "VariableTextFormat.h"
#include "VariableTextSettingsFormatters.h"
#include "XmlValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <climits>

VariableTextSettings GlobalVariableText;

namespace {

// Texts and bar codes evaluate through these once anything uses the program-wide settings.
const bool variableTextFormattersInstalled = [] {
    VariableTextFormatters f;
    // Names the global at each call instead of capturing a copy, so a data file loaded later is
    // seen by the formatter.
    f.csvFields = [](const QString &text, int row, bool dropEmptyLines) {
        return csvFieldsOf(GlobalVariableText, text, row, dropEmptyLines);
    };
    f.serialNumber = serialNumberOf;
    f.cutSettingFields = cutSettingFieldsOf;
    InstallVariableTextFormatters(f);
    return true;
}();

// Counter sums are made in 64 bits and saturate here: 2147483648 becomes 2147483647 instead of
// wrapping to a negative row.
int clampedToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

// A data file is read only when it is a plain file of a bounded size: the name comes from a
// project file and could name a device, a pipe or something too large to hold.
bool openDataFile(QFile &file)
{
    // Takes the name the QFile holds now, so loadFile can repeat the same checks after
    // setFileName.
    const QFileInfo info(file.fileName());
    if (!info.isFile() || info.size() > VariableTextSettings::maxFileBytes)
        return false;
    return file.open(QIODevice::ReadOnly);
}

} // namespace

// Written by hand so that assigning to the global instance also publishes its counter. A field
// added to the class has to be copied here too, or assignment and reset will miss it.
VariableTextSettings &VariableTextSettings::operator=(const VariableTextSettings &other)
{
    fileName = other.fileName;
    rows = other.rows;
    recordCount = other.recordCount;
    current = other.current;
    start = other.start;
    end = other.end;
    increment = other.increment;
    autoAdvance = other.autoAdvance;
    publishCurrent();
    return *this;
}

void VariableTextSettings::publishCurrent() const
{
    // Copies and temporaries must not disturb the shared counter, so the test is on identity, not
    // on equal contents.
    if (this == &GlobalVariableText)
        VariableTextCounter = current;
}

// Line breaks inside quotes belong to the record, and the quotes are kept for splitFields to
// resolve.
QStringList VariableTextSettings::splitRecords(const QString &text)
{
    QStringList records;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const int first = i;
        bool quoted = false;
        for (; i < n; ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"'))
                    ++i;
                else
                    quoted = !quoted;
            } else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
                break;
            }
        }
        records.append(text.mid(first, i - first));
        // A run of breaks counts as one, so blank lines vanish. Only a break at the very start of
        // the text yields an empty record: "\na,b" gives "" and "a,b".
        while (i < n && (text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r')))
            ++i;
    }
    return records;
}

QStringList VariableTextSettings::splitFields(const QString &record)
{
    QStringList fields;
    QString field;
    const int n = record.size();
    const QChar quote(QLatin1Char('"'));
    int i = 0;
    while (i < n) {
        const QChar c = record.at(i);
        if (c == QLatin1Char(',')) {
            fields.append(field);
            field.clear();
            ++i;
        } else if (c == quote && i + 1 < n && record.at(i + 1) == quote) {
            field.append(quote);
            i += 2;
        } else if (c == quote) {
            // Inside quotes a comma is plain text: "a,b",c gives the two fields a,b and c. The
            // closing quote is consumed without being stored.
            for (++i; i < n; ++i) {
                if (record.at(i) != quote) {
                    field.append(record.at(i));
                } else if (i + 1 < n && record.at(i + 1) == quote) {
                    field.append(quote);
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            field.append(c);
            ++i;
        }
    }
    // A trailing comma stands for one more, empty field: "a," gives "a" and "", while "a" gives
    // one field and an empty record none.
    if (!field.isEmpty() || (n > 0 && record.at(n - 1) == QLatin1Char(',')))
        fields.append(field);
    return fields;
}

int VariableTextSettings::loadFile(bool resetCounters)
{
    // Having no data file is not an error; rows and counters stay as they are.
    if (fileName.isEmpty())
        return LoadOk;
    QFile file(fileName);
    if (!openDataFile(file)) {
        DebugLine(QString(QStringLiteral("Unable to find ") + fileName).toUtf8().constData());
        // A project moved with its data still loads: only the last part of the stored name is kept
        // and looked up beside the project, or in the current directory when no saved document is
        // open.
        const QString folder = CurrentDocument && !CurrentDocument->filePath.isEmpty()
                                   ? QFileInfo(CurrentDocument->filePath).absolutePath()
                                   : QDir::currentPath();
        const QString fallback = QDir(folder).filePath(QFileInfo(fileName).fileName());
        DebugLine(QString(QStringLiteral("Atempting to open ") + fallback + QStringLiteral(" instead."))
                      .toUtf8()
                      .constData());
        file.setFileName(fallback);
        if (!openDataFile(file))
            return LoadNotFound;
        // Replaced only once the fallback has opened, so LoadNotFound leaves the stored name alone
        // and writeXml later saves the path that worked.
        fileName = fallback;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString text = in.readAll();
    file.close();
    // Both characters already end a record; this matters for breaks inside quoted fields, which
    // would otherwise keep a carriage return.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    const QStringList records = splitRecords(text);
    QList<QStringList> parsed;
    parsed.reserve(records.size());
    recordCount = 0;
    int width = -1;
    for (const QString &record : records) {
        parsed.append(splitFields(record));
        // An empty first record keeps its row but is neither counted nor allowed to set the width
        // that the others must match.
        if (record.isEmpty())
            continue;
        if (width < 0)
            width = parsed.last().size();
        else if (parsed.last().size() != width)
            return LoadBadFields;
        ++recordCount;
    }
    // Reached only when the widths agree, so a LoadBadFields return leaves the earlier rows in
    // place.
    rows = parsed;

    // Row numbers start at 0; an empty file gives -1, which is below every row.
    const int last = rows.size() - 1;
    if (resetCounters) {
        start = 0;
        end = last;
        increment = 1;
    } else {
        // end names the last row a job may use; the row count would run one row past the file.
        if (end > last)
            end = last;
        // With 10 rows, an end of 12 has become 9: a current of 7 is kept, one of 11 goes back to
        // 0.
        if (current <= end) {
            publishCurrent();
            return LoadOk;
        }
    }
    current = 0;
    publishCurrent();
    return LoadOk;
}

QString VariableTextSettings::cell(int row, int column) const
{
    // The column is checked against its own row, since a blank first row has no fields at all.
    if (row < 0 || column < 0 || row >= rows.size() || column >= rows.at(row).size())
        return QString();
    return rows.at(row).at(column);
}

bool VariableTextSettings::readXml(QXmlStreamReader &r)
{
    QString file;
    while (r.readNextStartElement()) {
        const QStringView n = r.name();
        if (n == QLatin1String("Start"))
            readXmlInt(r, start);
        else if (n == QLatin1String("End"))
            readXmlInt(r, end);
        else if (n == QLatin1String("Current"))
            readXmlInt(r, current);
        else if (n == QLatin1String("Increment"))
            readXmlInt(r, increment);
        else if (n == QLatin1String("AutoAdvance"))
            readXmlBool(r, autoAdvance);
        else if (n == QLatin1String("Filename"))
            readXmlString(r, file);
        r.skipCurrentElement();
    }
    // The dock offers no step below 1; a file's 0 would stall the sequence and divide by zero.
    if (increment < 1)
        increment = 1;
    publishCurrent();
    if (file.isEmpty())
        return true;
    // A successful load resets start, end, current and increment from the file, over the values
    // just read; autoAdvance stays as read. Without a Filename element those values stand.
    fileName = file;
    return loadFile(true) == LoadOk;
}

bool VariableTextSettings::writeXml(QXmlStreamWriter &w) const
{
    writeXmlInt(w, QStringLiteral("Start"), start);
    writeXmlInt(w, QStringLiteral("End"), end);
    writeXmlInt(w, QStringLiteral("Current"), current);
    writeXmlInt(w, QStringLiteral("Increment"), increment);
    writeXmlBool(w, QStringLiteral("AutoAdvance"), autoAdvance);
    if (!fileName.isEmpty())
        writeXmlValue(w, QStringLiteral("Filename"), fileName);
    return true;
}

void VariableTextSettings::advance()
{
    // Added in 64 bits, so a current near INT_MAX cannot overflow before the comparison. With
    // start 0, end 9 and a step of 3, 6 moves to 9, and 9 gives 12 and wraps to 0.
    const qint64 next = qint64(current) + step();
    current = next > end ? start : clampedToInt(next);
    publishCurrent();
}

void VariableTextSettings::previous()
{
    const qint64 inc = step();
    qint64 value = qint64(current) - inc;
    if (value < start) {
        const qint64 n = qint64(end) - start + 1;
        value = start + n - (n % inc) - inc;
    }
    current = clampedToInt(value);
    publishCurrent();
}

void VariableTextSettings::resetToStart()
{
    current = start;
    publishCurrent();
}

void VariableTextSettings::unload()
{
    // The counters and recordCount keep their values; only the name and the parsed rows go.
    fileName.clear();
    rows.clear();
}

void VariableTextSettings::reset()
{
    // Saved first because the assignment below overwrites every copied field, this count included;
    // the assignment also publishes the default counter.
    const int records = recordCount;
    *this = VariableTextSettings();
    recordCount = records;
}

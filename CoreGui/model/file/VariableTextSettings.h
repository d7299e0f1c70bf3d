#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

// The program's variable-text source: serial numbers and a CSV data file whose rows feed texts
// and bar codes at output time. A project carries it in its VariableText element.
class VariableTextSettings
{
public:
    VariableTextSettings() = default;
    VariableTextSettings(const VariableTextSettings &other) = default;
    // Assigning to the program-wide instance also moves the counter the shapes read.
    VariableTextSettings &operator=(const VariableTextSettings &other);

    enum LoadResult { LoadOk = 0, LoadNotFound = 1, LoadBadFields = 2 };

    // Reads the file named by fileName into rows; a missing file is looked for beside the open
    // project. resetCounters sets start, end and increment from the rows. A file larger than
    // maxFileBytes, or one that is not a plain file, counts as not found.
    int loadFile(bool resetCounters);
    // The cell text; empty when the row or the column is not there.
    QString cell(int row, int column) const;

    // Reads the children of the element the reader stands on, up to its end. False when the
    // data file it names could not be loaded.
    bool readXml(QXmlStreamReader &reader);
    bool writeXml(QXmlStreamWriter &writer) const;

    // The next serial number and data-file row: current steps by increment and starts again at
    // start once it passes end.
    void advance();
    // One step back; from below start it lands on the start of the last whole step group.
    void previous();
    void resetToStart();
    // Forgets the data file; the counters stay.
    void unload();
    // Everything but recordCount back to the values of a new project.
    void reset();

    // The records of a data file's text: line breaks inside double quotes stay in a record,
    // blank lines give none, except that a text starting with a line break gives an empty one.
    static QStringList splitRecords(const QString &text);
    // The fields of one record: commas split, double quotes quote, two double quotes give one.
    static QStringList splitFields(const QString &record);

    // Tells the shapes' evaluation about current after it was set directly.
    void publishCurrent() const;

    static constexpr qint64 maxFileBytes = qint64(256) * 1024 * 1024;

    QString fileName;
    QList<QStringList> rows;
    int recordCount = 0;  // records that passed the field-count check of the last load
    int current = 0;
    int start = 0;
    int end = 999;
    int increment = 1;
    bool autoAdvance = false;

private:
    // A step read from a project can be 0 or negative; stepping treats it as 1.
    int step() const { return increment < 1 ? 1 : increment; }
};

// The program-wide settings that projects read and write.
extern VariableTextSettings GlobalVariableText;

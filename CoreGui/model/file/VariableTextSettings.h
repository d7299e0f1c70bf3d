#pragma once

#include <QString>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

// The program's variable-text source: serial numbers and a CSV data file whose rows feed texts
// and bar codes at output time. A project carries it in its VariableText element.
class VariableTextSettings
{
public:
    // Loads the rows of the data file; false, rows emptied, when it cannot be read.
    bool loadFile(const QString &path);

    // Reads the children of the element the reader stands on, up to its end. False when the
    // data file it names could not be loaded.
    bool readXml(QXmlStreamReader &reader);
    void writeXml(QXmlStreamWriter &writer) const;

    // The next serial number and data-file row: current steps by increment and starts again at
    // start once it passes end.
    void advance();

    QString fileName;
    int start = 0;
    int end = 0;
    int current = 0;
    int increment = 1;
    bool autoAdvance = false;
    QStringList rows;   // the data file's lines, header first
};

// The program-wide settings that projects read and write.
extern VariableTextSettings GlobalVariableText;

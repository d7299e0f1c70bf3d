#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The request the main program writes for ZTFileDialog, as the helper reads it: UTF-8 lines
// (a byte-order mark first is accepted), "X:value" for the key letters E F H I M N O P T, every
// other line ignored, trailing blanks, tabs and line ends stripped, leading blanks kept, and the
// last of a key given twice winning.
struct FileDialogRequestFields
{
    qint64 owner = 0;
    int filterIndex = 0;
    bool save = false;
    bool multiple = false;
    QString title;
    QString folder;
    QString extension;
    // Description and pattern alternating, as the request's "F:" line gives them.
    QStringList filterParts;
    QString name;
};

// Requests above this are refused: the main program writes a few kilobytes.
constexpr qint64 MaxFileDialogRequestBytes = 1024 * 1024;
constexpr int MaxTitleChars = 253;
constexpr int MaxExtensionChars = 30;
// Folder and name keep what a Linux path may hold.
constexpr int MaxPathBytes = 4095;

// False, with fields untouched, for a request above MaxFileDialogRequestBytes.
bool ReadFileDialogRequest(const QByteArray &bytes, FileDialogRequestFields &fields);

// The request's filters as Qt name filters, "description (p1 p2)": a description that already
// ends with its patterns in parentheses is kept as it is.
QStringList QtNameFilters(const QStringList &filterParts);

// The answer written over the request: UTF-8 with a byte-order mark, one path a line.
QByteArray FileDialogAnswer(const QStringList &paths);

// The leading decimal number of text (blanks and a sign may come first), held to 64 bits; 0
// when text does not start with one.
qint64 LeadingInteger(const QString &text);

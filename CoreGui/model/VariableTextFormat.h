#pragma once

#include <QString>

class CutSetting;
class QDateTime;

// The formatters of variable text that texts and bar codes evaluate through. Until the
// variable-text formatters are installed, the CSV, serial-number and cut-setting forms return
// the pattern unchanged.

// On while variable text is shown evaluated; texts otherwise show their raw content.
extern bool ShowEvaluatedVariableText;
// The current serial number or CSV row that texts add their variable offset to.
extern qint32 VariableTextCounter;

QString expandCsvFields(const QString &text, int row, bool ignoreEmpty);
QString formatSerialNumber(const QString &pattern, int value);
QString expandCutSettingFields(const QString &text, const CutSetting *setting);
QString formatDateTime(const QString &format, const QDateTime &when);

struct VariableTextFormatters
{
    QString (*csvFields)(const QString &text, int row, bool ignoreEmpty) = nullptr;
    QString (*serialNumber)(const QString &pattern, int value) = nullptr;
    QString (*cutSettingFields)(const QString &text, const CutSetting *setting) = nullptr;
};

// Installed once at start-up by the program's variable-text code.
void InstallVariableTextFormatters(const VariableTextFormatters &formatters);

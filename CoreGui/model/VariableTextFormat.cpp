#include "VariableTextFormat.h"

#include <QDateTime>

bool ShowEvaluatedVariableText = false;
qint32 VariableTextCounter = 0;

namespace {

VariableTextFormatters installed;

} // namespace

void InstallVariableTextFormatters(const VariableTextFormatters &formatters)
{
    installed = formatters;
}

QString expandCsvFields(const QString &text, int row, bool ignoreEmpty)
{
    return installed.csvFields ? installed.csvFields(text, row, ignoreEmpty) : text;
}

QString formatSerialNumber(const QString &pattern, int value)
{
    return installed.serialNumber ? installed.serialNumber(pattern, value) : pattern;
}

QString expandCutSettingFields(const QString &text, const CutSetting *setting)
{
    return installed.cutSettingFields ? installed.cutSettingFields(text, setting) : text;
}

QString formatDateTime(const QString &format, const QDateTime &when)
{
    return when.toString(format);
}

// Feeds arbitrary bytes as a data file to the record and field splitters, then uses every record
// as a CSV text, a serial-number pattern and a cut-setting text. Nothing may crash, and every
// record must split back into no more fields than it has commas plus one.
#include "CutSetting.h"
#include "VariableTextSettings.h"
#include "VariableTextSettingsFormatters.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CutSetting setting;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QStringList records = VariableTextSettings::splitRecords(text);
    VariableTextSettings settings;
    for (const QString &record : records) {
        if (record.startsWith(QLatin1Char('\n')) || record.startsWith(QLatin1Char('\r')))
            std::abort();
        const QStringList fields = VariableTextSettings::splitFields(record);
        if (fields.size() > record.count(QLatin1Char(',')) + 1)
            std::abort();
        settings.rows.append(fields);
    }
    int i = 0;
    for (const QString &record : records) {
        const QString csv = csvFieldsOf(settings, record, i - 1, (i & 1) != 0);
        if (!(i & 1) && !record.contains(QLatin1Char('%')) && csv != record)
            std::abort();
        serialNumberOf(record, i * 7919 - 40000);
        cutSettingFieldsOf(record, (i & 2) ? &setting : nullptr);
        ++i;
    }
    return 0;
}

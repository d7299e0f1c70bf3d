// Bytes as a ".ztset" settings file or backup: loading it into a fixed settings table and
// describing it for the backup browser never fail, and every change fits its row.
#include "MachineSettingsFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

QVector<MachineSetting> fuzzTable()
{
    QVector<MachineSetting> rows(6);
    const int kinds[] = {MachineSetting::Group, MachineSetting::Bool, MachineSetting::Int,
                         MachineSetting::Double, MachineSetting::Enum, MachineSetting::Text};
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].id = i;
        rows[i].kind = kinds[i];
        rows[i].name = QStringLiteral("row %1").arg(i);
    }
    rows[4].choices = {{0, QStringLiteral("Off")}, {8, QStringLiteral("Eight")}};
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    static const QVector<MachineSetting> table = fuzzTable();
    static const QMap<int, QVariant> values{{0, 1}, {1, true}, {2, 5}, {3, 2.5}, {4, 8}, {5, QStringLiteral("v")}};
    QJsonObject top;
    QString error;
    int offset = 0;
    if (MachineSettingsFile::parse(bytes, top, error, offset)) {
        for (const auto &change : MachineSettingsFile::changesFor(top, table, values)) {
            // Only settings rows the controller reported, and choice positions inside the list.
            if (change.id < 1 || change.id > 4)
                abort();
            if (change.id == 4 && (change.propertyValue.toInt() < 0 || change.propertyValue.toInt() > 1))
                abort();
        }
    }
    MachineSettingsFile::describe(bytes);
    return 0;
}

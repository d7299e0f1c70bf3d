// A scanning-offset file as a user may pick it: the reader must refuse or read it, never hand
// out a value the planner cannot use, and what it read must survive being written and read back.
#include "ScanOffsetFile.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QJsonValue offsets;
    QString error;
    if (readScanOffsetDocument(bytes, offsets, error) != ScanOffsetFileStatus::Ok)
        return 0;
    QVector<ScanOffsetEntry> list;
    if (!scanOffsetsFromJson(offsets, list))
        return 0;
    for (const ScanOffsetEntry &e : list) {
        if (!std::isfinite(e.Speed) || !std::isfinite(e.LineShift) || !std::isfinite(e.StartAdjust))
            std::abort();
    }
    QJsonValue again;
    if (readScanOffsetDocument(scanOffsetsToJson(list), again, error) != ScanOffsetFileStatus::Ok && !list.isEmpty())
        std::abort();
    QVector<ScanOffsetEntry> back;
    if (!scanOffsetsFromJson(again, back) || back.size() != list.size())
        std::abort();
    for (int i = 0; i < list.size(); ++i) {
        if (back[i].Speed != list[i].Speed || back[i].LineShift != list[i].LineShift
            || back[i].StartAdjust != list[i].StartAdjust)
            std::abort();
    }
    return 0;
}

// The helper's request reader over any bytes: limits hold and the filters stay in pairs.
#include "FileDialogRequestReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    FileDialogRequestFields f;
    if (!ReadFileDialogRequest(bytes, f))
        return 0;
    if (f.title.size() > MaxTitleChars || f.extension.size() > MaxExtensionChars ||
        f.folder.toUtf8().size() > MaxPathBytes || f.name.toUtf8().size() > MaxPathBytes)
        std::abort();
    const QStringList filters = QtNameFilters(f.filterParts);
    if (filters.size() != f.filterParts.size() / 2)
        std::abort();
    FileDialogAnswer({f.folder, f.name});
    return 0;
}

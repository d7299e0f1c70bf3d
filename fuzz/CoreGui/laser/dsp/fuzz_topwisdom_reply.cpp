// Feeds arbitrary controller bytes over a serial link to the TopWisdom start, position, origin,
// file-name, file-list and settings readers, the file lookup and the frame.
#include "FuzzConnection.h"
#include "JobParameters.h"
#include "Point2.h"
#include "Protocol_Topwisdom.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Protocol_Topwisdom protocol;
    FuzzConnection link(data + 1, size - 1, (data[0] & 0x80) ? 2 : 0);
    link.filler = [] { return uint8_t(0); };
    protocol.connection = &link;
    protocol.Start();
    QMap<int, QVariant> settings;
    protocol.ReadSettings(settings);
    float x = 0, y = 0, z = 0, u = 0;
    protocol.GetPosition(x, y, z, u);
    protocol.GetUserOrigin(x, y);
    QByteArray name;
    protocol.ReadFileName(data[0] & 0x7F, name);
    QVector<Protocol::FileEntry> files;
    protocol.ListFiles(files, true);
    int index = -1;
    protocol.FindFile(QByteArrayLiteral("JOB1.OUT"), index);
    JobParameters params;
    params.originMode = data[0] % 3;
    protocol.ShowTightFrame({Point2(0, 0), Point2(10, 0)}, params, 50, 0, false, false);
    return 0;
}

// The machine's own replies of the Kivlaser Pro and the Tivane: status reports, the "INFO:"
// device data, the camera values, folder listings and the lens and focus files read back from
// the machine.
#include "Protocol_GCode_Thread_Kivlaser3.h"
#include "Protocol_GRBL_Tivane.h"
#include "Protocol_Kivlaser3.h"
#include "Protocol_KivlaserStorage.h"
#include "TivaneDeviceData.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    static Protocol_Kivlaser3 pro;
    static Protocol_GCode_Thread_Kivlaser3 thread(&pro);
    for (const QByteArray &line : bytes.split('\n'))
        thread.ParseReply(line);

    TivaneDeviceData info;
    Protocol_GRBL_Tivane::ParseDeviceInfo(bytes, info);
    QJsonObject settings;
    Protocol_GRBL_Tivane::RestoreCameraValues(info.cameraValues, settings);
    Protocol_GRBL_Tivane::CameraValueCommand(settings);
    Protocol_GRBL_Tivane::ParseSensorReadings(bytes);

    // A folder listing, as the firmware update reads it for the stored image.
    Protocol_Kivlaser3::ListingHas(bytes, bytes.left(bytes.indexOf('\n')).trimmed());

    QJsonObject lens;
    Protocol_KivlaserStorage::RestoreLensData(bytes, lens);
    Protocol_KivlaserStorage::LensDataFile(lens);
    return 0;
}

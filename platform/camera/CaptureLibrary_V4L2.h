#pragma once

#include "CaptureLibrary.h"

#include <QString>

// The capture library over V4L2: the capture nodes of /dev, their formats and controls from the
// driver, frames through OpenCV's V4L2 back end on a thread of the open device's own.
class CaptureLibrary_V4L2 : public CaptureLibrary
{
public:
    // devFolder: where the video nodes are ("/dev").
    explicit CaptureLibrary_V4L2(const QString &devFolder = QStringLiteral("/dev"));
    ~CaptureLibrary_V4L2() override;

    bool versionSupported() override { return true; }
    bool load() override { return true; }

    void *CAP_InitCaptureLib(quintptr window, CaptureEventCallback callback, void *context) override;
    void CAP_DeinitCaptureLib(void *lib) override;
    void *CAP_GetDeviceList(void *lib) override;
    unsigned CAP_GetDeviceCount(void *list) override;
    void *CAP_GetDeviceByIndex(void *list, unsigned index) override;
    bool CAP_GetDeviceName(void *lib, void *device, char16_t *buffer, int size) override;
    bool CAP_GetDevicePath(void *lib, void *device, char16_t *buffer, int size) override;
    void CAP_FreeDeviceList(void *list) override;
    unsigned CAP_GetCaptureTypeCount(void *lib, void *device) override;
    bool CAP_GetCaptureType(void *device, unsigned index, CaptureType *type) override;
    void CAP_UseCaptureType(void *device, unsigned index) override;
    void CAP_SetPhotoResolution(void *lib, unsigned width, unsigned height) override;
    void CAP_GetCaptureControls(void *lib, void *device, void *controls) override;
    bool CAP_SetCaptureParam(void *lib, void *device, const CaptureControl &control, int value) override;
    bool CAP_InitCaptureDevice(void *lib, void *device, quintptr window) override;
    void CAP_DeinitCaptureDevice(void *lib) override;
    bool CAP_IsPreviewing(void *lib) override;
    bool CAP_StartPreview(void *lib) override;
    void CAP_StopPreview(void *lib) override;
    bool CAP_TakePhoto(void *lib, CapturePhotoCallback callback, void *context) override;
    bool CAP_HandlePowerMessage(void *lib, qintptr wParam, qintptr lParam, quintptr window) override;
    QImage CAP_HandleCaptureEvent(void *lib, void *data) override;

    // Copies text into a zeroed UTF-16 buffer of size units, cut to leave the terminator.
    static bool copyToBuffer(const QString &text, char16_t *buffer, int size);

private:
    QString m_devFolder;
};

#pragma once

#include <QImage>
#include <QtGlobal>

#include <cstdint>
#include <memory>

// One control record of a capture device, 28 bytes, little-endian.
struct CaptureControl
{
    int32_t id = -1; // -1: the camera lacks the control
    int32_t value = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    uint8_t reserved[8] = {};
    int32_t mode = 1; // 1 automatic, 2 manual
};
static_assert(sizeof(CaptureControl) == 28, "the control record is 28 bytes");

// One capture format of a device: 44 bytes, of which the program reads the first twelve.
struct CaptureType
{
    int32_t width = 0;
    int32_t height = 0;
    float fps = 0;
    uint8_t rest[32] = {};
};
static_assert(sizeof(CaptureType) == 44, "the capture type is 44 bytes");

// The block that CAP_GetCaptureControls fills: brightness is record 0, exposure record 14.
constexpr int CaptureControlsBytes = 480;
constexpr int CaptureBrightnessRecord = 0;
constexpr int CaptureExposureRecord = 14;

// The data of callback type 4: a message text at offset 8.
struct CaptureMessage
{
    int32_t code = 0;
    int32_t reserved = 0;
    const char16_t *text = nullptr;
};

using CaptureEventCallback = void (*)(int type, void *data, void *context);
using CapturePhotoCallback = void (*)(const unsigned char *bytes, int count, void *context);

// The capture library as the camera object calls it. Every default means "not loaded": a
// library that cannot load answers false, null and zero. Callbacks may arrive on a thread of the
// library's own; frames reach the program as type 3 events, whose data only
// CAP_HandleCaptureEvent may interpret (in the GUI thread), and which it answers with the frame.
class CaptureLibrary
{
public:
    virtual ~CaptureLibrary();

    // The system is new enough for the library.
    virtual bool versionSupported() { return false; }
    // Loads the library; true when every entry point is there.
    virtual bool load() { return false; }
    virtual void unload() {}

    virtual void *CAP_InitCaptureLib(quintptr /*window*/, CaptureEventCallback, void * /*context*/) { return nullptr; }
    virtual void CAP_DeinitCaptureLib(void * /*lib*/) {}
    virtual void *CAP_GetDeviceList(void * /*lib*/) { return nullptr; }
    virtual unsigned CAP_GetDeviceCount(void * /*list*/) { return 0; }
    virtual void *CAP_GetDeviceByIndex(void * /*list*/, unsigned /*index*/) { return nullptr; }
    virtual bool CAP_GetDeviceName(void * /*lib*/, void * /*device*/, char16_t * /*buffer*/, int /*size*/) { return false; }
    virtual bool CAP_GetDevicePath(void * /*lib*/, void * /*device*/, char16_t * /*buffer*/, int /*size*/) { return false; }
    virtual void CAP_FreeDeviceList(void * /*list*/) {}
    virtual unsigned CAP_GetCaptureTypeCount(void * /*lib*/, void * /*device*/) { return 0; }
    virtual bool CAP_GetCaptureType(void * /*device*/, unsigned /*index*/, CaptureType * /*type*/) { return false; }
    virtual void CAP_UseCaptureType(void * /*device*/, unsigned /*index*/) {}
    virtual void CAP_SetPhotoResolution(void * /*lib*/, unsigned /*width*/, unsigned /*height*/) {}
    virtual void CAP_GetCaptureControls(void * /*lib*/, void * /*device*/, void * /*controls*/) {}
    virtual bool CAP_SetCaptureParam(void * /*lib*/, void * /*device*/, const CaptureControl &, int /*value*/) { return false; }
    virtual bool CAP_InitCaptureDevice(void * /*lib*/, void * /*device*/, quintptr /*window*/) { return false; }
    virtual void CAP_DeinitCaptureDevice(void * /*lib*/) {}
    virtual bool CAP_IsPreviewing(void * /*lib*/) { return false; }
    virtual bool CAP_StartPreview(void * /*lib*/) { return false; }
    virtual void CAP_StopPreview(void * /*lib*/) {}
    virtual bool CAP_TakePhoto(void * /*lib*/, CapturePhotoCallback, void * /*context*/) { return false; }
    virtual bool CAP_HandlePowerMessage(void * /*lib*/, qintptr /*wParam*/, qintptr /*lParam*/, quintptr /*window*/) { return false; }
    // The frame a type 3 event announced; a null image when it is gone (the device closed).
    virtual QImage CAP_HandleCaptureEvent(void * /*lib*/, void * /*data*/) { return QImage(); }

    // The library of this system: V4L2 devices on Linux.
    static std::unique_ptr<CaptureLibrary> createSystem();
};

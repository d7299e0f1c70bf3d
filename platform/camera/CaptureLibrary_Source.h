#pragma once

#include "CaptureLibrary.h"
#include "CaptureFrameSlot.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A capture library without hardware: scripted devices, capture types and controls, pictures
// from an image sequence (OpenCV's image reader) or generated, and callbacks on a thread of its
// own, as a camera library would make them. Tests and benchmarks stand it in for the system's.
class CaptureLibrary_Source : public CaptureLibrary
{
public:
    struct Device
    {
        QString name;
        QString path;
        QVector<CaptureType> types;
        CaptureControl brightness;
        CaptureControl exposure;
    };

    CaptureLibrary_Source();
    ~CaptureLibrary_Source() override;

    // One camera, "Scripted Camera", playing the pictures of an image sequence pattern; it photographs
    // at the first picture's size, shows a picture when its preview starts and a new one every 200 ms.
    static std::unique_ptr<CaptureLibrary_Source> playing(const QString &pattern);

    // Script, set before use.
    bool loads = true;
    bool initSucceeds = true;
    bool deviceOpens = true;
    bool paramAccepted = true;
    bool withDeviceList = true;
    QVector<Device> devices;
    // A pattern such as "frames/%02d.jpg" for OpenCV's image reader; empty: a generated picture.
    QString picturePattern;
    int generatedWidth = 64;
    int generatedHeight = 48;
    // The preview's start sends a frame too.
    bool frameOnPreview = false;
    // Above 0: while previewing, a frame every so many milliseconds from the library thread.
    int previewIntervalMs = 0;

    // What the program asked, read after sync().
    int usedType = -1;
    unsigned photoWidth = 0;
    unsigned photoHeight = 0;
    int controlsRead = 0;
    QVector<int> paramValues;
    int openCount = 0;
    int deinitCount = 0;
    int powerMessages = 0;
    bool powerRestarts = false;

    // On the library thread: the next picture as a type 3 event.
    void deliverFrame();
    // On the library thread: the given JPEG bytes as a type 3 event.
    void deliverFrame(const QByteArray &jpeg);
    // On the library thread: an event of the given type.
    void sendEvent(int type, void *data = nullptr);
    // The picture deliverFrame would send next, JPEG-encoded.
    QByteArray nextPictureJpeg();
    // Waits until the library thread has done all it was given.
    void sync();

    bool versionSupported() override { return true; }
    bool load() override { return loads; }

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

private:
    void post(std::function<void()> job);
    void run();

    struct List
    {
        QVector<Device> *devices;
    };

    CaptureEventCallback m_callback = nullptr;
    void *m_context = nullptr;
    Device *m_open = nullptr;
    // Read by the library thread's timed preview frames, written by the caller's.
    std::atomic<bool> m_previewing{false};
    int m_picture = 0;
    CaptureFrameSlot m_slot;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

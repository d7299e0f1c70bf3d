/*
 * Plays a capture device without hardware, delivering pictures from files or generated gradients
 * as JPEG through the CaptureLibrary interface. One worker thread runs posted jobs in order and
 * makes the event and photo callbacks. Frames wait in m_slot, and only their token goes to the
 * event callback, for CAP_HandleCaptureEvent to exchange for an image. Closing follows a fixed
 * order: stop previewing, sync with the worker, then clear the device and the slot. Plain fields
 * script the outcomes, such as whether a device opens, and count calls.
 */
#include "CaptureLibrary_Source.h"

#include "CaptureLibrary_V4L2.h"

#include <QFile>

#include <algorithm>
#include <chrono>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

CaptureLibrary_Source::CaptureLibrary_Source() : m_thread([this] { run(); }) {}

std::unique_ptr<CaptureLibrary_Source> CaptureLibrary_Source::playing(const QString &pattern)
{
    auto source = std::make_unique<CaptureLibrary_Source>();
    source->picturePattern = pattern;
    source->frameOnPreview = true;
    // A live preview of its own, as a camera streams.
    source->previewIntervalMs = 200;
    cv::VideoCapture images(QFile::encodeName(pattern).toStdString(), cv::CAP_IMAGES);
    cv::Mat first;
    images.read(first);
    Device camera;
    camera.name = QStringLiteral("Scripted Camera");
    camera.path = QStringLiteral("source:") + pattern;
    CaptureType photo;
    photo.width = first.empty() ? source->generatedWidth : first.cols;
    photo.height = first.empty() ? source->generatedHeight : first.rows;
    photo.fps = 30;
    // A preview type as small cameras offer one; the photo keeps the pictures' own size.
    CaptureType preview = photo;
    // At least one pixel a side: a 641 by 1 picture gives a preview type of 320 by 1.
    preview.width = std::max(1, photo.width / 2);
    preview.height = std::max(1, photo.height / 2);
    camera.types = {photo, preview};
    source->devices = {camera};
    return source;
}

CaptureLibrary_Source::~CaptureLibrary_Source()
{
    {
        // The flag is set under the lock so the worker cannot miss it between its test and its
        // wait; jobs still queued run before join returns.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CaptureLibrary_Source::post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void CaptureLibrary_Source::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto due = [this] { return m_stop || !m_jobs.empty(); };
    for (;;) {
        // The interval is read anew on each turn. If it was set while the worker slept without
        // one, the next job wakes the loop and timed frames begin after it.
        if (previewIntervalMs > 0) {
            // A live preview of its own: a frame each interval while nothing else is asked.
            if (!m_wake.wait_for(lock, std::chrono::milliseconds(previewIntervalMs), due)) {
                // Delivered as a job is: busy, so that closing the device (which syncs first)
                // waits for it, and with the callback as it was when the frame began.
                const CaptureEventCallback callback = m_callback;
                void *const context = m_context;
                if (m_previewing && m_open && callback) {
                    m_busy = true;
                    lock.unlock();
                    const QByteArray jpeg = nextPictureJpeg();
                    callback(3, m_slot.putEncoded(jpeg), context);
                    lock.lock();
                    m_busy = false;
                    m_idle.notify_all();
                }
                continue;
            }
        } else {
            m_wake.wait(lock, due);
        }
        // The wait ended with no job queued, so this is a stop; testing the queue instead of
        // m_stop lets the remaining jobs run first.
        if (m_jobs.empty())
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        job();
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
    }
}

// Waits until the queue is empty and no job or timed frame is running. A call from the worker's
// own callback would wait on itself, since m_busy stays true until that callback returns.
void CaptureLibrary_Source::sync()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

QByteArray CaptureLibrary_Source::nextPictureJpeg()
{
    cv::Mat picture;
    if (!picturePattern.isEmpty()) {
        cv::VideoCapture images(QFile::encodeName(picturePattern).toStdString(), cv::CAP_IMAGES);
        const int count = int(images.get(cv::CAP_PROP_FRAME_COUNT));
        // The picture number wraps around: with three files, number 4 shows index 1, the second
        // file.
        if (count > 0)
            images.set(cv::CAP_PROP_POS_FRAMES, m_picture % count);
        images.read(picture);
    }
    if (picture.empty()) {
        picture.create(generatedHeight, generatedWidth, CV_8UC3);
        // Blue rises to the right and green downwards, while red changes with the picture number
        // so that successive frames differ; at number 7 it is 280, which wraps to 24. The max
        // keeps a one-pixel side from dividing by zero.
        for (int y = 0; y < picture.rows; ++y)
            for (int x = 0; x < picture.cols; ++x)
                picture.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 255 / std::max(1, picture.cols - 1)),
                                                        uchar(y * 255 / std::max(1, picture.rows - 1)),
                                                        uchar(m_picture * 40));
    }
    ++m_picture;
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", picture, jpeg);
    return QByteArray(reinterpret_cast<const char *>(jpeg.data()), int(jpeg.size()));
}

void CaptureLibrary_Source::deliverFrame()
{
    post([this] {
        const QByteArray jpeg = nextPictureJpeg();
        if (m_callback)
            m_callback(3, m_slot.putEncoded(jpeg), m_context);
    });
}

void CaptureLibrary_Source::deliverFrame(const QByteArray &jpeg)
{
    // The array is captured by value, as the job may run after the caller's own is gone.
    post([this, jpeg] {
        if (m_callback)
            m_callback(3, m_slot.putEncoded(jpeg), m_context);
    });
}

// Only the pointer is queued, so data must stay valid until the worker has made the callback.
void CaptureLibrary_Source::sendEvent(int type, void *data)
{
    post([this, type, data] {
        if (m_callback)
            m_callback(type, data, m_context);
    });
}

void *CaptureLibrary_Source::CAP_InitCaptureLib(quintptr, CaptureEventCallback callback, void *context)
{
    if (!initSucceeds)
        return nullptr;
    m_callback = callback;
    m_context = context;
    return this;
}

void CaptureLibrary_Source::CAP_DeinitCaptureLib(void *)
{
    // No timed frame starts once previewing is off; sync waits for one under way.
    m_previewing = false;
    sync();
    // Cleared only after sync, so jobs that were still queued found their callback.
    m_callback = nullptr;
    m_open = nullptr;
    m_slot.clear();
}

void *CaptureLibrary_Source::CAP_GetDeviceList(void *)
{
    return withDeviceList ? new List{&devices} : nullptr;
}

unsigned CaptureLibrary_Source::CAP_GetDeviceCount(void *list)
{
    return list ? unsigned(static_cast<List *>(list)->devices->size()) : 0;
}

void *CaptureLibrary_Source::CAP_GetDeviceByIndex(void *list, unsigned index)
{
    auto *l = static_cast<List *>(list);
    // The pointer leads into devices itself, not into the list: it outlasts CAP_FreeDeviceList,
    // but not a change that moves the elements of devices.
    return l && index < unsigned(l->devices->size()) ? &(*l->devices)[int(index)] : nullptr;
}

bool CaptureLibrary_Source::CAP_GetDeviceName(void *, void *device, char16_t *buffer, int size)
{
    return device && !static_cast<Device *>(device)->name.isEmpty()
           && CaptureLibrary_V4L2::copyToBuffer(static_cast<Device *>(device)->name, buffer, size);
}

bool CaptureLibrary_Source::CAP_GetDevicePath(void *, void *device, char16_t *buffer, int size)
{
    return device && !static_cast<Device *>(device)->path.isEmpty()
           && CaptureLibrary_V4L2::copyToBuffer(static_cast<Device *>(device)->path, buffer, size);
}

void CaptureLibrary_Source::CAP_FreeDeviceList(void *list)
{
    delete static_cast<List *>(list);
}

unsigned CaptureLibrary_Source::CAP_GetCaptureTypeCount(void *, void *device)
{
    return device ? unsigned(static_cast<Device *>(device)->types.size()) : 0;
}

bool CaptureLibrary_Source::CAP_GetCaptureType(void *device, unsigned index, CaptureType *type)
{
    auto *d = static_cast<Device *>(device);
    if (!d || !type || index >= unsigned(d->types.size()))
        return false;
    *type = d->types.at(int(index));
    return true;
}

void CaptureLibrary_Source::CAP_UseCaptureType(void *, unsigned index)
{
    usedType = int(index);
}

void CaptureLibrary_Source::CAP_SetPhotoResolution(void *, unsigned width, unsigned height)
{
    photoWidth = width;
    photoHeight = height;
}

void CaptureLibrary_Source::CAP_GetCaptureControls(void *, void *device, void *controls)
{
    auto *records = static_cast<CaptureControl *>(controls);
    // 480 / 28 gives 17 whole records, so 476 bytes are written and the last four stay as they
    // were. Records other than brightness and exposure keep id -1, the mark of a control the
    // camera lacks.
    for (int i = 0; i < CaptureControlsBytes / int(sizeof(CaptureControl)); ++i)
        records[i] = CaptureControl();
    if (auto *d = static_cast<Device *>(device)) {
        records[CaptureBrightnessRecord] = d->brightness;
        records[CaptureExposureRecord] = d->exposure;
    }
    ++controlsRead;
}

bool CaptureLibrary_Source::CAP_SetCaptureParam(void *, void *device, const CaptureControl &control, int value)
{
    if (!device || !paramAccepted)
        return false;
    paramValues.append(value);
    auto *d = static_cast<Device *>(device);
    // An id other than the brightness one selects exposure; the change is kept in the device, so
    // the next CAP_GetCaptureControls returns it.
    CaptureControl &target = control.id == d->brightness.id ? d->brightness : d->exposure;
    target.value = value;
    target.mode = control.mode;
    return true;
}

bool CaptureLibrary_Source::CAP_InitCaptureDevice(void *, void *device, quintptr)
{
    if (!device || !deviceOpens)
        return false;
    ++openCount;
    m_open = static_cast<Device *>(device);
    return true;
}

void CaptureLibrary_Source::CAP_DeinitCaptureDevice(void *)
{
    // Frames already announced are gone with the device.
    m_previewing = false;
    sync();
    ++deinitCount;
    m_open = nullptr;
    m_slot.clear();
}

bool CaptureLibrary_Source::CAP_IsPreviewing(void *)
{
    return m_previewing;
}

bool CaptureLibrary_Source::CAP_StartPreview(void *)
{
    if (!m_open)
        return false;
    m_previewing = true;
    // Posted first, so this type 1 event reaches the callback before the frame queued below.
    sendEvent(1);
    if (frameOnPreview)
        deliverFrame();
    return true;
}

void CaptureLibrary_Source::CAP_StopPreview(void *)
{
    // Does not sync: a frame already queued or under way can still arrive after this returns.
    m_previewing = false;
}

bool CaptureLibrary_Source::CAP_TakePhoto(void *, CapturePhotoCallback callback, void *context)
{
    if (!m_open || !callback)
        return false;
    // The call may return before the photo exists; the callback gets it on the worker thread, and
    // the bytes last only as long as that callback.
    post([this, callback, context] {
        const QByteArray jpeg = nextPictureJpeg();
        callback(reinterpret_cast<const unsigned char *>(jpeg.constData()), int(jpeg.size()), context);
    });
    return true;
}

bool CaptureLibrary_Source::CAP_HandlePowerMessage(void *, qintptr, qintptr, quintptr)
{
    ++powerMessages;
    return powerRestarts;
}

QImage CaptureLibrary_Source::CAP_HandleCaptureEvent(void *, void *data)
{
    // A token overtaken by a newer frame gives a null image, so a slow receiver skips frames
    // instead of queueing them.
    return m_slot.take(data);
}

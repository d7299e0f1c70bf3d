/*
 * Serves cameras through V4L2 ioctls for discovery and controls, and through OpenCV for pictures.
 * A device list owns the nodes; opening one of them starts a frame thread that sleeps until a
 * preview or photo is asked for, reads under the library's mutex and makes its callbacks with the
 * mutex released. Preview frames go into a slot and travel as a token in a type 3 event, which
 * CAP_HandleCaptureEvent trades for the image. Count a device's types before reading or choosing
 * one, choose before opening, and keep the list until the device is closed.
 */
#include "CaptureLibrary_V4L2.h"

#include "CaptureFrameSlot.h"
#include "CaptureLibrary_Source.h"

#include <QCollator>
#include <QDir>
#include <QFile>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One pixel format at one frame size, with the highest rate found for it. With a zero fourcc or
// size, applyV4l2Size leaves that setting as the driver has it.
struct V4l2Format
{
    uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
    float fps = 0;
};

// A capture node found by CAP_GetDeviceList. Its address is the device handle callers hold, so it
// must not move while the list lives.
struct V4l2Node
{
    QString name;
    QString path;
    bool typesRead = false;
    std::vector<V4l2Format> types;
    // Index into types set by CAP_UseCaptureType; -1 opens the device with the driver's own
    // format.
    int previewIndex = -1;
};

// Owns its nodes. The vector is filled before the list is handed out and not resized afterwards,
// which keeps the node pointers valid until CAP_FreeDeviceList.
struct V4l2List
{
    std::vector<V4l2Node> nodes;
};

// One initialised library: the callback, and the open device with its frame thread.
struct V4l2Lib
{
    CaptureEventCallback callback = nullptr;
    void *context = nullptr;
    // Points into a V4l2List and is not owned; CAP_HandlePowerMessage follows it, so the list must
    // outlive the open device.
    V4l2Node *device = nullptr;
    QString devicePath;
    // A copy taken when the device opens, so reading the node's types again does not change the
    // running format.
    V4l2Format preview;
    // 0 takes photos at the preview's size.
    unsigned photoWidth = 0;
    unsigned photoHeight = 0;
    CaptureFrameSlot slot;

    std::mutex mutex; // guards capture and the requests below
    std::condition_variable wake;
    cv::VideoCapture capture;
    bool previewing = false;
    bool stop = false;
    // Doubles as the request flag: non-null means a photo is waiting to be taken.
    CapturePhotoCallback photoCallback = nullptr;
    void *photoContext = nullptr;
    std::thread thread;
};

// Repeats a call that a signal interrupted, so EINTR never reaches the callers as a failure.
int v4l2Ioctl(int fd, unsigned long request, void *arg)
{
    int r;
    do
        r = ::ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

// Holds a node open for one scope, so the early returns and continues of its users still close it.
// A failed open leaves fd at -1, which callers must check.
class V4l2Fd
{
public:
    explicit V4l2Fd(const QString &path) : fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK)) {}
    ~V4l2Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    const int fd;
};

// Rebuilds the node's types by walking formats, then sizes, then frame intervals. The driver ends
// each walk by failing the ioctl; the index limits end it too if a driver keeps answering. A node
// that can't be opened ends up with no types.
void readV4l2Types(V4l2Node &node)
{
    node.typesRead = true;
    node.types.clear();
    V4l2Fd dev(node.path);
    if (dev.fd < 0)
        return;
    v4l2_fmtdesc fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (fmt.index = 0; v4l2Ioctl(dev.fd, VIDIOC_ENUM_FMT, &fmt) == 0 && fmt.index < 64; ++fmt.index) {
        v4l2_frmsizeenum size{};
        size.pixel_format = fmt.pixelformat;
        for (size.index = 0; v4l2Ioctl(dev.fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0 && size.index < 256; ++size.index) {
            V4l2Format t;
            t.fourcc = fmt.pixelformat;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                t.width = int(size.discrete.width);
                t.height = int(size.discrete.height);
            } else {
                // A stepwise range: its largest size stands for it.
                t.width = int(size.stepwise.max_width);
                t.height = int(size.stepwise.max_height);
            }
            v4l2_frmivalenum ival{};
            ival.pixel_format = fmt.pixelformat;
            ival.width = uint32_t(t.width);
            ival.height = uint32_t(t.height);
            for (ival.index = 0; v4l2Ioctl(dev.fd, VIDIOC_ENUM_FRAMEINTERVALS, &ival) == 0 && ival.index < 64;
                 ++ival.index) {
                // The shortest interval of a range is its highest rate.
                const v4l2_fract f = ival.type == V4L2_FRMIVAL_TYPE_DISCRETE ? ival.discrete : ival.stepwise.min;
                // An interval is seconds per frame, so the rate is its inverse: 1/30 s gives 30
                // fps. With 1/15 and 1/30 on offer the larger, 30, is kept. A zero numerator is
                // passed over to avoid dividing by it.
                if (f.numerator > 0)
                    t.fps = std::max(t.fps, float(f.denominator) / float(f.numerator));
                // A range is described by a single entry, so there is no further index to ask for.
                if (ival.type != V4L2_FRMIVAL_TYPE_DISCRETE)
                    break;
            }
            node.types.push_back(t);
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
        }
    }
}

// Brightness and exposure as the driver reports them; id holds the V4L2 control id.
void readV4l2Control(int fd, uint32_t id, CaptureControl &record)
{
    // The record is written only after both queries succeed, so a missing or disabled control
    // leaves it as the caller prepared it.
    v4l2_queryctrl q{};
    q.id = id;
    if (v4l2Ioctl(fd, VIDIOC_QUERYCTRL, &q) != 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED))
        return;
    v4l2_control c{};
    c.id = id;
    if (v4l2Ioctl(fd, VIDIOC_G_CTRL, &c) != 0)
        return;
    record.id = int32_t(id);
    record.value = c.value;
    record.minimum = q.minimum;
    record.maximum = q.maximum;
    // Mode 2 is manual, as CAP_SetCaptureParam reads it; CAP_GetCaptureControls corrects it for an
    // exposure that runs automatically.
    record.mode = 2;
}

bool setV4l2Control(int fd, uint32_t id, int value)
{
    v4l2_control c{};
    c.id = id;
    c.value = value;
    return v4l2Ioctl(fd, VIDIOC_S_CTRL, &c) == 0;
}

// The format is set before the size because the sizes a driver offers depend on the pixel format.
void applyV4l2Size(cv::VideoCapture &capture, const V4l2Format &format, int width, int height)
{
    if (format.fourcc)
        capture.set(cv::CAP_PROP_FOURCC, double(format.fourcc));
    if (width > 0 && height > 0) {
        capture.set(cv::CAP_PROP_FRAME_WIDTH, width);
        capture.set(cv::CAP_PROP_FRAME_HEIGHT, height);
    }
}

// Body of the frame thread, from CAP_InitCaptureDevice until closeV4l2Device sets stop. The mutex
// is held while a frame is read, so calls that need it wait for that read; it is released around
// callbacks, which may then call back into functions that lock it.
void runV4l2Frames(V4l2Lib *lib)
{
    int failures = 0;
    std::unique_lock<std::mutex> lock(lib->mutex);
    for (;;) {
        // Stop is tested first after waking, so closing drops a photo not yet taken without
        // calling its callback.
        lib->wake.wait(lock, [lib] { return lib->stop || lib->previewing || lib->photoCallback; });
        if (lib->stop)
            return;
        cv::Mat frame;
        // A photo goes ahead of the next preview frame and also works with no preview running.
        if (lib->photoCallback) {
            // With a 1280x720 preview and a 2592x1944 photo size, the device is switched for one
            // read and switched back. Equal sizes, or a photo width of 0, skip both switches.
            const bool resize = lib->photoWidth > 0 && (int(lib->photoWidth) != lib->preview.width
                                                         || int(lib->photoHeight) != lib->preview.height);
            if (resize)
                applyV4l2Size(lib->capture, lib->preview, int(lib->photoWidth), int(lib->photoHeight));
            lib->capture.read(frame);
            if (resize)
                applyV4l2Size(lib->capture, lib->preview, lib->preview.width, lib->preview.height);
            // Stays empty when the read gave no picture, so the callback still comes, with size 0.
            std::vector<uchar> jpeg;
            if (!frame.empty())
                cv::imencode(".jpg", frame, jpeg);
            // The request is copied and cleared before unlocking, so the callback itself may ask
            // for another photo.
            CapturePhotoCallback callback = lib->photoCallback;
            void *context = lib->photoContext;
            lib->photoCallback = nullptr;
            lock.unlock();
            callback(jpeg.data(), int(jpeg.size()), context);
            lock.lock();
            continue;
        }
        // Failures count only in a row, since a good frame resets them: nine bad reads followed by
        // a good one report nothing.
        if (!lib->capture.read(frame) || frame.empty()) {
            // A node that stops giving frames has gone (unplugged): say so once and wait.
            if (++failures == 10) {
                lib->previewing = false;
                // Previewing is already false here, so a callback that asks CAP_IsPreviewing sees
                // the stopped state.
                lock.unlock();
                lib->callback(2, nullptr, lib->context);
                lib->callback(5, nullptr, lib->context);
                lock.lock();
            }
            continue;
        }
        failures = 0;
        // The token stands for the decoded frame; the receiver passes it to CAP_HandleCaptureEvent
        // to get the picture.
        void *token = lib->slot.putDecoded(frame);
        lock.unlock();
        lib->callback(3, token, lib->context);
        lock.lock();
    }
}

// Ends the frame thread, then resets the library for another open. Does no harm when nothing is
// open. It must not run on the frame thread, so not from a callback, because a thread can't join
// itself.
void closeV4l2Device(V4l2Lib *lib)
{
    if (lib->thread.joinable()) {
        {
            // Released again before join, because the frame thread needs the mutex to wake and see
            // stop.
            std::lock_guard<std::mutex> lock(lib->mutex);
            lib->stop = true;
        }
        lib->wake.notify_all();
        lib->thread.join();
    }
    std::lock_guard<std::mutex> lock(lib->mutex);
    lib->capture.release();
    lib->previewing = false;
    // Cleared for the next device; left true, its thread would return at once.
    lib->stop = false;
    lib->photoCallback = nullptr;
    lib->device = nullptr;
    lib->slot.clear();
}

} // namespace

CaptureLibrary_V4L2::CaptureLibrary_V4L2(const QString &devFolder) : m_devFolder(devFolder) {}

CaptureLibrary_V4L2::~CaptureLibrary_V4L2() = default;

void *CaptureLibrary_V4L2::CAP_InitCaptureLib(quintptr, CaptureEventCallback callback, void *context)
{
    // The frame thread calls the callback without checking it, so a library is never made without
    // one.
    if (!callback)
        return nullptr;
    // Belongs to the caller until CAP_DeinitCaptureLib. No device is open and no thread runs yet.
    auto *lib = new V4l2Lib;
    lib->callback = callback;
    lib->context = context;
    return lib;
}

void CaptureLibrary_V4L2::CAP_DeinitCaptureLib(void *lib)
{
    if (!lib)
        return;
    auto *l = static_cast<V4l2Lib *>(lib);
    // The thread has to be joined before the delete, since it works on this object.
    closeV4l2Device(l);
    delete l;
}

// Opens each video node in the folder and keeps those that can capture. Nodes that can't be opened
// or queried are left out. The caller frees the result with CAP_FreeDeviceList.
void *CaptureLibrary_V4L2::CAP_GetDeviceList(void *lib)
{
    if (!lib)
        return nullptr;
    QDir dir(m_devFolder);
    // QDir::System is needed because device nodes are not regular files.
    QStringList names = dir.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files | QDir::Readable);
    QCollator natural;
    // Compares digits as numbers, so video2 comes before video10.
    natural.setNumericMode(true);
    std::sort(names.begin(), names.end(), natural);
    auto *list = new V4l2List;
    for (const QString &name : names) {
        V4l2Node node;
        node.path = dir.filePath(name);
        V4l2Fd dev(node.path);
        if (dev.fd < 0)
            continue;
        v4l2_capability cap{};
        if (v4l2Ioctl(dev.fd, VIDIOC_QUERYCAP, &cap) != 0)
            continue;
        // capabilities covers the whole physical device and device_caps this node alone, so the
        // latter decides when the driver supplies it.
        const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        // Metadata and output nodes of the same camera are skipped.
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE))
            continue;
        // The length is bounded by the array, so a name that fills it without a terminator is not
        // read past its end.
        node.name = QString::fromUtf8(reinterpret_cast<const char *>(cap.card),
                                      int(strnlen(reinterpret_cast<const char *>(cap.card), sizeof cap.card)));
        list->nodes.push_back(node);
    }
    // No cameras is reported as null, which CAP_GetDeviceCount turns into 0.
    if (list->nodes.empty()) {
        delete list;
        return nullptr;
    }
    return list;
}

unsigned CaptureLibrary_V4L2::CAP_GetDeviceCount(void *list)
{
    return list ? unsigned(static_cast<V4l2List *>(list)->nodes.size()) : 0;
}

void *CaptureLibrary_V4L2::CAP_GetDeviceByIndex(void *list, unsigned index)
{
    auto *l = static_cast<V4l2List *>(list);
    // The pointer reaches into the list and dies with it; an index past the end gives null.
    return l && index < l->nodes.size() ? &l->nodes[index] : nullptr;
}

bool CaptureLibrary_V4L2::copyToBuffer(const QString &text, char16_t *buffer, int size)
{
    if (!buffer || size < 1)
        return false;
    // One unit is kept for the terminator: "camera" into a buffer of 5 copies 4 units and reads
    // "came".
    const int n = std::min(int(text.size()), size - 1);
    std::memcpy(buffer, text.utf16(), size_t(n) * sizeof(char16_t));
    buffer[n] = 0;
    return true;
}

bool CaptureLibrary_V4L2::CAP_GetDeviceName(void *, void *device, char16_t *buffer, int size)
{
    return device && copyToBuffer(static_cast<V4l2Node *>(device)->name, buffer, size);
}

bool CaptureLibrary_V4L2::CAP_GetDevicePath(void *, void *device, char16_t *buffer, int size)
{
    return device && copyToBuffer(static_cast<V4l2Node *>(device)->path, buffer, size);
}

void CaptureLibrary_V4L2::CAP_FreeDeviceList(void *list)
{
    delete static_cast<V4l2List *>(list);
}

// Asks the driver anew at each call and fills the types that CAP_GetCaptureType and
// CAP_UseCaptureType index. Without it they find no types and refuse every index.
unsigned CaptureLibrary_V4L2::CAP_GetCaptureTypeCount(void *, void *device)
{
    auto *node = static_cast<V4l2Node *>(device);
    if (!node)
        return 0;
    readV4l2Types(*node);
    return unsigned(node->types.size());
}

bool CaptureLibrary_V4L2::CAP_GetCaptureType(void *device, unsigned index, CaptureType *type)
{
    auto *node = static_cast<V4l2Node *>(device);
    if (!node || !type || index >= node->types.size())
        return false;
    *type = CaptureType();
    type->width = node->types[index].width;
    type->height = node->types[index].height;
    type->fps = node->types[index].fps;
    // The pixel format travels in the record's first spare bytes, since formats can share a size
    // and rate.
    std::memcpy(type->rest, &node->types[index].fourcc, sizeof(uint32_t));
    return true;
}

// Only notes the choice; the next CAP_InitCaptureDevice applies it. An index out of range leaves
// the earlier choice.
void CaptureLibrary_V4L2::CAP_UseCaptureType(void *device, unsigned index)
{
    auto *node = static_cast<V4l2Node *>(device);
    if (node && index < node->types.size())
        node->previewIndex = int(index);
}

void CaptureLibrary_V4L2::CAP_SetPhotoResolution(void *lib, unsigned width, unsigned height)
{
    auto *l = static_cast<V4l2Lib *>(lib);
    if (!l)
        return;
    // The frame thread reads both numbers under this mutex, so it never sees a new width with an
    // old height.
    std::lock_guard<std::mutex> lock(l->mutex);
    l->photoWidth = width;
    l->photoHeight = height;
}

// controls must have room for CaptureControlsBytes. All records are reset first, so controls the
// driver lacks keep their defaults.
void CaptureLibrary_V4L2::CAP_GetCaptureControls(void *, void *device, void *controls)
{
    if (!controls)
        return;
    auto *records = static_cast<CaptureControl *>(controls);
    for (int i = 0; i < CaptureControlsBytes / int(sizeof(CaptureControl)); ++i)
        records[i] = CaptureControl();
    auto *node = static_cast<V4l2Node *>(device);
    if (!node)
        return;
    V4l2Fd dev(node->path);
    if (dev.fd < 0)
        return;
    readV4l2Control(dev.fd, V4L2_CID_BRIGHTNESS, records[CaptureBrightnessRecord]);
    CaptureControl &exposure = records[CaptureExposureRecord];
    readV4l2Control(dev.fd, V4L2_CID_EXPOSURE_ABSOLUTE, exposure);
    // The automatic mode is asked for only when the exposure itself could be read.
    if (exposure.id != -1) {
        v4l2_control c{};
        c.id = V4L2_CID_EXPOSURE_AUTO;
        if (v4l2Ioctl(dev.fd, VIDIOC_G_CTRL, &c) == 0)
            exposure.mode = c.value == V4L2_EXPOSURE_MANUAL ? 2 : 1;
    }
}

// control carries the id, range and mode of a record from CAP_GetCaptureControls. For automatic
// exposure only the mode is set and value is ignored.
bool CaptureLibrary_V4L2::CAP_SetCaptureParam(void *, void *device, const CaptureControl &control, int value)
{
    auto *node = static_cast<V4l2Node *>(device);
    if (!node || control.id == -1)
        return false;
    V4l2Fd dev(node->path);
    if (dev.fd < 0)
        return false;
    const bool manual = control.mode == 2;
    // The mode is switched before the value, so the camera is already manual when the time
    // arrives. A failed switch to manual does not stop the write, whose result is then returned.
    if (uint32_t(control.id) == V4L2_CID_EXPOSURE_ABSOLUTE) {
        // Most UVC cameras offer aperture priority as their automatic mode.
        if (!setV4l2Control(dev.fd, V4L2_CID_EXPOSURE_AUTO, manual ? V4L2_EXPOSURE_MANUAL : V4L2_EXPOSURE_APERTURE_PRIORITY)
            && !manual)
            return setV4l2Control(dev.fd, V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_AUTO);
        if (!manual)
            return true;
    }
    // Limits the value to the reported range: 300 with a range of 0 to 255 sends 255.
    return setV4l2Control(dev.fd, uint32_t(control.id), std::clamp(value, control.minimum, control.maximum));
}

bool CaptureLibrary_V4L2::CAP_InitCaptureDevice(void *lib, void *device, quintptr)
{
    auto *l = static_cast<V4l2Lib *>(lib);
    auto *node = static_cast<V4l2Node *>(device);
    if (!l || !node)
        return false;
    // A library holds one open device, so an earlier one is closed first, even if the new one then
    // fails to open.
    closeV4l2Device(l);
    std::lock_guard<std::mutex> lock(l->mutex);
    if (!l->capture.open(QFile::encodeName(node->path).toStdString(), cv::CAP_V4L2))
        return false;
    l->preview = node->previewIndex >= 0 ? node->types[size_t(node->previewIndex)] : V4l2Format();
    applyV4l2Size(l->capture, l->preview, l->preview.width, l->preview.height);
    l->device = node;
    l->devicePath = node->path;
    // The new thread waits at its first lock until this function returns and frees the mutex.
    l->thread = std::thread(runV4l2Frames, l);
    return true;
}

void CaptureLibrary_V4L2::CAP_DeinitCaptureDevice(void *lib)
{
    if (lib)
        closeV4l2Device(static_cast<V4l2Lib *>(lib));
}

bool CaptureLibrary_V4L2::CAP_IsPreviewing(void *lib)
{
    auto *l = static_cast<V4l2Lib *>(lib);
    if (!l)
        return false;
    std::lock_guard<std::mutex> lock(l->mutex);
    return l->previewing;
}

bool CaptureLibrary_V4L2::CAP_StartPreview(void *lib)
{
    auto *l = static_cast<V4l2Lib *>(lib);
    if (!l)
        return false;
    {
        std::lock_guard<std::mutex> lock(l->mutex);
        if (!l->capture.isOpened())
            return false;
        // Set under the mutex so the frame thread can't miss the change between testing its
        // condition and going to sleep.
        l->previewing = true;
    }
    l->wake.notify_all();
    return true;
}

void CaptureLibrary_V4L2::CAP_StopPreview(void *lib)
{
    auto *l = static_cast<V4l2Lib *>(lib);
    if (!l)
        return;
    std::lock_guard<std::mutex> lock(l->mutex);
    // No wake is needed, as the thread tests the flag before each read. A frame whose callback has
    // already begun may still arrive after this returns.
    l->previewing = false;
}

bool CaptureLibrary_V4L2::CAP_TakePhoto(void *lib, CapturePhotoCallback callback, void *context)
{
    auto *l = static_cast<V4l2Lib *>(lib);
    if (!l || !callback)
        return false;
    {
        std::lock_guard<std::mutex> lock(l->mutex);
        // One photo at a time: a second request is refused until the thread has taken up the
        // first.
        if (!l->capture.isOpened() || l->photoCallback)
            return false;
        l->photoCallback = callback;
        l->photoContext = context;
    }
    l->wake.notify_all();
    return true;
}

bool CaptureLibrary_V4L2::CAP_HandlePowerMessage(void *lib, qintptr, qintptr, quintptr)
{
    // After a resume the driver's stream is stale: reopen the node and restart the preview.
    auto *l = static_cast<V4l2Lib *>(lib);
    if (!l || !l->device)
        return false;
    // Kept here because reopening closes the device first, which clears both device and
    // previewing.
    V4l2Node *node = l->device;
    bool wasPreviewing;
    {
        std::lock_guard<std::mutex> lock(l->mutex);
        wasPreviewing = l->previewing;
    }
    if (!CAP_InitCaptureDevice(lib, node, 0))
        return false;
    // True tells the caller that a preview was running before the reopen, which leaves previewing
    // off.
    return wasPreviewing;
}

// data is the token of a type 3 event; without a library the image is null.
QImage CaptureLibrary_V4L2::CAP_HandleCaptureEvent(void *lib, void *data)
{
    return lib ? static_cast<V4l2Lib *>(lib)->slot.take(data) : QImage();
}

std::unique_ptr<CaptureLibrary> CaptureLibrary::createSystem()
{
    // ZT_CAMERA_SOURCE names pictures (an OpenCV image sequence such as "shots/%02d.png") that a
    // scripted camera plays in place of the system's cameras, for demonstrations without hardware.
    const QString pictures = qEnvironmentVariable("ZT_CAMERA_SOURCE");
    if (!pictures.isEmpty()) {
        auto source = std::make_unique<CaptureLibrary_Source>();
        CaptureLibrary_Source::Device device;
        device.name = QStringLiteral("Source Camera");
        device.path = QStringLiteral("source:0");
        CaptureType type;
        type.width = 1296;
        type.height = 972;
        type.fps = 5;
        device.types = {type};
        source->devices = {device};
        source->picturePattern = pictures;
        // 200 ms between frames agrees with the 5 fps declared above: 1000 / 5.
        source->previewIntervalMs = 200;
        return source;
    }
    return std::make_unique<CaptureLibrary_V4L2>();
}

CaptureLibrary::~CaptureLibrary() = default;

/*
 * Drives one open camera at a time from four kinds of source: a capture library, Qt's camera
 * classes, a network camera found by its UDP announcements, and a camera polled over Wi-Fi. init()
 * sets up the shared resources, refreshCameraList() fills the list, and openCameraAt() picks the
 * source from the id prefix or the library state. The state it leaves (device, camera, udpBaseUrl,
 * currentId) steers startPreview(), takePhoto() and closeCamera(). Pictures go to the label on
 * page 1 of the view or out through processCapturedImage; network replies are bounded in size and
 * time.
 */
#include "CameraCap.h"

#include "CameraNetFormat.h"
#include "CaptureLibrary.h"
#include "DebugLog.h"
#include "LaserEvent_Arg.h"
#include "ProgramPointers.h"
#include "SystemResume.h"

#include <QCamera>
#include <QCameraInfo>
#include <QCameraViewfinder>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPixmap>
#include <QStackedWidget>
#include <QUdpSocket>

#include <cmath>
#include <cstring>

namespace {
// Built before main, as the capture library may be handed its address early.
CameraCap theCameraCap;

// Registered by name so that the type can travel through queued connections.
const int registeredCamInfo = qRegisterMetaType<ZTCamInfo>("ZTCamInfo");

const char *const cameraRule = "-----------------------------------------------";

void logCameraKind(const char *kind)
{
    qDebug().noquote() << cameraRule;
    qDebug().noquote() << kind;
    qDebug().noquote() << cameraRule;
}

// Returns the page itself if it is a T, otherwise the first T found below it. A missing view, page
// or child gives null, so callers test the result.
template <class T>
T *pageChild(QStackedWidget *view, int page)
{
    QWidget *w = view ? view->widget(page) : nullptr;
    if (!w)
        return nullptr;
    if (auto *self = qobject_cast<T *>(w))
        return self;
    return w->findChild<T *>();
}

// The chosen capture types of a capture-library device.
struct CaptureChoice
{
    // -1 means that no format fitted; selectResolution() then sets neither a preview type nor a
    // photo size.
    int previewIndex = -1;
    int previewWidth = 0;
    int previewHeight = 0;
    float previewFps = 0;
    int photoWidth = 0;
    int photoHeight = 0;
};

// Limits the preview only, as photos take the largest size of the right shape. 1920x1080 is
// 2,073,600 pixels and passes; 2560x1440 is 3,686,400 and does not.
constexpr qint64 MaxPreviewPixels = 2'304'000;
} // namespace

CameraCap &CameraCap::instance()
{
    return theCameraCap;
}

CameraCap::CameraCap() : m_library(CaptureLibrary::createSystem())
{
    Q_UNUSED(registeredCamInfo);
}

CameraCap::~CameraCap()
{
    // At program exit no event loop is left to run a deferred delete.
    delete network;
    // Nulled so that shutdown() skips its own network branch and does not delete the manager a
    // second time.
    network = nullptr;
    shutdown();
}

// Takes ownership. The old library is shut down first because the context and device list were
// made by it and must be released through it. init() has to run again before the new one is used,
// as shutdown() clears libraryLoaded.
void CameraCap::setLibrary(std::unique_ptr<CaptureLibrary> library)
{
    shutdown();
    m_library = std::move(library);
}

CameraCap::NetworkSettings CameraCap::startSettings()
{
    NetworkSettings settings;
    // Without a listensOn filter openListeners() skips each interface, so setting the variable to
    // 0 means no announcement sockets are opened.
    if (qEnvironmentVariable("ZT_CAMERA_LISTEN") == QLatin1String("0"))
        settings.listensOn = nullptr;
    return settings;
}

bool CameraCap::wiredInterface(const QNetworkInterface &iface)
{
    const auto flags = iface.flags();
    // The interface's type, not its name: Linux names wired interfaces eth0, enp3s0 and so on.
    return flags.testFlag(QNetworkInterface::IsRunning) && !flags.testFlag(QNetworkInterface::IsLoopBack)
           && flags.testFlag(QNetworkInterface::CanMulticast) && iface.type() == QNetworkInterface::Ethernet;
}

void CameraCap::init(QWidget *window)
{
    if (useCaptureLibrary && m_library) {
        if (m_library->versionSupported()) {
            libraryLoaded = m_library->load();
            if (!libraryLoaded)
                qDebug() << "LoadCameraLibrary() failed";
        }
        // If no context can be made, libContext stays null and refreshCameraList() lists Qt's
        // cameras instead.
        if (libraryLoaded && !libContext) {
            // No library of this system draws into our windows, so none is made native for it.
            Q_UNUSED(window);
            // The object is handed over as the callback context, which libraryEvent() casts back,
            // so it must outlive the library context.
            libContext = m_library->CAP_InitCaptureLib(0, &CameraCap::libraryEvent, this);
            qDebug() << "CAP_Init:" << (libContext != nullptr);
        }
    }
    if (!network)
        network = new QNetworkAccessManager(this);
    if (!resume) {
        // The power message of this system: a resume from sleep, told by the login manager.
        resume = new SystemResume(this);
        connect(resume, &SystemResume::resumed, this, [this] { handleNativeEvent(PowerResumeMessage, 0); });
    }
    openListeners();
    // The unique connections keep a repeated init() from running a slot twice for one tick.
    connect(&udpTimer, &QTimer::timeout, this, &CameraCap::slot_udp_timer, Qt::UniqueConnection);
    connect(&previewTimer, &QTimer::timeout, this, &CameraCap::slot_preview_timer, Qt::UniqueConnection);
    udpTimer.start(500);
    addNetworkCameras();
}

void CameraCap::shutdown()
{
    // The context goes before unload(), because releasing it calls into the library.
    if (libraryLoaded && libContext)
        releaseLibraryContext();
    if (libraryLoaded) {
        m_library->unload();
        libraryLoaded = false;
    }
    udpTimer.stop();
    previewTimer.stop();
    httpTimer.stop();
    previewRunning = false;
    qDeleteAll(multicastSockets);
    multicastSockets.clear();
    if (network) {
        // Replies in flight go with their manager; nothing may point at them afterwards.
        thumbReply = nullptr;
        photoReply = nullptr;
        httpPollReply = nullptr;
        // At once: the window shuts the camera down after the program's event loop has ended,
        // so a deferred delete never ran and the manager went at exit, after the application
        // object, which crashed.
        delete network;
        network = nullptr;
    }
    view = nullptr;
}

// A change of the setting drops the context made under the old one. Only init() creates a context,
// so it must be called again after switching the library on.
void CameraCap::setUseCaptureLibrary(bool use)
{
    if (use != useCaptureLibrary && libraryLoaded && libContext)
        releaseLibraryContext();
    useCaptureLibrary = use;
}

// Frees the list and forgets the device together, since the device pointer was taken from that
// list, and ends with the context. It tests neither libraryLoaded nor libContext, so the caller
// must do that.
void CameraCap::releaseLibraryContext()
{
    if (deviceList) {
        m_library->CAP_FreeDeviceList(deviceList);
        deviceList = nullptr;
    }
    device = nullptr;
    m_library->CAP_DeinitCaptureLib(libContext);
    libContext = nullptr;
}

// Opens one socket for each accepted interface. An interface that fails to bind or join is passed
// over and its socket deleted at once, so one bad adapter does not stop the others.
void CameraCap::openListeners()
{
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (!m_net.listensOn || !m_net.listensOn(iface))
            continue;
        auto *socket = new QUdpSocket(this);
        // Several interfaces share the port; each listener gets its copy of an announcement.
        if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), m_net.announcePort,
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            qDebug() << "CamCap: Failed to bind multicast socket";
            delete socket;
            continue;
        }
        // With a null group no join is made, and the socket hears only what is sent straight to
        // the port.
        if (m_net.group.isNull() || socket->joinMulticastGroup(m_net.group, iface)) {
            qDebug() << "CamCap: listener added to" << iface.humanReadableName();
            multicastSockets.append(socket);
        } else {
            qDebug() << "CamCap: Multicast join failed";
            delete socket;
        }
    }
}

// Runs every 500 ms and drains each socket. The content of an announcement is not read: a datagram
// that is not empty is enough to register its sender, and the sender's address becomes the
// camera's id.
void CameraCap::slot_udp_timer()
{
    for (QUdpSocket *socket : qAsConst(multicastSockets)) {
        while (socket->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket->receiveDatagram();
            if (datagram.data().isEmpty())
                continue;
            QHostAddress sender = datagram.senderAddress();
            bool ok = false;
            // A sender in IPv4-mapped IPv6 form is rewritten as plain IPv4, so one camera does not
            // get two ids. openCameraAt() also puts this text straight into a URL.
            const quint32 v4 = sender.toIPv4Address(&ok);
            if (ok)
                sender = QHostAddress(v4);
            const QString id = QStringLiteral("ZTUDP:") + sender.toString();
            // The list is never pruned, so a flood of senders must not grow it without end.
            if (!udpCameras.contains(id) && udpCameras.size() < m_net.maxUdpCameras)
                udpCameras.append(id);
        }
    }
}

// Rebuilds the list from nothing: library devices or else Qt's cameras, then the announced UDP
// cameras, then the Wi-Fi camera. Returns the number of entries.
int CameraCap::refreshCameraList()
{
    cameraList.clear();
    if (libraryLoaded && deviceList) {
        m_library->CAP_FreeDeviceList(deviceList);
        deviceList = nullptr;
    }
    if (libraryLoaded && useCaptureLibrary && libContext) {
        deviceList = m_library->CAP_GetDeviceList(libContext);
        if (deviceList) {
            const unsigned count = m_library->CAP_GetDeviceCount(deviceList);
            for (unsigned i = 0; i < count; ++i) {
                void *dev = m_library->CAP_GetDeviceByIndex(deviceList, i);
                char16_t name[256] = {};
                char16_t path[512] = {};
                if (!m_library->CAP_GetDeviceName(libContext, dev, name, 256)
                    || !m_library->CAP_GetDevicePath(libContext, dev, path, 512))
                    continue;
                // Ends both strings in their last slot, because fromUtf16() reads up to a zero and
                // would run past a buffer filled to the brim.
                name[255] = 0;
                path[511] = 0;
                cameraList.append({QString::fromUtf16(name), QString::fromUtf16(path)});
            }
        }
    } else {
        for (const QCameraInfo &info : QCameraInfo::availableCameras())
            cameraList.append({info.description(), info.deviceName()});
    }
    // mid(6) cuts off the six characters of "ZTUDP:" and leaves the address for the display name.
    for (const QString &id : qAsConst(udpCameras))
        cameraList.append({QStringLiteral("ZT IP Camera @ ") + id.mid(6), id});
    addNetworkCameras();
    return cameraList.size();
}

// The Wi-Fi camera is not contacted here. It counts as present when one of this machine's
// interfaces carries the address expected of a client on its network. The return at the first
// match keeps it from being listed twice, and an address that cannot be parsed lists nothing.
void CameraCap::addNetworkCameras()
{
    const QHostAddress client(m_net.wifiClientAddress);
    if (client.isNull())
        return;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip() == client) {
                cameraList.append({m_net.wifiCameraName, QStringLiteral("ZTHTTP: ") + m_net.wifiCameraName});
                return;
            }
        }
    }
}

// Searches the list as it stands, so it must have been filled before; an unknown id returns false
// and leaves the state as it was.
bool CameraCap::openCamera(const QString &id, QStackedWidget *v)
{
    for (int i = 0; i < cameraList.size(); ++i)
        if (cameraList.at(i).id == id)
            return openCameraAt(i, v);
    return false;
}

// Expects closeCamera() to have ended the previous camera: udpBaseUrl, camera and device are not
// all reset here, yet the later methods choose their path by them. The id prefixes are tested
// before the library, so network cameras work the same with or without one.
bool CameraCap::openCameraAt(int index, QStackedWidget *v)
{
    // Zeroed first so that captureSize() reports nothing until this camera's size is known.
    captureWidth = 0;
    captureHeight = 0;
    currentId.clear();
    if (index < 0 || index >= cameraList.size())
        return false;
    currentId = cameraList.at(index).id;
    if (currentId.startsWith(QLatin1String("ZTUDP:"))) {
        logCameraKind("Select ZTUDP Camera");
        // Must be set before selectResolution(), which asks the camera for its stream list only
        // when this URL is there.
        udpBaseUrl = QStringLiteral("http://") + currentId.mid(6) + QLatin1Char(':') + QString::number(m_net.streamPort);
        selectResolution();
        view = v;
        if (view)
            view->setCurrentIndex(1);
        emit readyForCapture(true);
        return true;
    }
    if (currentId.startsWith(QLatin1String("ZTHTTP:"))) {
        logCameraKind("Select ZTHTTP Camera");
        // A picture of an earlier opening is no photo of this one.
        lastFrame = QImage();
        // Set without asking the camera, and not corrected from the frames that arrive later;
        // captureSize() reports these values.
        captureWidth = 4032;
        captureHeight = 3024;
        view = v;
        if (view)
            view->setCurrentIndex(1);
        return true;
    }
    if (libraryInUse()) {
        logCameraKind("Select CapLib Camera");
        // selectResolution() works on the stored device, so it is stored first, and the format is
        // chosen before the device is initialised.
        device = m_library->CAP_GetDeviceByIndex(deviceList, unsigned(index));
        selectResolution();
        view = v;
        // No library draws into a foreign window here: its frames go to the label.
        if (view)
            view->setCurrentIndex(1);
        // Read again because libraryEvent() can set the device to null in the meantime.
        if (device.load() && m_library->CAP_InitCaptureDevice(libContext, device.load(), 0)) {
            QCoreApplication::processEvents();
            return true;
        }
        device = nullptr;
        return false;
    }
    camera = new QCamera(currentId.toLatin1(), this);
    imageCapture = new QCameraImageCapture(camera, this);
    camera->setCaptureMode(QCamera::CaptureStillImage);
    view = v;
    if (view) {
        // Qt draws its live picture itself into the viewfinder on page 0; the other sources put
        // their frames into the label on page 1.
        view->setCurrentIndex(0);
        if (auto *finder = pageChild<QCameraViewfinder>(view, 0))
            camera->setViewfinder(finder);
    }
    connect(imageCapture, &QCameraImageCapture::readyForCaptureChanged, this, &CameraCap::slot_readyForCapture);
    connect(imageCapture, &QCameraImageCapture::imageCaptured, this, &CameraCap::slot_processCapturedImage);
    connect(imageCapture, &QCameraImageCapture::imageSaved, this, &CameraCap::slot_imageSaved);
    connect(imageCapture, QOverload<int, QCameraImageCapture::Error, const QString &>::of(&QCameraImageCapture::error),
            this, &CameraCap::slot_displayCaptureError);
    return true;
}

// Picks the library's preview format and photo size in two passes. The first finds the largest
// format and takes its shape as the sensor's; the second keeps formats near that shape. With
// 4032x3024, 1920x1080 and 1600x1200 on offer the target is 4:3, so 1920x1080 drops out, 1600x1200
// becomes the preview and 4032x3024 the photo size. For a UDP camera it reads the stream list
// instead.
void CameraCap::selectResolution()
{
    void *dev = device.load();
    if (libraryInUse() && dev) {
        const unsigned n = m_library->CAP_GetCaptureTypeCount(libContext, dev);
        QVector<CaptureType> types;
        // Keeps the library's own number for each type. Types that cannot be read are skipped, so
        // the position in the vector may differ from that number.
        QVector<int> indices;
        qint64 largest = 0;
        // Single precision, so that a sensor exactly between the two shapes counts as wide.
        float sensorAspect = 1.0f;
        for (unsigned i = 0; i < n; ++i) {
            CaptureType t;
            if (!m_library->CAP_GetCaptureType(dev, i, &t))
                continue;
            types.append(t);
            indices.append(int(i));
            // Widened before multiplying so that the product of two large sides does not overflow.
            const qint64 area = qint64(t.width) * t.height;
            if (area > largest && t.height > 0) {
                largest = area;
                sensorAspect = float(t.width) / float(t.height);
            }
        }
        const float wide = 16.0f / 9.0f, narrow = 4.0f / 3.0f;
        // A shape of 1.5 is 0.28 from 16:9 and 0.17 from 4:3, so it counts as narrow.
        const float target = std::abs(sensorAspect - wide) > std::abs(sensorAspect - narrow) ? narrow : wide;
        if (DebugLogging()) {
            qDebug() << "Camera sensor aspect ratio:" << target;
            qDebug() << "Formats available:";
            for (int k = 0; k < types.size(); ++k)
                qDebug().noquote() << QStringLiteral("  %1: %2x%3@%4fps")
                                          .arg(indices.at(k))
                                          .arg(types.at(k).width)
                                          .arg(types.at(k).height)
                                          .arg(double(types.at(k).fps));
        }
        CaptureChoice choice;
        qint64 previewArea = 0, photoArea = 0;
        for (int k = 0; k < types.size(); ++k) {
            const CaptureType &t = types.at(k);
            // The tolerance lets near shapes through but keeps the two targets apart. 16:10 (1.6)
            // is 0.18 from 16:9 and passes there, but 0.27 from 4:3 and fails. The height test
            // comes first to avoid a division by zero.
            if (t.height <= 0 || std::abs(float(t.width) / float(t.height) - target) >= 0.25f)
                continue;
            const qint64 area = qint64(t.width) * t.height;
            // The strict comparison keeps the first of several types with equal area, whatever
            // their frame rates.
            if (area <= MaxPreviewPixels && area > previewArea) {
                previewArea = area;
                choice.previewIndex = indices.at(k);
                choice.previewWidth = t.width;
                choice.previewHeight = t.height;
                choice.previewFps = t.fps;
            }
            if (area > photoArea) {
                photoArea = area;
                choice.photoWidth = t.width;
                choice.photoHeight = t.height;
            }
        }
        if (choice.previewIndex >= 0) {
            qDebug().noquote() << QStringLiteral("Format: %1 %2x%3@%4fps")
                                      .arg(choice.previewIndex)
                                      .arg(choice.previewWidth)
                                      .arg(choice.previewHeight)
                                      .arg(double(choice.previewFps));
            qDebug().noquote() << QStringLiteral("Photo: %1x%2").arg(choice.photoWidth).arg(choice.photoHeight);
            m_library->CAP_UseCaptureType(dev, unsigned(choice.previewIndex));
            m_library->CAP_SetPhotoResolution(libContext, unsigned(choice.photoWidth), unsigned(choice.photoHeight));
            captureWidth = choice.photoWidth;
            captureHeight = choice.photoHeight;
        }
        // Fills the raw records that controlRange() and setControl() read later, so those two
        // depend on this call having run for the open device.
        m_library->CAP_GetCaptureControls(libContext, dev, controls);
    }
    if (!udpBaseUrl.isEmpty())
        readStreamList();
}

// Why a bounded reply was cut off, kept on the reply for the message that names the cause.
static const char AbortReason[] = "ztAbortReason";

// Aborts a reply that exceeds the byte limit or is still running after the timeout. abort() makes
// the reply finish, so the usual finished handlers run and clean up. The reply is also the context
// of the connections and the timer, so they vanish with it and cannot touch a deleted reply.
void CameraCap::boundReply(QNetworkReply *reply, qint64 limit, int timeoutMs)
{
    auto tooLarge = [reply] {
        // Stored before abort(), because the finished handlers run inside that call and
        // failureText() reads the reason there.
        reply->setProperty(AbortReason, QStringLiteral("large"));
        reply->abort();
    };
    auto check = [reply, limit, tooLarge] {
        if (reply->isRunning() && reply->bytesAvailable() > limit)
            tooLarge();
    };
    // Counts the total received, which still grows when a handler keeps emptying the reply; the
    // readyRead check sees just the bytes not yet read.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit, tooLarge](qint64 received, qint64) {
        if (received > limit && reply->isRunning())
            tooLarge();
    });
    connect(reply, &QIODevice::readyRead, reply, check);
    // Measures the whole transfer from the request on, not a pause in it: a slow but steady
    // download is cut off too.
    QTimer::singleShot(timeoutMs, reply, [reply] {
        if (reply->isRunning()) {
            reply->setProperty(AbortReason, QStringLiteral("time"));
            reply->abort();
        }
    });
}

// Turns the state of a reply into a message, or an empty string if nothing failed. The stored
// reason is tested first, since a reply cut off by boundReply() also carries a network error and
// would get the general text. A null reply is allowed and leaves the decoded flag to decide.
QString CameraCap::failureText(const QNetworkReply *reply, bool decoded)
{
    const QString reason = reply ? reply->property(AbortReason).toString() : QString();
    if (reason == QLatin1String("large"))
        return tr("The camera's picture is too large to show.");
    if (reason == QLatin1String("time"))
        return tr("The camera did not answer in time.");
    if (reply && reply->error() != QNetworkReply::NoError)
        return tr("The camera could not be reached: %1").arg(reply->errorString());
    if (!decoded)
        return tr("The camera sent no picture that can be read.");
    return QString();
}

void CameraCap::showFailure(const QString &text)
{
    // Once for each run of failures; the next picture ends the run.
    if (text.isEmpty() || failureShown || !view)
        return;
    failureShown = true;
    qDebug().noquote() << text;
    view->setCurrentIndex(1);
    if (QLabel *label = pageChild<QLabel>(view, 1)) {
        label->setPixmap(QPixmap());
        label->setWordWrap(true);
        label->setText(text);
    }
}

// Asks the UDP camera for its streams and waits for the answer in a local event loop. User input
// is held back meanwhile, but timers and network events still run. On failure the capture size
// stays at zero and the camera can still be used.
void CameraCap::readStreamList()
{
    if (!network)
        return;
    configRequest.setUrl(QUrl(udpBaseUrl + QStringLiteral("/config")));
    QNetworkReply *reply = network->get(configRequest);
    boundReply(reply, m_net.configLimit, m_net.configTimeoutMs);
    // A reply that is already finished will not signal again, so waiting for it would never end.
    // Otherwise the timeout from boundReply() ends the wait at the latest.
    if (!reply->isFinished()) {
        QEventLoop wait;
        connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (reply->error() != QNetworkReply::NoError) {
        reply->deleteLater();
        return;
    }
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    int w = 0, h = 0;
    if (CameraNetFormat::largestStream(body, w, h)) {
        captureWidth = w;
        captureHeight = h;
    }
}

// Starts the first source that is open, in the order library device, Qt camera, Wi-Fi camera, UDP
// camera, and returns false if there is none.
bool CameraCap::startPreview()
{
    if (libraryInUse() && device.load()) {
        const bool started = m_library->CAP_StartPreview(libContext);
        QCoreApplication::processEvents();
        return started;
    }
    if (camera) {
        camera->start();
        QSize best;
        for (const QSize &res : imageCapture->supportedResolutions()) {
            qDebug() << "res:" << res.width() << " x " << res.height();
            // A default QSize is -1 x -1, whose product is 1, so the validity test is what admits
            // the first entry whatever its size.
            if (qint64(res.width()) * res.height() > qint64(best.width()) * best.height() || !best.isValid())
                best = res;
        }
        if (best.isValid() && qint64(best.width()) * best.height() >= 1) {
            QImageEncoderSettings settings = imageCapture->encodingSettings();
            qDebug() << "default:" << settings.resolution();
            if (settings.resolution() != best) {
                qDebug() << "Setting res:" << best;
                settings.setResolution(best);
                imageCapture->setEncodingSettings(settings);
            }
        }
        // Read back from the encoder settings, so the reported size is the one in force even when
        // no better resolution was found.
        captureWidth = imageCapture->encodingSettings().resolution().width();
        captureHeight = imageCapture->encodingSettings().resolution().height();
        return true;
    }
    if (udpBaseUrl.isEmpty()) {
        if (!currentId.startsWith(QLatin1String("ZTHTTP:")))
            return false;
        connect(&httpTimer, &QTimer::timeout, this, &CameraCap::slot_http_timer, Qt::UniqueConnection);
        if (network)
            connect(network, &QNetworkAccessManager::finished, this, &CameraCap::httpReplyHandler,
                    Qt::UniqueConnection);
        // The first poll comes a second later. After a fresh opening takePhoto() has no frame to
        // hand out until that poll brings one.
        httpTimer.start(1000);
        previewRunning = true;
        emit readyForCapture(true);
        return true;
    }
    // Single-shot: thumb_downloadFinished() starts it again, so the next request waits for the
    // last one to end and requests do not overlap.
    previewTimer.setSingleShot(true);
    previewTimer.start(250);
    previewRunning = true;
    return true;
}

// Ends whichever source is open and resets the state that selects one. Returns true in each case,
// also when nothing was open.
bool CameraCap::closeCamera()
{
    if (currentId.startsWith(QLatin1String("ZTHTTP:")) && previewRunning) {
        httpTimer.stop();
        disconnect(&httpTimer, &QTimer::timeout, this, &CameraCap::slot_http_timer);
        // Disconnected before the abort below, because the reply finishes inside that call and
        // httpReplyHandler() would otherwise handle the same reply.
        if (network)
            disconnect(network, &QNetworkAccessManager::finished, this, &CameraCap::httpReplyHandler);
        if (view) {
            view->setCurrentIndex(1);
            if (auto *label = pageChild<QLabel>(view, 1))
                label->setPixmap(QPixmap());
        }
        previewRunning = false;
    }
    if (httpPollReply) {
        // Its answer would belong to a camera no longer open.
        httpPollReply->abort();
        httpPollReply->deleteLater();
        httpPollReply = nullptr;
    }
    // Cleared early, so that a frame or reply arriving during the rest of the closing finds no
    // view and shows nothing.
    view = nullptr;
    // The capture object works on the camera, so it is deleted first.
    delete imageCapture;
    imageCapture = nullptr;
    delete camera;
    camera = nullptr;
    if (libraryLoaded && device.load()) {
        if (m_library->CAP_IsPreviewing(libContext)) {
            m_library->CAP_StopPreview(libContext);
            QCoreApplication::processEvents();
        }
        // Cleared before the device is released: event() drops frames once the device is null, and
        // the processEvents() below may still deliver some.
        device = nullptr;
        m_library->CAP_DeinitCaptureDevice(libContext);
        QCoreApplication::processEvents();
    }
    udpBaseUrl.clear();
    previewRunning = false;
    previewTimer.stop();
    if (thumbReply)
        thumbReply->abort(); // its finished step now shows nothing and restarts nothing
    currentId.clear();
    return true;
}

// Requests one still picture, which comes back through processCapturedImage. The flag is stored
// first because librarySample() reads it when the library delivers the photo.
bool CameraCap::takePhoto(bool logSize)
{
    logPhotoSize = logSize;
    if (libraryInUse() && libContext && device.load())
        return m_library->CAP_TakePhoto(libContext, &CameraCap::librarySample, this);
    if (imageCapture) {
        imageCapture->capture(QString());
        return true;
    }
    if (udpBaseUrl.isEmpty()) {
        // No request is made for the Wi-Fi camera: its last polled frame is emitted from within
        // this call, so receivers connected directly run before it returns.
        if (currentId.startsWith(QLatin1String("ZTHTTP:")) && lastFrame.width() > 1)
            emit processCapturedImage(requestCounter.fetch_add(1), lastFrame);
        return false;
    }
    // One download at a time, since all photos share photoBuffer. capture_downloadFinished()
    // clears photoReply and so allows the next.
    if (!network || photoReply)
        return false;
    emit readyForCapture(false);
    photoRequest.setUrl(QUrl(udpBaseUrl + QStringLiteral("/streamJpg/0")));
    photoReply = network->get(photoRequest);
    photoBuffer.clear();
    boundReply(photoReply, m_net.photoLimit, m_net.downloadTimeoutMs);
    connect(photoReply, &QNetworkReply::downloadProgress, this, &CameraCap::downloadProgress);
    connect(photoReply, &QNetworkReply::readyRead, this, &CameraCap::capture_downloadHttpReadyRead);
    connect(photoReply, &QNetworkReply::errorOccurred, this, &CameraCap::capture_downloadError);
    connect(photoReply, &QNetworkReply::finished, this, &CameraCap::capture_downloadFinished);
    return true;
}

bool CameraCap::isPreviewing()
{
    if (libraryInUse() && device.load())
        return m_library->CAP_IsPreviewing(libContext);
    if (!udpBaseUrl.isEmpty() && previewRunning)
        return true;
    if (camera)
        return camera->state() == QCamera::ActiveState;
    // A Wi-Fi camera counts as previewing from its opening on, without regard to previewRunning.
    return currentId.startsWith(QLatin1String("ZTHTTP:"));
}

// Returns false and zeroes both outputs while no size is known, so callers need not preset them.
bool CameraCap::captureSize(int &width, int &height) const
{
    if (captureWidth >= 1 && captureHeight >= 1) {
        width = captureWidth;
        height = captureHeight;
        return true;
    }
    width = 0;
    height = 0;
    return false;
}

// Reads one control from the records that selectResolution() fetched; the device is not asked
// again. On false the outputs are left untouched.
bool CameraCap::controlRange(int record, int &minimum, int &maximum, int &value, bool &manual) const
{
    if (!libraryInUse() || !libContext || !device.load())
        return false;
    CaptureControl c;
    // The records lie in a plain byte buffer, so one is copied out instead of being accessed
    // through a cast pointer, which could be misaligned.
    std::memcpy(&c, controls + record * sizeof(CaptureControl), sizeof c);
    // An id of -1 marks a control without a usable record.
    if (c.id == -1)
        return false;
    minimum = c.minimum;
    maximum = c.maximum;
    value = c.value;
    manual = c.mode == 2;
    return true;
}

bool CameraCap::brightnessRange(int &minimum, int &maximum, int &value, bool &manual) const
{
    return controlRange(CaptureBrightnessRecord, minimum, maximum, value, manual);
}

bool CameraCap::exposureRange(int &minimum, int &maximum, int &value, bool &manual) const
{
    return controlRange(CaptureExposureRecord, minimum, maximum, value, manual);
}

// Sends a changed copy of the stored record to the library. The value is not clamped here, so a
// caller wanting the valid span takes it from controlRange().
bool CameraCap::setControl(int record, int value, bool manual, const char *what)
{
    void *dev = device.load();
    if (!libraryInUse() || !libContext || !dev)
        return false;
    CaptureControl c;
    std::memcpy(&c, controls + record * sizeof(CaptureControl), sizeof c);
    c.value = value;
    // The same coding that controlRange() reads: 2 is manual, 1 is what a call without manual
    // sends.
    c.mode = manual ? 2 : 1;
    if (!m_library->CAP_SetCaptureParam(libContext, dev, c, value))
        return false;
    qDebug() << "Set" << what << "succeeded - min:" << c.minimum << "max:" << c.maximum;
    return true;
}

bool CameraCap::setBrightness(int value, bool manual)
{
    return setControl(CaptureBrightnessRecord, value, manual, "Brightness");
}

bool CameraCap::setExposure(int value, bool manual)
{
    return setControl(CaptureExposureRecord, value, manual, "Exposure");
}

// Passes a power message to the library and, if that returns true, restarts the preview. The short
// timer lets the handler return first, so startPreview() runs from the event loop and not inside
// the message.
void CameraCap::handleNativeEvent(qintptr wParam, qintptr lParam)
{
    if (!libraryLoaded || !libContext)
        return;
    if (m_library->CAP_HandlePowerMessage(libContext, wParam, lParam, 0))
        QTimer::singleShot(10, this, &CameraCap::slot_wakePreview);
}

// Moves a frame notice out of the library's callback into the event loop of the thread this object
// lives in. postEvent() may be called from another thread, and the queue takes ownership of the
// event.
void CameraCap::postCaptureReady(void *data)
{
    QCoreApplication::postEvent(this, new LaserEvent_Arg(LE_CaptureReady, data), Qt::NormalEventPriority);
}

bool CameraCap::event(QEvent *ev)
{
    if (ev->type() != QEvent::Type(LE_CaptureReady))
        return QObject::event(ev);
    // Tested again because the event may have waited in the queue while the context was released;
    // it then counts as handled and shows nothing.
    if (libraryLoaded && libContext) {
        QImage frame = m_library->CAP_HandleCaptureEvent(libContext, static_cast<LaserEvent_Arg *>(ev)->arg);
        // The frame is fetched before this test, so the library gets each notice back even when
        // there is nowhere to show the picture.
        if (!frame.isNull() && view && device.load())
            showInLabel(std::move(frame), false);
    }
    return true;
}

// Called by the library with the object given to CAP_InitCaptureLib(). Types 1 and 2 switch
// readiness on and off, 3 announces a frame, 4 carries a text for the log, and 5 withdraws
// readiness and drops the device, after which the methods that test it skip the library.
void CameraCap::libraryEvent(int type, void *data, void *context)
{
    auto *cap = static_cast<CameraCap *>(context);
    switch (type) {
    case 1:
        emit cap->readyForCapture(true);
        break;
    case 2:
        emit cap->readyForCapture(false);
        break;
    case 3:
        cap->postCaptureReady(data);
        break;
    case 4: {
        const auto *message = static_cast<const CaptureMessage *>(data);
        if (!message || !message->text)
            break;
        const QString text = QString::fromUtf16(message->text);
        // Messages with these two beginnings are kept out of the log.
        if (!text.startsWith(QLatin1String("enumControls")) && !text.startsWith(QLatin1String("No preview index")))
            qDebug().noquote() << text;
        break;
    }
    case 5:
        emit cap->readyForCapture(false);
        cap->device = nullptr;
        break;
    default:
        break;
    }
}

// Receives the photo that takePhoto() asked the library for. The signal goes out even if nothing
// could be decoded, so receivers must be ready for a null image. This differs from the UDP camera,
// whose failed photos are not emitted.
void CameraCap::librarySample(const unsigned char *bytes, int count, void *context)
{
    auto *cap = static_cast<CameraCap *>(context);
    const QImage image = bytes && count > 0
                             ? CameraNetFormat::decodeBounded(QByteArray(reinterpret_cast<const char *>(bytes), count))
                             : QImage();
    if (image.isNull())
        qDebug() << "Failed to load image sample from sample buffer";
    else if (cap->logPhotoSize)
        qDebug().noquote() << QStringLiteral("Cap: %1x%2").arg(image.width()).arg(image.height());
    emit cap->processCapturedImage(cap->requestCounter.fetch_add(1), image);
}

void CameraCap::showInLabel(QImage picture, bool smooth)
{
    if (!view)
        return;
    view->setCurrentIndex(1);
    QLabel *label = pageChild<QLabel>(view, 1);
    if (!label)
        return;
    // A picture has arrived, so the next failure may show its message again.
    failureShown = false;
    // The picture is fitted into the label at its own aspect ratio; the label's size follows the
    // dock, never the picture (a large frame would widen the dock over the canvas).
    label->setScaledContents(false);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    label->setMinimumSize(1, 1);
    const QSize room = label->size();
    // A label not yet laid out has no useful size, so the picture is then left unscaled. Otherwise
    // 1600x1200 in a 400x400 label becomes 400x300.
    if (room.width() > 1 && room.height() > 1 && !picture.isNull())
        picture = picture.scaled(room, Qt::KeepAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    label->setPixmap(QPixmap::fromImage(std::move(picture)));
}

void CameraCap::slot_preview_timer()
{
    // Returning leaves the single-shot timer stopped. If a download is still running, its finished
    // step starts the timer again.
    if (!network || udpBaseUrl.isEmpty() || thumbReply)
        return;
    thumbRequest.setUrl(QUrl(udpBaseUrl + QStringLiteral("/streamJpg/2")));
    thumbReply = network->get(thumbRequest);
    thumbBuffer.clear();
    boundReply(thumbReply, m_net.previewLimit, m_net.downloadTimeoutMs);
    connect(thumbReply, &QNetworkReply::downloadProgress, this, &CameraCap::downloadProgress);
    connect(thumbReply, &QNetworkReply::readyRead, this, &CameraCap::thumb_downloadHttpReadyRead);
    connect(thumbReply, &QNetworkReply::errorOccurred, this, &CameraCap::thumb_downloadError);
    connect(thumbReply, &QNetworkReply::finished, this, &CameraCap::thumb_downloadFinished);
}

void CameraCap::downloadProgress(qint64, qint64) {}

void CameraCap::thumb_downloadHttpReadyRead()
{
    if (thumbReply && thumbReply->isRunning()) {
        thumbBuffer += thumbReply->readAll();
        // abort() runs thumb_downloadFinished() before it returns, and that clears thumbReply, so
        // nothing after it may use the pointer.
        if (thumbBuffer.size() > m_net.previewLimit)
            thumbReply->abort();
    }
}

void CameraCap::thumb_downloadError(QNetworkReply::NetworkError)
{
    if (!thumbReply)
        return;
    qDebug() << "thumb_downloadError:" << thumbReply->errorString();
    // The finished step still runs and restarts the loop; the partial body is not shown.
    thumbBuffer.clear();
    thumbBuffer.squeeze();
}

void CameraCap::thumb_downloadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    // A late signal from an earlier reply must not end the current download or touch its buffer.
    if (reply && reply != thumbReply)
        return;
    const bool failed = !thumbReply || thumbReply->error() != QNetworkReply::NoError;
    if (thumbReply) {
        // Deleted later because this runs inside the reply's own signal. It also keeps the local
        // pointer valid for failureText() below.
        thumbReply->deleteLater();
        thumbReply = nullptr;
    }
    const QString why = failed ? failureText(reply, true) : QString();
    const QImage picture = failed ? QImage() : CameraNetFormat::decodeBounded(thumbBuffer);
    thumbBuffer.clear();
    // closeCamera() clears this before it aborts the download, so an aborted preview ends here
    // without a message or a restart.
    if (!previewRunning)
        return;
    if (!picture.isNull() && view)
        showInLabel(picture, false);
    else if (view)
        showFailure(failed ? why : failureText(nullptr, false));
    // The pause counts from the end of a download, so a slow camera just lowers the frame rate. A
    // failure restarts the loop too, and a camera that comes back is shown again.
    if (view && !udpBaseUrl.isEmpty())
        previewTimer.start(200);
}

void CameraCap::capture_downloadHttpReadyRead()
{
    if (photoReply && photoReply->isRunning()) {
        photoBuffer += photoReply->readAll();
        if (photoBuffer.size() > m_net.photoLimit)
            photoReply->abort();
    }
    emit readyForCapture(true);
}

void CameraCap::capture_downloadError(QNetworkReply::NetworkError)
{
    if (!photoReply)
        return;
    qDebug() << "capture_downloadError" << photoReply->errorString();
    // Drops the partial picture and gives its memory back. photoReply stays set, because the
    // finished step follows and clears it.
    photoBuffer.clear();
    photoBuffer.squeeze();
    emit readyForCapture(true);
}

// Ends a photo download. A failed or undecodable one emits no picture, just readyForCapture(true),
// so a caller waiting for the image has to take that as the end.
void CameraCap::capture_downloadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (reply && reply != photoReply)
        return;
    const bool failed = !photoReply || photoReply->error() != QNetworkReply::NoError;
    if (photoReply) {
        photoReply->deleteLater();
        // Cleared before the signals below, so that a receiver can call takePhoto() again from
        // within them.
        photoReply = nullptr;
    }
    const QImage picture = failed ? QImage() : CameraNetFormat::decodeBounded(photoBuffer);
    photoBuffer.clear();
    if (!picture.isNull())
        emit processCapturedImage(requestCounter.fetch_add(1), picture);
    emit readyForCapture(true);
}

// Asks the Wi-Fi camera for a picture once a second while a device is selected. The answer arrives
// through the manager's finished signal in httpReplyHandler().
void CameraCap::slot_http_timer()
{
    // One poll at a time: a camera slower than the timer must not pile up requests.
    if (!CurrentDevice || !network || httpPollReply)
        return;
    QNetworkRequest request(QUrl(QStringLiteral("http://%1:%2/camera/take_photo")
                                     .arg(m_net.wifiCameraAddress)
                                     .arg(m_net.wifiCameraPort)));
    httpPollReply = network->get(request);
    boundReply(httpPollReply, m_net.photoLimit, m_net.downloadTimeoutMs);
}

void CameraCap::httpReplyHandler(QNetworkReply *reply)
{
    // The UDP camera's downloads finish on the same manager; they are handled by their slots.
    if (!reply || reply != httpPollReply)
        return;
    // Released before any of the returns below, otherwise one failed answer would block further
    // polls.
    httpPollReply = nullptr;
    reply->deleteLater();
    if (!currentId.startsWith(QLatin1String("ZTHTTP:")))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        if (previewRunning)
            showFailure(failureText(reply, true));
        return;
    }
    const QImage picture = CameraNetFormat::decodeBounded(reply->readAll());
    // The transfer itself succeeded here, so the message is about a picture that cannot be read.
    if (picture.isNull() && previewRunning)
        showFailure(failureText(reply, false));
    if (picture.isNull() || !previewRunning || !view)
        return;
    // copy() gives the stored frame its own pixels; takePhoto() hands it out later as the photo.
    lastFrame = picture.copy();
    requestCounter.fetch_add(1);
    showInLabel(lastFrame, true);
}

// This and the next three slots pass the signals of QCameraImageCapture on as the class's own, so
// receivers connect once and need not know which kind of camera is open.
void CameraCap::slot_readyForCapture(bool ready)
{
    emit readyForCapture(ready);
}

void CameraCap::slot_processCapturedImage(int requestId, QImage img)
{
    emit processCapturedImage(requestId, img);
}

void CameraCap::slot_imageSaved(int id, QString filename)
{
    emit imageSaved(id, filename);
}

// Passes on just the text; the request id and the error code are dropped.
void CameraCap::slot_displayCaptureError(int, QCameraImageCapture::Error, QString errorString)
{
    emit displayCaptureError(errorString);
}

void CameraCap::slot_wakePreview()
{
    startPreview();
}

#pragma once

#include "ZTCamInfo.h"

#include <QCameraImageCapture>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class CaptureLibrary;
class QCamera;
class QNetworkAccessManager;
class QNetworkInterface;
class QStackedWidget;
class QUdpSocket;
class QWidget;
class SystemResume;

// The program's one camera object: lists local, capture-library and network cameras, opens one
// at a time, shows its picture in the caller's view (page 0 a viewfinder, page 1 a label),
// takes photos and sets brightness and exposure. It exists before main; the library's callbacks
// reach it from the library's thread and hand frames over as LE_CaptureReady events.
class CameraCap : public QObject
{
    Q_OBJECT
public:
    // Where the network cameras are; the defaults are the cameras' own.
    struct NetworkSettings
    {
        QHostAddress group = QHostAddress(QStringLiteral("239.116.112.116")); // null: unicast only
        quint16 announcePort = 31330;
        quint16 streamPort = 8001;
        QString wifiCameraAddress = QStringLiteral("192.168.4.1");
        quint16 wifiCameraPort = 8080;
        // The address the camera's Wi-Fi network gives this computer.
        QString wifiClientAddress = QStringLiteral("192.168.4.2");
        QString wifiCameraName = QStringLiteral("ZT Wi-Fi Camera");
        // The interfaces that get an announcement listener.
        std::function<bool(const QNetworkInterface &)> listensOn = &CameraCap::wiredInterface;
        int configTimeoutMs = 3000;
        int downloadTimeoutMs = 10000;
        qint64 configLimit = 64 * 1024;
        qint64 previewLimit = 8 * 1024 * 1024;
        qint64 photoLimit = 64 * 1024 * 1024;
        int maxUdpCameras = 64;
    };

    static CameraCap &instance();
    // The settings a new object starts with. ZT_CAMERA_LISTEN=0 in the environment leaves out the
    // announcement listeners, so that tests can run the real program without joining a
    // multicast group on the machine's network.
    static NetworkSettings startSettings();

    CameraCap();
    ~CameraCap() override;

    // The capture library in use from the next init on; the system's by default.
    void setLibrary(std::unique_ptr<CaptureLibrary> library);
    CaptureLibrary *library() const { return m_library.get(); }
    void setNetworkSettings(const NetworkSettings &settings) { m_net = settings; }
    const NetworkSettings &networkSettings() const { return m_net; }

    void init(QWidget *window);
    void shutdown();
    void setUseCaptureLibrary(bool use);
    int refreshCameraList();
    bool openCamera(const QString &id, QStackedWidget *view);
    bool openCameraAt(int index, QStackedWidget *view);
    void selectResolution();
    bool startPreview();
    bool closeCamera();
    bool takePhoto(bool logSize);
    bool isPreviewing();
    bool captureSize(int &width, int &height) const;
    bool brightnessRange(int &minimum, int &maximum, int &value, bool &manual) const;
    bool exposureRange(int &minimum, int &maximum, int &value, bool &manual) const;
    bool setBrightness(int value, bool manual);
    bool setExposure(int value, bool manual);
    void handleNativeEvent(qintptr wParam, qintptr lParam);

    // The capture library's callback: safe from any thread.
    void postCaptureReady(void *data);

    QString currentCameraId() const { return currentId; }
    bool isLibraryLoaded() const { return libraryLoaded; }
    int udpListenerCount() const { return multicastSockets.size(); }
    // Running, multicast-capable, wired and not the loopback.
    static bool wiredInterface(const QNetworkInterface &iface);

    QList<ZTCamInfo> cameraList;
    // handleNativeEvent's wParam for a resume from sleep.
    static constexpr qintptr PowerResumeMessage = 0x12;

signals:
    void readyForCapture(bool ready);
    void processCapturedImage(int requestId, QImage img);
    void imageSaved(int id, QString filename);
    void displayCaptureError(QString errorString);

public slots:
    void httpReplyHandler(QNetworkReply *reply);

private slots:
    bool event(QEvent *ev) override;
    void slot_udp_timer();
    void slot_preview_timer();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void thumb_downloadHttpReadyRead();
    void thumb_downloadError(QNetworkReply::NetworkError);
    void thumb_downloadFinished();
    void capture_downloadHttpReadyRead();
    void capture_downloadError(QNetworkReply::NetworkError);
    void capture_downloadFinished();
    void slot_http_timer();
    void slot_readyForCapture(bool ready);
    void slot_processCapturedImage(int requestId, QImage img);
    void slot_imageSaved(int id, QString filename);
    void slot_displayCaptureError(int id, QCameraImageCapture::Error error, QString errorString);
    void slot_wakePreview();

private:
    static void libraryEvent(int type, void *data, void *context);
    static void librarySample(const unsigned char *bytes, int count, void *context);

    void releaseLibraryContext();
    bool libraryInUse() const { return useCaptureLibrary && libraryLoaded; }
    void openListeners();
    void addNetworkCameras();
    void readStreamList();
    // Caps a reply's body and its time; past either it aborts as an error.
    void boundReply(QNetworkReply *reply, qint64 limit, int timeoutMs);
    // Shows a picture fitted into the preview label at its own aspect ratio.
    void showInLabel(QImage picture, bool smooth);
    // The words for a failed picture download, or empty when nothing failed.
    static QString failureText(const QNetworkReply *reply, bool decoded);
    void showFailure(const QString &text);
    bool controlRange(int record, int &minimum, int &maximum, int &value, bool &manual) const;
    bool setControl(int record, int value, bool manual, const char *what);

    bool libraryLoaded = false;
    int captureWidth = 400;
    int captureHeight = 300;
    std::atomic<int> requestCounter{1};
    QString currentId;
    QCamera *camera = nullptr;
    QCameraImageCapture *imageCapture = nullptr;
    QStackedWidget *view = nullptr;
    bool logPhotoSize = true;
    bool useCaptureLibrary = true;
    void *libContext = nullptr;
    void *deviceList = nullptr;
    std::atomic<void *> device{nullptr};
    alignas(8) unsigned char controls[480] = {};

    QTimer httpTimer;
    QImage lastFrame;
    bool previewRunning = false;
    bool failureShown = false;
    QTimer udpTimer;
    QTimer previewTimer;
    QList<QUdpSocket *> multicastSockets;
    QStringList udpCameras;
    QString udpBaseUrl;
    QNetworkAccessManager *network = nullptr;
    QNetworkRequest configRequest;
    QNetworkRequest thumbRequest;
    QNetworkRequest photoRequest;
    QNetworkReply *thumbReply = nullptr;
    QNetworkReply *photoReply = nullptr;
    QNetworkReply *httpPollReply = nullptr;
    QByteArray thumbBuffer;
    QByteArray photoBuffer;

    SystemResume *resume = nullptr;
    std::unique_ptr<CaptureLibrary> m_library;
    NetworkSettings m_net = startSettings();
};

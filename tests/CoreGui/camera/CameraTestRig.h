#pragma once

#include "CameraCap.h"
#include "CaptureLibrary_Source.h"

#include <QCameraViewfinder>
#include <QLabel>
#include <QNetworkInterface>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

// A camera view as the dock builds it: page 0 holds a viewfinder, page 1 a label.
struct CameraTestView
{
    CameraTestView()
    {
        auto *finderPage = new QWidget;
        auto *finderLayout = new QVBoxLayout(finderPage);
        finderLayout->addWidget(new QCameraViewfinder);
        auto *labelPage = new QWidget;
        label = new QLabel;
        auto *labelLayout = new QVBoxLayout(labelPage);
        labelLayout->addWidget(label);
        stack.addWidget(finderPage);
        stack.addWidget(labelPage);
        stack.resize(320, 240);
    }
    bool showsPicture() const { return !label->pixmap(Qt::ReturnByValue).isNull(); }
    QSize pictureSize() const { return label->pixmap(Qt::ReturnByValue).size(); }

    QStackedWidget stack;
    QLabel *label = nullptr;
};

// Network settings that reach nothing outside the loopback: no listener, no Wi-Fi camera.
inline CameraCap::NetworkSettings quietCameraNetwork()
{
    CameraCap::NetworkSettings net;
    net.group = QHostAddress();
    net.listensOn = [](const QNetworkInterface &) { return false; };
    net.wifiClientAddress.clear();
    return net;
}

// A camera object of its own over a scripted capture library.
struct CameraTestRig
{
    explicit CameraTestRig(bool withLibrary = true)
    {
        auto owned = std::make_unique<CaptureLibrary_Source>();
        source = owned.get();
        cap.setNetworkSettings(quietCameraNetwork());
        if (withLibrary)
            cap.setLibrary(std::move(owned));
        else {
            cap.setLibrary(std::make_unique<CaptureLibrary>());
            source = nullptr;
        }
    }
    ~CameraTestRig()
    {
        cap.closeCamera();
        cap.shutdown();
    }

    CameraCap cap;
    CaptureLibrary_Source *source = nullptr;
    CameraTestView view;
};

inline CaptureType captureType(int width, int height, float fps = 30)
{
    CaptureType t;
    t.width = width;
    t.height = height;
    t.fps = fps;
    return t;
}

// The window starts the camera object as the program does; in the tests it hears nothing on the
// machine's network, looks for no Wi-Fi camera and loads no capture library.
#include "CameraCap.h"
#include "CaptureLibrary.h"

#include <QNetworkInterface>

#include <gtest/gtest.h>

namespace {

class QuietCameraEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        CameraCap::NetworkSettings net;
        net.group = QHostAddress();
        net.listensOn = [](const QNetworkInterface &) { return false; };
        net.wifiClientAddress.clear();
        CameraCap::instance().setNetworkSettings(net);
        CameraCap::instance().setLibrary(std::make_unique<CaptureLibrary>());
    }
};

testing::Environment *const quietCamera = testing::AddGlobalTestEnvironment(new QuietCameraEnvironment);

} // namespace

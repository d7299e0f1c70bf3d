#pragma once

#include "Connection_Serial_Async.h"
#include "DeviceProfile.h"
#include "KivlaserPeer.h"
#include "Protocol_GCode_Thread.h"
#include "WaitFor.h"
#include "connection/PtyPair.h"

#include <memory>

// A Kivlaser protocol connected to the file-keeping firmware peer over a pseudo-terminal. Proto
// makes StopThread reachable (a test subclass of Protocol_Kivlaser2 or 3).
template <class Proto> struct KivlaserPtyLink
{
    // True once the protocol is connected, probed and idle; the peer's job lines are then reset.
    bool connect()
    {
        if (!pty.valid())
            return false;
        peer = std::make_unique<KivlaserPeer>(pty.master, 248);
        peer->banner = "Smoothie";
        peer->start();
        profile.HomeOnStartup = false;
        protocol.SetDeviceProfile(&profile);
        serial.SetPortName(pty.path);
        protocol.SetConnection(&serial);
        // The protocol looks for its boards by USB id; the test's port has none.
        serial.Close();
        serial.AllowedIds.clear();
        serial.OpenPort();
        if (!protocol.Start())
            return false;
        const bool ready = waitUntil([&] {
            return protocol.IsConnected() && !protocol.IsBusy() && protocol.streamThread->connectProbeStage == 2
                && protocol.streamThread->state == Protocol_GCode_Thread::Ready && protocol.transferDone;
        });
        peer->resetJob();
        return ready;
    }
    ~KivlaserPtyLink()
    {
        protocol.StopThread();
        if (peer)
            peer->stop();
        serial.Close();
    }

    PtyPair pty;
    std::unique_ptr<KivlaserPeer> peer;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    Proto protocol;
};

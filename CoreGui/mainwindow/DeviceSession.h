#pragma once

#include <QString>

#include <functional>
#include <memory>

class Connection;
class DeviceProfile;
class Prefs;
class Protocol;
class ProtocolMsgCallback;

// The active device: one profile made into its Protocol and Connection, wired together and
// started. It publishes them as CurrentProtocol and CurrentDevice and sets the bed of WorkArea;
// the window fits its controls afterwards. Called on the GUI thread; the protocol's start runs
// on a worker thread meanwhile.
class DeviceSession
{
public:
    struct Context
    {
        // The device type's protocol, owned by the caller; null for an unknown type.
        std::function<Protocol *(const QString &type)> createProtocol;
        // A closed transport of the kind, owned by the caller; null for an unknown kind.
        std::function<Connection *(int kind, bool streaming)> createConnection;
        // The controller needs a moment between binding the port and the first bytes.
        std::function<void(int ms)> sleep;
        ProtocolMsgCallback *callback = nullptr;
        Prefs *prefs = nullptr;
    };

    explicit DeviceSession(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }
    ~DeviceSession();
    DeviceSession(const DeviceSession &) = delete;
    DeviceSession &operator=(const DeviceSession &) = delete;

    // Releases the active device first; profile null means "no device". False when no device
    // is active afterwards (null profile, unknown type or connection kind). With connect the
    // protocol is started; Cancel of that start leaves the device chosen but not connected.
    bool selectDevice(DeviceProfile *profile, const QString &portName, bool connect);
    void releaseDevice();
    // The first start's answer of no machine: a "No Machine" profile joins the preferences'
    // devices as the current device, and a new user without a machine starts in beginner mode,
    // in millimetres. The caller activates it. Null without preferences.
    DeviceProfile *addNoMachineDevice();

    Protocol *protocol() const { return m_protocol.get(); }
    Connection *connection() const { return m_connection.get(); }
    DeviceProfile *profile() const { return m_profile; }
    // Protocol::Start ran and succeeded for the active device.
    bool started() const { return m_started; }
    bool rotaryStateApplied = false;

private:
    void configureConnection(const QString &portName);

    Context m_ctx;
    std::unique_ptr<Protocol> m_protocol;
    std::unique_ptr<Connection> m_connection;
    DeviceProfile *m_profile = nullptr; // not owned: the preferences' device list
    bool m_started = false;
};

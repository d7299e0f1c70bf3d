#pragma once

#include <QString>

#include <functional>

class DeviceProfile;
class Prefs;
class Protocol;
class QWidget;

// The job buttons of the Laser dock and the actions that stand for them: what Start, Pause and
// Resume, Stop, Send, Save and Run check before they hand over to the job road, and the
// Pause/Resume button's state, kept with its text.
class JobButtons
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual void frame() = 0;
        // The checklist, the device, the port, then the job; true when the machine took it.
        virtual bool startJobChecked() = 0;
        virtual bool runJob(int mode) = 0;
        virtual void sendMachineFile() = 0;
        virtual void releaseFire() {}
        virtual void applyRotaryState() {}
        virtual void setPauseText(const QString &text) = 0;
        virtual void clearStatusText() {}
        virtual void setStatusText(const QString &) {}
        virtual void contextHelp() {}
        virtual void deviceSettings() {}
        // The user gives the machine a job, a frame, Stop or Pause now, or a command it refuses
        // as busy: nothing asked before it (a Position Laser target waiting for the move before)
        // goes after it. what names the command for the user ("a job", "Stop").
        virtual void workHandedOver(const QString &what) { Q_UNUSED(what) }
    };

    struct Context
    {
        std::function<Protocol *()> protocol;
        // The current device profile; it can be set while no protocol is active.
        std::function<DeviceProfile *()> device;
        std::function<bool()> monitorAsleep;
        std::function<QString()> serialPortText;
        std::function<void(int ms)> sleep;
        Prefs *prefs = nullptr;
        Host *host = nullptr;
        QWidget *parent = nullptr;
    };

    explicit JobButtons(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }

    // True when the machine is busy: the command pressed (Start, Frame, Home, Go to Origin) is
    // not sent, and the status line says why instead of nothing happening.
    bool refusedWhileBusy(const QString &what);
    // True when the job went to the machine.
    bool start();
    void pauseResume();
    void stop();
    // Whether the machine runs a job (or a command) from this program that Stop would end.
    bool jobRunning() const;
    // Closing the program: a running job is stopped as Stop does, and the machine is given up
    // to waitMs to report it done, so that the stop is on the wire before the device is let go.
    // False when it still reports busy.
    bool stopBeforeRelease(int waitMs);
    bool send();
    bool save();
    void run();
    // The menu and function-key actions.
    void startAction(bool startVisible);
    void f1();
    void f2();
    void f3();
    void f4();

    // True while the Pause/Resume button reads "Pause".
    bool pauseShown() const { return m_pauseShown; }
    void showPause(bool pause);

private:
    bool monitorGuard() const;
    Protocol *protocol() const { return m_ctx.protocol ? m_ctx.protocol() : nullptr; }
    DeviceProfile *device() const { return m_ctx.device ? m_ctx.device() : nullptr; }
    void wait(int ms) const;
    // Until the machine reports paused (or not), at most ConfirmWaitMs; false if it never did.
    bool confirmed(Protocol *p, bool paused) const;

    Context m_ctx;
    bool m_pauseShown = true;
};

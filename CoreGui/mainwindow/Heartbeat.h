#pragma once

#include <QString>

#include <functional>

class JobButtons;
class Prefs;
class Protocol;
class ProtocolMessageQueue;

// The window's polling of the machine: the 250 ms status tick (state, progress, the Pause
// button, the protocol messages, the command port), the 50 ms galvo trigger poll and the 10 s
// auto-save tick. The window's timers call it; tests tick it with their own clock.
class Heartbeat
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual void setLaserState(int state) = 0;
        virtual void setProgress(float fraction) = 0;
        virtual void setTimes(float elapsed, float remaining) = 0;
        virtual void setStatusText(const QString &text) = 0;
        // Highlighted in the status line and cleared again after 2 s.
        virtual void showHighlighted(const QString &text) = 0;
        virtual void raiseConsole() = 0;
        virtual void appendConsole(const QString &text, bool error) = 0;
        virtual void setRotarySwitchEnabled(bool enabled) = 0;
        // The Move dock's live-adjust page while a job runs that takes overrides.
        virtual void showAdjustPage(bool adjust) = 0;
        virtual void selectTool(int id) = 0;
        virtual void readCommands() = 0;
        virtual bool modalActive() = 0;
        virtual bool cutSelected() = 0;
        virtual bool selectionEmpty() = 0;
        // Some layer outputs that is not a tool layer.
        virtual bool hasOutputLayer() = 0;
        virtual void frame() = 0;
        virtual void start() = 0;
        virtual void showAlarm2Help() = 0;
        virtual void showConnectionLostHelp() = 0;
        // Runs call after ms on the GUI thread.
        virtual void schedule(int ms, std::function<void()> call) = 0;
    };

    struct Context
    {
        std::function<Protocol *()> protocol;
        ProtocolMessageQueue *messages = nullptr;
        JobButtons *buttons = nullptr;
        Prefs *prefs = nullptr;
        Host *host = nullptr;
        // Milliseconds since the epoch.
        std::function<qint64()> nowMs;
        std::function<bool()> toolReturnDue;
        // Set while the galvo framing or rotary dialog watches the inputs itself.
        std::function<bool()> triggersSuspended;
        // The protocols' "Connection lost" as the user reads it.
        QString connectionLostText;
    };

    static constexpr int StatusTickMs = 250;
    static constexpr int GalvoPollMs = 50;

    explicit Heartbeat(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }

    void statusTick();
    void galvoPoll();

private:
    void drainMessages(Protocol *p);
    qint64 nowSeconds() const;

    Context m_ctx;
    // The error last written to the console, while no other line followed it: a status text
    // that repeats it goes to the status line only.
    QString m_lastConsoleError;
};

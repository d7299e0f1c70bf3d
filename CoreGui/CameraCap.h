#pragma once

#include <QObject>

#include <functional>

// The program's one camera capture object. It exists before main and stays idle until the
// camera code opens a camera on it; the capture library's frames reach it as LE_CaptureReady.
class CameraCap : public QObject
{
    Q_OBJECT
public:
    using ProcessFunction = std::function<void(void *)>;

    static CameraCap &instance();

    bool isOpen() const { return m_open; }
    void setOpen(bool open) { m_open = open; }
    // Called in the GUI thread with each frame's data while a camera is open.
    void setProcessFunction(ProcessFunction function) { m_process = std::move(function); }

    // The capture library's callback: safe from any thread.
    void postCaptureReady(void *data);

    bool event(QEvent *event) override;

private:
    bool m_open = false;
    ProcessFunction m_process;
};

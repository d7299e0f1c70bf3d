#pragma once

#include "Point2.h"
#include "Transform2.h"

#include <QString>

#include <functional>

class DeviceProfile;
class LaserStatus;
class Protocol;
class QAction;
class QCheckBox;
class QLabel;
struct PrintCutTarget;

// Rotary output, cylinder correction and print-and-cut alignment: the three modes that change
// how the design reaches the machine. They exclude each other; the transform they leave is
// applied to every shape of a job and of the bounds checks.
class OutputModes
{
public:
    enum Mode { Mode_Rotary = 0, Mode_PrintAndCut = 1, Mode_Cylinder = 2 };

    struct Context
    {
        std::function<Protocol *()> protocol;
        std::function<DeviceProfile *()> device;
        std::function<float()> bedHeight;
        std::function<void(int)> sendEvent;
        // The job starts from absolute coordinates while the output is aligned.
        std::function<void()> startFromAbsolute;
        // Sets the rotary check box without its slot acting; absent when the box is hidden.
        std::function<void(bool)> showRotaryState;
        // The window's message callback (text, kind).
        std::function<void(const QString &, int)> report;
        const PrintCutTarget *targets = nullptr; // two
        QAction *alignScaled = nullptr;
        QAction *alignUnscaled = nullptr;
        QAction *rotaryAction = nullptr;
        QAction *cylinderAction = nullptr;
        QAction *printAndCutAction = nullptr;
        QCheckBox *cylinderBox = nullptr;
        QLabel *modesLabel = nullptr;
        LaserStatus *status = nullptr;
    };

    explicit OutputModes(Context context) : m_ctx(std::move(context)) {}
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }

    // Moves d1 onto l1 (plus the offset) and turns d1→d2 onto l1→l2; scaled by
    // |l2 − l1| / |d2 − d1| only when asked.
    static Transform2 alignment(Point2 d1, Point2 d2, Point2 l1, Point2 l2, bool scale, Point2 offset);
    // y becomes height − y when on; the identity otherwise.
    static Transform2 rotaryMirror(bool on, float bedHeight);
    static QString enabledModesText(bool rotary, bool cylinder, bool printAndCut);

    void turnOffOtherOutputModes(int modeBeingEnabled);
    void updatePrintAndCutTransform();
    void setRotaryOutputMirror(bool on);
    void applyDeviceRotaryState(bool applyMirror);
    // The rotary switch asked on or off: the device is told, the result reported; a refusal
    // leaves the switch in the other state. Returns the state the switch must show.
    bool switchRotary(bool on);
    void updateOutputModeIcons();
    // A checked alignment is let go of (the output back to the identity); the icons follow.
    void clearPrintAndCutAlignment();

    bool rotaryOn() const;
    bool cylinderOn() const;
    bool alignmentChecked() const;

    const Transform2 &transform() const { return m_transform; }
    const Transform2 *transformPointer() const { return &m_transform; }

private:
    Protocol *protocol() const { return m_ctx.protocol ? m_ctx.protocol() : nullptr; }
    void uncheckAlignment();
    void send(int event) const;

    Context m_ctx;
    Transform2 m_transform;
};

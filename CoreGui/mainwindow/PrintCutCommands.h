#pragma once

#include <functional>

class DeviceProfile;
class ProjectDocument;
class QAction;
class Shape;
class ShapeList;
struct PrintCutTarget;

// The window's print-and-cut registration commands: the first and second target from the one
// selected shape and the head position, and forgetting both. Failures are explained in a box
// and the actions' check marks show what is really set.
class PrintCutCommands
{
public:
    struct Context
    {
        ShapeList *selection = nullptr;
        // The window's two targets, which these commands set and clear.
        PrintCutTarget *targets = nullptr;
        // Reads the head's X and Y in machine millimetres; false when the machine did not answer.
        std::function<bool(float &x, float &y)> readPosition;
        // The current device, whose process offset comes off the measured positions; may be empty.
        std::function<const DeviceProfile *()> device;
        QAction *firstAction = nullptr;
        QAction *secondAction = nullptr;
        QAction *alignAction = nullptr;
        // Rebuilds the output alignment from the targets; run after every change of them.
        std::function<void()> updateTransform;
        // Refreshes the output-mode status icons.
        std::function<void()> updateIcons;
        std::function<void()> repaint;
    };

    explicit PrintCutCommands(Context context) : m_context(std::move(context)) {}
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_context; }

    void setFirstTarget();
    void setSecondTarget();
    void reset();
    // After the design changed: a target whose shape left the design, or moved once both are
    // set, no longer registers the material; losing one resets both.
    void validate(ProjectDocument *document);

    Shape *firstShape() const { return m_shapes[0]; }
    Shape *secondShape() const { return m_shapes[1]; }

private:
    // The one selected shape; null, after a warning when several are selected.
    Shape *selectedTarget() const;
    // Target index from the shape's box and the head position; whether the head answered.
    bool take(int index, Shape *shape);
    void call(const std::function<void()> &f) const
    {
        if (f)
            f();
    }

    Context m_context;
    Shape *m_shapes[2] = {nullptr, nullptr};
};

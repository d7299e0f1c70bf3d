#include "PrintCutCommands.h"

#include "DeviceProfile.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "PrintCutTarget.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeList.h"

#include <QAction>
#include <QCoreApplication>

#include <algorithm>

namespace {

void check(QAction *action, bool on)
{
    if (action)
        action->setChecked(on);
}

} // namespace

Shape *PrintCutCommands::selectedTarget() const
{
    const ShapeList *selection = m_context.selection;
    if (!selection || selection->count() == 0)
        return nullptr;
    if (selection->count() > 1) {
        ShowWarningMessage(tr("Print and Cut"),
                           tr("Must only have one shape selected. Please group multiple shapes to use as a target"));
        return nullptr;
    }
    return selection->shapes.first();
}

bool PrintCutCommands::take(int index, Shape *shape)
{
    PrintCutTarget &t = m_context.targets[index];
    m_shapes[index] = shape;
    const Rect2 box = shape->boundingBox();
    t.design = Point2(box.x + box.width * 0.5f, box.y + box.height * 0.5f);
    t.size = std::max(box.width, box.height);
    float x = 0;
    float y = 0;
    const bool read = m_context.readPosition && m_context.readPosition(x, y);
    t.laser = Point2(x, y);
    // Less the process offset, which the output alignment adds back: the design point then
    // lands where the head was.
    const DeviceProfile *device = m_context.device ? m_context.device() : nullptr;
    if (read && device && device->EnableProcessOffset)
        t.laser -= Point2(device->ProcessOffsetX, device->ProcessOffsetY);
    return read;
}

void PrintCutCommands::setFirstTarget()
{
    Shape *shape = selectedTarget();
    if (!shape) {
        // The menu toggled the check mark: it shows the target as it still is.
        check(m_context.firstAction, m_context.targets[0].valid);
        return;
    }
    m_context.targets[0].valid = take(0, shape);
    check(m_context.firstAction, m_context.targets[0].valid);
    if (!m_context.targets[0].valid)
        ShowCriticalMessage(tr("Communication failed"), tr("Unable to query the current position of the laser"));
    call(m_context.updateTransform);
    // The canvas marks the target.
    call(m_context.repaint);
}

void PrintCutCommands::setSecondTarget()
{
    Shape *shape = selectedTarget();
    if (!shape) {
        check(m_context.secondAction, m_context.targets[1].valid);
        return;
    }
    const PrintCutTarget &first = m_context.targets[0];
    PrintCutTarget &second = m_context.targets[1];
    // Two targets, or two head positions, closer than 1 mm give no usable alignment.
    second.valid = take(1, shape) && (first.design - second.design).length() >= 1.0f
                   && (first.laser - second.laser).length() >= 1.0f;
    if (!second.valid) {
        QString text;
        if (shape == m_shapes[0])
            text = tr("You need to select a different target for the second position");
        else if (second.laser.x == first.laser.x && second.laser.y == first.laser.y)
            text = tr("You must move the laser to the location of the second target");
        else
            text = tr("Insufficient separation between targets");
        ShowCriticalMessage(tr("Target Set Failed"), text);
    }
    check(m_context.secondAction, second.valid);
    if (!second.valid && first.valid)
        check(m_context.alignAction, true);
    call(m_context.updateTransform);
    call(m_context.repaint);
}

void PrintCutCommands::reset()
{
    m_context.targets[0] = PrintCutTarget();
    m_context.targets[1] = PrintCutTarget();
    m_shapes[0] = m_shapes[1] = nullptr;
    check(m_context.firstAction, false);
    check(m_context.secondAction, false);
    call(m_context.updateTransform);
    call(m_context.updateIcons);
    call(m_context.repaint);
}

void PrintCutCommands::validate(ProjectDocument *document)
{
    PrintCutTarget *t = m_context.targets;
    if (!t)
        return;
    const bool was[2] = {t[0].valid, t[1].valid};
    // Only pointers are compared until a shape is found in the design: a removed one may be gone.
    auto inDesign = [document](Shape *shape) {
        if (!document || !shape)
            return false;
        for (Shape *s = document->firstShape(); s; s = static_cast<Shape *>(s->next))
            if (s == shape)
                return true;
        return false;
    };
    auto centre = [](Shape *shape) {
        const Rect2 box = shape->boundingBox();
        return Point2(box.x + box.width * 0.5f, box.y + box.height * 0.5f);
    };
    if (t[0].valid)
        t[0].valid = inDesign(m_shapes[0]);
    if (t[1].valid)
        t[1].valid = t[0].valid && inDesign(m_shapes[1]);
    if (t[0].valid && t[1].valid) {
        const Point2 first = centre(m_shapes[0]);
        if (first.x != t[0].design.x || first.y != t[0].design.y) {
            t[0].valid = t[1].valid = false;
        } else {
            const Point2 second = centre(m_shapes[1]);
            t[1].valid = second.x == t[1].design.x && second.y == t[1].design.y;
        }
    }
    check(m_context.firstAction, t[0].valid);
    check(m_context.secondAction, t[1].valid);
    if ((was[0] && !t[0].valid) || (was[1] && !t[1].valid))
        reset();
}

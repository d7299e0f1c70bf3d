#include "WheelFocusGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QWheelEvent>

WheelFocusGuard::WheelFocusGuard(QWidget *field) : QObject(field)
{
    setObjectName(QStringLiteral("wheelFocusGuard"));
    // A wheel turn must not hand the field the focus it then acts on.
    field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(this);
}

namespace {

// Numbers and choices: both step on a wheel turn.
bool takesWheelSteps(const QWidget *w)
{
    return qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w);
}

} // namespace

void WheelFocusGuard::guardFields(QWidget *root)
{
    if (!root)
        return;
    QList<QWidget *> fields = root->findChildren<QWidget *>();
    fields.prepend(root);
    for (QWidget *w : qAsConst(fields))
        if (takesWheelSteps(w) && !isGuarded(w))
            new WheelFocusGuard(w);
}

bool WheelFocusGuard::isGuarded(const QWidget *field)
{
    return field && field->findChild<WheelFocusGuard *>(QStringLiteral("wheelFocusGuard"), Qt::FindDirectChildrenOnly);
}

bool WheelFocusGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto *field = qobject_cast<QWidget *>(watched);
    if (!field || field->hasFocus())
        return false;
    // The nearest scrolling container takes the turn; without one it goes up the parents.
    for (QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            const QPointF at = area->viewport()->mapFromGlobal(wheel->globalPosition().toPoint());
            QWheelEvent copy(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                             wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(area->viewport(), &copy);
            event->accept();
            return true;
        }
    }
    event->ignore();
    return true;
}

#include "WheelFocusGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const char *const FieldGuardName = "wheelFocusGuard";

// The program's guard while a main window holds it.
QPointer<WheelFocusGuard> &programGuard()
{
    static QPointer<WheelFocusGuard> guard;
    return guard;
}

// Numbers, choices and sliders: each steps on a wheel turn. A scroll bar's wheel scrolls.
bool takesWheelSteps(const QWidget *w)
{
    return qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
        || (qobject_cast<const QAbstractSlider *>(w) && !qobject_cast<const QScrollBar *>(w));
}

// A wheel turn must not hand the box the focus it then acts on (Qt gives it before any filter
// sees the turn).
void refuseWheelFocus(QWidget *field)
{
    const Qt::FocusPolicy policy = field->focusPolicy();
    if ((policy & Qt::WheelFocus) == Qt::WheelFocus)
        field->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

WheelFocusGuard::WheelFocusGuard(QObject *parent) : QObject(parent)
{
}

void WheelFocusGuard::guardProgram(QObject *owner)
{
    if (programGuard())
        return;
    programGuard() = new WheelFocusGuard(owner);
    qApp->installEventFilter(programGuard());
    // Boxes made and polished before: the later ones are caught as they are polished.
    const QList<QWidget *> made = QApplication::allWidgets();
    for (QWidget *w : made)
        if (takesWheelSteps(w))
            refuseWheelFocus(w);
}

void WheelFocusGuard::guardFields(QWidget *root)
{
    if (!root)
        return;
    QList<QWidget *> fields = root->findChildren<QWidget *>();
    fields.prepend(root);
    for (QWidget *w : qAsConst(fields)) {
        if (!takesWheelSteps(w)
            || w->findChild<WheelFocusGuard *>(QLatin1String(FieldGuardName), Qt::FindDirectChildrenOnly))
            continue;
        auto *guard = new WheelFocusGuard(w);
        guard->setObjectName(QLatin1String(FieldGuardName));
        refuseWheelFocus(w);
        w->installEventFilter(guard);
    }
}

bool WheelFocusGuard::isGuarded(const QWidget *field)
{
    if (!field || !takesWheelSteps(field) || (field->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        return false;
    return programGuard()
        || field->findChild<WheelFocusGuard *>(QLatin1String(FieldGuardName), Qt::FindDirectChildrenOnly);
}

bool WheelFocusGuard::eventFilter(QObject *watched, QEvent *event)
{
    // The program's guard sees every event of the program: the type is looked at first.
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish)
        return false;
    auto *field = qobject_cast<QWidget *>(watched);
    if (!field || !takesWheelSteps(field))
        return false;
    if (type == QEvent::Polish) {
        refuseWheelFocus(field);
        return false;
    }
    if (field->hasFocus())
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

#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// Before the first show a window has no frame yet: a title bar's height and a border are
// assumed, as window managers draw them.
QSize frameMargins(const QWidget *w)
{
    const QSize margins = w->frameGeometry().size() - w->geometry().size();
    return margins.isEmpty() ? QSize(8, 32) : margins;
}

QRect availableArea(const QWidget *w)
{
    const QScreen *s = w->screen();
    return s ? s->availableGeometry() : QRect();
}

} // namespace

ScreenFit::ScreenFit(QObject *parent)
    : QObject(parent)
{
}

QSize ScreenFit::bounded(const QWidget *window, QSize size)
{
    const QRect area = availableArea(window);
    if (!area.isValid())
        return size;
    return size.boundedTo(area.size() - frameMargins(window)).expandedTo(window->minimumSize());
}

void ScreenFit::fit(QWidget *window)
{
    const QRect area = availableArea(window);
    if (!area.isValid())
        return;
    // The least size of the form as it is now, not as it was before its boxes were fitted.
    if (QLayout *layout = window->layout())
        layout->activate();
    const QSize size = bounded(window, window->size());
    if (size != window->size())
        window->resize(size);
    // A window that sits partly off the area is moved onto it; one larger than the area keeps
    // its top-left corner, where its title bar is.
    const QSize outer = size + frameMargins(window);
    QPoint at = window->pos();
    at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - outer.width())));
    at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - outer.height())));
    if (at != window->pos())
        window->move(at);
}

namespace {

bool heldToScreen(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && (type == Qt::Dialog || type == Qt::Sheet || (type == Qt::Window && w->parentWidget()));
}

} // namespace

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    // A dialog that grows past the screen once shown (its form filled for the device) is held
    // to it again.
    if (event->type() == QEvent::Resize && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w->isVisible() && heldToScreen(w) && bounded(w, w->size()) != w->size())
            QTimer::singleShot(0, w, [w] { fit(w); });
    }
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (heldToScreen(w)) {
            // Only the size yet: a move now would keep a dialog from being centred on its parent.
            const QSize size = bounded(w, w->size());
            if (size != w->size())
                w->resize(size);
            // The place too, once the dialog has placed and sized itself in its own show handling.
            QTimer::singleShot(0, w, [w] { fit(w); });
        }
    }
    return QObject::eventFilter(watched, event);
}

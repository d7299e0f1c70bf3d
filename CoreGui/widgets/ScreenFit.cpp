#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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
    return bounded(window, size, availableArea(window));
}

QSize ScreenFit::bounded(const QWidget *window, QSize size, const QRect &area)
{
    if (!area.isValid())
        return size;
    return size.boundedTo(area.size() - frameMargins(window)).expandedTo(window->minimumSize());
}

void ScreenFit::fit(QWidget *window)
{
    fit(window, availableArea(window));
}

void ScreenFit::fit(QWidget *window, const QRect &area)
{
    if (!area.isValid())
        return;
    // The least size of the form as it is now, not as it was before its boxes were fitted.
    if (QLayout *layout = window->layout())
        layout->activate();
    const QSize size = bounded(window, window->size(), area);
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

// Watches the window until it is first shown with a frame, then fits it once and lets go. The
// frame is read from the window itself: the widget's own record of it may be stale yet, and a
// window that the window manager framed in place neither moves nor resizes.
class FramedFit : public QObject
{
public:
    FramedFit(QWidget *window, const QRect &area)
        : QObject(window), m_widget(window), m_area(area), m_size(window->size())
    {
        window->installEventFilter(this);
        if (QWindow *handle = window->windowHandle())
            handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize)
            QTimer::singleShot(0, this, [this] { check(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void check()
    {
        QWidget *w = m_widget;
        // A size given since then is kept: it was chosen, not assumed.
        if (w->isMaximized() || w->isFullScreen() || w->size() != m_size) {
            deleteLater();
            return;
        }
        QWindow *handle = w->windowHandle();
        if (!handle || !handle->isExposed())
            return;
        const QMargins m = handle->frameMargins();
        if (m.isNull())
            return;
        const QRect client = w->geometry();
        const QRect frame = client.marginsAdded(m);
        if (!m_area.contains(frame)) {
            const QSize outer(m.left() + m.right(), m.top() + m.bottom());
            const QSize size = client.size().boundedTo(m_area.size() - outer).expandedTo(w->minimumSize());
            QPoint at = frame.topLeft();
            at.setX(qMax(m_area.left(), qMin(at.x(), m_area.right() + 1 - size.width() - outer.width())));
            at.setY(qMax(m_area.top(), qMin(at.y(), m_area.bottom() + 1 - size.height() - outer.height())));
            w->setGeometry(QRect(at + QPoint(m.left(), m.top()), size));
        }
        deleteLater();
    }

    QWidget *m_widget;
    QRect m_area;
    QSize m_size;
};

} // namespace

void ScreenFit::fitWhenFramed(QWidget *window, const QRect &area)
{
    if (window && area.isValid())
        new FramedFit(window, area);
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
    // Held no smaller than its least size, which may drop once the boxes inside have laid
    // themselves out (a form filled when shown): held again once the window is laid out.
    if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w->isVisible() && heldToScreen(w))
            QTimer::singleShot(0, w, [w] {
                if (bounded(w, w->size()) != w->size())
                    fit(w);
            });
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

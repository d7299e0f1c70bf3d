#include "SeenFocusChain.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QStyleHints>

namespace {

// True when w lies in a docked dock (at any depth) that is tabbed behind another: the window's
// layout moves those of a tab group that are not raised off the window, and leaves them shown.
bool behindAnotherDock(const QWidget *w, const QMainWindow *window)
{
    for (const QWidget *p = w; p && p != window; p = p->parentWidget()) {
        const auto *dock = qobject_cast<const QDockWidget *>(p);
        if (dock && !dock->isFloating()
            && !QRect(dock->mapTo(window, QPoint(0, 0)), dock->size()).intersects(window->rect()))
            return true;
    }
    return false;
}

} // namespace

SeenFocusChain::SeenFocusChain(QMainWindow *window, QWidget *home) : QObject(window), m_window(window), m_home(home)
{
}

SeenFocusChain *SeenFocusChain::install(QMainWindow *window, QWidget *home)
{
    auto *chain = new SeenFocusChain(window, home);
    for (QDockWidget *dock : window->findChildren<QDockWidget *>())
        connect(dock, &QDockWidget::visibilityChanged, chain,
                [chain, dock](bool visible) { chain->dockVisibilityChanged(dock, visible); });
    return chain;
}

// The rules of Qt's own focus chain (policy, focus proxies, shown and enabled), and besides: in no
// dock tabbed behind another. (A floating dock is a window with a chain of its own.)
bool SeenFocusChain::takesTab(QWidget *test, const QWidget *from, bool next) const
{
    QWidget *proxy = test->focusProxy();
    while (proxy && proxy->focusProxy())
        proxy = proxy->focusProxy();
    const Qt::FocusPolicy flag = QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls
                                     ? Qt::TabFocus
                                     : Qt::StrongFocus;
    if (((proxy ? proxy : test)->focusPolicy() & flag) != flag)
        return false;
    // A compound widget is entered and left once, not once per part.
    if (proxy && (next ? proxy->isAncestorOf(test) : test->isAncestorOf(proxy)))
        return false;
    if (proxy == from)
        return false;
    return test->isVisibleTo(m_window) && test->isEnabled() && !behindAnotherDock(test, m_window);
}

QWidget *SeenFocusChain::nextStop(bool next) const
{
    QWidget *from = m_window->focusWidget();
    if (!from)
        from = m_window;
    // Backwards is the last stop before coming round to the focus again, as in Qt's own chain.
    QWidget *found = nullptr;
    for (QWidget *test = from->nextInFocusChain(); test && test != from; test = test->nextInFocusChain()) {
        if (!takesTab(test, from, next))
            continue;
        found = test;
        if (next)
            break;
    }
    return found;
}

bool SeenFocusChain::step(bool next)
{
    QWidget *to = nextStop(next);
    if (!to)
        return false;
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SeenFocusChain::dockVisibilityChanged(QDockWidget *dock, bool visible)
{
    if (visible || !m_home)
        return;
    // The window's focus, also while a dialog has the keys: the window gives them back to it.
    QWidget *focus = m_window->focusWidget();
    if (focus && dock->isAncestorOf(focus))
        m_home->setFocus(Qt::OtherFocusReason);
}

#include "DialogSurvey.h"

#include <QApplication>
#include <QDialog>
#include <QSet>
#include <QTest>

DialogSurvey::DialogSurvey(std::function<void()> before, Visit visit)
    : m_before(std::move(before)), m_visit(std::move(visit))
{
    // Each modal dialog, once up, is visited and cancelled; a menu is closed.
    QObject::connect(&m_watch, &QTimer::timeout, [this] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        // As the user sees it: laid out, and placed once it has placed itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        m_visit(m_command, d);
        d->reject();
    });
    m_watch.start(10);
}

DialogSurvey::~DialogSurvey() = default;

void DialogSurvey::run(const QString &name, const std::function<void()> &act)
{
    m_command = name;
    const QList<QWidget *> shown = QApplication::topLevelWidgets();
    const QSet<QWidget *> before(shown.begin(), shown.end());
    if (m_before)
        m_before();
    act();
    QTest::qWait(20);
    // Those that run beside the window, after the command.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible() && qobject_cast<QDialog *>(w)) {
            m_visit(m_command, w);
            w->close();
        }
}

void DialogSurvey::stop()
{
    m_watch.stop();
}

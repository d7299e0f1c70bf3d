#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs act on the next modal dialog of type D that is wanted once it is up, polling every 10 ms;
// after about 20 s it gives up and closes whatever modal window is up, so that a test never hangs.
template <class D> void onNextModalWhere(std::function<bool(D *)> wanted, std::function<void(D *)> act)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, wanted, act] {
        D *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (d && wanted(d)) {
            timer->stop();
            timer->deleteLater();
            act(d);
        } else if (++*tries > 2000) {
            timer->stop();
            timer->deleteLater();
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        }
    });
    timer->start(10);
}

// The same for the next modal dialog of type D, whichever it is.
template <class D> void onNextModal(std::function<void(D *)> act)
{
    onNextModalWhere<D>([](D *) { return true; }, std::move(act));
}

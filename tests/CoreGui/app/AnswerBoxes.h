#pragma once

// The boxes of a road met as the user meets them, in the whole program in-process: the box is
// the window that takes the mouse and the keys, no progress window is up beside it, and its
// button clicked or Escape answers it. A progress window is modal: one left up, or one whose show
// delay ends while the box is up, takes every click and key, and only its title-bar close freed
// the box.
#include "MainWindow.h"
#include "NextModal.h"
#include "WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A namespace of its own: the unity build joins the files that use it with others of the same
// helpers' names.
namespace answer_boxes {

// What the user met at one box and what the answer did.
struct Met
{
    QString title;
    QString text;
    bool progressShown = false; // a progress window up beside the box
    bool topModal = false;      // the box is the window that takes input
    bool focused = false;       // the keyboard's window is the box's
    bool answered = false;      // the answer closed the box
};

// One box of a road: its title, the button a click answers it with, its class (the dialog of a
// command may have the title of its box), how long the user reads it before answering (ms), and
// a part of its text (none: any). Past the longest show delay of the road's progress window, a
// coarse timer's slack included: one that was to come up over the box has done so by then.
struct Box
{
    const char *title;
    const char *button;
    const char *kind = "QMessageBox";
    int readMs = 700;
    const char *says = nullptr;
};

inline bool anyProgressShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog *>(w) && w->isVisible())
            return true;
    return false;
}

inline int progressWindowsLeft()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog *>(w))
            ++n;
    return n;
}

// Runs act on the box once it is the modal window, looked for every 10 ms; after about 20 s
// whatever modal window is up is closed, so that the test never hangs.
inline void onBox(const QString &title, const char *kind, std::function<void(QDialog *)> act)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, title, kind, act] {
        // By title and class: a file dialog, or the dialog of a command with its box's title, is
        // not the box.
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        const bool found = d && d->inherits(kind) && d->windowTitle() == title;
        if (found || ++*tries > 2000) {
            timer->stop();
            timer->deleteLater();
            if (found)
                act(d);
            else if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        }
    });
    timer->start(10);
}

// Answers the road's boxes in turn through the window system, where a window blocked by a modal
// one gets no input: a click on the named button, or Escape to the keyboard's window.
inline void answerBoxes(std::shared_ptr<QVector<Box>> boxes, int index, bool byEscape,
                        std::shared_ptr<QVector<Met>> met)
{
    if (index >= boxes->size())
        return;
    onBox(QLatin1String(boxes->at(index).title), boxes->at(index).kind, [boxes, index, byEscape, met](QDialog *box) {
        runEventsPast(boxes->at(index).readMs);
        Met m;
        m.title = box->windowTitle();
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            m.text = label->text();
        m.progressShown = anyProgressShown();
        m.topModal = QApplication::activeModalWidget() == box && QGuiApplication::modalWindow() == box->windowHandle();
        m.focused = QGuiApplication::focusWindow() == box->windowHandle();
        // The next box is looked for once this one has gone.
        answerBoxes(boxes, index + 1, byEscape, met);
        if (byEscape) {
            QWindow *keys = QGuiApplication::focusWindow();
            QTest::keyClick(keys ? keys : box->windowHandle(), Qt::Key_Escape);
        } else {
            QAbstractButton *button = nullptr;
            for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
                if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QLatin1String(boxes->at(index).button))
                    button = b;
            if (button)
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  button->mapTo(box, button->rect().center()));
        }
        m.answered = !box->isVisible();
        met->append(m);
        if (m.answered)
            return;
        // Frees the road, as only the progress window's title-bar close did, but without that
        // close's cancel, so that the road goes on to its next box.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog *>(w))
                w->hide();
        box->reject();
    });
}

// The file dialog of a command, answered with the path typed into its name field. Not by
// selectFile: once the field has the keyboard (the dialog's window became active first, which a
// busy machine makes likely), selectFile leaves it as it was and an open dialog ignores accept.
inline void chooseFile(const QString &path)
{
    onNextModal<QFileDialog>([path](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name) {
            ADD_FAILURE() << "the file dialog has no name field";
            dialog->reject();
            return;
        }
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the file dialog did not take " << path.toStdString();
            dialog->reject();
        }
    });
}

// One road of a table: how it starts (`file` is the path its first file dialog is answered
// with; empty: it asks for none), and the boxes met when each is answered by its button and when
// each is answered by Escape. The road has ended when its last box is answered.
struct Road
{
    const char *name;
    std::function<void(MainWindow &, const QString &file)> start;
    QString file;
    QVector<Box> clicked;
    QVector<Box> escaped;
    // What the road left, checked after each walk (none: nothing more).
    std::function<void(MainWindow &)> after;
};

// Walks each road twice, its boxes clicked and then escaped, and checks every box as met.
inline void walkRoads(MainWindow &window, const QVector<Road> &roads)
{
    for (const Road &road : roads) {
        for (bool byEscape : {false, true}) {
            SCOPED_TRACE(std::string(road.name) + (byEscape ? ", Escape" : ", click"));
            auto boxes = std::make_shared<QVector<Box>>(byEscape ? road.escaped : road.clicked);
            auto met = std::make_shared<QVector<Met>>();
            if (!road.file.isEmpty())
                chooseFile(road.file);
            answerBoxes(boxes, 0, byEscape, met);
            // A box past the expected ones (the road took another turn) is said and closed,
            // so that the road ends. The road's own progress window, back once its question
            // is answered and the work goes on, is no box.
            QTimer strays;
            QObject::connect(&strays, &QTimer::timeout, [&] {
                auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (d && !qobject_cast<QProgressDialog *>(d) && met->size() == boxes->size()) {
                    ADD_FAILURE() << "an unexpected box: " << d->windowTitle().toStdString();
                    d->reject();
                }
            });
            strays.start(500);
            road.start(window, road.file);
            // A road started by a message (the command port) runs after its start returns.
            const bool allMet = waitFor([&] { return met->size() == boxes->size(); });
            strays.stop();
            ASSERT_TRUE(allMet) << met->size() << " of " << boxes->size() << " boxes met";
            for (int i = 0; i < boxes->size(); ++i) {
                SCOPED_TRACE(boxes->at(i).title);
                const Met &m = met->at(i);
                EXPECT_EQ(m.title, QLatin1String(boxes->at(i).title));
                if (boxes->at(i).says)
                    EXPECT_TRUE(m.text.contains(QString::fromUtf8(boxes->at(i).says))) << m.text.toStdString();
                EXPECT_FALSE(m.progressShown) << "a progress window beside the box";
                EXPECT_TRUE(m.topModal) << "another window takes the input";
                EXPECT_TRUE(m.focused) << "the keys go elsewhere";
                EXPECT_TRUE(m.answered) << "the answer did not reach the box";
            }
            // The road has ended: no box and no progress window are left.
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_EQ(progressWindowsLeft(), 0);
            if (road.after)
                road.after(window);
        }
    }
}

} // namespace answer_boxes

#pragma once

// A question of the whole program answered as the user answers it: through the window system,
// where a window that another modal one blocks gets no input.
#include "MainWindow.h"
#include "NextModal.h"
#include "WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

// What the user met at one question and what the answer did.
struct MetQuestion
{
    QString title;
    QString text;
    bool progressShown = false; // a progress window up beside the question
    bool topModal = false;      // the box is the window that takes input
    bool focused = false;       // the keyboard's window is the box's
    bool answered = false;      // the answer closed the box
};

inline bool anyProgressShown(MainWindow &window)
{
    for (QProgressDialog *p : window.findChildren<QProgressDialog *>())
        if (p->isVisible())
            return true;
    return false;
}

// Answers the next question box with a click on the button named button, or with Escape to
// the keyboard's window.
inline void answerNextQuestion(MainWindow &window, const QString &button, bool byEscape, MetQuestion &met)
{
    onNextModal<QMessageBox>([&window, &met, button, byEscape](QMessageBox *box) {
        // Past the planner's progress window's half-second show delay, a coarse timer's slack
        // included: one that was to come up over the question has done so by now.
        runEventsPast(600);
        met.title = box->windowTitle();
        met.text = box->text();
        met.progressShown = anyProgressShown(window);
        met.topModal = QApplication::activeModalWidget() == box && QGuiApplication::modalWindow() == box->windowHandle();
        met.focused = QGuiApplication::focusWindow() == box->windowHandle();
        if (byEscape) {
            QWindow *keys = QGuiApplication::focusWindow();
            QTest::keyClick(keys ? keys : box->windowHandle(), Qt::Key_Escape);
        } else {
            QAbstractButton *clicked = nullptr;
            for (QAbstractButton *b : box->buttons())
                if (b->text() == button)
                    clicked = b;
            if (clicked)
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  clicked->mapTo(box, clicked->rect().center()));
        }
        met.answered = !box->isVisible();
        if (met.answered)
            return;
        // Frees the road as only the user's Cancel on the progress window did.
        for (QProgressDialog *p : window.findChildren<QProgressDialog *>())
            if (p->isVisible())
                p->cancel();
        box->reject();
    });
}

// The question was the one expected, alone above every other window and holding the mouse and
// the keys; the answer ended it and left no box and no progress window behind.
inline void expectAnsweredAlone(MainWindow &window, const MetQuestion &met, const QString &title, const QString &textStart)
{
    EXPECT_EQ(met.title, title);
    EXPECT_TRUE(met.text.startsWith(textStart)) << met.text.toStdString();
    EXPECT_FALSE(met.progressShown) << "a progress window beside the question";
    EXPECT_TRUE(met.topModal) << "another window takes the input";
    EXPECT_TRUE(met.focused) << "the keys go elsewhere";
    EXPECT_TRUE(met.answered) << "the answer did not reach the box";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window.findChildren<QProgressDialog *>().isEmpty());
}

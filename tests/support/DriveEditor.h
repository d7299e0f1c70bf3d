#pragma once

// Drives a modal editor the way a user does, from a timer while the window's event loop runs.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Waits up to waitMs for the modal editor, lets `edit` work on it and presses a button; an editor
// that never opens ends the wait, and a stray modal window is rejected so that the test cannot hang.
template <typename Editor>
void driveEditor(const std::function<void(Editor &)> &edit, QDialogButtonBox::StandardButton button, bool *opened,
                 int waitMs = 5000)
{
    constexpr int StepMs = 25;
    auto *timer = new QTimer;
    auto *tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *editor = qobject_cast<Editor *>(modal);
        if (!editor && ++*tries < waitMs / StepMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete tries;
        if (!editor) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        *opened = true;
        edit(*editor);
        editor->template findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(button)->click();
    });
    timer->start(StepMs);
}

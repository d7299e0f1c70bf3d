#pragma once

#include "SettingsDialog.h"

#include "ui_SettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Runs the window's Settings command with the real preferences dialog: drive works the open
// dialog, which is then closed with OK. False when the command showed no dialog.
inline bool runSettingsCommand(QWidget &window, const std::function<void(SettingsDialog *)> &drive)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<SettingsDialog *>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            seen = true;
            drive(dialog);
            QTest::mouseClick(dialog->form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        }
    });
    window.findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();
    return seen;
}

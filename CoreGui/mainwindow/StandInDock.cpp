/*
 * Fills a dock with a grid of push buttons, four to a row, and a title label below them.
 */
#include "StandInDock.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

StandInDock::StandInDock(const QString &objectName, const QString &title, const QStringList &buttons,
                         QWidget *parent)
    : QDockWidget(title, parent)
{
    setObjectName(objectName);
    auto *contents = new QWidget(this);
    auto *grid = new QGridLayout(contents);
    int row = 0;
    for (const QString &name : buttons) {
        auto *button = new QPushButton(name.mid(2), contents);
        button->setObjectName(name);
        grid->addWidget(button, row / 4, row % 4);
        ++row;
    }
    // With 5 buttons the last is in row 1, the label in row 2 and the stretch in row 3.
    grid->addWidget(new QLabel(title, contents), row / 4 + 1, 0, 1, 4);
    grid->setRowStretch(row / 4 + 2, 1);
    setWidget(contents);
}

#pragma once

#include <QObject>

class QWidget;

// Sends the four arrow keys pressed on a watched button or check box to the target's own key
// handling, so they nudge a framed job instead of moving the focus.
class ArrowKeyHandler : public QObject
{
    Q_OBJECT

public:
    explicit ArrowKeyHandler(QWidget *target);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_target;
};

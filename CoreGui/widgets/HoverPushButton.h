#pragma once

#include <QBasicTimer>
#include <QPushButton>

// A push button that reports the mouse resting on it: HoverTrigger() fires once, 200 ms after
// the pointer entered, unless it left before.
class HoverPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit HoverPushButton(QWidget *parent = nullptr);

    static constexpr int RestMs = 200;

signals:
    void HoverEnter();
    void HoverLeave();
    void HoverTrigger();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_rest;
};

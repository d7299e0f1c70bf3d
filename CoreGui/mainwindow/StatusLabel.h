#pragma once

#include <QLabel>

// A status-bar text that is never cut: it is at least its floor wide and otherwise as wide as
// its text (a plain minimum width would let the bar squeeze the text below it).
class StatusLabel : public QLabel
{
    Q_OBJECT
public:
    explicit StatusLabel(int floorWidth, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

private:
    int m_floor;
};

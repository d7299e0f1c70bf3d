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

// A status-bar message of any length that never widens the window: it takes the room the bar
// gives it, a longer text ends in "…", and the whole text shows as its tooltip. Plain text only:
// machine lines hold '<' and '&'.
class ElidingStatusLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidingStatusLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The text as it is drawn in the label's present width.
    QString shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

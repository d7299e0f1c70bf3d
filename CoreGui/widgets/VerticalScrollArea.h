#pragma once

#include <QScrollArea>

// A page that scrolls up and down only: it is as wide as its page needs (with room for the
// scroll bar) and may be as short as a small screen makes it. The page's least width is read
// live, as the boxes a device shows change it.
class VerticalScrollArea : public QScrollArea
{
public:
    explicit VerticalScrollArea(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The whole page's size, scroll bar included: what it takes to show it without scrolling.
    QSize pageSize() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

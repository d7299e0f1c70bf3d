/*
 * Declares a QLayout that keeps its own item list and two spacing values, and overrides the calls
 * through which Qt adds, counts, measures and places items.
 */
#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its items in rows and wraps them to the available width.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    // By QLayout's contract an index out of range gives a null pointer, and a taken item belongs
    // to the caller.
    QLayoutItem *takeAt(int index) override;

private:
    int doLayout(const QRect &rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric pm) const;

    // QLayout stores no items itself, so addItem(), itemAt(), takeAt() and count() have to agree
    // on one list.
    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
};

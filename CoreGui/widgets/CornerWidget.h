#pragma once

#include <QWidget>

class QGroupBox;
class QRadioButton;

// Selector of the bed corner that holds the machine's origin. Indexes as the job origin uses
// them: horizontal 0 left, 2 right; vertical 0 top, 2 bottom.
class CornerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CornerWidget(QWidget *parent = nullptr);

    void setCorner(int horizontal, int vertical);
    void corner(int &horizontal, int &vertical) const;
    void setTitle(const QString &text);

private slots:
    void on_rb_UL_clicked();
    void on_rb_UR_clicked();
    void on_rb_BL_clicked();
    void on_rb_BR_clicked();

private:
    QGroupBox *grpCorner = nullptr;
    QRadioButton *rb_UL = nullptr;
    QRadioButton *rb_UR = nullptr;
    QRadioButton *rb_BL = nullptr;
    QRadioButton *rb_BR = nullptr;
    int m_horizontal = 0;
    int m_vertical = 2;
};

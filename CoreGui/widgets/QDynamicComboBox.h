#pragma once

#include <QComboBox>

// A combo box whose owner refills its list at the moment it opens.
class QDynamicComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit QDynamicComboBox(QWidget *parent = nullptr);

    void showPopup() override;

signals:
    // Sent before the list opens; connected slots run first and may change the items.
    void popupShown();
};

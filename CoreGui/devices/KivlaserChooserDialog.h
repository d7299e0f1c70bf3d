#pragma once

#include <QDialog>
#include <QString>

// The first-run quick set-up of a Kivlaser owner: which of the three models it is. Accepted
// with the chosen model's device type name.
class KivlaserChooserDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KivlaserChooserDialog(QWidget *parent = nullptr);

    // Empty until a model button was pressed.
    QString chosenDevice() const { return m_chosen; }

private slots:
    void on_pbKivlaser2_clicked();
    void on_pbKivlaserA4_clicked();
    void on_pbKivlaserA3_clicked();

private:
    void choose(const char *deviceType);

    QString m_chosen;
};

#pragma once

#include <QDialog>

class Ui_InitialDeviceDialog;

// Shown when no usable device profile exists: ends 0 to go back to the device manager (also on
// Escape or close), 1 for a dummy machine, 2 to quit, 3 for the Kivlaser quick set-up.
class InitialDeviceDialog : public QDialog
{
    Q_OBJECT

public:
    enum Choice { GoBack = 0, NoDevice = 1, Quit = 2, KivlaserSetup = 3 };

    explicit InitialDeviceDialog(QWidget *parent = nullptr);
    ~InitialDeviceDialog() override;

private slots:
    void on_pbGoBack_clicked();
    void on_pbNoDevice_clicked();
    void on_pbQuit_clicked();
    void on_pbKivlaserQuickSetup_clicked();

private:
    Ui_InitialDeviceDialog *ui = nullptr;
};

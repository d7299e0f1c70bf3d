#include "InitialDeviceDialog.h"
#include "ui_InitialDeviceDialog.h"

InitialDeviceDialog::InitialDeviceDialog(QWidget *parent) : QDialog(parent), ui(new Ui_InitialDeviceDialog)
{
    ui->setupUi(this);
    const QString program = QStringLiteral("Zentrel");
    ui->lblMsg->setText(ui->lblMsg->text().arg(program));
    ui->pbQuit->setText(ui->pbQuit->text().arg(program));
}

InitialDeviceDialog::~InitialDeviceDialog()
{
    delete ui;
}

void InitialDeviceDialog::on_pbGoBack_clicked()
{
    done(GoBack);
}

void InitialDeviceDialog::on_pbNoDevice_clicked()
{
    done(NoDevice);
}

void InitialDeviceDialog::on_pbQuit_clicked()
{
    done(Quit);
}

void InitialDeviceDialog::on_pbKivlaserQuickSetup_clicked()
{
    done(KivlaserSetup);
}

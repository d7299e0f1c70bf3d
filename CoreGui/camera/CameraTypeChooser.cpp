/*
 * Asks for the camera mounting in a modal dialog; each button stores its choice before accept()
 * ends exec() in chooseMounting.
 */
#include "CameraTypeChooser.h"

#include "ui_CameraTypeChooser.h"

CameraTypeChooser::CameraTypeChooser(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::CameraTypeChooser>())
{
    ui->setupUi(this);
}

// Defined here because unique_ptr needs the complete Ui class to delete it.
CameraTypeChooser::~CameraTypeChooser() = default;

void CameraTypeChooser::on_pbOverhead_clicked()
{
    choice = 1;
    accept();
}

void CameraTypeChooser::on_pbHeadMounted_clicked()
{
    choice = 2;
    accept();
}

int CameraTypeChooser::chooseMounting(QWidget *parent, bool galvo)
{
    if (galvo)
        return 1;
    CameraTypeChooser chooser(parent);
    if (chooser.exec() != QDialog::Accepted)
        return 0;
    return chooser.choice;
}

#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CameraTypeChooser;
}

// Asks how the camera is mounted before its alignment: choice 1 over the work area, 2 on the
// laser head; 0 while neither was pressed.
class CameraTypeChooser : public QDialog
{
    Q_OBJECT
public:
    explicit CameraTypeChooser(QWidget *parent = nullptr);
    ~CameraTypeChooser() override;

    int choice = 0;

    // The mounting for the alignment command: 1 at once for a galvo machine (its camera is
    // always overhead), else the user's choice, 0 when the dialog was closed.
    static int chooseMounting(QWidget *parent, bool galvo);

private slots:
    void on_pbOverhead_clicked();
    void on_pbHeadMounted_clicked();

private:
    std::unique_ptr<Ui::CameraTypeChooser> ui;
};

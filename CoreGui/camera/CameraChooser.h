#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class DeviceProfile;
class QTreeWidgetItem;
namespace Ui {
class CameraChooser;
}

// "Camera Selection Help": for a work area, what each camera model sees when it covers the
// whole area and how high above the bed it must be mounted for that.
class CameraChooser : public QDialog
{
    Q_OBJECT
public:
    explicit CameraChooser(QWidget *parent = nullptr);
    ~CameraChooser() override;

    DeviceProfile *device = nullptr;

private slots:
    void showEvent(QShowEvent *event) override;
    void on_sbWidth_valueChanged(int);
    void on_sbHeight_valueChanged(int);
    void on_twTable_itemDoubleClicked(QTreeWidgetItem *item, int column);

private:
    void updateTable();

    std::unique_ptr<Ui::CameraChooser> ui;
    bool shownOnce = false;
};

#include "CameraChooser.h"

#include "DeviceProfile.h"
#include "GlobalTables.h"
#include "ui_CameraChooser.h"

#include <QDesktopServices>
#include <QLocale>
#include <QUrl>

namespace {
// Fixed notation with the C locale's decimal point, whatever the user's locale.
QString chooserNumber(float value, int decimals)
{
    return QLocale::c().toString(double(value), 'f', decimals);
}
} // namespace

CameraChooser::CameraChooser(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::CameraChooser>())
{
    ui->setupUi(this);
}

CameraChooser::~CameraChooser() = default;

void CameraChooser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (shownOnce)
        return;
    shownOnce = true;
    if (device) {
        ui->sbWidth->setValue(int(device->Width));
        ui->sbHeight->setValue(int(device->Height));
    }
}

void CameraChooser::on_sbWidth_valueChanged(int)
{
    updateTable();
}

void CameraChooser::on_sbHeight_valueChanged(int)
{
    updateTable();
}

void CameraChooser::on_twTable_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    const int index = ui->twTable->indexOfTopLevelItem(item);
    if (index >= 0 && index < int(CameraModels.size()))
        QDesktopServices::openUrl(QUrl(CameraModels[size_t(index)].productPage, QUrl::TolerantMode));
}

void CameraChooser::updateTable()
{
    const float w = float(ui->sbWidth->value());
    const float h = float(ui->sbHeight->value());
    const float a = w / h;
    ui->lblPageSize->setText(tr("(%1\" x %2\") - Aspect ratio: %3")
                                 .arg(chooserNumber(w / 25.4f, 1), chooserNumber(h / 25.4f, 1), chooserNumber(a, 3)));
    ui->twTable->clear();
    for (const CameraModel &model : CameraModels) {
        const float e = model.aspect;
        float seenWidth, seenHeight;
        if (a > e) {
            seenHeight = w / e;
            seenWidth = e * seenHeight;
        } else {
            seenWidth = e * h;
            seenHeight = seenWidth / e;
        }
        const float mount = seenWidth / model.viewFactor;
        auto *item = new QTreeWidgetItem(ui->twTable);
        item->setText(0, model.label);
        item->setText(1, chooserNumber(e, 3));
        item->setText(2, QStringLiteral("%1 mm x %2 mm").arg(chooserNumber(seenWidth, 0), chooserNumber(seenHeight, 0)));
        item->setText(3, QStringLiteral("%1 mm / %2\"").arg(chooserNumber(mount, 0), chooserNumber(mount / 25.4f, 2)));
    }
    for (int column = 0; column < 3; ++column) {
        ui->twTable->resizeColumnToContents(column);
        ui->twTable->setColumnWidth(column, ui->twTable->columnWidth(column) + 15);
    }
}

#include "CameraChooser.h"

#include "DeviceProfile.h"
#include "ui_CameraChooser.h"

#include <QDesktopServices>
#include <QLocale>
#include <QUrl>

const CameraModelInfo CameraChooser::cameraModels[10] = {
    {QStringLiteral("Quillo-1"), 4.0f / 3.0f, 1.04f, QStringLiteral("https://shop.zentrel.example/cameras/quillo-1")},
    {QStringLiteral("Quillo-2"), 4.0f / 3.0f, 1.42f, QStringLiteral("https://shop.zentrel.example/cameras/quillo-2")},
    {QStringLiteral("Quillo-3"), 4.0f / 3.0f, 1.52f, QStringLiteral("https://shop.zentrel.example/cameras/quillo-3")},
    {QStringLiteral("Quillo-4"), 4.0f / 3.0f, 1.8f, QStringLiteral("https://shop.zentrel.example/cameras/quillo-4")},
    {QStringLiteral("Quillo-5"), 4.0f / 3.0f, 2.4f, QStringLiteral("https://shop.zentrel.example/cameras/quillo-5")},
    {QStringLiteral("Quillo-6"), 4.0f / 3.0f, 0.825f, QStringLiteral("https://shop.zentrel.example/cameras/quillo-6")},
    {QStringLiteral("Quillo-7"), 16.0f / 9.0f, 1.5f, QStringLiteral("https://shop.zentrel.example/cameras/quillo-7")},
    {QStringLiteral("Quillo-8"), 16.0f / 9.0f, 2.4f, QStringLiteral("https://shop.zentrel.example/cameras/quillo-8")},
    {QStringLiteral("Quillo-9"), 4.0f / 3.0f, 1.2f, QStringLiteral("https://shop.zentrel.example/cameras/quillo-9")},
    {QStringLiteral("Quillo-10"), 4.0f / 3.0f, 2.1f, QStringLiteral("https://shop.zentrel.example/cameras/quillo-10")},
};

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
    if (index >= 0 && index < 10)
        QDesktopServices::openUrl(QUrl(cameraModels[index].productUrl, QUrl::TolerantMode));
}

void CameraChooser::updateTable()
{
    const float w = float(ui->sbWidth->value());
    const float h = float(ui->sbHeight->value());
    const float a = w / h;
    ui->lblPageSize->setText(tr("(%1\" x %2\") - Aspect ratio: %3")
                                 .arg(chooserNumber(w / 25.4f, 1), chooserNumber(h / 25.4f, 1), chooserNumber(a, 3)));
    ui->twTable->clear();
    for (const CameraModelInfo &model : cameraModels) {
        const float e = model.aspect;
        float seenWidth, seenHeight;
        if (a > e) {
            seenHeight = w / e;
            seenWidth = e * seenHeight;
        } else {
            seenWidth = e * h;
            seenHeight = seenWidth / e;
        }
        const float mount = seenWidth / model.throwRatio;
        auto *item = new QTreeWidgetItem(ui->twTable);
        item->setText(0, model.name);
        item->setText(1, chooserNumber(e, 3));
        item->setText(2, QStringLiteral("%1 mm x %2 mm").arg(chooserNumber(seenWidth, 0), chooserNumber(seenHeight, 0)));
        item->setText(3, QStringLiteral("%1 mm / %2\"").arg(chooserNumber(mount, 0), chooserNumber(mount / 25.4f, 2)));
    }
    for (int column = 0; column < 3; ++column) {
        ui->twTable->resizeColumnToContents(column);
        ui->twTable->setColumnWidth(column, ui->twTable->columnWidth(column) + 15);
    }
}

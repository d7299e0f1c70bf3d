/*
 * Shows one picture of the machine on three buttons, unturned and turned each way, and keeps the
 * choice in rotation. The caller sets rotation, mirrorX and mirrorY before the dialog is shown,
 * because showEvent reads them, and a click goes through choose. The free functions work without
 * the dialog: they turn the two mirror flags into a corner number and such a number back into a
 * selector position.
 */
#include "PortraitToLandscapeChooser.h"
#include "ui_PortraitToLandscapeChooser.h"

#include <QPixmap>
#include <QTransform>

int portraitCornerIndex(bool mirrorX, bool mirrorY)
{
    // No flag gives 0 (left-bottom), mirrorY alone 1 (left-top), both 3 (right-top); mirrorX alone
    // shares 0 with left-bottom.
    if (mirrorX)
        return mirrorY ? 3 : 0;
    return mirrorY ? 1 : 0;
}

int portraitStoredOrigin(bool mirrorX, bool mirrorY)
{
    // Right-bottom turns like left-bottom but is remembered as 2, a number no stored profile
    // holds otherwise, so unchecking the swap gives it back instead of left-bottom.
    if (mirrorX && !mirrorY)
        return 2;
    return portraitCornerIndex(mirrorX, mirrorY);
}

void portraitCornerOf(int index, int &horizontal, int &vertical)
{
    // 2 lands on right-top together with 3, and 0 or an unknown number on left-bottom.
    switch (index) {
    case 1:
        horizontal = 0, vertical = 0;
        break;
    case 2:
    case 3:
        horizontal = 2, vertical = 0;
        break;
    default:
        horizontal = 0, vertical = 2;
        break;
    }
}

void portraitOriginOf(int stored, int &horizontal, int &vertical)
{
    // With mirrorX alone 2 was stored, which must come back as right-bottom (2, 2);
    // portraitCornerOf(2) would give right-top.
    if (stored == 2)
        horizontal = 2, vertical = 2;
    else
        portraitCornerOf(stored, horizontal, vertical);
}

PortraitToLandscapeChooser::PortraitToLandscapeChooser(QWidget *parent)
    : QDialog(parent), ui(new Ui_PortraitToLandscapeChooser)
{
    ui->setupUi(this);
}

PortraitToLandscapeChooser::~PortraitToLandscapeChooser()
{
    delete ui;
}

void PortraitToLandscapeChooser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QPixmap picture(QStringLiteral(":/res/graphics/PortraitOrientation.png"));
    if (!picture.isNull()) {
        // Mirrored before the turns below, so the turned pictures carry the mirrored origin with
        // them.
        const QPixmap portrait = picture.transformed(QTransform::fromScale(mirrorX ? -1 : 1, mirrorY ? -1 : 1));
        const auto dress = [](QPushButton *button, const QPixmap &pm) {
            // On a second show the text is already empty, and the test keeps the tool tip from
            // being wiped.
            if (!button->text().isEmpty())
                button->setToolTip(button->text());
            button->setText(QString());
            button->setIcon(QIcon(pm));
            button->setIconSize(pm.size());
        };
        dress(ui->pbOrig, portrait);
        dress(ui->pbCW, portrait.transformed(QTransform().rotate(90)));
        dress(ui->pbCCW, portrait.transformed(QTransform().rotate(-90)));
    }
    ui->pbCCW->setChecked(rotation == -1);
    ui->pbCW->setChecked(rotation == 1);
    ui->pbOrig->setChecked(rotation != -1 && rotation != 1);
}

void PortraitToLandscapeChooser::on_buttonBox_accepted()
{
}

void PortraitToLandscapeChooser::choose(int newRotation)
{
    rotation = newRotation;
    ui->pbOrig->setChecked(newRotation == 0);
    ui->pbCW->setChecked(newRotation == 1);
    ui->pbCCW->setChecked(newRotation == -1);
}

// A click on the chosen button keeps it chosen.
void PortraitToLandscapeChooser::on_pbOrig_clicked(bool checked)
{
    // Qt has toggled the button before this arrives, so false means the chosen one was just
    // unchecked. setChecked sends no clicked signal, so this does not call itself.
    if (checked)
        choose(0);
    else
        ui->pbOrig->setChecked(true);
}

void PortraitToLandscapeChooser::on_pbCW_clicked(bool checked)
{
    if (checked)
        choose(1);
    else
        ui->pbCW->setChecked(true);
}

void PortraitToLandscapeChooser::on_pbCCW_clicked(bool checked)
{
    if (checked)
        choose(-1);
    else
        ui->pbCCW->setChecked(true);
}

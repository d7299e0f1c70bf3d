#include "KivlaserChooserDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KivlaserChooserDialog::KivlaserChooserDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KivlaserChooserDialog"));
    setWindowTitle(tr("Kivlaser Quick Setup"));
    resize(597, 216);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setText(QStringLiteral("<p style=\"font-size:10pt\">%1</p><p style=\"font-size:10pt\">%2</p><p style=\"font-size:10pt\">%3</p>")
                       .arg(tr("Welcome to Zentrel!"),
                            tr("Since this appears to be your first time here, let's get your machine configured."),
                            tr("Please press the button that corresponds to the type of Kivlaser you have:")));
    layout->addWidget(label);
    auto *row = new QHBoxLayout;
    const struct
    {
        const char *name;
        QString text;
    } buttons[] = {
        {"pbKivlaser2", tr("Kivlaser 2")},
        {"pbKivlaserA4", tr("Kivlaser 1 - A4")},
        {"pbKivlaserA3", tr("Kivlaser 1 - A3")},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(b.text, this);
        button->setObjectName(QLatin1String(b.name));
        button->setMinimumHeight(60);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #dcdcdc);"
            " border: 1px solid grey; border-radius: 4px; }"
            "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #bcdcff); }"
            "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #bcdcff, stop:1 white); }"));
        row->addWidget(button);
    }
    layout->addLayout(row);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Horizontal, this);
    box->setObjectName(QStringLiteral("buttonBox"));
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    QMetaObject::connectSlotsByName(this);
}

void KivlaserChooserDialog::choose(const char *deviceType)
{
    m_chosen = QLatin1String(deviceType);
    accept();
}

void KivlaserChooserDialog::on_pbKivlaser2_clicked()
{
    choose("Kivlaser 2 / Core");
}

void KivlaserChooserDialog::on_pbKivlaserA4_clicked()
{
    choose("Kivlaser 1 A4");
}

void KivlaserChooserDialog::on_pbKivlaserA3_clicked()
{
    choose("Kivlaser 1 A3");
}

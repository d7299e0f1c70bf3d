#include "Kivlaser2TestFire.h"

#include "DeviceProfile.h"
#include "Protocol.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The plain macro editor: a label line and the G-code lines.
bool editKivlaserMacro(QWidget *parent, QString &label, QString &content)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(Kivlaser2TestFire::tr("Edit macro"));
    auto *layout = new QFormLayout(&dialog);
    auto *name = new QLineEdit(label, &dialog);
    name->setObjectName(QStringLiteral("leLabel"));
    auto *text = new QPlainTextEdit(content, &dialog);
    text->setObjectName(QStringLiteral("teContent"));
    layout->addRow(Kivlaser2TestFire::tr("Label"), name);
    layout->addRow(Kivlaser2TestFire::tr("G-code"), text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    label = name->text();
    content = text->toPlainText();
    return true;
}

} // namespace

QString Kivlaser2TestFire::macroName(int index)
{
    return QStringLiteral("Macro") + QChar(QLatin1Char(char('A' + index)));
}

Kivlaser2TestFire::Kivlaser2TestFire(QWidget *parent) : QDialog(parent), editMacroText(&editKivlaserMacro)
{
    setObjectName(QStringLiteral("Kivlaser2TestFire"));
    setWindowTitle(tr("Dialog"));
    resize(324, 295);
    auto *layout = new QVBoxLayout(this);
    m_fire = new QPushButton(tr("Laser off"), this);
    m_fire->setObjectName(QStringLiteral("pbFireLaser"));
    m_fire->setCheckable(true);
    layout->addWidget(m_fire);
    auto *powerRow = new QHBoxLayout;
    auto *label = new QLabel(tr("Power"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_power = new QDoubleSpinBox(this);
    m_power->setObjectName(QStringLiteral("sbLaserValue"));
    m_power->setDecimals(2);
    m_power->setRange(0.0, 100.0);
    m_power->setSingleStep(0.01);
    m_power->setValue(0.0);
    powerRow->addWidget(label);
    powerRow->addWidget(m_power);
    layout->addLayout(powerRow);
    auto *grid = new QGridLayout;
    for (int i = 0; i < MacroCount; ++i) {
        m_macros[i] = new QPushButton(tr("Macro"), this);
        m_macros[i]->setObjectName(QStringLiteral("pb") + macroName(i));
        m_macros[i]->setContextMenuPolicy(Qt::CustomContextMenu);
        // A, B, C; D, E, F; G alone in the middle.
        grid->addWidget(m_macros[i], i / 3, i == 6 ? 1 : i % 3);
    }
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    QMetaObject::connectSlotsByName(this);
}

Kivlaser2TestFire::~Kivlaser2TestFire()
{
    // Closed in any way: the laser must not stay on.
    fireLaser(0.0f);
}

void Kivlaser2TestFire::fireLaser(float power)
{
    if (m_protocol == nullptr)
        return;
    QByteArray command = "fire ";
    command += power == 0.0f ? QByteArray("off") : QString::number(double(power), 'g', 6).toLatin1();
    command += '\n';
    m_protocol->SendRawCommand(command, false);
}

void Kivlaser2TestFire::on_pbFireLaser_clicked(bool checked)
{
    if (checked) {
        m_fire->setText(tr("Laser FIRING"));
        fireLaser(float(m_power->value()));
    } else {
        m_fire->setText(tr("Laser off"));
        fireLaser(0.0f);
    }
}

void Kivlaser2TestFire::on_sbLaserValue_valueChanged(double arg1)
{
    if (m_fire->isChecked())
        fireLaser(float(arg1));
}

QString Kivlaser2TestFire::setting(const QString &name, const char *suffix, bool &found) const
{
    found = false;
    if (m_device == nullptr)
        return {};
    const QJsonValue value = m_device->Settings.value(name + QLatin1String(suffix));
    found = value.isString();
    return value.toString();
}

void Kivlaser2TestFire::refreshMacroButtons()
{
    for (int i = 0; i < MacroCount; ++i) {
        bool found = false;
        const QString label = setting(macroName(i), "_Label", found);
        m_macros[i]->setText(found ? label : macroName(i));
    }
}

void Kivlaser2TestFire::runMacro(const QString &name)
{
    bool found = false;
    const QString content = setting(name, "_Content", found);
    if (content.isEmpty() || m_protocol == nullptr || m_protocol->IsBusy() || !m_protocol->IsConnected())
        return;
    m_protocol->SendJob(content.toLatin1(), 0, true);
}

void Kivlaser2TestFire::editMacro(const QString &name)
{
    bool found = false;
    QString label = name;
    QString content;
    const QString storedLabel = setting(name, "_Label", found);
    if (found)
        label = storedLabel;
    const QString storedContent = setting(name, "_Content", found);
    if (found)
        content = storedContent;
    QString editedLabel = label;
    QString editedContent = content;
    if (!editMacroText || !editMacroText(this, editedLabel, editedContent))
        return;
    if (!editedLabel.isEmpty())
        label = editedLabel;
    if (!editedContent.endsWith(QLatin1Char('\n')))
        editedContent += QLatin1Char('\n');
    if (m_device != nullptr) {
        m_device->SetString((name + QLatin1String("_Label")).toLatin1().constData(), label);
        m_device->SetString((name + QLatin1String("_Content")).toLatin1().constData(), editedContent);
    }
    refreshMacroButtons();
}

void Kivlaser2TestFire::showEvent(QShowEvent *event)
{
    refreshMacroButtons();
    QDialog::showEvent(event);
}

void Kivlaser2TestFire::on_pbMacroA_clicked() { runMacro(macroName(0)); }
void Kivlaser2TestFire::on_pbMacroB_clicked() { runMacro(macroName(1)); }
void Kivlaser2TestFire::on_pbMacroC_clicked() { runMacro(macroName(2)); }
void Kivlaser2TestFire::on_pbMacroD_clicked() { runMacro(macroName(3)); }
void Kivlaser2TestFire::on_pbMacroE_clicked() { runMacro(macroName(4)); }
void Kivlaser2TestFire::on_pbMacroF_clicked() { runMacro(macroName(5)); }
void Kivlaser2TestFire::on_pbMacroG_clicked() { runMacro(macroName(6)); }
void Kivlaser2TestFire::on_pbMacroA_customContextMenuRequested(const QPoint &) { editMacro(macroName(0)); }
void Kivlaser2TestFire::on_pbMacroB_customContextMenuRequested(const QPoint &) { editMacro(macroName(1)); }
void Kivlaser2TestFire::on_pbMacroC_customContextMenuRequested(const QPoint &) { editMacro(macroName(2)); }
void Kivlaser2TestFire::on_pbMacroD_customContextMenuRequested(const QPoint &) { editMacro(macroName(3)); }
void Kivlaser2TestFire::on_pbMacroE_customContextMenuRequested(const QPoint &) { editMacro(macroName(4)); }
void Kivlaser2TestFire::on_pbMacroF_customContextMenuRequested(const QPoint &) { editMacro(macroName(5)); }
void Kivlaser2TestFire::on_pbMacroG_customContextMenuRequested(const QPoint &) { editMacro(macroName(6)); }

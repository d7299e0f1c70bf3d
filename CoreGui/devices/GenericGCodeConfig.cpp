#include "GenericGCodeConfig.h"
#include "ui_GenericGCodeConfig.h"

#include "DeviceProfile.h"
#include "GCodeBlock.h"
#include "GCodeProfiles.h"
#include "MessageBoxes.h"
#include "Protocol.h"

#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>

#include <memory>

namespace {

const QString validCommentChars = QStringLiteral(";()!@#%^&");

} // namespace

void BlockEdit::focusInEvent(QFocusEvent *event)
{
    if (toPlainText().isEmpty())
        setPlainText(placeholderText());
    QPlainTextEdit::focusInEvent(event);
}

void BlockEdit::focusOutEvent(QFocusEvent *event)
{
    if (toPlainText() == placeholderText())
        clear();
    QPlainTextEdit::focusOutEvent(event);
}

GenericGCodeConfig::GenericGCodeConfig(QWidget *parent) : QWidget(parent), ui(new Ui_GenericGCodeConfig)
{
    ui->setupUi(this);
    checkTimer.setSingleShot(false);
}

GenericGCodeConfig::~GenericGCodeConfig()
{
    clearBlocks();
    delete ui;
}

void GenericGCodeConfig::load()
{
    if (!protocol)
        return;
    {
        const QSignalBlocker block(ui->cmbFlavor);
        for (int i = 1; i <= 6; ++i)
            ui->cmbFlavor->addItem(protocol->FlavorTitle(i), i);
        ui->cmbFlavor->setCurrentIndex(protocol->GCodeFlavor() - 1);
    }
    ui->cmbDwellUnits->addItem(tr("seconds"));
    ui->cmbDwellUnits->addItem(tr("milliseconds"));
    auto readBool = [this](const char *key) {
        bool value = false;
        if (device && !device->GetBool(key, value))
            value = false;
        return value;
    };
    ui->cmbDwellUnits->setCurrentIndex(readBool("DwellIsMilliseconds") ? 1 : 0);
    ui->cbVarLaserPower->setChecked(readBool("VariableLaserPower"));
    ui->cbToolStateAuto->setChecked(readBool("ToolStateIsAutomatic"));
    ui->cbEnableQPulse->setChecked(readBool("EnableQPulse"));
    QString comment = QStringLiteral(";");
    if (device && !device->GetString("CommentChars", comment))
        comment = QStringLiteral(";");
    ui->txtCommentChars->setText(comment.left(2));
    ui->cbSuppressComments->setChecked(readBool("SuppressComments"));
    on_cbSuppressComments_clicked();
    flavor = protocol->GCodeFlavor();
    customBlocks = protocol->UserBlocks();
    rebuildBlocks();
    connect(&checkTimer, &QTimer::timeout, this, &GenericGCodeConfig::onGenericCheckTimer);
}

void GenericGCodeConfig::store()
{
    if (!protocol || !protocol->HasGenericGCodeConfig())
        return;
    QVariantMap texts;
    for (auto it = editors.constBegin(); it != editors.constEnd(); ++it) {
        const QString text = it.value()->toPlainText();
        if (!text.isEmpty())
            texts.insert(it.key(), text);
    }
    protocol->SetBlocks(texts);
    if (!device)
        return;
    const int selected = ui->cmbFlavor->currentIndex();
    device->SetString("GCodeFlavor",
                      selected >= 0 ? protocol->FlavorName(ui->cmbFlavor->itemData(selected).toInt()) : QString());
    device->SetBool("DwellIsMilliseconds", ui->cmbDwellUnits->currentIndex() == 1);
    device->SetBool("VariableLaserPower", ui->cbVarLaserPower->isChecked());
    device->SetBool("ToolStateIsAutomatic", ui->cbToolStateAuto->isChecked());
    device->SetBool("EnableQPulse", ui->cbEnableQPulse->isChecked());
    device->SetString("CommentChars", ui->txtCommentChars->text().left(2));
    device->SetBool("SuppressComments", ui->cbSuppressComments->isChecked());
}

void GenericGCodeConfig::on_cmbFlavor_currentIndexChanged(int index)
{
    QStringList titles;
    for (auto it = editors.constBegin(); it != editors.constEnd(); ++it) {
        if (!it.value()->toPlainText().isEmpty())
            titles.append(checker.blockInfo.value(it.key()).first);
    }
    const int chosen = ui->cmbFlavor->itemData(index).toInt();
    if (!titles.isEmpty()) {
        QString text = tr("The following blocks have changes.\nWhat would you like to do?\n\n");
        for (const QString &title : qAsConst(titles))
            text += title + QLatin1Char('\n');
        const int answer = ShowWarningChoice(QStringLiteral("Overwrite GCode Blocks?"), text, tr("Overwrite"),
                                             tr("Keep"), tr("Abort"), 1, this);
        if (answer != 0 && answer != 1) {
            const QSignalBlocker block(ui->cmbFlavor);
            ui->cmbFlavor->setCurrentIndex(flavor - 1);
            return;
        }
        if (answer == 0)
            customBlocks.clear();
    }
    flavor = chosen;
    rebuildBlocks();
}

void GenericGCodeConfig::on_txtCommentChars_textEdited(const QString &arg1)
{
    QString kept;
    for (const QChar c : arg1) {
        if (validCommentChars.contains(c))
            kept.append(c);
    }
    ui->txtCommentChars->setText(kept);
    on_cbSuppressComments_clicked();
}

void GenericGCodeConfig::on_cbSuppressComments_clicked()
{
    const QString text = ui->txtCommentChars->text();
    const QChar open = text.size() > 0 ? text.at(0) : QChar();
    const QChar close = text.size() > 1 ? text.at(1) : QChar();
    checker.SetSyntaxOptions(open, close, ui->cbSuppressComments->isChecked());
    for (BlockEdit *editor : qAsConst(editors))
        checkBlock(editor);
}

void GenericGCodeConfig::makeSampleValues()
{
    sampleValues = MakeGCodeValues();
    const float probe = protocol ? protocol->ZProbeOffset() : 0.0f;
    const float values[GCodeVar::Count] = {10, 20, 40, 30, probe, probe, probe, 50, 50, 60, 3, 0, 1000, 600};
    for (int i = 0; i < GCodeVar::Count; ++i) {
        sampleValues[i].value = values[i];
        sampleValues[i].set = true;
    }
}

void GenericGCodeConfig::rebuildBlocks()
{
    GCodeBlocks set;
    {
        GCodeProfiles profiles(&set);
        profiles.flavour = flavor;
        profiles.userBlocks = customBlocks;
        profiles.LoadDefaults();
        profiles.ApplyFlavor(false);
    }
    const QMap<QString, QPair<QString, QString>> titles = set.blockInfo;
    QStringList order = set.blockNames;
    makeSampleValues();
    if (order.size() < titles.size()) {
        for (auto it = titles.constBegin(); it != titles.constEnd(); ++it)
            if (!order.contains(it.key()))
                order.append(it.key());
    }
    pendingEditor = nullptr;
    clearBlocks();
    bool first = true;
    for (const QString &name : qAsConst(order)) {
        GCodeBlock block;
        if (!set.Block(name, block) || !titles.contains(name))
            continue;
        if (!first) {
            auto *line = new QFrame(ui->scrollGenericBase);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            ui->genericBlockLayout->addWidget(line);
            separators.append(line);
        }
        first = false;
        addBlockEditor(name, block, titles.value(name).first, titles.value(name).second);
        checkBlock(editors.value(name));
    }
    closingSpacer = new QSpacerItem(0, 0, QSizePolicy::Ignored, QSizePolicy::Expanding);
    ui->genericBlockLayout->addItem(closingSpacer);
}

void GenericGCodeConfig::clearBlocks()
{
    pendingEditor = nullptr;
    qDeleteAll(editors);
    qDeleteAll(titleLabels);
    qDeleteAll(separators);
    qDeleteAll(exampleLabels);
    qDeleteAll(errorLabels);
    editors.clear();
    editorNames.clear();
    titleLabels.clear();
    separators.clear();
    exampleLabels.clear();
    errorLabels.clear();
    if (closingSpacer) {
        ui->genericBlockLayout->removeItem(closingSpacer);
        delete closingSpacer;
        closingSpacer = nullptr;
    }
}

void GenericGCodeConfig::addBlockEditor(const QString &name, const GCodeBlock &block, const QString &title,
                                        const QString &description)
{
    QWidget *base = ui->scrollGenericBase;
    auto *titleLabel = new QLabel(QStringLiteral("<b>") + title + QStringLiteral("</b>"), base);
    QFont font = titleLabel->font();
    font.setPointSize(int(font.pointSizeF() * 1.2));
    titleLabel->setFont(font);
    titleLabel->setToolTip(description);
    ui->genericBlockLayout->addWidget(titleLabel);
    titleLabels.append(titleLabel);

    auto *editor = new BlockEdit(base);
    editor->setFocusPolicy(Qt::StrongFocus);
    editor->setToolTip(description);
    editor->setPlaceholderText(block.defaultText);
    if (block.text != block.defaultText)
        editor->setPlainText(block.text);
    ui->genericBlockLayout->addWidget(editor);
    editors.insert(name, editor);
    editorNames.insert(editor, name);

    auto *example = new QLabel(base);
    example->hide();
    ui->genericBlockLayout->addWidget(example);
    exampleLabels.insert(name, example);
    auto *error = new QLabel(base);
    error->setStyleSheet(QStringLiteral("QLabel { color : red; }"));
    error->hide();
    ui->genericBlockLayout->addWidget(error);
    errorLabels.insert(name, error);

    connect(editor, &QPlainTextEdit::textChanged, this, &GenericGCodeConfig::onGenericBlockChanged);
}

void GenericGCodeConfig::fitHeight(BlockEdit *editor)
{
    QString text = editor->toPlainText();
    if (text.isEmpty())
        text = editor->placeholderText();
    editor->setFixedHeight(editor->fontMetrics().lineSpacing() * (text.count(QLatin1Char('\n')) + 2));
}

void GenericGCodeConfig::checkBlock(BlockEdit *editor)
{
    const auto nameIt = editorNames.constFind(editor);
    if (nameIt == editorNames.constEnd())
        return;
    QLabel *example = exampleLabels.value(nameIt.value());
    QLabel *error = errorLabels.value(nameIt.value());
    if (!example || !error)
        return;
    QString text = editor->toPlainText();
    if (text.isEmpty())
        text = editor->placeholderText();
    fitHeight(editor);
    GCodeBlock block = checker.Parse(text);
    if (!block.valid) {
        error->setText(block.error);
        error->show();
        example->hide();
        return;
    }
    error->hide();
    if (text.isEmpty()) {
        example->hide();
        return;
    }
    QByteArray bytes = tr("<b>Example:</b><br/> ").toUtf8();
    GCodeValues values = sampleValues;
    QByteArray expansion;
    checker.Expand(block, expansion, values, true);
    bytes += expansion;
    QString shown = QString::fromUtf8(bytes);
    shown.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    example->setText(shown);
    example->show();
}

void GenericGCodeConfig::onGenericBlockChanged()
{
    checkTimer.start(400);
    pendingEditor = static_cast<BlockEdit *>(sender());
    fitHeight(pendingEditor);
}

void GenericGCodeConfig::onGenericCheckTimer()
{
    checkTimer.stop();
    if (!pendingEditor)
        return;
    checkBlock(pendingEditor);
    pendingEditor = nullptr;
}

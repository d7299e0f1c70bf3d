/*
 * Builds a form that asks for a preset name and a choice of image fields, and keeps Save enabled
 * only while the input is acceptable. The constructor makes the widgets by hand and fills two
 * group boxes from a table, recording each check box in the checks map by its field. Every edit of
 * the name or a box leads to validate(), which sets the message and the Save button together. A
 * caller runs setup() before showing the dialog and reads presetName and selectedFields after it
 * was accepted.
 */
#include "SaveImagePresetDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Plain pointers to the widgets the other methods need. The widgets are children of the dialog or
// of its group boxes, so Qt deletes them; deleting this struct frees the pointers alone.
struct SaveImagePresetDialog::Ui
{
    QLineEdit *txtName = nullptr;
    QLabel *label_2 = nullptr;
    QGroupBox *gridGroupBox1 = nullptr;
    QGroupBox *gridGroupBox2 = nullptr;
    QPushButton *pbAll = nullptr;
    QPushButton *pbNone = nullptr;
    QPushButton *pbInvert = nullptr;
    QLabel *txtWarning = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

namespace {

struct PresetFieldRow
{
    SaveImagePresetDialog::ImagePresetField field;
    const char *box;
    const char *text;
    bool layer;   // "Layer Settings" or "Image Settings"
};

// One row per check box, in the order shown inside each group. The macro marks a text for
// translation without translating it, so the constructor still passes it through tr(); the context
// written here must stay the class name, or tr() won't find the translation. A new field needs an
// enum value and a row here.
const PresetFieldRow presetFieldRows[] = {
    {SaveImagePresetDialog::ImgMode, "cbImgMode", QT_TRANSLATE_NOOP("SaveImagePresetDialog", "Image Mode"), true},
    {SaveImagePresetDialog::Negative, "cbNegative", QT_TRANSLATE_NOOP("SaveImagePresetDialog", "Negative Image"), true},
    {SaveImagePresetDialog::HalftoneCells, "cbHalftoneCells", QT_TRANSLATE_NOOP("SaveImagePresetDialog", "Cells per inch"), true},
    {SaveImagePresetDialog::HalftoneAngle, "cbHalftoneAngle", QT_TRANSLATE_NOOP("SaveImagePresetDialog", "Halftone angle"), true},
    {SaveImagePresetDialog::ImgInterval, "cbImgInterval", QT_TRANSLATE_NOOP("SaveImagePresetDialog", "Line Interval / DPI"), true},
    {SaveImagePresetDialog::Contrast, "cbContrast", QT_TRANSLATE_NOOP("SaveImagePresetDialog", "Contrast"), false},
    {SaveImagePresetDialog::EnhanceRadius, "cbEnhanceRadius", QT_TRANSLATE_NOOP("SaveImagePresetDialog", "Enhance Radius"), false},
    {SaveImagePresetDialog::Brightness, "cbBrightness", QT_TRANSLATE_NOOP("SaveImagePresetDialog", "Brightness"), false},
    {SaveImagePresetDialog::EnhanceAmount, "cbEnhanceAmount", QT_TRANSLATE_NOOP("SaveImagePresetDialog", "Enhance Amount"), false},
    {SaveImagePresetDialog::Gamma, "cbGamma", QT_TRANSLATE_NOOP("SaveImagePresetDialog", "Gamma"), false},
};

const char *const presetWarningBlack = "QLabel {  color : black; font-size: 12px; }";
const char *const presetWarningRed = "QLabel {  color : red; font-size: 12px; }";

} // namespace

SaveImagePresetDialog::SaveImagePresetDialog(QWidget *parent) : QDialog(parent), ui(new Ui)
{
    // The name matters: connectSlotsByName() also looks at the dialog itself, and
    // on_SaveImagePresetDialog_accepted is matched through it. The same holds for txtName, pbAll,
    // pbNone and pbInvert, so renaming one silently cuts its slot off.
    setObjectName(QStringLiteral("SaveImagePresetDialog"));
    setWindowTitle(tr("Save Image Preset"));
    auto *layout = new QVBoxLayout(this);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Preset Name"), this));
    ui->txtName = new QLineEdit(this);
    ui->txtName->setObjectName(QStringLiteral("txtName"));
    nameRow->addWidget(ui->txtName);
    layout->addLayout(nameRow);

    ui->label_2 = new QLabel(tr("Please check the items that you would like to be included in your preset. "
                                "Any items not selected will remain the current value when this preset is loaded."),
                             this);
    ui->label_2->setObjectName(QStringLiteral("label_2"));
    ui->label_2->setWordWrap(true);
    layout->addWidget(ui->label_2);

    auto *groups = new QHBoxLayout;
    ui->gridGroupBox1 = new QGroupBox(tr("Layer Settings"), this);
    ui->gridGroupBox1->setObjectName(QStringLiteral("gridGroupBox1"));
    ui->gridGroupBox2 = new QGroupBox(tr("Image Settings"), this);
    ui->gridGroupBox2->setObjectName(QStringLiteral("gridGroupBox2"));
    auto *grid1 = new QGridLayout(ui->gridGroupBox1);
    auto *grid2 = new QGridLayout(ui->gridGroupBox2);
    groups->addWidget(ui->gridGroupBox1);
    groups->addWidget(ui->gridGroupBox2);
    layout->addLayout(groups);

    auto *modify = new QHBoxLayout;
    modify->addWidget(new QLabel(tr("Modify Field Selection"), this));
    ui->pbAll = new QPushButton(tr("All"), this);
    ui->pbAll->setObjectName(QStringLiteral("pbAll"));
    ui->pbNone = new QPushButton(tr("None"), this);
    ui->pbNone->setObjectName(QStringLiteral("pbNone"));
    ui->pbInvert = new QPushButton(tr("Invert"), this);
    ui->pbInvert->setObjectName(QStringLiteral("pbInvert"));
    modify->addWidget(ui->pbAll);
    modify->addWidget(ui->pbNone);
    modify->addWidget(ui->pbInvert);
    layout->addLayout(modify);

    // Placeholder text that stays until the first validate(), which setup() runs. The constructor
    // itself doesn't validate.
    ui->txtWarning = new QLabel(tr("Warning Status"), this);
    ui->txtWarning->setObjectName(QStringLiteral("txtWarning"));
    ui->txtWarning->setWordWrap(true);
    ui->txtWarning->setAlignment(Qt::AlignCenter);
    ui->txtWarning->setMinimumHeight(28);
    layout->addWidget(ui->txtWarning);

    ui->buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    ui->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(ui->buttonBox);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Each group counts its own rows, and only the chosen counter advances: ImgInterval lands in
    // row 4 of the left grid, and Contrast, next in the table, in row 0 of the right one.
    int layerRow = 0, imageRow = 0;
    for (const PresetFieldRow &row : presetFieldRows) {
        QGroupBox *group = row.layer ? ui->gridGroupBox1 : ui->gridGroupBox2;
        auto *box = new QCheckBox(tr(row.text), group);
        box->setObjectName(QString::fromLatin1(row.box));
        (row.layer ? grid1 : grid2)->addWidget(box, row.layer ? layerRow++ : imageRow++, 0);
        checks.insert(row.field, box);
        connect(box, &QCheckBox::toggled, this, &SaveImagePresetDialog::on_checkbox_toggled);
    }
    // Has to come after all the children exist and have their object names, since it searches them
    // once, now.
    QMetaObject::connectSlotsByName(this);
}

SaveImagePresetDialog::~SaveImagePresetDialog()
{
    delete ui;
}

// Discards any earlier state, then ticks the given fields and judges the result once at the end.
// An empty name leaves the name box empty, and a field listed twice has no further effect.
void SaveImagePresetDialog::setup(const QString &name, const QList<ImagePresetField> &fields,
                                  const QStringList &builtInNames, const QStringList &userNames)
{
    // Every changed box and the name text send a signal that ends in validate(). Holding it back
    // avoids judging a half-filled form, or one checked against the previous lists of names.
    suppressValidation = true;
    reset();
    builtInPresetNames = builtInNames;
    userPresetNames = userNames;
    if (!name.isEmpty())
        ui->txtName->setText(name);
    for (ImagePresetField f : fields) {
        if (QCheckBox *box = checks.value(f))
            box->setChecked(true);
    }
    suppressValidation = false;
    validate();
}

// Also empties the results, so after setup() and a cancel presetName and selectedFields are both
// empty rather than left from an earlier run.
void SaveImagePresetDialog::reset()
{
    presetName.clear();
    selectedFields.clear();
    ui->txtName->clear();
    setAllChecked(false);
}

// A QMap's keys come sorted, so the fields are in the order of their enum numbers, whatever the
// order of the table.
QList<SaveImagePresetDialog::ImagePresetField> SaveImagePresetDialog::allFields() const
{
    return checks.keys();
}

void SaveImagePresetDialog::on_checkbox_toggled(bool)
{
    validate();
}

void SaveImagePresetDialog::on_txtName_textChanged(const QString &)
{
    validate();
}

void SaveImagePresetDialog::on_pbAll_clicked()
{
    setAllChecked(true);
}

void SaveImagePresetDialog::on_pbNone_clicked()
{
    setAllChecked(false);
}

void SaveImagePresetDialog::on_pbInvert_clicked()
{
    for (QCheckBox *box : qAsConst(checks))
        box->setChecked(!box->isChecked());
}

// Runs on the dialog's own accepted signal, so a cancelled dialog doesn't get here. The fields are
// appended in enum order, not in the order they were ticked.
void SaveImagePresetDialog::on_SaveImagePresetDialog_accepted()
{
    presetName = ui->txtName->text();
    selectedFields.clear();
    for (auto it = checks.constBegin(); it != checks.constEnd(); ++it)
        if (it.value()->isChecked())
            selectedFields.append(it.key());
}

void SaveImagePresetDialog::setAllChecked(bool checked)
{
    for (QCheckBox *box : qAsConst(checks))
        box->setChecked(checked);
}

// Works out the message, its colour and the state of Save from scratch each time, so it can be
// called after any change. Later checks overwrite the text of earlier ones: with no box ticked and
// an empty name, the request for a name is shown. Names are compared exactly, including case.
void SaveImagePresetDialog::validate()
{
    if (suppressValidation)
        return;
    bool anyChecked = false;
    for (QCheckBox *box : qAsConst(checks))
        anyChecked = anyChecked || box->isChecked();
    QPushButton *save = ui->buttonBox->button(QDialogButtonBox::Save);
    bool enabled = true;
    ui->txtWarning->clear();
    ui->txtWarning->setStyleSheet(QString::fromLatin1(presetWarningBlack));
    if (!anyChecked) {
        ui->txtWarning->setText(tr("You must select at least one preset field to save!"));
        enabled = false;
    }
    const QString name = ui->txtName->text();
    if (name.isEmpty()) {
        ui->txtWarning->setText(tr("You must provide a preset name to save!"));
        enabled = false;
    } else if (builtInPresetNames.contains(name)) {
        ui->txtWarning->setText(tr("You cannot use the same name as a built-in preset!"));
        enabled = false;
    } else if (userPresetNames.contains(name)) {
        ui->txtWarning->setText(
                tr("Note: A preset with this name already exists. Saving will overwrite that preset."));
    }
    // Red marks a message that blocks saving. The overwrite note alone leaves Save enabled and
    // keeps the black set above.
    save->setEnabled(enabled);
    if (!enabled)
        ui->txtWarning->setStyleSheet(QString::fromLatin1(presetWarningRed));
}

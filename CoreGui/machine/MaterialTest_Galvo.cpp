/*
 * Runs the material test dialog: it builds the form in code, fits it to the device and regenerates
 * the whole grid when an axis field changes or an output is asked for. The axis slots lead to
 * generateTest, which reads the form through layout, passes it with the three base settings to
 * MaterialTestGenerator and keeps the resulting group for output. m_updating gates that path, so
 * loadSettings and on_cmbPreset_activated can fill many fields and generate once at the end.
 * currentPreset and on_cmbPreset_activated are opposites and must agree on keys, positions and
 * units.
 */
#include "MaterialTest_Galvo.h"

#include "CutSetting.h"
#include "CutSettingEdit.h"
#include "CutSettingEditGalvo.h"
#include "CutSettingRanges.h"
#include "DeviceProfile.h"
#include "DisplayUnitsSpinBox.h"
#include "GlobalTables.h"
#include "GroupShape.h"
#include "MaterialTestPresets.h"
#include "MessageBoxes.h"
#include "PaletteIcons.h"
#include "PatternOutputHost.h"
#include "PatternOutputPrefs.h"
#include "Prefs.h"
#include "PresetCollection.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "UndoEditMaterialHeight.h"
#include "UndoManager.h"
#include "UndoReplaceCutSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Q_INIT_RESOURCE must run outside any namespace.
static void initMaterialTestResources()
{
    // The static's initialiser runs on the first call only, so opening further dialogs does not
    // register the resource again.
    static const bool done = [] {
        Q_INIT_RESOURCE(materialtest);
        return true;
    }();
    Q_UNUSED(done);
}

// The generated form: one row and one column widget per axis field, the laser buttons, the
// heights, the edit buttons and the preset row.
struct MaterialTest_Galvo::Form
{
    // The widgets are children of the dialog or of its group boxes, so Qt deletes them; Form only
    // points at them. Their object names repeat the field names, and the slots are found through
    // those names.
    QLabel *lblPreset = nullptr;
    QComboBox *cmbPreset = nullptr;
    QToolButton *pbSavePreset = nullptr;
    QToolButton *pbDeletePreset = nullptr;
    QToolButton *pbExport = nullptr;
    QToolButton *pbImport = nullptr;
    QLineEdit *leTitle = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QGroupBox *groupBox_3 = nullptr;
    QGroupBox *groupBox = nullptr;
    QSpinBox *sbYCount = nullptr;
    QSpinBox *sbXCount = nullptr;
    QComboBox *cbYParam = nullptr;
    QComboBox *cbXParam = nullptr;
    QDoubleSpinBox *sbYMin = nullptr;
    QDoubleSpinBox *sbYMax = nullptr;
    QDoubleSpinBox *sbXMin = nullptr;
    QDoubleSpinBox *sbXMax = nullptr;
    QDoubleSpinBox *sbYSize = nullptr;
    QDoubleSpinBox *sbXSize = nullptr;
    QLabel *lblYCenter = nullptr;
    QLabel *lblXCenter = nullptr;
    QDoubleSpinBox *sbYCenter = nullptr;
    QDoubleSpinBox *sbXCenter = nullptr;
    QPushButton *pbPreview = nullptr;
    QPushButton *pbFrame = nullptr;
    QPushButton *pbStart = nullptr;
    QPushButton *pbPause = nullptr;
    QPushButton *pbStop = nullptr;
    QPushButton *pbSave = nullptr;
    QLabel *lblSupportHeight = nullptr;
    QDoubleSpinBox *sbSupportHeight = nullptr;
    QLabel *lblMaterialHeight = nullptr;
    QDoubleSpinBox *sbMaterialHeight = nullptr;
    QPushButton *pbEditMat = nullptr;
    QPushButton *pbEditTextMat = nullptr;
    QPushButton *pbEditBorderMat = nullptr;
    QCheckBox *cbEnableText = nullptr;
    QCheckBox *cbEnableBorder = nullptr;
    QLabel *lblOutputSize = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    // Destroyed with Form in the dialog's destructor, while the combo box it was given still
    // exists, as child widgets go later, in the base class.
    std::unique_ptr<PresetCollection> presets;
    // Field kind (Count, Param, Min, Max, Size) to the row and the column widget.
    std::array<std::pair<QWidget *, QWidget *>, 5> axisWidgets{};
};

namespace {

// The object name is functional: findChild in buildForm and connectSlotsByName both look widgets
// up by it. A name that differs from the one in on_<name>_<signal> leaves that slot unconnected.
template<typename W>
W *namedWidget(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel *testLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = namedWidget<QLabel>(parent, name);
    l->setText(text);
    return l;
}

// Translates under the dialog's own context, so free helpers and methods share the same entries.
QString mtText(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("MaterialTest_Galvo", text, disambiguation);
}

} // namespace

MaterialTest_Galvo::MaterialTest_Galvo(QWidget *parent) : PatternTestDialog(parent), ui(new Form)
{
    initMaterialTestResources();
    buildForm();
    PresetCollection::Texts texts;
    texts.builtInPath = MaterialTestPresets::builtInPath();
    texts.userPath = MaterialTestPresets::userFilePath();
    texts.exportTitle = mtText("Export Material Test Presets");
    texts.importTitle = mtText("Import Material Test Presets");
    texts.deleteTitle = mtText("Delete Material Test Preset");
    texts.deleteQuestion = mtText("Are you sure you want to delete the preset \"%1\"?");
    texts.fileFilter = mtText("%1 Material Test Presets (%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("*.ztmt"));
    texts.invalidImport = mtText("The file holds no material test presets.");
    ui->presets = std::make_unique<PresetCollection>(texts, ui->cmbPreset, this);
    userPresetPath = texts.userPath;
    // A replaceable callable rather than a direct exec call; editCutSetting compares what it
    // returns with QDialog::Accepted.
    runEditor = [](CutSettingEditBase &editor) { return editor.exec(); };
    fillPresetList();
    // This has to follow buildForm, since it searches for the named child widgets. Coming after
    // the default values and the preset list are in, it also keeps the slots from running for
    // them.
    QMetaObject::connectSlotsByName(this);
    m_updating = false;
}

MaterialTest_Galvo::~MaterialTest_Galvo()
{
    clearGenerated();
    delete ui;
}

// Fills a grid of four rows and three columns: presets on top, then the two axis groups beside the
// laser buttons, then heights and output size, then the edit buttons and Close. What depends on
// the device is adjusted later by loadSettings.
void MaterialTest_Galvo::buildForm()
{
    setObjectName(QStringLiteral("MaterialTest_Galvo"));
    setWindowTitle(mtText("Material Test Generator"));
    resize(862, 379);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_3"));

    auto *presetRow = new QHBoxLayout();
    presetRow->setObjectName(QStringLiteral("layoutPreset"));
    ui->lblPreset = testLabel(this, "lblPreset", mtText("Presets"));
    ui->cmbPreset = namedWidget<QComboBox>(this, "cmbPreset");
    ui->cmbPreset->setMinimumWidth(250);
    ui->cmbPreset->setMaxVisibleItems(15);
    ui->cmbPreset->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto tool = [this](const char *name, const char *icon, const QString &tip) {
        auto *b = namedWidget<QToolButton>(this, name);
        b->setText(QStringLiteral("..."));
        b->setIcon(QIcon(QLatin1String(icon)));
        b->setToolTip(tip);
        return b;
    };
    ui->pbSavePreset = tool("pbSavePreset", ":/res/icons/save-128.png", mtText("Save current values as preset"));
    ui->pbDeletePreset =
        tool("pbDeletePreset", ":/res/icons/delete-128.png", mtText("Delete currently selected preset"));
    ui->pbExport = tool("pbExport", ":/res/icons/export-icon.png", mtText("Export preset(s)"));
    ui->pbImport = tool("pbImport", ":/res/icons/import-icon.png", mtText("Import preset(s)"));
    ui->leTitle = namedWidget<QLineEdit>(this, "leTitle");
    ui->leTitle->setToolTip(mtText("The optional title of the test"));
    presetRow->addWidget(ui->lblPreset);
    presetRow->addWidget(ui->cmbPreset);
    for (QToolButton *b : {ui->pbSavePreset, ui->pbDeletePreset, ui->pbExport, ui->pbImport})
        presetRow->addWidget(b);
    presetRow->addWidget(testLabel(this, "label", mtText("Title")));
    presetRow->addWidget(ui->leTitle);
    grid->addLayout(presetRow, 0, 0, 1, 3);

    // The two axis groups share their layout; only names and texts differ.
    auto axisGroup = [this](bool rows) {
        auto *box = namedWidget<QGroupBox>(this, rows ? "groupBox_2" : "groupBox_3");
        box->setTitle(rows ? mtText("Vertical / Rows") : mtText("Horizontal / Columns"));
        auto *g = new QGridLayout(box);
        g->setObjectName(rows ? QStringLiteral("gridLayout") : QStringLiteral("gridLayout_2"));
        auto *count = namedWidget<QSpinBox>(box, rows ? "sbYCount" : "sbXCount");
        count->setRange(1, 40);
        count->setValue(10);
        auto *param = namedWidget<QComboBox>(box, rows ? "cbYParam" : "cbXParam");
        // The entries carry no data yet, so paramOf returns 0 for every one until loadSettings
        // attaches the parameter numbers.
        for (int i = 0; i < 6; ++i)
            param->addItem(MaterialTestParamNames.value(i));
        auto *min = namedWidget<QDoubleSpinBox>(box, rows ? "sbYMin" : "sbXMin");
        auto *max = namedWidget<QDoubleSpinBox>(box, rows ? "sbYMax" : "sbXMax");
        auto *size = namedWidget<QDoubleSpinBox>(box, rows ? "sbYSize" : "sbXSize");
        size->setRange(1.0, 30.0);
        size->setValue(5.0);
        // Cell size and centre stay in millimetres whatever the display units are; layout passes
        // them on without conversion.
        size->setSuffix(QStringLiteral("mm"));
        auto *centreLabel = testLabel(box, rows ? "lblYCenter" : "lblXCenter", rows ? mtText("Y Center:") : mtText("X Center:"));
        auto *centre = namedWidget<QDoubleSpinBox>(box, rows ? "sbYCenter" : "sbXCenter");
        centre->setDecimals(0);
        centre->setRange(0.0, 5000.0);
        centre->setSingleStep(5.0);
        centre->setValue(50.0);
        centre->setSuffix(QStringLiteral("mm"));
        const QString texts[] = {mtText("Count:"), mtText("Param:"), mtText("Min:"), mtText("Max:"),
                                 rows ? mtText("Height:") : mtText("Width:")};
        // Runs parallel to texts: pair i goes on grid row i, which leaves row 5 for the centre.
        QWidget *fields[] = {count, param, min, max, size};
        for (int i = 0; i < 5; ++i) {
            g->addWidget(new QLabel(texts[i], box), i, 0);
            g->addWidget(fields[i], i, 1);
        }
        g->addWidget(centreLabel, 5, 0);
        g->addWidget(centre, 5, 1);
        return box;
    };
    ui->groupBox_2 = axisGroup(true);
    ui->groupBox_3 = axisGroup(false);
    // axisGroup returns only its box, so the widgets inside are fetched again by name. The class
    // to search for is deduced from the Form field, QSpinBox for sbYCount for example, and a name
    // or class that does not match would leave the field null.
    auto find = [this](auto *&field, const char *name) {
        field = findChild<std::remove_reference_t<decltype(*field)> *>(QLatin1String(name));
    };
    find(ui->sbYCount, "sbYCount");
    find(ui->sbXCount, "sbXCount");
    find(ui->cbYParam, "cbYParam");
    find(ui->cbXParam, "cbXParam");
    find(ui->sbYMin, "sbYMin");
    find(ui->sbYMax, "sbYMax");
    find(ui->sbXMin, "sbXMin");
    find(ui->sbXMax, "sbXMax");
    find(ui->sbYSize, "sbYSize");
    find(ui->sbXSize, "sbXSize");
    find(ui->lblYCenter, "lblYCenter");
    find(ui->lblXCenter, "lblXCenter");
    find(ui->sbYCenter, "sbYCenter");
    find(ui->sbXCenter, "sbXCenter");
    // Built after the find calls because it copies their pointers. The index is the field number
    // of MaterialTestPresets::Entry, so the order here must stay Count, Param, Min, Max, Size,
    // with the row widget first in each pair.
    ui->axisWidgets = {{{ui->sbYCount, ui->sbXCount},
                        {ui->cbYParam, ui->cbXParam},
                        {ui->sbYMin, ui->sbXMin},
                        {ui->sbYMax, ui->sbXMax},
                        {ui->sbYSize, ui->sbXSize}}};
    grid->addWidget(ui->groupBox_2, 1, 0);
    grid->addWidget(ui->groupBox_3, 1, 1);

    ui->groupBox = namedWidget<QGroupBox>(this, "groupBox");
    ui->groupBox->setTitle(mtText("Laser"));
    auto *laser = new QVBoxLayout(ui->groupBox);
    laser->setObjectName(QStringLiteral("gridLayout_4"));
    auto button = [this](const char *name, const char *icon, const QString &text) {
        auto *b = namedWidget<QPushButton>(ui->groupBox, name);
        b->setText(text);
        b->setIcon(QIcon(QLatin1String(icon)));
        return b;
    };
    ui->pbPreview = button("pbPreview", ":/res/icons/desktop-2-128.png", mtText("Preview"));
    ui->pbFrame = button("pbFrame", ":/res/icons/square-dashed-rounded-128.png", mtText("Frame"));
    ui->pbStart = button("pbStart", ":/res/icons/play-128.png", mtText("Start"));
    ui->pbPause = button("pbPause", ":/res/icons/pause-128.png", mtText("Pause"));
    ui->pbStop = button("pbStop", ":/res/icons/stop-128.png", mtText("Stop"));
    ui->pbSave = button("pbSave", ":/res/icons/save-128.png", mtText("Save"));
    for (QPushButton *b : {ui->pbPreview, ui->pbFrame, ui->pbStart, ui->pbPause, ui->pbStop, ui->pbSave})
        laser->addWidget(b);
    grid->addWidget(ui->groupBox, 1, 2);

    auto *heights = new QGridLayout();
    heights->setObjectName(QStringLiteral("gridLayout_5"));
    ui->lblSupportHeight = testLabel(this, "lblSupportHeight", mtText("Support Height:"));
    ui->sbSupportHeight = namedWidget<QDoubleSpinBox>(this, "sbSupportHeight");
    ui->lblMaterialHeight = testLabel(this, "lblMaterialHeight", mtText("Material Thickness:"));
    ui->sbMaterialHeight = namedWidget<QDoubleSpinBox>(this, "sbMaterialHeight");
    // These limits last only while there is no device; with one, loadSettings sets range and
    // suffix again in display units.
    for (QDoubleSpinBox *b : {ui->sbSupportHeight, ui->sbMaterialHeight}) {
        b->setDecimals(1);
        b->setMaximum(50.0);
        b->setSuffix(QStringLiteral("mm"));
    }
    heights->addWidget(ui->lblSupportHeight, 0, 0);
    heights->addWidget(ui->sbSupportHeight, 0, 1);
    heights->addWidget(ui->lblMaterialHeight, 0, 2);
    heights->addWidget(ui->sbMaterialHeight, 0, 3);
    grid->addLayout(heights, 2, 0, 1, 2);
    ui->lblOutputSize = namedWidget<QLabel>(this, "lblOutputSize");
    grid->addWidget(ui->lblOutputSize, 2, 2);

    auto *edit = new QHBoxLayout();
    edit->setObjectName(QStringLiteral("horizontalLayout"));
    auto editButton = [this](const char *name, const QString &text, int slot) {
        auto *b = namedWidget<QPushButton>(this, name);
        b->setText(text);
        // With fewer palette icons than the slot needs, the button simply shows its text.
        if (slot < paletteIcons.size())
            b->setIcon(paletteIcons.at(slot));
        b->setIconSize(QSize(24, 24));
        return b;
    };
    ui->pbEditMat = editButton("pbEditMat", mtText("Edit Material Setting"), 0);
    ui->pbEditTextMat = editButton("pbEditTextMat", mtText("Edit Text Setting"), 1);
    ui->pbEditBorderMat = editButton("pbEditBorderMat", mtText("Edit Border Setting"), 2);
    ui->cbEnableText = namedWidget<QCheckBox>(this, "cbEnableText");
    ui->cbEnableText->setText(mtText("Enable Text"));
    ui->cbEnableBorder = namedWidget<QCheckBox>(this, "cbEnableBorder");
    ui->cbEnableBorder->setText(mtText("Enable Border"));
    for (QWidget *w : std::initializer_list<QWidget *>{ui->pbEditMat, ui->pbEditTextMat, ui->pbEditBorderMat,
                                                        ui->cbEnableText, ui->cbEnableBorder})
        edit->addWidget(w);
    grid->addLayout(edit, 3, 0, 1, 2);
    ui->buttonBox = namedWidget<QDialogButtonBox>(this, "buttonBox");
    ui->buttonBox->setStandardButtons(QDialogButtonBox::Close);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(ui->buttonBox, 3, 2);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
}

// Keeps the pointers without copying, so the check boxes, the editors and the presets all act on
// the caller's objects, which must stay alive while the dialog uses them. If one of them is null,
// generateTest produces no grid.
void MaterialTest_Galvo::setBaseSettings(CutSetting *material, CutSetting *text, CutSetting *border)
{
    m_material = material;
    m_text = text;
    m_border = border;
}

bool MaterialTest_Galvo::isGalvo() const
{
    return m_protocol && m_protocol->IsGalvo();
}

// A manager set on the dialog takes precedence over the global one. Changes to base settings and
// to the material height both come through here, so they land in the same history.
UndoManager &MaterialTest_Galvo::undo() const
{
    return m_undo ? *m_undo : GlobalUndoManager;
}

int MaterialTest_Galvo::paramOf(const QComboBox *box) const
{
    // A list standing on no entry reads as Speed.
    const QVariant data = box->currentData();
    return data.isValid() ? data.toInt() : 0;
}

// Writes straight into the border setting, without an undo step, so the first sublayer has type 0
// whatever the setting held before.
void MaterialTest_Galvo::setBorderLineKind()
{
    if (m_border)
        m_border->subLayers[0].type = 0;
}

// --- first show and fields ---------------------------------------------------------------

void MaterialTest_Galvo::loadSettings()
{
    // Setting the fields fires the same slots as typing does. The flag keeps them from building a
    // grid each time and from writing the heights back to the preferences or the document while
    // they are being loaded from there.
    m_updating = true;
    // The data holds the parameter number, which stays right when trimParameter shortens the list:
    // without entry 1, Interval moves up to position 1 but still carries 2.
    for (int i = 0; i < 6; ++i) {
        ui->cbXParam->setItemData(i, i);
        ui->cbYParam->setItemData(i, i);
    }
    // Without a device the test is laid out as for a plain laser, which needs no answers.
    m_galvoEditor = isGalvo();
    if (m_protocol) {
        if (DeviceProfile *profile = m_protocol->profile) {
            // The test starts in the middle of the work area. A profile of 300 by 200 gives 150
            // and 100, but 150 and 150 on a galvo, where the width serves for both directions.
            ui->sbXCenter->setValue(profile->Width * 0.5);
            ui->sbYCenter->setValue((m_galvoEditor ? profile->Width : profile->Height) * 0.5);
        }
        // Outside the absolute mode the centre boxes are only disabled, with a tip saying why;
        // layout goes on reading the centre from them.
        if (!m_galvoEditor && m_host && m_host->startFromMode() != 2) {
            const QString tip = mtText("Origin mode must be 'Absolute Coords' to enable this setting.");
            for (QWidget *w : std::initializer_list<QWidget *>{ui->lblXCenter, ui->lblYCenter, ui->sbXCenter,
                                                                ui->sbYCenter})
                w->setEnabled(false);
            ui->sbXCenter->setToolTip(tip);
            ui->sbYCenter->setToolTip(tip);
        }
        if (m_protocol->CanSaveJobFile()) {
            ui->pbSave->setText(mtText("Save %1", "Save <laser file format name>").arg(m_protocol->JobFileType()));
        } else {
            ui->pbSave->setEnabled(false);
            ui->pbSave->hide();
        }
        // The ranges go in before the values because a spin box clamps what it is given. In
        // millimetres, a thickness of 120 would otherwise stop at the 50 set in buildForm. The
        // stored heights are in millimetres, hence the conversion to display units.
        SetupDistanceSpinBox(ui->sbSupportHeight, 0.0f, 50.0f, 0.1f, 1);
        SetupDistanceSpinBox(ui->sbMaterialHeight, 0.0f, 300.0f, 0.1f, 1);
        ui->sbSupportHeight->setSuffix(DistanceUnitLabel);
        ui->sbMaterialHeight->setSuffix(DistanceUnitLabel);
        if (m_prefs)
            ui->sbSupportHeight->setValue(double(ToDisplayDistance(m_prefs->supportHeight)));
        if (CurrentDocument)
            ui->sbMaterialHeight->setValue(double(ToDisplayDistance(CurrentDocument->materialHeight)));
    }
    const QString type = m_protocol ? m_protocol->DeviceTypeName() : QString();
    // The name has to match exactly for the height fields to show. Hiding them does not clear the
    // values loaded above.
    const bool heights = type == QLatin1String("Kivlaser 2 / Core") || type == QLatin1String("Kivlaser Pro");
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblSupportHeight, ui->sbSupportHeight,
                                                        ui->lblMaterialHeight, ui->sbMaterialHeight})
        w->setVisible(heights);

    // Called by hand, since nothing may have changed the index yet and the Min and Max boxes still
    // lack their ranges. On a new form both lists stand on entry 0, so the first call also pushes
    // the column list to entry 1, which leaves Speed on the rows and Power on the columns.
    on_cbYParam_currentIndexChanged(ui->cbYParam->currentIndex());
    on_cbXParam_currentIndexChanged(ui->cbXParam->currentIndex());
    if (m_galvoEditor) {
        if (!m_protocol->SupportsPulseWidth())
            trimParameter(5);
        if (m_protocol->FinePulseWidth())
            trimParameter(1);
    } else {
        trimParameter(5);
        if (!m_protocol || !m_protocol->SupportsFrequency())
            trimParameter(4);
        if (m_protocol && !m_protocol->IsGCodeBased()) {
            // Lowering the maximum also pulls a larger count down, and a preset that asks for 40
            // later ends at 11.
            ui->sbXCount->setMaximum(11);
            ui->sbYCount->setMaximum(11);
        }
    }
    if (m_text)
        ui->cbEnableText->setChecked(m_text->doOutput);
    setBorderLineKind();
    if (m_border)
        ui->cbEnableBorder->setChecked(m_border->doOutput);
    m_updating = false;
    generateTest();
}

// Finds the entry by its data instead of its position, so earlier removals do not shift the
// target. A number that is no longer listed gives -1 and is passed over, which makes a repeated
// call harmless.
void MaterialTest_Galvo::trimParameter(int number)
{
    for (QComboBox *box : {ui->cbYParam, ui->cbXParam}) {
        const int i = box->findData(number);
        if (i >= 0)
            box->removeItem(i);
    }
}

// Gives both boxes of an axis the range, step and decimals of the parameter and resets them to its
// default first and last value, so whatever they held is lost. Speed and distance defaults are
// converted to display units; the other kinds are used as they stand.
void MaterialTest_Galvo::applyParamRange(const MaterialTestParam &param, QDoubleSpinBox *min, QDoubleSpinBox *max)
{
    const QString suffix = MaterialTestGenerator::unitLabel(param.unitKind);
    const std::pair<QDoubleSpinBox *, float> boxes[] = {{min, param.defaultFirst}, {max, param.defaultLast}};
    for (const auto &[box, value] : boxes) {
        if (param.unitKind == 0) {
            SetupSpeedSpinBox(box, param.minimum, param.maximum, param.step, param.decimals);
            box->setValue(double(ToDisplaySpeed(value)));
        } else if (param.unitKind == 1) {
            SetupDistanceSpinBox(box, param.minimum, param.maximum, param.step, param.decimals);
            box->setValue(double(ToDisplayDistance(value)));
        } else {
            // Decimals come first because QDoubleSpinBox rounds its limits to them: a minimum of
            // 0.001 set while the box still has two decimals would become 0. The value comes last,
            // since it is clamped to the range.
            box->setDecimals(param.decimals);
            box->setRange(double(param.minimum), double(param.maximum));
            box->setSingleStep(double(param.step));
            box->setValue(double(value));
        }
        box->setSuffix(suffix);
    }
}

// Serves both lists: box is the one that changed, other is the opposite axis, and min and max
// belong to box. It sets up the boxes, moves the other axis off an equal entry, then generates
// unless a bulk update is running.
void MaterialTest_Galvo::paramChosen(QComboBox *box, QComboBox *other, QDoubleSpinBox *min, QDoubleSpinBox *max)
{
    applyParamRange(MaterialTestGenerator::param(m_galvoEditor, paramOf(box)), min, max);
    const int index = box->currentIndex();
    // The other list moves one entry on, or one back at the end of the list: with six entries, 2
    // sends it to 3 and 5 sends it to 4. The move fires that list's own slot, which sets up its
    // Min and Max and, finding the two indexes different, goes no further.
    if (index >= 0 && index == other->currentIndex())
        other->setCurrentIndex(index == other->count() - 1 ? index - 1 : index + 1);
    if (!m_updating)
        generateTest();
}

void MaterialTest_Galvo::on_cbYParam_currentIndexChanged(int)
{
    paramChosen(ui->cbYParam, ui->cbXParam, ui->sbYMin, ui->sbYMax);
}

void MaterialTest_Galvo::on_cbXParam_currentIndexChanged(int)
{
    paramChosen(ui->cbXParam, ui->cbYParam, ui->sbXMin, ui->sbXMax);
}

// The common end of the size, count, Min and Max slots. The argument is ignored because
// generateTest reads the whole form anew, which is why the count slots can pass 0.0.
void MaterialTest_Galvo::on_sbYSize_valueChanged(double)
{
    if (!m_updating)
        generateTest();
}

void MaterialTest_Galvo::on_sbXSize_valueChanged(double v)
{
    on_sbYSize_valueChanged(v);
}

void MaterialTest_Galvo::on_sbYCount_valueChanged(int)
{
    on_sbYSize_valueChanged(0.0);
}

void MaterialTest_Galvo::on_sbXCount_valueChanged(int)
{
    on_sbYSize_valueChanged(0.0);
}

void MaterialTest_Galvo::on_sbYMin_valueChanged(double v)
{
    on_sbYSize_valueChanged(v);
}

void MaterialTest_Galvo::on_sbYMax_valueChanged(double v)
{
    on_sbYSize_valueChanged(v);
}

void MaterialTest_Galvo::on_sbXMin_valueChanged(double v)
{
    on_sbYSize_valueChanged(v);
}

void MaterialTest_Galvo::on_sbXMax_valueChanged(double v)
{
    on_sbYSize_valueChanged(v);
}

void MaterialTest_Galvo::on_sbSupportHeight_valueChanged(double value)
{
    if (m_updating || !m_prefs)
        return;
    // The box shows display units while the preference is in millimetres. This height is a
    // preference and is stored directly, with no undo step, unlike the material height.
    const float mm = FromDisplayDistance(float(value));
    if (mm != m_prefs->supportHeight)
        m_prefs->supportHeight = mm;
}

void MaterialTest_Galvo::on_sbMaterialHeight_valueChanged(double value)
{
    if (m_updating || !CurrentDocument)
        return;
    const float mm = FromDisplayDistance(float(value));
    // The material height belongs to the document, so nothing is assigned here and the change is
    // left to an undo step holding the new and the old value. The comparison keeps an unchanged
    // height out of the history.
    if (mm != CurrentDocument->materialHeight)
        undo().addUndo(new UndoEditMaterialHeight(mm, CurrentDocument->materialHeight));
}

void MaterialTest_Galvo::on_cbEnableText_stateChanged(int state)
{
    // Changes the base setting itself, without undo and without a new grid. Preview, Start, Save
    // and Frame call generateTest first, so the generator gets the new state by then.
    if (m_text)
        m_text->doOutput = state != 0;
}

void MaterialTest_Galvo::on_cbEnableBorder_stateChanged(int state)
{
    if (m_border)
        m_border->doOutput = state != 0;
}

// --- base settings -----------------------------------------------------------------------

void MaterialTest_Galvo::replaceBase(CutSetting *base, const CutSetting &edited)
{
    // Accepting an editor without changes, or applying a preset equal to the base, adds no undo
    // step.
    if (!edited.diff(*base).isEmpty())
        undo().addUndo(new UndoReplaceCutSetting(base, edited, false));
}

// Opens the editor on the setting and, when accepted, turns its values into one undoable
// replacement through replaceBase. Any other result ends here with nothing recorded. A null
// setting is ignored, so the edit buttons need no check of their own.
void MaterialTest_Galvo::editCutSetting(CutSetting *setting, bool hide)
{
    if (!setting)
        return;
    const CutSetting before(*setting);
    std::unique_ptr<CutSettingEditBase> editor;
    // m_galvoEditor is the kind the form was set up for in loadSettings, while isGalvo asks the
    // present device. The galvo editor opens only if both agree.
    if (m_galvoEditor && isGalvo())
        editor = std::make_unique<CutSettingEditGalvo>(m_prefs, this);
    else
        editor = std::make_unique<CutSettingEdit>(m_prefs, this);
    editor->hideOutputAndDefaults = hide;
    editor->setCutSetting(setting, m_protocol);
    if (runEditor(*editor) != QDialog::Accepted)
        return;
    // Built on the copy taken before the editor ran, so whatever copy does not carry over keeps
    // its earlier value.
    CutSetting edited(before);
    edited.copy(editor->current, -1);
    replaceBase(setting, edited);
}

void MaterialTest_Galvo::on_pbEditMat_clicked()
{
    editCutSetting(m_material, true);
}

void MaterialTest_Galvo::on_pbEditTextMat_clicked()
{
    editCutSetting(m_text, false);
    // The text editor opens with its output option visible, so doOutput may have changed. The
    // check box follows it, and its slot then writes the same value back.
    if (m_text)
        ui->cbEnableText->setChecked(m_text->doOutput);
}

void MaterialTest_Galvo::on_pbEditBorderMat_clicked()
{
    // Set before editing so that the editor opens on type 0, and again afterwards so that another
    // type chosen there does not stay.
    setBorderLineKind();
    editCutSetting(m_border, false);
    setBorderLineKind();
    if (m_border)
        ui->cbEnableBorder->setChecked(m_border->doOutput);
}

// --- generation and output ---------------------------------------------------------------

MaterialTestLayout MaterialTest_Galvo::layout() const
{
    MaterialTestLayout l;
    // The braces fill MaterialTestAxis by position: count, parameter, first, last, size. Min and
    // Max go in as shown, in display units, and the parameter is the entry's number, not its place
    // in the list.
    l.rows = {ui->sbYCount->value(), paramOf(ui->cbYParam), float(ui->sbYMin->value()),
              float(ui->sbYMax->value()), float(ui->sbYSize->value())};
    l.columns = {ui->sbXCount->value(), paramOf(ui->cbXParam), float(ui->sbXMin->value()),
                 float(ui->sbXMax->value()), float(ui->sbXSize->value())};
    l.centreX = float(ui->sbXCenter->value());
    l.centreY = float(ui->sbYCenter->value());
    l.title = ui->leTitle->text();
    l.galvo = isGalvo();
    // l.galvo can be true only with a protocol, so testing it first also guards the pointer.
    l.uv = l.galvo && m_protocol->FinePulseWidth();
    l.supportsFrequency = m_protocol && m_protocol->SupportsFrequency();
    l.supportsQPulse = m_protocol && m_protocol->SupportsPulseWidth();
    // Sending the point (1, 1) through the mirror yields one sign per axis: with only X mirrored
    // it comes back as (-1, 1). Without preferences both stay 1.
    const Point2 mirror = m_prefs ? m_prefs->applyMirror(Point2(1.0f, 1.0f)) : Point2(1.0f, 1.0f);
    l.mirrorX = mirror.x;
    l.mirrorY = mirror.y;
    return l;
}

// m_result is a second pointer to the group held in m_shapes, so it is reset together with the
// pattern; left alone, it would make the null tests in runTest and the Frame slot pass for a
// discarded group.
void MaterialTest_Galvo::clearGenerated()
{
    clearPattern();
    m_result = nullptr;
}

// Discards the last grid before anything else, so when a base setting is missing the dialog is
// left with no grid and m_result null. Title and centre are read here too, at the moment of
// generation.
void MaterialTest_Galvo::generateTest()
{
    clearGenerated();
    if (!m_material || !m_text || !m_border)
        return;
    const CutSetting fresh;
    // The cells get copies of the material setting, so the link path is put back to its default in
    // the bases first; otherwise the copies would inherit it.
    for (CutSetting *base : {m_material, m_text, m_border})
        base->LinkPath = fresh.LinkPath;
    MaterialTestResult r = MaterialTestGenerator::generate(layout(), *m_material, *m_text, *m_border);
    m_result = r.group;
    // The generator leaves ownership of the group and the layers to its caller, so both are stored
    // in the members here. The pattern has just been cleared, which makes this group the grid to
    // output.
    m_shapes.append(r.group);
    m_cutSettings = r.settings;
    ui->lblOutputSize->setText(r.outputSize);
}

// Generates again even if a grid exists, because some changes, such as the check boxes or an
// edited base setting, do not start a generation themselves. The mode goes to the host unchanged:
// 4 from Preview, 1 from Start, 3 from Save.
void MaterialTest_Galvo::runTest(int mode)
{
    generateTest();
    if (m_result)
        outputTest(m_result->boundingBox(), mode);
}

void MaterialTest_Galvo::outputTest(const Rect2 &bounds, int mode)
{
    if (!m_host || !m_result)
        return;
    PatternOutputPrefs prefs(m_prefs);
    // Each call returns the former state, which is put back after the output. Both options are off
    // only while the grid is sent, so the user's choices for the normal job survive.
    const bool cutSelected = m_host->setCutSelected(false);
    const bool optimize = m_host->setOptimizeChecked(false);
    m_host->outputShapes(m_shapes, bounds, mode, this);
    m_host->setCutSelected(cutSelected);
    m_host->setOptimizeChecked(optimize);
}

void MaterialTest_Galvo::on_pbPreview_clicked()
{
    runTest(4);
}

void MaterialTest_Galvo::on_pbStart_clicked()
{
    runTest(1);
}

void MaterialTest_Galvo::on_pbSave_clicked()
{
    runTest(3);
}

void MaterialTest_Galvo::on_pbFrame_clicked()
{
    generateTest();
    if (!m_result || !m_host)
        return;
    // A galvo gets the interactive framing, which can report a shift and a wish to start; other
    // devices just trace the bounding box.
    if (isGalvo()) {
        bool start = false;
        Point2 offset(0.0f, 0.0f);
        m_host->frameShapesAdvanced(this, m_shapes, &start, &offset);
        if (offset.x != 0.0f || offset.y != 0.0f) {
            // The shift goes into the centre boxes so that the grid is generated at the new place
            // next time. The boxes hold whole millimetres: 50 with a shift of 2.6 becomes 53. This
            // has to precede runTest below, which reads the centre from them.
            ui->sbXCenter->setValue(ui->sbXCenter->value() + double(offset.x));
            ui->sbYCenter->setValue(ui->sbYCenter->value() + double(offset.y));
        }
        if (start)
            runTest(1);
        return;
    }
    const Rect2 bounds = m_result->boundingBox();
    m_host->frameBounds(bounds, bounds, 0.0f, 0.0f, false);
}

void MaterialTest_Galvo::on_pbPause_clicked()
{
    if (!m_protocol)
        return;
    // One button pauses and resumes, depending on the state the device reports. The state is read
    // again after the call and the text changes only if it really switched, so a pause that did
    // not take effect leaves "Pause" on the button.
    if (m_protocol->MachineState()) {
        m_protocol->Resume();
        if (!m_protocol->MachineState())
            ui->pbPause->setText(mtText("Pause"));
    } else {
        m_protocol->Pause();
        if (m_protocol->MachineState())
            ui->pbPause->setText(mtText("Resume"));
    }
}

void MaterialTest_Galvo::on_pbStop_clicked()
{
    if (m_protocol)
        m_protocol->Stop();
}

// --- presets -----------------------------------------------------------------------------

bool MaterialTest_Galvo::loadPresets()
{
    // userPresetPath is a member of its own, so it is handed over before the collection reads or
    // writes the user's file; a path changed after construction then takes effect. The two member
    // lists are refreshed from the collection afterwards.
    ui->presets->setUserPath(userPresetPath);
    const bool any = ui->presets->load();
    m_userPresets = ui->presets->userPresets;
    m_builtInPresets = ui->presets->builtInPresets;
    return any;
}

void MaterialTest_Galvo::fillPresetList()
{
    ui->presets->setUserPath(userPresetPath);
    ui->presets->refreshList();
    m_userPresets = ui->presets->userPresets;
    m_builtInPresets = ui->presets->builtInPresets;
}

bool MaterialTest_Galvo::saveUserPresets()
{
    ui->presets->setUserPath(userPresetPath);
    return ui->presets->saveUser();
}

void MaterialTest_Galvo::on_cmbPreset_activated(int index)
{
    QVariantMap preset;
    // An index that yields no preset leaves the form and the base settings untouched.
    if (!ui->presets->presetAt(index, preset))
        return;
    // The flag stops the generation, but the parameter slots still run and reset Min and Max to
    // defaults. That is why readPreset delivers YParam and XParam first: coming later, they would
    // overwrite the preset's own limits.
    m_updating = true;
    // Indexed by Entry::cut, so the order has to match MaterialTestPresets::cutKeys.
    CutSetting *bases[] = {m_material, m_text, m_border};
    const QVector<MaterialTestPresets::Entry> entries = MaterialTestPresets::readPreset(preset);
    // Gathers the settings whose fields were held to their ranges, so that one message can name
    // them all once the form and the grid are up to date.
    QList<QPair<QString, QStringList>> held;
    for (const MaterialTestPresets::Entry &e : entries) {
        if (e.cut >= 0 && !e.held.isEmpty())
            held.append({e.key, e.held});
    }
    for (const MaterialTestPresets::Entry &e : entries) {
        if (e.cut >= 0) {
            CutSetting *base = bases[e.cut];
            if (!base)
                continue;
            CutSetting replacement(e.setting);
            // The base keeps its own name and takes everything else from the preset. Each base
            // that differs gets its own undo step.
            replacement.name = base->name;
            replaceBase(base, replacement);
            continue;
        }
        QWidget *w = e.rows ? ui->axisWidgets[size_t(e.field)].first : ui->axisWidgets[size_t(e.field)].second;
        if (auto *count = qobject_cast<QSpinBox *>(w)) {
            count->setValue(int(e.value));
        } else if (auto *list = qobject_cast<QComboBox *>(w)) {
            const int position = int(e.value);
            // A stored position beyond this device's list selects nothing, which paramOf reads as
            // Speed: in a list of five entries, position 5 gives -1.
            list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
        } else if (auto *box = qobject_cast<QDoubleSpinBox *>(w)) {
            double v = e.value;
            // Only Min and Max depend on units. Speeds and distances are stored independently of
            // the display units, so they are scaled up here: with a SpeedScale of 60, a stored 100
            // is shown as 6000. The preset's own parameter decides, since the list may have ended
            // on another entry.
            if (e.field == 2 || e.field == 3) {
                const int stored = MaterialTestPresets::storedParam(preset, e.rows);
                if (stored == 0)
                    v *= double(SpeedScale);
                else if (stored == 2)
                    v *= double(DistanceScale);
            }
            box->setValue(v);
        }
    }
    if (m_text)
        ui->cbEnableText->setChecked(m_text->doOutput);
    if (m_border)
        ui->cbEnableBorder->setChecked(m_border->doOutput);
    m_updating = false;
    generateTest();
    const QString notice = CutSettingRanges::describeHeld(held);
    if (!notice.isEmpty())
        ShowWarningMessage(tr("Preset values held"), notice, false, true, this);
}

// Collects the form in the shape readPreset understands: ten axis keys and, for each base setting
// present, a map made from its JSON.
QVariantMap MaterialTest_Galvo::currentPreset() const
{
    QVariantMap preset;
    for (int kind = 0; kind < 5; ++kind) {
        const QString name = MaterialTestColumns.value(kind);
        for (bool rows : {true, false}) {
            QWidget *w = rows ? ui->axisWidgets[size_t(kind)].first : ui->axisWidgets[size_t(kind)].second;
            // A double even for counts and list positions, because readPreset skips axis values of
            // any other variant type.
            double v = 0.0;
            if (auto *count = qobject_cast<QSpinBox *>(w))
                v = count->value();
            else if (auto *list = qobject_cast<QComboBox *>(w))
                v = list->currentIndex();
            else if (auto *box = qobject_cast<QDoubleSpinBox *>(w))
                v = double(float(box->value()));
            // Undoes the display scaling, so a preset saved in one unit loads correctly in
            // another: 6000 shown with a SpeedScale of 60 is stored as 100.
            if (kind == 2 || kind == 3) {
                const int position = (rows ? ui->cbYParam : ui->cbXParam)->currentIndex();
                if (position == 0)
                    v /= double(SpeedScale);
                else if (position == 2)
                    v /= double(DistanceScale);
            }
            // Kind 1 gives "YParam" for the rows and "XParam" for the columns.
            preset.insert((rows ? QStringLiteral("Y%1") : QStringLiteral("X%1")).arg(name), v);
        }
    }
    const CutSetting *bases[] = {m_material, m_text, m_border};
    for (int i = 0; i < 3; ++i) {
        // A missing base is left out of the preset; loading that preset later then leaves the
        // corresponding setting alone.
        if (!bases[i])
            continue;
        QJsonObject o;
        bases[i]->writeJson(o, false);
        preset.insert(MaterialTestPresets::cutKeys().at(i), JsonVariantFile::mapFromJsonObject(o));
    }
    return preset;
}

void MaterialTest_Galvo::on_pbSavePreset_clicked()
{
    const QString name = AskText(mtText("Preset Name"), mtText("Preset Name"), ui->presets->suggestedName(mtText(" (copy)")), this);
    // An empty name ends the save before the form is read or the file touched.
    if (name.isEmpty())
        return;
    ui->presets->setUserPath(userPresetPath);
    ui->presets->storeUser(name, currentPreset());
    m_userPresets = ui->presets->userPresets;
}

void MaterialTest_Galvo::on_pbDeletePreset_clicked()
{
    ui->presets->setUserPath(userPresetPath);
    ui->presets->deleteCurrent();
    // The collection changes its own list, so the dialog's member is brought level again, as after
    // saving and importing.
    m_userPresets = ui->presets->userPresets;
}

void MaterialTest_Galvo::on_pbExport_clicked()
{
    ui->presets->exportPresets();
}

void MaterialTest_Galvo::on_pbImport_clicked()
{
    ui->presets->setUserPath(userPresetPath);
    ui->presets->importPresets();
    m_userPresets = ui->presets->userPresets;
}

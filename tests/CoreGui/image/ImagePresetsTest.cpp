// The image presets behind a small host: the list rows, applying, saving, deleting, export and
// import, with file dialogs and questions answered through the dialog script and the presets'
// own dialogs answered in place.
#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutLibraryEntry.h"
#include "CutSetting.h"
#include "DialogScript.h"
#include "ImagePresetHost.h"
#include "ImagePresets.h"
#include "NamedChild.h"
#include "Prefs.h"
#include "PresetExportChooserDialog.h"
#include "SaveImagePresetDialog.h"
#include "TestHome.h"

#include "AppFolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaEnum>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// Stands in for the window the presets work on. It hands out two plain pointers it does not own,
// counts the control reloads and records each preview request, so a test can check what the
// presets asked for without any real controls.
class PresetTestHost : public ImagePresetHost
{
public:
    CutSetting *presetLayer() override { return layer; }
    BitmapShape *presetBitmap() override { return bitmap; }
    void loadControls() override { ++controlLoads; }
    // The three flags are kept in argument order: original, processed, resize. Applying a built-in
    // preset is expected to leave {false, true, false}.
    void updatePreview(bool original, bool processed, bool resize) override
    {
        previews.append({original, processed, resize});
    }
    QDateTime presetClock() const override { return clock; }

    CutSetting *layer = nullptr;
    BitmapShape *bitmap = nullptr;
    int controlLoads = 0;
    QVector<std::array<bool, 3>> previews;
    // A fixed time makes the stamped import names predictable: 14 December, 22:45:10 gives "Basic
    // (Dec 14, 22:45:10)". It also puts two imports in the same second, which is how the numbered
    // name is reached.
    QDateTime clock{QDate(2026, 12, 14), QTime(22, 45, 10)};
};

// The lookup below is a free function without an object to hold state, so its one entry sits here.
// Null means that no path resolves. The fixture's destructor resets it so that one test's entry
// does not reach the next.
CutLibraryEntry *presetLibraryEntry = nullptr;
CutLibraryEntry *findPresetLibraryEntry(const QString &path)
{
    return presetLibraryEntry && path == QLatin1String("wood/3/fine") ? presetLibraryEntry : nullptr;
}

// Member order matters here: presets is declared after the host, combo and parent it is built on,
// so it is destroyed before them. The host in turn points at layer and bitmap, which are declared
// earlier still.
class ImagePresetsTest : public testing::Test
{
protected:
    // The old pointer is taken in the initialiser list, before the body puts the test's own Prefs
    // in its place; the destructor hands it back.
    ImagePresetsTest() : m_previousPrefs(GlobalPrefs)
    {
        GlobalPrefs = &prefs;
        // A preset file left by an earlier run would add rows and shift the expected list, so it
        // goes before the first refresh.
        QFile::remove(UserImagePresetsPath());
        layer.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        // The starting values differ from what the presets set, so a change can be told from no
        // change: interval 0.1 against about 0.08 in Basic, and halftone 60 and 30, which Basic
        // has to leave alone.
        layer.subLayers.first().type = 4;
        layer.subLayers.first().interval = 0.1f;
        layer.ditherMode = 0;
        layer.cellsPerInch = 60.0f;
        layer.halftoneAngle = 30.0f;
        QImage image(8, 8, QImage::Format_Grayscale8);
        image.fill(128);
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function with a
        // value expression that a constructor does not allow.
        EXPECT_TRUE(bitmap.setImage(image, false, false, false));
        host.layer = &layer;
        host.bitmap = &bitmap;
        // Dialogs are answered in place instead of being run. The lambda looks up answer when it
        // is called, so a test can swap it between two steps; with none set, the dialog counts as
        // rejected.
        presets.runDialog = [this](QDialog &d) { return answer ? answer(d) : int(QDialog::Rejected); };
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected " << q.kind.toStdString() << ": " << q.title.toStdString();
        };
        // The first fill needs the host set and the old file gone, so it stands last.
        presets.refreshPresetList();
    }
    // The globals are put back because prefs dies with the fixture, and the library entry, a local
    // of its test, is already gone by now.
    ~ImagePresetsTest() override
    {
        QFile::remove(UserImagePresetsPath());
        FindCutLibraryEntry = nullptr;
        presetLibraryEntry = nullptr;
        GlobalPrefs = m_previousPrefs;
    }

    // The text alone is ambiguous, since a user preset may share a built-in name. The item data
    // decides: a string marks a user row, true a built-in one, and headers carry false. With both
    // present, rowOf("Basic", false) gives 2 and rowOf("Basic", true) a row from 5 on. A missing
    // row fails the test and gives -1.
    int rowOf(const QString &text, bool user) const
    {
        for (int i = 0; i < combo.count(); ++i) {
            const QVariant d = combo.itemData(i);
            if (combo.itemText(i) == text && (user ? d.userType() == QMetaType::QString : d == QVariant(true)))
                return i;
        }
        ADD_FAILURE() << "no row " << text.toStdString();
        return -1;
    }
    // Selecting a row does not apply it, as the saving test checks with its reload count of 0, so
    // the preset is applied in a second step.
    void choose(const QString &text, bool user)
    {
        combo.setCurrentIndex(rowOf(text, user));
        presets.applyPreset(combo.currentIndex());
    }
    QStringList rows() const
    {
        QStringList r;
        for (int i = 0; i < combo.count(); ++i)
            r << combo.itemText(i);
        return r;
    }
    // ASSERT needs a void function, and a failure leaves this helper but not the calling test. The
    // QFile closes at the end of the scope, so the bytes are on disk before the presets read them.
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Answers the save dialog: keeps what it proposed after noting it, then names and fields.
    void answerSave(const QString &name, const QList<SaveImagePresetDialog::ImagePresetField> &fields)
    {
        // Name and fields are captured by copy, because the lambda runs after answerSave has
        // returned. The proposals go into the fixture's members, where the test reads them once
        // savePreset is done.
        answer = [=](QDialog &d) {
            auto &save = static_cast<SaveImagePresetDialog &>(d);
            proposedName = namedChild<QLineEdit>(&save, "txtName")->text();
            proposedFields.clear();
            for (auto *box : save.findChildren<QCheckBox *>())
                if (box->isChecked())
                    proposedFields << box->objectName();
            proposedFields.sort();
            // Clearing every box first makes the saved fields exactly the ones asked for, whatever
            // the dialog had proposed.
            namedChild<QPushButton>(&save, "pbNone")->click();
            // The box is found through the enum key: Gamma becomes "cbGamma". An enum value and
            // its checkbox therefore have to be renamed together.
            for (auto f : fields)
                save.findChild<QCheckBox *>(QStringLiteral("cb") + QString::fromLatin1(
                        QMetaEnum::fromType<SaveImagePresetDialog::ImagePresetField>().valueToKey(f)))->setChecked(true);
            namedChild<QLineEdit>(&save, "txtName")->setText(name);
            // Clicking the real button runs the dialog's own accept handling, and its result then
            // stands for what a modal run would have returned.
            namedChild<QDialogButtonBox>(&save, "buttonBox")->button(QDialogButtonBox::Save)->click();
            return save.result();
        };
    }

    Prefs prefs;
    Prefs *m_previousPrefs;
    DialogScript script;
    CutSetting layer;
    BitmapShape bitmap;
    PresetTestHost host;
    QComboBox combo;
    QWidget parent;
    ImagePresets presets{&host, &combo, &parent};
    std::function<int(QDialog &)> answer;
    QString proposedName;
    QStringList proposedFields;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ImagePresetsTest, TheListHoldsBothKindsApart)
{
    EXPECT_EQ(UserImagePresetsPath(), PresetsDir() + QStringLiteral("/image_presets.ztimg"));
    // Five rows are fixed: the empty one, a header, two built-in presets and the user header. User
    // presets therefore start at row 5, which the mid(4) and itemData(5) checks below rely on.
    EXPECT_EQ(rows(), (QStringList{"", "-----Built-In Presets-----", "Basic", "Black Paint on White",
                                   "-------User Presets-------"}));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_FALSE(combo.itemData(0).isValid());
    EXPECT_EQ(combo.itemData(1), QVariant(false));
    EXPECT_EQ(combo.itemData(2), QVariant(true));

    // A user preset named like a built-in one sits beside it; a damaged user file counts as empty.
    writeFile(UserImagePresetsPath(), "{\"Basic\": {\"Gamma\": 2}, \"a\": {}}");
    presets.refreshPresetList();
    EXPECT_EQ(rows().mid(4), (QStringList{"-------User Presets-------", "Basic", "a"}));
    EXPECT_EQ(combo.itemData(5), QVariant(QStringLiteral("Basic")));
    writeFile(UserImagePresetsPath(), "[1, 2]");
    presets.refreshPresetList();
    // The array is valid JSON but not an object, so it gives no presets and the list falls back to
    // its five fixed rows, while the file keeps its path.
    EXPECT_TRUE(presets.userPresets.isEmpty());
    EXPECT_EQ(presets.userFile.path(), UserImagePresetsPath());
    EXPECT_EQ(combo.count(), 5);
}

TEST_F(ImagePresetsTest, ApplyingBasicSetsLayerAndBitmapAndKeepsTheHalftone)
{
    choose("Basic", false);
    EXPECT_EQ(layer.ditherMode, 4);   // Stucki
    EXPECT_FALSE(layer.negative);
    EXPECT_FLOAT_EQ(layer.subLayers.first().interval, 25.4f / 318.0f);
    // Basic carries no halftone values, so the 60 and 30 from the fixture have to survive.
    EXPECT_FLOAT_EQ(layer.cellsPerInch, 60.0f);
    EXPECT_FLOAT_EQ(layer.halftoneAngle, 30.0f);
    EXPECT_FLOAT_EQ(bitmap.contrast, 0.05f);
    EXPECT_FLOAT_EQ(bitmap.brightness, -0.05f);
    EXPECT_FLOAT_EQ(bitmap.gamma, 0.7f);
    EXPECT_EQ(bitmap.enhanceRadius, 4);
    EXPECT_FLOAT_EQ(bitmap.enhanceAmount, 2.5f);
    EXPECT_TRUE(bitmap.processedStale);
    // Several values change, yet the controls are loaded once and one preview is asked for.
    EXPECT_EQ(host.controlLoads, 1);
    ASSERT_EQ(host.previews.size(), 1);
    EXPECT_EQ(host.previews.first(), (std::array<bool, 3>{false, true, false}));

    // Headers and the empty row apply nothing.
    for (int row : {0, 1, 4})
        presets.applyPreset(row);
    EXPECT_EQ(host.controlLoads, 1);
}

TEST_F(ImagePresetsTest, ALinkedLayerTakesOnlyTheBitmapValues)
{
    CutLibraryEntry entry;
    entry.setting.subLayers.first().type = 4;
    presetLibraryEntry = &entry;
    FindCutLibraryEntry = findPresetLibraryEntry;
    // The path has to be the one the lookup knows. With the entry found, the layer's mode,
    // negative flag and interval stay as they were, and the bitmap still takes the preset's
    // values.
    layer.LinkPath = QStringLiteral("wood/3/fine");
    choose("Black Paint on White", false);
    EXPECT_EQ(layer.ditherMode, 0);
    EXPECT_FALSE(layer.negative);
    EXPECT_FLOAT_EQ(layer.subLayers.first().interval, 0.1f);
    EXPECT_FLOAT_EQ(bitmap.gamma, 1.5f);
    EXPECT_EQ(bitmap.enhanceRadius, 4);
}

TEST_F(ImagePresetsTest, ApplyingClampsValuesToTheControlsRanges)
{
    struct Case
    {
        const char *json;
        std::function<bool()> holds;
    };
    // Limits are compared with ==, since a clamped value is the limit itself. -1e300 does not fit
    // an int and 1e39 exceeds the largest float, about 3.4e38, so these two cases need the clamp
    // to come before the narrowing. An unknown mode name or a value of the wrong type leaves its
    // field alone, while the other keys of the preset still apply.
    const std::vector<Case> cases = {
        {"{\"Gamma\": 2}", [&] { return bitmap.gamma == 2.0f && bitmap.contrast == 0.0f && layer.ditherMode == 0; }},
        {"{\"EnhanceRadius\": 1000000}", [&] { return bitmap.enhanceRadius == 50; }},
        {"{\"EnhanceRadius\": -1e300}", [&] { return bitmap.enhanceRadius == 0; }},
        {"{\"Contrast\": 5, \"Brightness\": -7}", [&] { return bitmap.contrast == 1.0f && bitmap.brightness == -1.0f; }},
        {"{\"EnhanceAmount\": 1e39, \"Gamma\": -3}", [&] { return bitmap.enhanceAmount == 15.0f && bitmap.gamma == 0.0f; }},
        {"{\"HalftoneCells\": 0, \"HalftoneAngle\": 720}", [&] { return layer.cellsPerInch == 10.0f && layer.halftoneAngle == 90.0f; }},
        {"{\"ImgInterval\": 0}", [&] { return layer.subLayers.first().interval == 0.003f; }},
        {"{\"ImgMode\": \"Bogus\", \"Negative\": true}", [&] { return layer.ditherMode == 0 && layer.negative; }},
        {"{\"ImgMode\": \"Hacktone\", \"Contrast\": \"text\"}", [&] { return layer.ditherMode == 12 && bitmap.contrast == 0.0f; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // One layer and one bitmap serve all cases, so the fields that some case expects untouched
        // are reset, or an earlier case's value would show through.
        bitmap.gamma = 1.0f;
        bitmap.contrast = 0.0f;
        layer.ditherMode = 0;
        JsonVariantFile file;
        ASSERT_TRUE(file.parse(QByteArray("{\"p\": ") + c.json + "}"));
        presets.userPresets = file.root().toMap();
        // The refresh reads the user file again, so the case has to be in the file to reach the
        // list.
        writeFile(UserImagePresetsPath(), file.toJson(true).toUtf8());
        presets.refreshPresetList();
        choose("p", true);
        EXPECT_TRUE(c.holds());
    }
}

TEST_F(ImagePresetsTest, SavingProposesFromTheCurrentRowAndReplacesWhole)
{
    layer.ditherMode = 7;
    layer.negative = true;
    bitmap.gamma = 1.25f;
    bitmap.contrast = 0.1f;

    combo.setCurrentIndex(rowOf("Basic", false));
    answerSave("Mine", SaveImagePresetDialog().allFields());
    presets.savePreset();
    // A built-in row proposes a copy name and checks just the eight fields that preset has,
    // without the two halftone ones. The answer then checks all fields, hence ten keys in the
    // stored preset.
    EXPECT_EQ(proposedName, QStringLiteral("Basic (copy)"));
    EXPECT_EQ(proposedFields, (QStringList{"cbBrightness", "cbContrast", "cbEnhanceAmount", "cbEnhanceRadius",
                                           "cbGamma", "cbImgInterval", "cbImgMode", "cbNegative"}));
    const QVariantMap mine = presets.userPresets.value("Mine").toMap();
    EXPECT_EQ(mine.size(), 10);
    // The mode is stored by name, not by number: ditherMode 7 comes out as "Halftone".
    EXPECT_EQ(mine.value("ImgMode"), QVariant(QStringLiteral("Halftone")));
    EXPECT_EQ(mine.value("Negative"), QVariant(true));
    EXPECT_EQ(combo.currentData(), QVariant(QStringLiteral("Mine")));
    EXPECT_EQ(host.controlLoads, 0);   // selected, not applied

    // The file: floats widened exactly, keys ascending.
    JsonVariantFile saved(UserImagePresetsPath());
    // 0.1f widened to double is about 0.100000001, not 0.1, so the comparison has to start from
    // the float.
    EXPECT_EQ(saved.root().toMap().value("Mine").toMap().value("Contrast").toDouble(), double(0.1f));
    EXPECT_EQ(saved.root().toMap().value("Mine").toMap().value("EnhanceRadius").toDouble(), 0.0);

    // With the user preset current: its name and keys; saving only gamma replaces it whole.
    answerSave("Mine", {SaveImagePresetDialog::Gamma});
    presets.savePreset();
    EXPECT_EQ(proposedName, QStringLiteral("Mine"));
    EXPECT_EQ(proposedFields.size(), 10);
    // Ten keys become one: saving under an existing name does not merge with the old preset.
    EXPECT_EQ(presets.userPresets.value("Mine").toMap().keys(), QStringList{"Gamma"});

    // The empty row proposes no name and every field; a rejected dialog stores nothing.
    combo.setCurrentIndex(0);
    answer = [&](QDialog &d) {
        proposedName = namedChild<QLineEdit>(&d, "txtName")->text();
        proposedFields.clear();
        for (auto *box : d.findChildren<QCheckBox *>())
            if (box->isChecked())
                proposedFields << box->objectName();
        return int(QDialog::Rejected);
    };
    presets.savePreset();
    EXPECT_EQ(proposedName, QString());
    EXPECT_EQ(proposedFields.size(), 10);
    EXPECT_EQ(presets.userPresets.keys(), QStringList{"Mine"});
}

TEST_F(ImagePresetsTest, OnlyUserPresetsAreDeletedAfterAQuestion)
{
    writeFile(UserImagePresetsPath(), "{\"Mine\": {\"Gamma\": 2}}");
    presets.refreshPresetList();
    // An empty row, a header and a built-in preset: none of them carries a name string, so the
    // presets return before asking anything.
    for (int row : {0, 1, rowOf("Basic", false)}) {
        combo.setCurrentIndex(row);
        presets.deletePreset();
    }
    EXPECT_TRUE(script.questions().isEmpty());

    combo.setCurrentIndex(rowOf("Mine", true));
    // Answers are queued before the call, because the question is asked and answered inside
    // deletePreset.
    script.answerMessage(false);
    presets.deletePreset();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Delete Image Preset"));
    EXPECT_EQ(script.questions().last().text, QStringLiteral("Are you sure you want to delete the preset \"Mine\"?"));
    EXPECT_TRUE(presets.userPresets.contains("Mine"));
    script.answerMessage(true);
    presets.deletePreset();
    EXPECT_TRUE(presets.userPresets.isEmpty());
    // The deletion has to reach the file as well as the map, or the next refresh would bring the
    // preset back.
    EXPECT_EQ(JsonVariantFile(UserImagePresetsPath()).root().toMap(), QVariantMap());
}

TEST_F(ImagePresetsTest, ExportWritesOnlyTheChosenPresets)
{
    presets.exportPresets();   // no user presets: nothing is asked
    EXPECT_TRUE(script.questions().isEmpty());

    writeFile(UserImagePresetsPath(), "{\"A\": {\"Gamma\": 2}, \"B\": {\"Gamma\": 3}, \"C\": {}}");
    presets.refreshPresetList();
    combo.setCurrentIndex(rowOf("B", true));
    QStringList offered, checked;
    answer = [&](QDialog &d) {
        auto *list = namedChild<QListWidget>(&d, "listSelect");
        for (int i = 0; i < list->count(); ++i) {
            offered << list->item(i)->text();
            if (list->item(i)->checkState() == Qt::Checked)
                checked << list->item(i)->text();
        }
        // B is checked already because it is the current row. Checking A as well gives A and B in
        // the file, and leaves C out.
        list->item(0)->setCheckState(Qt::Checked);
        static_cast<PresetExportChooserDialog &>(d).actionButton->click();
        return d.result();
    };
    const QString path = dir.filePath("out.ztimg");
    script.answerFiles({path});
    presets.exportPresets();
    // The second export below runs the same answer and appends to both lists again, so they are
    // compared before it.
    EXPECT_EQ(offered, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(checked, QStringList{"B"});
    EXPECT_EQ(script.lastFilters, QStringList{"Zentrel Image Presets (*.ztimg)"});
    // With no export folder remembered yet, the dialog starts in the documents folder. The export
    // then stores the folder of the chosen file, and the next dialog starts there.
    EXPECT_EQ(script.lastFolder, DocumentsDir());
    EXPECT_EQ(prefs.lastExportPath, dir.path());
    EXPECT_EQ(JsonVariantFile(path).root().toMap().keys(), (QStringList{"A", "B"}));

    // A failed write says so.
    script.answerFiles({dir.filePath("none/out.ztimg")});
    presets.exportPresets();
    EXPECT_EQ(script.lastFolder, dir.path());
    ASSERT_FALSE(script.questions().isEmpty());
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Error exporting presets"));
    EXPECT_EQ(script.questions().last().text, QStringLiteral("Unable to open file: %1").arg(dir.filePath("none/out.ztimg")));
}

TEST_F(ImagePresetsTest, ImportRenamesClashesAndReportsBadFiles)
{
    writeFile(UserImagePresetsPath(), "{\"Basic\": {\"Gamma\": 3}}");
    presets.refreshPresetList();
    const QString one = dir.filePath("one.ztimg");
    // The two presets called Basic differ in gamma, 3 in the user file and 2 here, so the check
    // below can tell which one got the stamped name.
    writeFile(one, "{\"Basic\": {\"Gamma\": 2}}");
    script.answerFiles({one});
    presets.importPresets();   // one preset: no chooser
    EXPECT_EQ(presets.userPresets.keys(), (QStringList{"Basic", "Basic (Dec 14, 22:45:10)"}));
    EXPECT_EQ(presets.userPresets.value("Basic (Dec 14, 22:45:10)").toMap().value("Gamma").toDouble(), 2.0);
    EXPECT_NO_FATAL_FAILURE(rowOf("Basic (Dec 14, 22:45:10)", true));
    // The same second again keeps that copy and numbers the new one: taking the same
    // time-stamped name again would overwrite the earlier import (a preset lost).
    script.answerFiles({one});
    presets.importPresets();
    EXPECT_EQ(presets.userPresets.keys(),
              (QStringList{"Basic", "Basic (Dec 14, 22:45:10)", "Basic (Dec 14, 22:45:10) 2"}));

    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString message;   // empty: the parser's own description
    };
    const std::vector<Case> cases = {
        {"an array", "[{\"Gamma\": 1}]", "Image preset import data is invalid."},
        {"no JSON", "not json", QString()},
        {"an empty object", "{}", "No data found in preset import file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("bad.ztimg");
        writeFile(path, c.bytes);
        script.answerFiles({path});
        presets.importPresets();
        ASSERT_FALSE(script.questions().isEmpty());
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Error importing presets"));
        if (!c.message.isEmpty())
            EXPECT_EQ(script.questions().last().text, c.message);
        else
            EXPECT_FALSE(script.questions().last().text.isEmpty());
        // The three presets from the imports above are still there: a refused file adds nothing
        // and removes nothing.
        EXPECT_EQ(presets.userPresets.size(), 3);
    }
    script.answerFiles({dir.filePath("missing.ztimg")});
    presets.importPresets();
    EXPECT_TRUE(script.questions().last().text.startsWith(QStringLiteral("Unable to open file: ")));

    // Past 16 MiB the file is not read.
    const QString huge = dir.filePath("huge.ztimg");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing sets the length without writing 16 MiB of data; one byte over the limit is the
        // smallest file to be refused. The inner scope closes it before the import.
        ASSERT_TRUE(f.resize(ImagePresets::maxImportBytes + 1));
    }
    script.answerFiles({huge});
    presets.importPresets();
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Error importing presets"));
    EXPECT_EQ(presets.userPresets.size(), 3);
}

TEST_F(ImagePresetsTest, SeveralPresetsAreChosenBeforeImport)
{
    const QString two = dir.filePath("two.ztimg");
    // The second value is a number, not an object. It is offered and imported all the same.
    writeFile(two, "{\"x\": {\"Gamma\": 2}, \"y\": 5}");
    QStringList checked;
    answer = [&](QDialog &d) {
        auto *list = namedChild<QListWidget>(&d, "listSelect");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                checked << list->item(i)->text();
        return int(QDialog::Rejected);
    };
    script.answerFiles({two});
    presets.importPresets();
    // On import every preset starts checked, whereas on export just the current one does.
    EXPECT_EQ(checked, (QStringList{"x", "y"}));
    EXPECT_TRUE(presets.userPresets.isEmpty());
    // Rejecting the chooser must not even create the user file.
    EXPECT_FALSE(QFile::exists(UserImagePresetsPath()));

    answer = [&](QDialog &d) {
        static_cast<PresetExportChooserDialog &>(d).actionButton->click();
        return d.result();
    };
    script.answerFiles({two});
    presets.importPresets();
    EXPECT_EQ(presets.userPresets.keys(), (QStringList{"x", "y"}));
    EXPECT_EQ(presets.userPresets.value("y"), QVariant(5.0));   // stored whatever it is
    choose("y", true);                                        // and applies nothing harmful
    EXPECT_FLOAT_EQ(bitmap.gamma, 1.0f);
}

TEST_F(ImagePresetsTest, ANewUserSavesExportsAndImportsTheirPreset)
{
    bitmap.gamma = 1.75f;
    answerSave("Mine", {SaveImagePresetDialog::Gamma, SaveImagePresetDialog::Contrast});
    presets.savePreset();
    answer = [&](QDialog &d) {
        static_cast<PresetExportChooserDialog &>(d).actionButton->click();
        return d.result();
    };
    const QString path = dir.filePath("mine.ztimg");
    script.answerFiles({path});
    presets.exportPresets();
    script.answerFiles({path});
    presets.importPresets();
    EXPECT_EQ(script.lastFolder, dir.path());
    EXPECT_EQ(presets.userPresets.keys(), (QStringList{"Mine", "Mine (Dec 14, 22:45:10)"}));
    // Gamma is moved away from the saved value first, so the 1.75 below can come from nowhere but
    // the imported preset.
    bitmap.gamma = 1.0f;
    choose("Mine (Dec 14, 22:45:10)", true);
    EXPECT_FLOAT_EQ(bitmap.gamma, 1.75f);
}

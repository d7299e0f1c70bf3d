#include "BundleExportDialog.h"
#include "ui_BundleExportDialog.h"

#include "AppFolders.h"
#include "BundleFormat.h"
#include "CutLibrary.h"
#include "DeviceProfile.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "Version.h"
#include "ZipActionModel.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProgressDialog>
#include <QPushButton>

BundleExportDialog::BundleExportDialog(QWidget *parent, bool vendorBundle)
    : QDialog(parent), vendorBundle(vendorBundle), ui(new Ui::BundleExportDialog)
{
    ui->setupUi(this);
    if (vendorBundle) {
        QFile file(CachedPrefsDir() + QStringLiteral("/vendor.json"));
        if (file.open(QIODevice::ReadOnly) && file.size() <= BundleParsedLimit)
            vendorInfo = QJsonDocument::fromJson(file.readAll()).object();
    } else {
        ui->saVendorInfo->hide();
        ui->fVendorTools->hide();
    }
    m_model = new ZipActionModel(this);
    m_model->loadIcons();
    ui->tvBundle->setModel(m_model);
    const int widths[] = {300, 100, 40, 200};
    for (int c = 0; c < 4; ++c)
        ui->tvBundle->setColumnWidth(c, widths[c]);
    connect(m_model, &ZipActionModel::rowChecked, this, [this](const QModelIndex &index, bool) {
        updateLinks(static_cast<ZipAction *>(index.internalPointer()));
    });
    connect(ui->pbSelectAll, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(ui->pbSelectNone, &QPushButton::clicked, this, [this] { setAllChecked(false); });
}

BundleExportDialog::~BundleExportDialog()
{
    delete ui;
}

void BundleExportDialog::showEvent(QShowEvent *event)
{
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Export"));
    setWindowTitle(vendorBundle ? tr("Export Vendor Bundle") : tr("Export Bundle"));
    populate();
    QDialog::showEvent(event);
}

void BundleExportDialog::populate()
{
    m_model->clear();
    QVector<QModelIndex> added;
    if (!vendorBundle) {
        addApplicationSettings(added);
        const QString dir = CachedPrefsDir();
        addFileEntry(added, dir + QStringLiteral("/hotkeys.json"), QStringLiteral("Hotkeys"), QStringLiteral("Application"),
                     QStringLiteral("import-hotkeys"), QStringLiteral("filetype:hotkeys"), true);
        addFileEntry(added, dir + QStringLiteral("/presets/image_presets.ztimg"), QStringLiteral("Image Presets"),
                     QStringLiteral("Application"), QStringLiteral("import-imagepresets"),
                     QStringLiteral("filetype:image-presets"), true);
        addFileEntry(added, dir + QStringLiteral("/presets/material_test_presets.ztmt"),
                     QStringLiteral("Material Test Presets"), QStringLiteral("Application"),
                     QStringLiteral("import-materialtestpresets"), QStringLiteral("filetype:materialtest-presets"), true);
    }
    addDevices(added);
    addMaterialLibraries(added);
    m_model->rootAction.forEach([this](ZipAction *node) {
        const QString link = node->properties.value(QStringLiteral("link-filename")).toString();
        if (link.isEmpty())
            return;
        if (const ZipAction *linked = m_model->rootAction.find(QStringLiteral("filename"), link))
            node->properties.insert(QStringLiteral("link-checked"), linked->properties.value(QStringLiteral("checked")));
    });
    if (!added.isEmpty())
        ui->tvBundle->expandAll();
}

void BundleExportDialog::addApplicationSettings(QVector<QModelIndex> &added)
{
    if (!GlobalPrefs)
        return;
    QJsonObject json;
    GlobalPrefs->toJson(json);
    const QByteArray bytes = QJsonDocument(BundlePrefsJson(json)).toJson(QJsonDocument::Indented);
    ZipAction *e = makeDataAction(QStringLiteral("Settings"), QStringLiteral("settings.ztprefs"),
                                  CachedPrefsDir() + QStringLiteral("/prefs.ini"), bytes);
    e->properties.insert(QStringLiteral("group"), QStringLiteral("Application"));
    e->properties.insert(QStringLiteral("action"), QStringLiteral("import-settings"));
    e->properties.insert(QStringLiteral("icon"), QStringLiteral("filetype:preferences"));
    added.append(m_model->addToGroup(e, QStringLiteral("Application")));
}

void BundleExportDialog::addFileEntry(QVector<QModelIndex> &added, const QString &path, const QString &name,
                                      const QString &group, const QString &action, const QString &icon, bool checked)
{
    if (!QFileInfo(path).isFile())
        return;
    ZipAction *e = makeFileAction(path, path);
    e->properties.insert(QStringLiteral("name"), name);
    e->properties.insert(QStringLiteral("group"), group);
    e->properties.insert(QStringLiteral("action"), action);
    e->properties.insert(QStringLiteral("icon"), icon);
    e->properties.insert(QStringLiteral("checked"), checked);
    added.append(m_model->addToGroup(e, group));
}

void BundleExportDialog::addDevices(QVector<QModelIndex> &added)
{
    if (!GlobalPrefs)
        return;
    for (DeviceProfile *profile : GlobalPrefs->deviceList) {
        const QJsonObject raw = Prefs::deviceListToJson({profile}).at(0).toObject();
        const QJsonObject device =
            DeviceExportJson(raw, vendorBundle, vendorInfo.value(QStringLiteral("device_png")).toString());
        const QByteArray bytes =
            QJsonDocument(QJsonObject{{QStringLiteral("DeviceList"), QJsonArray{device}}}).toJson(QJsonDocument::Indented);
        ZipAction *e = makeDataAction(profile->DisplayName, profile->GUID + QStringLiteral(".ztdev"),
                                      QStringLiteral("Zentrel Device"), bytes);
        e->properties.insert(QStringLiteral("group"), QStringLiteral("Devices"));
        e->properties.insert(QStringLiteral("action"), QStringLiteral("import-device"));
        e->properties.insert(QStringLiteral("icon"), QStringLiteral("protocol:") + profile->Name);
        e->properties.insert(QStringLiteral("checked"), !vendorBundle);
        if (!profile->LastDevLibraryPath.isEmpty())
            e->properties.insert(QStringLiteral("link-path"), profile->LastDevLibraryPath);
        added.append(m_model->addToGroup(e, QStringLiteral("Devices")));
    }
}

void BundleExportDialog::addMaterialLibraries(QVector<QModelIndex> &added)
{
    if (!GlobalPrefs)
        return;
    for (const QString &path : GlobalPrefs->materialLibraries) {
        CutLibrary library;
        if (!library.load(path))
            continue;
        addFileEntry(added, path, library.name(), QStringLiteral("Material Libraries"), QStringLiteral("import-cutlib"),
                     QStringLiteral("filetype:material-library"), !vendorBundle);
    }
}

void BundleExportDialog::updateLinks(ZipAction *entry)
{
    if (!entry || !entry->properties.contains(QStringLiteral("path")))
        return;
    QVector<ZipAction *> linked;
    m_model->rootAction.collect(QStringLiteral("link-path"), entry->properties.value(QStringLiteral("path")), linked);
    for (ZipAction *node : linked) {
        node->properties.insert(QStringLiteral("link-checked"), entry->properties.value(QStringLiteral("checked")));
        m_model->actionChanged(node);
    }
}

void BundleExportDialog::setAllChecked(bool checked)
{
    m_model->rootAction.forEach([&](ZipAction *node) {
        if (!node->properties.value(QStringLiteral("checkable")).toBool())
            return;
        node->properties.insert(QStringLiteral("checked"), checked);
        m_model->actionChanged(node);
        updateLinks(node);
    });
}

QString BundleExportDialog::chooseBundlePath()
{
    QString folder = GlobalPrefs ? GlobalPrefs->lastExportPath : QString();
    if (folder.isEmpty())
        folder = DocumentsDir();
    const QString filter = vendorBundle ? tr("%1 Vendor Bundle (*.%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("ztvendor"))
                                        : tr("%1 Bundle (*.%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("ztzip"));
    const QString caption = vendorBundle ? tr("Export %1 Vendor Bundle").arg(QStringLiteral("Zentrel"))
                                         : tr("Export %1 Bundle").arg(QStringLiteral("Zentrel"));
    int filterIndex = 0;
    const QStringList chosen = RunFileDialog(this, caption, {filter}, filterIndex, folder, FileDialog_Save);
    return chosen.value(0);
}

bool BundleExportDialog::writeBundle(const QString &path)
{
    QProgressDialog progress(parentWidget());
    progress.setWindowFlags(progress.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    progress.setRange(0, 1000);
    progress.setMinimumWidth(300);
    progress.setMinimumDuration(300);
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(0);
    progress.setLabelText(tr("Exporting Bundle"));
    progress.setCancelButton(nullptr);
    QString problem;
    const QString vendorJson = vendorBundle ? CachedPrefsDir() + QStringLiteral("/vendor.json") : QString();
    const bool written = WriteBundleArchive(m_model->rootAction, path, vendorJson, QString::fromLatin1(AppVersion),
                                            [&](int value) { progress.setValue(value); }, &problem);
    progress.close();
    if (!written)
        ShowWarningMessage(tr("Export Bundle"), tr("The bundle could not be written (%1); no file was saved.").arg(problem),
                           false, true, this);
    return written;
}

void BundleExportDialog::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    if (vendorBundle) {
        for (const char *key : {"vendor_name", "vendor_about", "vendor_url", "support_url", "support_email", "banner_png"}) {
            const QJsonValue v = vendorInfo.value(QLatin1String(key));
            if (!v.isString() || v.toString().isEmpty()) {
                ShowWarningMessage(QStringLiteral("Vendor Info"), QStringLiteral("Some vendor information fields are still empty"),
                                   false, true, this);
                return;
            }
        }
    }
    const QString path = chooseBundlePath();
    if (path.isEmpty())
        return;
    if (GlobalPrefs)
        GlobalPrefs->lastExportPath = QFileInfo(path).absolutePath();
    if (writeBundle(path))
        QDialog::done(QDialog::Accepted);
}

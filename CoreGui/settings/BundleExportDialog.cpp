/*
 * Lets the user tick settings, devices and libraries in a tree and writes the ticked selection to
 * a bundle archive. Showing the dialog fills the tree from the global preferences and from files
 * on disk; accepting it asks for a target path, writes the archive and closes only on success. In
 * vendor mode a panel above the tree switches between a read-only view and an editor of the vendor
 * information, which has to be complete before an export. Devices are linked to the material
 * library they last used, so ticking a library also updates the devices that refer to it.
 */
#include "BundleExportDialog.h"
#include "ui_BundleExportDialog.h"

#include "AppFolders.h"
#include "ArtLibrary.h"
#include "BundleFormat.h"
#include "CutLibrary.h"
#include "DeviceProfile.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "VendorInfo.h"
#include "Version.h"
#include "ZipActionModel.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>

BundleExportDialog::BundleExportDialog(QWidget *parent, bool vendorBundle)
    : QDialog(parent), vendorBundle(vendorBundle), ui(new Ui::BundleExportDialog)
{
    ui->setupUi(this);
    if (vendorBundle) {
        // The panel, its button bar and the tree move into a splitter so the user can share out
        // the height. Index 1 is the button bar, which has to be added before it can be made
        // non-collapsible; it holds the edit and save buttons and so must not be dragged out of
        // sight.
        auto *splitter = new QSplitter(Qt::Vertical, this);
        splitter->addWidget(ui->saVendorInfo);
        splitter->addWidget(ui->fVendorTools);
        splitter->addWidget(ui->tvBundle);
        splitter->setCollapsible(1, false);
        ui->verticalLayout->insertWidget(0, splitter, 0);
        loadVendorInfo();
    } else {
        ui->saVendorInfo->hide();
        ui->fVendorTools->hide();
    }
    m_model = new ZipActionModel(this);
    m_model->loadIcons();
    ui->tvBundle->setModel(m_model);
    // Widths can be set only after setModel(), because the header has no columns to resize before
    // that.
    const int widths[] = {300, 100, 40, 200};
    for (int c = 0; c < 4; ++c)
        ui->tvBundle->setColumnWidth(c, widths[c]);
    // A tick made in the tree passes through here, so the devices linked to a material library
    // follow its new state.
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

// The tree is filled on show and not in the constructor, so it reflects the preferences and files
// of that moment. Ticks from an earlier showing are replaced by the defaults.
void BundleExportDialog::showEvent(QShowEvent *event)
{
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Export"));
    setWindowTitle(vendorBundle ? tr("Export Vendor Bundle") : tr("Export Bundle"));
    populate();
    QDialog::showEvent(event);
}

// Clears the tree and adds the entries group by group. A vendor bundle gets just devices and
// material libraries, while a normal one also gets the application's own files and the art
// libraries. The list of added indexes serves to tell whether there is anything to expand.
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
    if (!vendorBundle)
        addArtLibraries(added);
    // This pass has to follow all additions: devices go in before the material libraries they link
    // to, so the linked entry cannot be found while a device is being added. A device whose
    // library is not in the tree gets no link-checked value.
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
    // The settings are serialised from the live preferences into memory, so the entry carries the
    // current state and not what was last saved to disk. BundlePrefsJson decides what of it goes
    // into the bundle.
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
    // A file that does not exist simply gets no entry, so callers can offer optional files such as
    // the hotkeys without checking first.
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
    // Each device becomes a separate entry with its JSON held in memory, named after its GUID, so
    // two devices with the same display name keep different file names.
    for (DeviceProfile *profile : GlobalPrefs->deviceList) {
        // The serialiser works on lists, so a list of one profile is passed and its first element
        // taken.
        const QJsonObject raw = Prefs::deviceListToJson({profile}).at(0).toObject();
        const QJsonObject device =
            DeviceExportJson(raw, vendorBundle, vendorInfo.value(QStringLiteral("device_png")).toString());
        // The single device is wrapped in a DeviceList array again, which gives each exported file
        // the shape of a list with one element.
        const QByteArray bytes =
            QJsonDocument(QJsonObject{{QStringLiteral("DeviceList"), QJsonArray{device}}}).toJson(QJsonDocument::Indented);
        ZipAction *e = makeDataAction(profile->DisplayName, profile->GUID + QStringLiteral(".ztdev"),
                                      QStringLiteral("Zentrel Device"), bytes);
        e->properties.insert(QStringLiteral("group"), QStringLiteral("Devices"));
        e->properties.insert(QStringLiteral("action"), QStringLiteral("import-device"));
        e->properties.insert(QStringLiteral("icon"), QStringLiteral("protocol:") + profile->Name);
        // Devices start ticked in a normal bundle and unticked in a vendor bundle, where the
        // vendor picks what to ship.
        e->properties.insert(QStringLiteral("checked"), !vendorBundle);
        const QFileInfo library(profile->LastDevLibraryPath);
        // The link is recorded only while the library file exists. link-path is what updateLinks()
        // matches on, and link-filename is what populate() uses to find the library's entry.
        if (!profile->LastDevLibraryPath.isEmpty() && library.isFile()) {
            e->properties.insert(QStringLiteral("link-path"), profile->LastDevLibraryPath);
            e->properties.insert(QStringLiteral("link-filename"), library.fileName());
            CutLibrary linked;
            // The library is loaded just for its display name. If that fails, the file name
            // without its last suffix is used: wood.v2.xyz gives wood.v2.
            e->properties.insert(QStringLiteral("link-name"),
                                 linked.load(profile->LastDevLibraryPath) ? linked.name() : library.completeBaseName());
        }
        QString icon;
        profile->GetString("DeviceIcon", icon);
        // The icon in the profile's own settings wins; the one in the exported JSON is used only
        // when that is empty.
        if (icon.isEmpty())
            icon = device.value(QStringLiteral("Settings")).toObject().value(QStringLiteral("DeviceIcon")).toString();
        const QImage picture = PngBase64ToImage(icon);
        // Icons are scaled to a height of 32 with their proportions kept, so a 256x128 picture
        // becomes 64x32. Without a readable picture the entry keeps the protocol icon set above.
        if (!picture.isNull())
            e->properties.insert(QStringLiteral("icon-pixmap"),
                                 QPixmap::fromImage(picture.scaledToHeight(32, Qt::SmoothTransformation)));
        added.append(m_model->addToGroup(e, QStringLiteral("Devices")));
    }
}

void BundleExportDialog::addMaterialLibraries(QVector<QModelIndex> &added)
{
    if (!GlobalPrefs)
        return;
    for (const QString &path : GlobalPrefs->materialLibraries) {
        CutLibrary library;
        // Loading checks the file and also supplies the name shown in the tree, so a library that
        // cannot be read is left out.
        if (!library.load(path))
            continue;
        addFileEntry(added, path, library.name(), QStringLiteral("Material Libraries"), QStringLiteral("import-cutlib"),
                     QStringLiteral("filetype:material-library"), !vendorBundle);
    }
}

void BundleExportDialog::addArtLibraries(QVector<QModelIndex> &added)
{
    for (int i = 0; i < ArtLibrary::libraryCount(); ++i) {
        const ArtLibrary *library = ArtLibrary::libraryAt(i);
        // A slot can hold no library, and a library may have no file on disk; both are skipped.
        if (!library || !QFileInfo(library->path()).isFile())
            continue;
        addFileEntry(added, library->path(), library->name(), QStringLiteral("Art Libraries"),
                     QStringLiteral("import-artlib"), QStringLiteral("filetype:art-library"), true);
    }
}

// Copies the tick of one entry to each node whose link-path equals the entry's path. If two
// devices last used the same library, one tick on that library updates both. Entries without a
// path return early, since no link can point to them.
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
        // Nodes that are not marked checkable are passed over and keep their properties.
        if (!node->properties.value(QStringLiteral("checkable")).toBool())
            return;
        // The tick is written straight into the node and not through the view, so the changed row
        // has to be announced and its links updated here.
        node->properties.insert(QStringLiteral("checked"), checked);
        m_model->actionChanged(node);
        updateLinks(node);
    });
}

QString BundleExportDialog::chooseBundlePath()
{
    // Starts in the folder of the last export, or in the documents folder when there is none or no
    // preferences are loaded.
    QString folder = GlobalPrefs ? GlobalPrefs->lastExportPath : QString();
    if (folder.isEmpty())
        folder = DocumentsDir();
    const QString filter = vendorBundle ? tr("%1 Vendor Bundle (*.%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("ztvendor"))
                                        : tr("%1 Bundle (*.%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("ztzip"));
    const QString caption = vendorBundle ? tr("Export %1 Vendor Bundle").arg(QStringLiteral("Zentrel"))
                                         : tr("Export %1 Bundle").arg(QStringLiteral("Zentrel"));
    int filterIndex = 0;
    const QStringList chosen = RunFileDialog(this, caption, {filter}, filterIndex, folder, FileDialog_Save);
    // A cancelled dialog gives an empty list, for which value(0) returns an empty string; done()
    // takes that as a cancel.
    return chosen.value(0);
}

bool BundleExportDialog::writeBundle(const QString &path)
{
    QProgressDialog progress(parentWidget());
    SetupProgressDialog(progress, tr("Exporting Bundle"));
    QString problem;
    // Only a vendor bundle passes the path of the vendor file; for a normal one the path stays
    // empty.
    const QString vendorJson = vendorBundle ? CachedPrefsDir() + QStringLiteral("/vendor.json") : QString();
    const bool written = WriteBundleArchive(m_model->rootAction, path, vendorJson, QString::fromLatin1(AppVersion),
                                            [&](int value) { progress.setValue(value); }, &problem);
    // The progress window closes first, so it does not stand in front of the warning.
    progress.close();
    if (!written)
        ShowWarningMessage(tr("Export Bundle"), tr("The bundle could not be written (%1); no file was saved.").arg(problem),
                           false, true, this);
    return written;
}

// Handles OK and Cancel alike. Cancelling closes at once, whereas accepting has to pass the vendor
// check, the file choice and the writing. Each return before the last line skips the base method
// and so keeps the dialog open with its ticks intact.
void BundleExportDialog::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    if (vendorBundle) {
        // All six texts must be filled in, and the first empty or non-text one stops the export.
        // The device icon, device_png, is not among them and may be missing.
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
    // The folder is remembered before writing, so a retry after a failed export starts in the same
    // place.
    if (GlobalPrefs)
        GlobalPrefs->lastExportPath = QFileInfo(path).absolutePath();
    if (writeBundle(path))
        QDialog::done(QDialog::Accepted);
}

// Empties the panel and its button bar, so that either the view or the editor can be built in them
// afresh.
void BundleExportDialog::clearVendorPanel()
{
    // The panel's own buttons empty it from their click handlers: they go once the click is over.
    for (QWidget *parent : {ui->wVendorContents, static_cast<QWidget *>(ui->fVendorTools)}) {
        // Only direct children are taken, because deleting the editor frame also deletes the
        // fields inside it. Detaching a widget removes it from the panel at once, while
        // deleteLater() keeps the clicked button alive until its handler has returned.
        for (QWidget *w : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
    }
    for (QLayout *layout : {static_cast<QLayout *>(ui->verticalLayout_2), static_cast<QLayout *>(ui->horizontalLayout_2)}) {
        // Spacers are not widgets and remain in the layouts, so they are taken out and deleted
        // here; otherwise they would pile up with each switch between view and editor.
        while (QLayoutItem *item = layout->takeAt(0))
            delete item;
    }
    // The editor's widgets are about to go, and a null pointer tells the image choosers and
    // saveVendorInfo() that no editor is open.
    m_vendorName = nullptr;
    m_vendorAbout = nullptr;
    m_vendorUrl = nullptr;
    m_supportUrl = nullptr;
    m_supportEmail = nullptr;
    m_bannerLabel = nullptr;
    m_iconLabel = nullptr;
}

void BundleExportDialog::fitVendorPanel()
{
    const QSize hint = ui->saVendorInfo->sizeHint();
    ui->saVendorInfo->resize(ui->saVendorInfo->width(), hint.height());
    // The panel is at least 240 high: a hint of 180 gives 240, a hint of 410 stays 410.
    ui->saVendorInfo->setMinimumSize(hint.width(), qMax(240, hint.height()));
}

void BundleExportDialog::loadVendorInfo()
{
    const QString path = CachedPrefsDir() + QLatin1Char('/') + QLatin1String(VendorInfoFileName);
    QFile file(path);
    // A file that is absent, unreadable, over the limit or not a JSON object leaves vendorInfo as
    // it was, and the panel is built from that.
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && file.size() <= BundleParsedLimit) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.read(BundleParsedLimit));
        if (doc.isObject())
            vendorInfo = doc.object();
    }
    showVendorInfo(vendorInfo);
}

void BundleExportDialog::showVendorInfo(const QJsonObject &info)
{
    clearVendorPanel();
    const QString banner = VendorText(info, "banner_png");
    // Without a banner the bannerImage field is left alone, and the label below is given an empty
    // image instead of the old one.
    if (!banner.isEmpty())
        bannerImage = PngBase64ToImage(banner);
    ui->verticalLayout_2->addWidget(MakeVendorBannerLabel(banner.isEmpty() ? QImage() : bannerImage, true,
                                                          ui->wVendorContents));
    ui->verticalLayout_2->addWidget(centredRow(ui->wVendorContents, MakeVendorTextLabel(info, nullptr)));
    ui->verticalLayout_2->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    ui->saVendorInfo->setMinimumSize(0, 0);
    ui->horizontalLayout_2->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *edit = new QPushButton(tr("Edit Vendor Info"), ui->fVendorTools);
    edit->setObjectName(QStringLiteral("pbEditVendorInfo"));
    ui->horizontalLayout_2->addWidget(edit);
    // The click handler holds its own copy, because info is a reference and may not outlive this
    // call.
    const QJsonObject shown = info;
    connect(edit, &QPushButton::clicked, this, [this, shown] { showVendorEditor(shown); });
    fitVendorPanel();
}

void BundleExportDialog::showVendorEditor(const QJsonObject &info)
{
    // Export stays disabled while the editor is open, so fields that are typed but not saved
    // cannot be missed by an export. A successful save enables it again.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    clearVendorPanel();
    auto *frame = new QFrame(ui->wVendorContents);
    frame->setObjectName(QStringLiteral("fVendorEditor"));
    auto *form = new QFormLayout(frame);
    form->setLabelAlignment(Qt::AlignRight);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    const auto label = [](const QString &text) { return QStringLiteral("<b>") + text + QStringLiteral(":</b>"); };
    // The frame is the parent of each field, so removing the frame in clearVendorPanel() removes
    // them all.
    const auto lineEdit = [frame](const char *name, const QString &text) {
        auto *edit = new QLineEdit(text, frame);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    m_vendorName = lineEdit("leVendorName", VendorText(info, "vendor_name"));
    form->addRow(label(tr("Vendor Name")), m_vendorName);
    m_vendorAbout = new QPlainTextEdit(VendorText(info, "vendor_about"), frame);
    m_vendorAbout->setObjectName(QStringLiteral("pteVendorAbout"));
    form->addRow(label(tr("About Text")), m_vendorAbout);
    m_vendorUrl = lineEdit("leVendorUrl", VendorText(info, "vendor_url"));
    form->addRow(label(tr("WebSite URL")), m_vendorUrl);
    m_supportUrl = lineEdit("leSupportUrl", VendorText(info, "support_url"));
    form->addRow(label(tr("Resources URL")), m_supportUrl);
    m_supportEmail = lineEdit("leSupportEmail", VendorText(info, "support_email"));
    form->addRow(label(tr("Support Email")), m_supportEmail);

    // Both pictures are decoded into fields, not locals, because saving encodes them from there. A
    // picture the user does not replace is thus written back with the rest.
    bannerImage = PngBase64ToImage(VendorText(info, "banner_png"));
    deviceImage = PngBase64ToImage(VendorText(info, "device_png"));
    auto *bannerButton = new QPushButton(tr("Choose 256x256 to 1024x512 PNG File") + QStringLiteral("..."), frame);
    bannerButton->setObjectName(QStringLiteral("pbChooseBanner"));
    form->addRow(label(tr("Banner Image PNG")), bannerButton);
    m_bannerLabel = new QLabel(frame);
    m_bannerLabel->setObjectName(QStringLiteral("lBannerImage"));
    m_bannerLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_bannerLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_bannerLabel->setMinimumWidth(100);
    if (!bannerImage.isNull())
        m_bannerLabel->setPixmap(QPixmap::fromImage(bannerImage));
    form->addRow(QString(), m_bannerLabel);
    auto *iconButton = new QPushButton(tr("Choose 128x128 to 512x512 Square PNG File") + QStringLiteral("..."), frame);
    iconButton->setObjectName(QStringLiteral("pbChooseDeviceIcon"));
    form->addRow(label(tr("Device Icon PNG")), iconButton);
    m_iconLabel = new QLabel(frame);
    m_iconLabel->setObjectName(QStringLiteral("lDeviceIcon"));
    if (!deviceImage.isNull())
        m_iconLabel->setPixmap(QPixmap::fromImage(deviceImage));
    form->addRow(QString(), m_iconLabel);
    connect(bannerButton, &QPushButton::clicked, this, &BundleExportDialog::chooseBannerImage);
    connect(iconButton, &QPushButton::clicked, this, &BundleExportDialog::chooseDeviceIcon);

    ui->verticalLayout_2->addWidget(frame);
    ui->horizontalLayout_2->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *save = new QPushButton(tr("Save Vendor Info"), ui->fVendorTools);
    save->setObjectName(QStringLiteral("pbSaveVendorInfo"));
    ui->horizontalLayout_2->addWidget(save);
    connect(save, &QPushButton::clicked, this, [this] { saveVendorInfo(); });
    fitVendorPanel();
}

void BundleExportDialog::chooseBannerImage()
{
    const QString path = ChoosePngFile(this);
    // The label is checked after the file dialog has returned, since the editor must still exist
    // to show the result.
    if (path.isEmpty() || !m_bannerLabel)
        return;
    QImage fitted;
    if (!FitBannerImage(QImage(path), &fitted)) {
        // The text replaces the picture in the label, but bannerImage keeps its earlier value.
        m_bannerLabel->setText(tr("Image Too Small"));
        return;
    }
    bannerImage = fitted;
    m_bannerLabel->setPixmap(QPixmap::fromImage(bannerImage));
}

void BundleExportDialog::chooseDeviceIcon()
{
    const QString path = ChoosePngFile(this);
    // The current icon is passed in along with the limits of 128 and 512 and the label, and the
    // result becomes the new device icon.
    if (!path.isEmpty() && m_iconLabel)
        deviceImage = LoadSquareImage(path, 128, 512, deviceImage, m_iconLabel);
}

bool BundleExportDialog::saveVendorInfo()
{
    // One pointer is enough to test, since the editor sets all its field pointers together and
    // clearVendorPanel() clears them together.
    if (!m_vendorName)
        return false;
    QJsonObject info;
    info.insert(QStringLiteral("vendor_name"), m_vendorName->text());
    info.insert(QStringLiteral("vendor_about"), m_vendorAbout->toPlainText());
    info.insert(QStringLiteral("vendor_url"), m_vendorUrl->text());
    info.insert(QStringLiteral("support_url"), m_supportUrl->text());
    info.insert(QStringLiteral("support_email"), m_supportEmail->text());
    info.insert(QStringLiteral("banner_png"), ImageToPngBase64(bannerImage));
    info.insert(QStringLiteral("device_png"), ImageToPngBase64(deviceImage));
    if (!SaveVendorInfoFile(CachedPrefsDir() + QLatin1Char('/') + QLatin1String(VendorInfoFileName), info)) {
        // Leaving the editor would lose what was typed and export an older file.
        ShowWarningMessage(tr("Save Vendor Info"), tr("Unable to save the vendor information"), false, true, this);
        return false;
    }
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    // The values are taken over before the file is read back, so they remain in use even if that
    // read is refused. Reloading also replaces the editor with the read-only view.
    vendorInfo = info;
    loadVendorInfo();
    // Device entries are built with the vendor's device icon, so they have to be made again after
    // a save. This also puts all ticks back to their defaults.
    populate();
    return true;
}

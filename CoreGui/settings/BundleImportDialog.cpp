/*
 * Shows the entries of a bundle as a tree with check marks and installs the ticked ones. Opening
 * the dialog reads the manifest and runs CheckBundleAction on each entry; the import button then
 * walks the tree and hands each ticked entry to runAction. The properties map of an entry carries
 * everything between the two phases: status, target path, prepared JSON and the state of a linked
 * library. An entry that fails is marked and the rest go on, so the failures are reported
 * together, and the device list event is sent once at the end.
 */
#include "BundleImportDialog.h"
#include "ui_BundleImportDialog.h"

#include "AppFolders.h"
#include "ArtBrowser.h"
#include "ArtLibrary.h"
#include "BundleFormat.h"
#include "BundleImport.h"
#include "LaserEvent.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "SaveFileWriter.h"
#include "VendorInfo.h"
#include "Version.h"
#include "ZipActionModel.h"
#include "ZipReader.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>

#include <memory>

namespace {

QString EntryText(const ZipAction *entry, const char *key)
{
    return entry->properties.value(QLatin1String(key)).toString();
}

// A node without the property counts as unticked, so walks over the tree pass it by.
bool Checked(const ZipAction *entry)
{
    return entry->properties.value(QStringLiteral("checked")).toBool();
}

} // namespace

// A null prefs falls back to GlobalPrefs. The import steps still test m_prefs, as that pointer may
// be null as well.
BundleImportDialog::BundleImportDialog(const QString &bundlePath, QWidget *parent, Prefs *prefs, BundleImportHost host)
    : QDialog(parent), ui(new Ui::BundleImportDialog), m_reader(new ZipReader(bundlePath)),
      m_prefs(prefs ? prefs : GlobalPrefs), m_host(std::move(host))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_model = new ZipActionModel(this);
    // A tick on a library has to reach the devices that link to it. The new state is not taken
    // from the signal, since syncLinkedEntries reads it from the entry.
    connect(m_model, &ZipActionModel::rowChecked, this, [this](const QModelIndex &index, bool) {
        syncLinkedEntries(static_cast<ZipAction *>(index.internalPointer()));
    });
    m_model->loadIcons();
    ui->tvBundle->setModel(m_model);
    const int widths[] = {300, 100, 40, 200};
    for (int c = 0; c < 4; ++c)
        ui->tvBundle->setColumnWidth(c, widths[c]);
    readManifest();
    // Must follow readManifest: expandAll acts on the rows that exist when it is called.
    ui->tvBundle->expandAll();
    showVendorInfo();
    connect(ui->pbSelectAll, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(ui->pbSelectNone, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    ui->buttonBox->addButton(ui->pbImport, QDialogButtonBox::AcceptRole);
    connect(ui->pbImport, &QPushButton::clicked, this, [this] { runImport(); });
}

BundleImportDialog::~BundleImportDialog()
{
    delete ui;
    // The model is also a child of this dialog. Deleting it here removes it from the children, so
    // the base destructor does not delete it a second time.
    delete m_model;
    delete m_reader;
}

// Returns false before any entry is added if the manifest is not accepted, which leaves the tree
// without entries. Otherwise each entry is checked first and placed in its group afterwards.
bool BundleImportDialog::readManifest()
{
    QVector<ZipAction *> entries;
    BundleVersionCheck check = BundleVersionCheck::Refused;
    if (!ReadBundleManifest(*m_reader, QString::fromLatin1(AppVersion), entries, &check))
        return false;
    // A newer format only brings up a warning; the entries are still read and can be imported.
    if (check == BundleVersionCheck::Newer)
        ShowWarningMessage(QStringLiteral("Newer Bundle Format"),
                           QStringLiteral("Warning: This bundle was created with a later version of the application."),
                           false, true, this);
    QProgressDialog progress(parentWidget());
    SetupProgressDialog(progress, tr("Opening Bundle"));
    for (int i = 0; i < entries.size(); ++i) {
        SetProgressFraction(progress, quint64(i + 1), quint64(entries.size()));
        ZipAction *entry = entries.at(i);
        auto &p = entry->properties;
        const QString status = CheckBundleAction(*m_reader, *m_model, entry, m_prefs);
        p.insert(QStringLiteral("status"), status);
        p.insert(QStringLiteral("checkable"), true);
        // "merge" and "done" start ticked. A "clone" starts unticked because the user already has
        // that device, an "error" because its check failed; both can still be ticked by hand.
        p.insert(QStringLiteral("checked"), status != QLatin1String("clone") && status != QLatin1String("error"));
        const QString group = EntryText(entry, "group");
        m_model->addToGroup(entry, group.isEmpty() ? QStringLiteral("Ungrouped") : group);
    }
    // Needs a second pass: a device may come before the library it links to, and the lookup works
    // only once all entries are in the tree.
    m_model->rootAction.forEach([this](ZipAction *node) {
        const QString link = EntryText(node, "link-filename");
        if (link.isEmpty())
            return;
        // If the link names no entry, "link-checked" stays unset and reads as false, so the device
        // is imported with an empty library path.
        if (const ZipAction *linked = m_model->rootAction.find(QStringLiteral("filename"), link))
            node->properties.insert(QStringLiteral("link-checked"), Checked(linked));
    });
    progress.close();
    return true;
}

// Without a readable vendor object the panel is hidden and the tree keeps its place in the form's
// layout.
void BundleImportDialog::showVendorInfo()
{
    const QJsonDocument doc = QJsonDocument::fromJson(
        m_reader->readMember(QString::fromLatin1(BundleVendorName), BundleParsedLimit));
    if (!doc.isObject()) {
        ui->saVendorInfo->hide();
        return;
    }
    fillVendorPanel(doc.object());
    // Adding the two widgets to the splitter gives them a new parent and so takes them out of
    // their old places. The splitter then goes in at the top of the layout, with both parts asking
    // for the same height.
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(ui->saVendorInfo);
    splitter->addWidget(ui->tvBundle);
    splitter->setSizes({100, 100});
    ui->verticalLayout->insertWidget(0, splitter, 0);
}

void BundleImportDialog::fillVendorPanel(const QJsonObject &info)
{
    QWidget *panel = ui->wVendorContents;
    // The bundle's banner is always decoded; a missing or broken one leaves the label empty.
    ui->verticalLayout_2->addWidget(MakeVendorBannerLabel(PngBase64ToImage(VendorText(info, "banner_png")), false, panel));
    ui->verticalLayout_2->addWidget(centredRow(panel, MakeVendorTextLabel(info, nullptr, "BundleImportDialog")));
    // The expanding spacer takes up the spare height, which keeps the banner and the text at the
    // top.
    ui->verticalLayout_2->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Works from the library towards the devices: for an entry with filename "a.x", each node whose
// "link-filename" is "a.x" learns whether it is ticked. The tick of the device itself is not
// changed.
void BundleImportDialog::syncLinkedEntries(ZipAction *entry)
{
    if (!entry)
        return;
    QVector<ZipAction *> linked;
    m_model->rootAction.collect(QStringLiteral("link-filename"), entry->properties.value(QStringLiteral("filename")),
                                linked);
    for (ZipAction *node : linked) {
        node->properties.insert(QStringLiteral("link-checked"), Checked(entry));
        m_model->actionChanged(node);
    }
}

void BundleImportDialog::setAllChecked(bool checked)
{
    m_model->rootAction.forEach([&](ZipAction *node) {
        // Entries that are "done" keep their mark, as there is nothing left to choose for them.
        // "clone" and "error" entries do follow the buttons.
        if (!node->properties.value(QStringLiteral("checkable")).toBool() || EntryText(node, "status") == QLatin1String("done"))
            return;
        node->properties.insert(QStringLiteral("checked"), checked);
        m_model->actionChanged(node);
        // Writing to the properties map sends no signal, so the linked devices have to be updated
        // here by hand.
        syncLinkedEntries(node);
    });
}

// Walks the tree twice with the same filter: first to add up the sizes, then to import. The
// filters must stay alike, or the progress would not end at the total.
void BundleImportDialog::runImport()
{
    QProgressDialog progress(parentWidget());
    SetupProgressDialog(progress, tr("Importing Bundle"));
    quint64 total = 0;
    m_model->rootAction.forEach([&](ZipAction *node) {
        // Negative sizes count as 0; cast to quint64, a -1 would become a huge number and spoil
        // the total.
        if (Checked(node))
            total += quint64(qMax(0, node->properties.value(QStringLiteral("size")).toInt()));
    });
    quint64 sum = 0;
    failedEntries.clear();
    m_model->rootAction.forEach([&](ZipAction *node) {
        if (!Checked(node))
            return;
        runAction(node);
        // Added whether the entry succeeded or not, so a failure does not hold back the progress.
        sum += quint64(qMax(0, node->properties.value(QStringLiteral("size")).toInt()));
        SetProgressFraction(progress, sum, total);
    });
    progress.close();
    // Replaced preferences hold new profile objects, so the device list is rebuilt then too.
    if (deviceImported || m_prefsReplaced)
        SendLaserEvent(LE_DeviceListChanged);
    if (!failedEntries.isEmpty())
        ShowWarningMessage(tr("Import Bundle"),
                           tr("These entries of the bundle could not be imported:\n%1").arg(failedEntries.join(QLatin1Char('\n'))),
                           false, true, parentWidget());
    // The dialog closes as accepted even if some entries failed; the message above is the only
    // report of them.
    done(QDialog::Accepted);
}

// Called once per failing entry, since each call adds a line to the final message. An entry
// without a "name" is listed by its file name in the bundle.
void BundleImportDialog::markFailed(ZipAction *entry)
{
    entry->properties.insert(QStringLiteral("status"), QStringLiteral("error"));
    failedEntries.append(EntryText(entry, "name").isEmpty() ? EntryText(entry, "filename") : EntryText(entry, "name"));
    m_model->actionChanged(entry);
}

// Carries out one ticked entry. importDevice, importSettings and extractLibrary mark their own
// failures, while importPresetFile only returns false and is marked here; marking twice would list
// the entry twice.
void BundleImportDialog::runAction(ZipAction *entry)
{
    const QString action = EntryText(entry, "action");
    const QString status = EntryText(entry, "status");
    if (action == QLatin1String("import-device")) {
        importDevice(entry);
    } else if (action == QLatin1String("import-settings")) {
        importSettings(entry);
    } else if (action == QLatin1String("import-hotkeys")) {
        if (status == QLatin1String("done"))
            return;
        // Built afresh from the fixed folder and name, and not taken from the entry's "path".
        const QString target = CachedPrefsDir() + QStringLiteral("/hotkeys.json");
        if (!BundleTargetInFolder(CachedPrefsDir(), target)
            || !m_reader->extractTo(EntryText(entry, "filename"), target, BundleFileLimit)) {
            markFailed(entry);
            return;
        }
        if (m_host.reloadHotKeys)
            m_host.reloadHotKeys(target);
    } else if (action == QLatin1String("import-imagepresets") || action == QLatin1String("import-materialtestpresets")) {
        if (!importPresetFile(entry))
            markFailed(entry);
    } else if (action == QLatin1String("import-artlib")) {
        // True also when the file was already in place, so a library that was only unlisted still
        // goes on to be loaded and shown.
        if (!extractLibrary(entry, BundleArtLibraryLimit))
            return;
        const QString path = EntryText(entry, "path");
        ArtLibrary *library = ArtLibrary::loadLibrary(path) ? ArtLibrary::findLoaded(path) : nullptr;
        if (library && m_host.artBrowser)
            m_host.artBrowser->addLibraryItem(library, false);
    } else if (action == QLatin1String("import-cutlib")) {
        if (!extractLibrary(entry, BundleFileLimit) || !m_prefs)
            return;
        const QString path = EntryText(entry, "path");
        // Keeps the list free of duplicates, and the host is told only when a path was really
        // added.
        if (!m_prefs->materialLibraries.contains(path)) {
            m_prefs->materialLibraries.append(path);
            if (m_host.materialLibrariesChanged)
                m_host.materialLibrariesChanged();
        }
    }
}

// True means the entry's path can be used, either because the file was there at the check or
// because it has just been extracted.
bool BundleImportDialog::extractLibrary(ZipAction *entry, qint64 limit)
{
    const QString path = EntryText(entry, "path");
    // A "skip-file" entry has status "merge", so it has to be tested separately. Extracting it
    // would only write the same content again.
    if (EntryText(entry, "status") == QLatin1String("done") || entry->properties.value(QStringLiteral("skip-file")).toBool())
        return !path.isEmpty();
    const QString expected = DocumentsSubfolder(EntryText(entry, "action") == QLatin1String("import-artlib")
                                                    ? QStringLiteral("ArtLibraries")
                                                    : QStringLiteral("MaterialLibraries"));
    // The path was made from the bundle's names: it must still lie in its folder.
    if (path.isEmpty() || expected.isEmpty() || !BundleTargetInFolder(expected, path)
        || !m_reader->extractTo(EntryText(entry, "filename"), path, limit)) {
        markFailed(entry);
        return false;
    }
    return true;
}

bool BundleImportDialog::importPresetFile(ZipAction *entry)
{
    if (EntryText(entry, "status") == QLatin1String("done"))
        return true;
    const QString path = EntryText(entry, "path");
    const QString presets = CachedPrefsDir() + QStringLiteral("/presets");
    // The folder must be made before the path test: a missing folder resolves to an empty string,
    // and BundleTargetInFolder would refuse the first preset ever imported.
    if (path.isEmpty() || !QDir().mkpath(presets) || !BundleTargetInFolder(presets, path))
        return false;
    const QVariant merged = entry->properties.value(QStringLiteral("merge-json"));
    // Present only if the check found a preset file to merge with. Otherwise the member is
    // extracted unchanged.
    if (merged.userType() == QMetaType::QJsonObject) {
        return SaveFileWriter::write(path, QJsonDocument(merged.toJsonObject()).toJson(QJsonDocument::Indented));
    }
    return m_reader->extractTo(EntryText(entry, "filename"), path, BundleFileLimit);
}

void BundleImportDialog::importSettings(ZipAction *entry)
{
    // Checked again because the preferences may have changed since the dialog opened, for instance
    // by a device imported earlier in this run. Installing the older merge would lose that change.
    const QString status = CheckSettingsImport(*m_reader, entry, m_prefs);
    if (status == QLatin1String("done") || !m_prefs)
        return;
    if (status == QLatin1String("error")) {
        markFailed(entry);
        return;
    }
    if (m_host.storeUiState)
        m_host.storeUiState();
    // Parsed into a separate object, so a failure leaves the user's preferences as they were.
    auto fresh = std::make_unique<Prefs>();
    if (!fresh->fromJson(entry->properties.value(QStringLiteral("import-json")).toJsonObject())) {
        markFailed(entry);
        return;
    }
    // Has to run before the assignment below, while the profile of the active device still exists.
    if (m_host.releaseActiveDevice)
        m_host.releaseActiveDevice();
    *m_prefs = *fresh;
    // The profiles it pointed to went with the old preferences.
    CurrentDevice = nullptr;
    // Makes runImport send the device list event even if no device entry was imported.
    m_prefsReplaced = true;
    SendLaserEvent(LE_PreferencesApplied);
}

// Normally installs the device that the check prepared. If the check stopped before preparing one
// and the entry was ticked all the same, the member is read again and its devices are cleaned
// here.
void BundleImportDialog::importDevice(ZipAction *entry)
{
    if (!m_prefs)
        return;
    QJsonObject document;
    const QVariant prepared = entry->properties.value(QStringLiteral("import-json"));
    if (prepared.userType() == QMetaType::QJsonObject) {
        QJsonObject device = prepared.toJsonObject();
        // The path in the prepared device is the bundle's, or the user's own put there for the
        // comparison. It is cleared first, so only a ticked library can set it.
        device.insert(QStringLiteral("LastDevLibraryPath"), QString());
        if (entry->properties.value(QStringLiteral("link-checked")).toBool()) {
            if (const ZipAction *library = m_model->rootAction.find(QStringLiteral("filename"),
                                                                    entry->properties.value(QStringLiteral("link-filename"))))
                device.insert(QStringLiteral("LastDevLibraryPath"), EntryText(library, "path"));
        }
        QJsonObject settings = device.value(QStringLiteral("Settings")).toObject();
        const QString data = settings.value(QStringLiteral("CorrectionData")).toString();
        if (!data.isEmpty()) {
            // Turns the embedded data into a file of its own, or finds the one that already holds
            // the same bytes. CheckDeviceImport has already required a plain file name for this
            // case.
            const QString stored = StoreUniqueDocumentFile(QStringLiteral("CorFiles"),
                                                           settings.value(QStringLiteral("CorrectionFile")).toString(),
                                                           QByteArray::fromBase64(data.toLatin1()));
            // A device without its correction file would mark in the wrong places.
            if (stored.isEmpty()) {
                markFailed(entry);
                return;
            }
            settings.insert(QStringLiteral("CorrectionFile"), stored);
            // The data now lives in the stored file and the setting names it by its full path, so
            // the embedded copy is dropped.
            settings.remove(QStringLiteral("CorrectionData"));
            device.insert(QStringLiteral("Settings"), settings);
        }
        document = DeviceListDocument(device);
    } else {
        document = QJsonDocument::fromJson(m_reader->readMember(EntryText(entry, "filename"), BundleParsedLimit)).object();
        // Not checked before: every device of it is taken as the check would take it.
        QJsonArray devices = document.value(QStringLiteral("DeviceList")).toArray();
        for (int k = 0; k < devices.size(); ++k) {
            if (devices.at(k).isObject())
                devices.replace(k, BundleImportedDevice(devices.at(k).toObject(), DocumentsSubfolder(QStringLiteral("CorFiles"))));
        }
        // A document without the list stays without it, instead of being given an empty one.
        if (document.contains(QStringLiteral("DeviceList")))
            document.insert(QStringLiteral("DeviceList"), devices);
    }
    if (!m_prefs->importDeviceList(document)) {
        markFailed(entry);
        return;
    }
    // Only noted here: runImport sends the event once, after all entries, and not once per device.
    deviceImported = true;
}

// Blocks until the dialog is closed. QDialog::Accepted means that the import was run, not that
// every entry succeeded.
int OpenBundle(Prefs *prefs, const QString &bundlePath, QWidget *parent, const BundleImportHost &host)
{
    BundleImportDialog dialog(bundlePath, parent, prefs, host);
    return dialog.exec();
}

/*
 * Shows the loaded cut library as a tree of material, thickness and description, and lets the user
 * edit its entries, put them on layers, and load, save, rename or merge library files. The tree
 * holds only ids and thicknesses; the entries live in the global LoadedCutLibrary(), so a change
 * goes to both and then usually to disk through namedSave. Loaded, restored and merged libraries
 * come in through takeLibrary, which also ties the file to the current device. The choice box
 * lists the files known to the preferences and is matched to the loaded file by syncLibraryChoice.
 * Code that replaces the library first saves or settles unsaved changes.
 */
#include "CutLibraryWidget.h"
#include "ui_CutLibraryWidget.h"

#include "AppFolders.h"
#include "CutLibrary.h"
#include "CutLibraryMergeWidget.h"
#include "CutSetting.h"
#include "CutSettingEdit.h"
#include "CutSettingEditGalvo.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "FileDialogs.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "LayerLists.h"
#include "ListDeleteKeys.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "ProjectDocument.h"
#include "UndoEditMaterialHeight.h"
#include "UndoManager.h"
#include "UndoReplaceCutSetting.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollArea>
#include <QTimer>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// Only marked for translation here; the tr() calls translate it where it is used. The context has
// to stay the class name, or those calls would not find the translation.
const char *const LibraryFilter = QT_TRANSLATE_NOOP("CutLibraryWidget", "Zentrel Cut Libraries (*.czt)");

QIcon scaledIcon(const QString &resource)
{
    return QIcon(QPixmap(resource).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

int typeOf(const CutSetting &s)
{
    return s.mainSubLayer().type;
}

bool isNoThickness(const QTreeWidgetItem *item)
{
    // Meaningful for thickness rows only: they store the thickness in millimetres under UserRole,
    // and a negative number stands for an entry without one.
    return item->data(0, Qt::UserRole).toFloat() < 0.0f;
}

// The display name a library file shows in the choice, read only as far as its root element.
// False when the file would not load.
bool peekLibraryName(const QString &path, QString &name)
{
    QFile file(path);
    // A file above the size limit is refused before any parsing, the same limit restoreLibrary
    // applies.
    if (!file.open(QIODevice::ReadOnly) || file.size() > CutLibrary::MaxFileBytes)
        return false;
    name = QFileInfo(path).completeBaseName();
    QXmlStreamReader reader(&file);
    // A file that ends before any root element still counts as loadable and shows under its base
    // name. Other XML errors at this point make it fail.
    if (!reader.readNextStartElement())
        return !reader.hasError() || reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
    if (reader.name() != QLatin1String("ZentrelLibrary"))
        return false;
    // The DisplayName attribute wins over the file name, even when it is present but empty.
    if (reader.attributes().hasAttribute(QLatin1String("DisplayName")))
        name = reader.attributes().value(QLatin1String("DisplayName")).toString();
    return true;
}

// A save that failed because the folder or the file may not be written to.
bool protectedLocation(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    // A folder that does not exist gives false here, so saveLibrary then shows its general failure
    // message instead of the one about protected folders.
    return (folder.exists() && !folder.isWritable()) || (file.exists() && !file.isWritable());
}

} // namespace

CutLibraryWidget::CutLibraryWidget(Prefs *prefs, QWidget *parent)
    : QDockWidget(parent), ui(std::make_unique<Ui::CutLibraryWidget>()), m_prefs(prefs)
{
    // Registers the icon resources explicitly, which Qt needs when they are linked in from a
    // static library. It has to come before the icons are loaded below.
    Q_INIT_RESOURCE(cutlibrary);
    ui->setupUi(this);
    // QMainWindow saves and restores dock positions by object name, so changing this name loses
    // the stored place of the dock.
    setObjectName(QStringLiteral("dwCutLibrary"));
    // The buttons and the edit page need more height than the dock area may have beside the
    // other docks: they scroll instead of holding the window taller.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(ui->dockWidgetContents);
    setWidget(scroll);
    ui->pbCreate->setEnabled(false);
    ui->swPanes->setCurrentWidget(ui->pgButtons);
    ui->cmbLibraryChoice->show();
    ui->txtLibName->hide();
    imageIcon = scaledIcon(QStringLiteral(":/res/icons/ImageMaterial-128.png"));
    fillIcon = scaledIcon(QStringLiteral(":/res/icons/polygon-fill-128.png"));
    lineIcon = scaledIcon(QStringLiteral(":/res/icons/polygon-128.png"));
    // The dialogs are run through these two function members, so a caller can put in another way
    // to answer them without opening a modal window.
    runEditor = [](CutSettingEditBase &editor) { return editor.exec(); };
    runMerge = [](CutLibraryMergeWidget &dialog) { return dialog.exec(); };
    ListDeleteKeys::bind(ui->twCuts, ui->pbDelete);
    updateUnits();
    // With nothing selected and selectedLayer not yet set, this leaves the buttons that need an
    // entry or a layer disabled from the start.
    on_twCuts_itemSelectionChanged();
}

CutLibraryWidget::~CutLibraryWidget() = default;

bool CutLibraryWidget::event(QEvent *ev)
{
    // The create, assign and link buttons depend on the selected layer as well as on the tree, so
    // they are worked out again when the layer list was refreshed.
    if (int(ev->type()) == LE_LayerListRefreshed) {
        on_twCuts_itemSelectionChanged();
        return true;
    }
    return QDockWidget::event(ev);
}

// ---- tree ----

QString CutLibraryWidget::thicknessLabel(const CutLibraryEntry &entry)
{
    // Any negative thickness means "none"; the entry's own title then replaces the length if it
    // has one.
    if (entry.thickness < 0.0f)
        return entry.noThickTitle.isEmpty() ? tr("(no thickness)") : entry.noThickTitle;
    const float shown = entry.thickness * DistanceScale;
    // Display units 0 and 1 show millimetres, the others inches. A shown value of 3 reads
    // "3.00mm", while in inches 0.375 reads "3/8 in" and 0.4, which is no multiple of 1/64, falls
    // back to "0.4000 in".
    if (DisplayUnitsIndex == 0 || DisplayUnitsIndex == 1)
        return QString::asprintf("%1.2fmm", double(shown));
    QString text;
    if (!formatInchFraction(shown, text))
        text = QString::asprintf("%1.4f in", double(shown));
    return text;
}

bool CutLibraryWidget::formatInchFraction(float inches, QString &out)
{
    const double v = inches;
    const double whole = std::round(v);
    // Whole inches are taken first, since the fractions below run only from 1/64 to 63/64. A mixed
    // value such as 1.5 matches neither and returns false, so its label becomes "1.5000 in".
    if (std::fabs(v - whole) < 1e-6) {
        out = QString::asprintf("%d in", int(whole));
        return true;
    }
    // Denominators double from 2 to 64, so the first match is already in lowest terms: 0.375 fails
    // for 2 and 4 and is found as 3/8 before 6/16 is tried.
    for (int den = 2; den <= 64; den *= 2) {
        for (int num = 1; num < den; ++num) {
            if (std::fabs(v - double(num) / den) < 1e-6) {
                out = QString::asprintf("%d/%d in", num, den);
                return true;
            }
        }
    }
    return false;
}

CutLibraryEntry *CutLibraryWidget::selectedEntry() const
{
    const QList<QTreeWidgetItem *> items = ui->twCuts->selectedItems();
    if (items.isEmpty())
        return nullptr;
    const QVariant data = items.first()->data(0, Qt::UserRole);
    // Only entry rows store an int. Material rows store nothing and thickness rows a float, so
    // selecting one of those yields no entry instead of a number misread as an id.
    if (data.type() != QVariant::Int)
        return nullptr;
    // The id is looked up anew on each call, so no entry pointer is kept in the tree.
    return LoadedCutLibrary().entryById(data.toInt());
}

void CutLibraryWidget::populateTree(bool expand)
{
    ui->twCuts->clear();
    // The entries may come in any order here, since addEntryItem puts each row at its sorted
    // place.
    for (CutLibraryEntry *entry : qAsConst(LoadedCutLibrary().entriesById))
        addEntryItem(entry, false, expand);
    on_twCuts_itemSelectionChanged();
}

// Finds the row for an entry among the children of parent by binary search, or inserts it where
// the search ended. The level picks the key: 0 the material, 1 the thickness, 2 the description. A
// null parent means the top level. This relies on the children being sorted by the order below, so
// rows must not be added to the tree in another way. With create false nothing changes and a miss
// gives null.
QTreeWidgetItem *CutLibraryWidget::findOrInsertItem(QTreeWidgetItem *parent, const CutLibraryEntry &entry, int level,
                                                    bool create, bool expand)
{
    QTreeWidget *tree = ui->twCuts;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    auto child = [&](int n) { return parent ? parent->child(n) : tree->topLevelItem(n); };
    const bool noThick = entry.thickness < 0.0f;
    const QString text = level == 0 ? entry.material : level == 1 ? thicknessLabel(entry) : entry.description;

    // -1: the item sorts before what is searched, 0: it is it, 1: after.
    auto order = [&](QTreeWidgetItem *item) {
        if (level == 1) {
            const bool itemNoThick = isNoThickness(item);
            // Rows without a thickness sort ahead of all measured ones. Among themselves they are
            // ordered by their title, through the text comparison below.
            if (itemNoThick != noThick)
                return itemNoThick ? -1 : 1;
            // Measured rows compare by the stored millimetres and not by their label, so a change
            // of display units does not disturb the order.
            if (!noThick) {
                const float v = item->data(0, Qt::UserRole).toFloat();
                return v < entry.thickness ? -1 : v > entry.thickness ? 1 : 0;
            }
        }
        const int c = item->text(0).compare(text);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    };
    // Example: among the rows [none, 3, 6], a thickness of 4 first meets 3 and moves lo to 2, then
    // meets 6 and moves hi to 2. The loop ends and the new row goes in at index 2.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int o = order(child(mid));
        if (o == 0)
            return child(mid);
        if (o < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (!create)
        return nullptr;
    auto *item = new QTreeWidgetItem(QStringList(text));
    // The value has to be stored before the next search at this level, because order and
    // isNoThickness read it from the row.
    if (level == 1)
        item->setData(0, Qt::UserRole, noThick ? -1.0f : entry.thickness);
    if (parent)
        parent->insertChild(lo, item);
    else
        tree->insertTopLevelItem(lo, item);
    // Expanding works only once the item belongs to a tree, so it follows the insertion.
    item->setExpanded(expand);
    return item;
}

void CutLibraryWidget::addEntryItem(CutLibraryEntry *entry, bool select, bool expand)
{
    // Each level is found or made in turn, so entries of the same material and thickness share
    // their parent rows.
    QTreeWidgetItem *material = findOrInsertItem(nullptr, *entry, 0, true, expand);
    QTreeWidgetItem *thickness = findOrInsertItem(material, *entry, 1, true, expand);
    if (!thickness->data(0, Qt::UserRole).isValid())
        thickness->setData(0, Qt::UserRole, entry->thickness);
    QTreeWidgetItem *item = findOrInsertItem(thickness, *entry, 2, true, expand);
    // Locked entries stand out by a slightly darker background. The empty brush in the other case
    // resets a row that was found rather than newly made.
    if (entry->locked)
        item->setBackground(0, QBrush(ui->twCuts->palette().color(QPalette::Base).darker(106)));
    else
        item->setBackground(0, QBrush());
    item->setText(0, entry->description);
    // This int is what selectedEntry and findEntryItem recognise the row by.
    item->setData(0, Qt::UserRole, entry->id);
    if (select)
        item->setSelected(true);
    updateEntryIcon(*entry, item);
}

QTreeWidgetItem *CutLibraryWidget::findEntryItem(const CutLibraryEntry &entry) const
{
    // The cast only lets a const method share the search; with create false the helper leaves the
    // tree as it is.
    auto *self = const_cast<CutLibraryWidget *>(this);
    QTreeWidgetItem *material = self->findOrInsertItem(nullptr, entry, 0, false, false);
    QTreeWidgetItem *thickness = material ? self->findOrInsertItem(material, entry, 1, false, false) : nullptr;
    if (!thickness)
        return nullptr;
    // The branch is found by the entry's present material and thickness, the row itself by id.
    // Call this before those names change, or the search goes to the wrong branch.
    for (int n = 0; n < thickness->childCount(); ++n) {
        QTreeWidgetItem *item = thickness->child(n);
        if (item->data(0, Qt::UserRole).toInt() == entry.id)
            return item;
    }
    return nullptr;
}

void CutLibraryWidget::updateEntryIcon(const CutLibraryEntry &entry, QTreeWidgetItem *item)
{
    const int type = typeOf(entry.setting);
    // Type 0 is shown as a line and type 4 as an image; each other type gets the fill icon.
    item->setIcon(0, type == 0 ? lineIcon : type == 4 ? imageIcon : fillIcon);
}

void CutLibraryWidget::removeEmptyBranches()
{
    QTreeWidget *tree = ui->twCuts;
    // Both loops run backwards so that taking a row out does not shift the ones still to be
    // visited. Thickness rows go first, because removing the last of them is what can leave a
    // material empty.
    for (int m = tree->topLevelItemCount() - 1; m >= 0; --m) {
        QTreeWidgetItem *material = tree->topLevelItem(m);
        for (int t = material->childCount() - 1; t >= 0; --t) {
            // takeChild hands the row over to the caller, so it has to be deleted here.
            if (material->child(t)->childCount() == 0)
                delete material->takeChild(t);
        }
        if (material->childCount() == 0)
            delete tree->takeTopLevelItem(m);
    }
}

void CutLibraryWidget::updateUnits()
{
    // The field keeps a separate range for each unit. Both are set before the unit is chosen, and
    // the tree labels follow at the end since they show lengths too.
    ui->neThickness->setRange(0.0f, 300.0f, 1.0f, 2, QNumEntry::Units_Millimetres);
    ui->neThickness->setRange(0.0f, 12.0f, 0.125f, 4, QNumEntry::Units_Inches);
    ui->neThickness->setUnits(DisplayUnitsIndex > 1 ? QNumEntry::Units_Inches : QNumEntry::Units_Millimetres);
    ui->lblUnits->setText(DistanceUnitLabel);
    refreshThicknessLabels();
}

void CutLibraryWidget::refreshThicknessLabels()
{
    QTreeWidget *tree = ui->twCuts;
    for (int m = 0; m < tree->topLevelItemCount(); ++m) {
        QTreeWidgetItem *material = tree->topLevelItem(m);
        for (int t = 0; t < material->childCount(); ++t) {
            QTreeWidgetItem *item = material->child(t);
            const QVariant data = item->data(0, Qt::UserRole);
            // Rows without a thickness keep their text: it is a title, not a length that depends
            // on the units.
            if (!data.isValid() || data.toFloat() < 0.0f)
                continue;
            // A throwaway entry carries the stored millimetres into thicknessLabel, so refreshed
            // rows read exactly like newly added ones.
            CutLibraryEntry probe;
            probe.thickness = data.toFloat();
            item->setText(0, thicknessLabel(probe));
        }
    }
}

void CutLibraryWidget::retranslate()
{
    ui->retranslateUi(this);
    // retranslateUi puts the form's own texts back, so the unit label has to be set again after
    // it.
    ui->lblUnits->setText(DistanceUnitLabel);
    syncLibraryChoice();
}

// ---- entries ----

void CutLibraryWidget::on_twCuts_itemSelectionChanged()
{
    // Sets which buttons are usable from the selected layer and the selected entry. Tool layers
    // count as no layer, as they do in on_pbCreate_clicked and assignToLayer.
    CutSetting *layer = selectedLayer ? selectedLayer() : nullptr;
    if (layer && layer->isTool())
        layer = nullptr;
    const CutLibraryEntry *entry = selectedEntry();
    ui->pbCreate->setEnabled(layer);
    // Image settings go only to image layers and the others only to the rest. assignToLayer
    // repeats this test for itself.
    const bool matches = layer && entry && (layer->isImage() == (typeOf(entry->setting) == 4));
    ui->pbAssign->setEnabled(matches);
    ui->pbLink->setEnabled(matches);
    const bool editable = entry && !entry->locked;
    ui->pbEditMat->setEnabled(editable);
    ui->pbEditDesc->setEnabled(editable);
    ui->pbDelete->setEnabled(editable);
    // A locked entry can still be duplicated, since that leaves the entry itself alone.
    ui->pbDuplicate->setEnabled(entry);
}

void CutLibraryWidget::on_pbCreate_clicked()
{
    CutSetting *layer = selectedLayer ? selectedLayer() : nullptr;
    if (!layer || layer->isTool())
        return;
    // The settings are copied now, so what the new entry gets is the layer as it was at this
    // click, even if the layer changes before OK.
    workingSetting = *layer;
    // The edit page serves two tasks: 1 makes a new entry, 2 renames the selected one, and 0 means
    // the page is closed. commit goes by this value.
    editMode = 1;
    ui->swPanes->setCurrentWidget(ui->pgEdit);
    // Image and scan layers start without a thickness, the others with the thickness field open;
    // the user can still switch with the check box.
    const bool noThick = layer->isImage() || layer->hasScan();
    ui->cbNoThickness->setChecked(noThick);
    if (noThick)
        ui->neThickness->setValueInUnits(-1.0f, QNumEntry::Units_Millimetres);
    ui->neThickness->setEnabled(!noThick);
    ui->leNoThickTitle->setEnabled(noThick);
    ui->lblNoThickTitle->setEnabled(noThick);
}

// Returns false when the user wants to go back and complete the names, which makes commit leave
// the edit page open. True means the page may close, and that includes the case where the user
// declines and no entry is added.
bool CutLibraryWidget::commitNewEntry()
{
    const QString material = ui->leMaterial->text().trimmed();
    float thickness = ui->neThickness->valueInUnits(QNumEntry::Units_Millimetres);
    QString title;
    if (ui->cbNoThickness->isChecked()) {
        title = ui->leNoThickTitle->text().trimmed();
        // Overrides whatever the number field held; -1 is the mark for no thickness throughout the
        // library code here.
        thickness = -1.0f;
    }
    const QString description = ui->leDescription->text().trimmed();
    if (material.size() < 2 || description.size() < 2) {
        return !ShowWarningMessage(tr("Missing name or description"),
                                   tr("You have skipped either the material name or description. We need both.\n"
                                      "Would you like to go back and fill in the missing info?"),
                                   true, true, this);
    }
    CutLibraryEntry *entry = LoadedCutLibrary().addEntry(material, thickness, description, title, workingSetting,
                                                         false);
    addEntryItem(entry, false, true);
    namedSave();
    return true;
}

void CutLibraryWidget::on_pbOK_clicked()
{
    commit();
}

void CutLibraryWidget::on_leDescription_returnPressed()
{
    commit();
}

void CutLibraryWidget::commit()
{
    CutLibrary &lib = LoadedCutLibrary();
    if (editMode == 1) {
        if (!commitNewEntry())
            return;
    } else if (editMode == 2) {
        const QString material = ui->leMaterial->text().trimmed();
        const QString description = ui->leDescription->text().trimmed();
        // When renaming, a name shorter than two characters keeps the page open without a message.
        if (material.size() < 2 || description.size() < 2)
            return;
        if (CutLibraryEntry *entry = selectedEntry()) {
            // The old row has to go before renameEntry, as it is searched for by the entry's
            // former material and thickness. The entry pointer was taken earlier, because deleting
            // the row also ends the selection.
            delete findEntryItem(*entry);
            float thickness = -1.0f;
            QString title;
            if (ui->cbNoThickness->isChecked())
                title = ui->leNoThickTitle->text().trimmed();
            else
                thickness = ui->neThickness->valueInUnits(QNumEntry::Units_Millimetres);
            // The index follows the new names at once, and so do the layers linked to the entry.
            const QString former = lib.renameEntry(entry, material, thickness, title, description);
            // renameEntry hands back the former path when links have to follow. Layers refer to an
            // entry by this path, so both layer lists are searched for it and given the new one.
            if (!former.isEmpty()) {
                bool moved = false;
                for (const QVector<CutSetting *> *list : {&vectorLayers, &imageLayers}) {
                    for (CutSetting *layer : *list) {
                        if (layer && layer->LinkPath == former) {
                            layer->LinkPath = entry->path();
                            layer->linkChanged = true;
                            moved = true;
                        }
                    }
                }
                // The document is marked as changed only if some layer was really linked to the
                // entry.
                if (moved) {
                    SendLaserEvent(LE_DocumentModified);
                    SendLaserEvent(LE_LayersChanged);
                }
            }
            addEntryItem(entry, true, true);
        }
    }
    ui->swPanes->setCurrentWidget(ui->pgButtons);
    editMode = 0;
    // The old branch may have lost its last entry to the rename. This runs after the row was added
    // again, so a branch still in use is not removed and rebuilt.
    removeEmptyBranches();
    lib.modified = true;
    namedSave();
    on_twCuts_itemSelectionChanged();
}

void CutLibraryWidget::on_pbCancel_clicked()
{
    ui->swPanes->setCurrentWidget(ui->pgButtons);
    editMode = 0;
}

void CutLibraryWidget::on_pbEditDesc_clicked()
{
    CutLibraryEntry *entry = selectedEntry();
    if (!entry || entry->locked)
        return;
    // All fields are filled from the entry, so pressing OK without a change gives commit the same
    // names back.
    editMode = 2;
    const bool noThick = entry->thickness < 0.0f;
    ui->leMaterial->setText(entry->material);
    ui->cbNoThickness->setChecked(noThick);
    ui->neThickness->setEnabled(!noThick);
    ui->neThickness->setValueInUnits(entry->thickness, QNumEntry::Units_Millimetres);
    ui->leNoThickTitle->setEnabled(noThick);
    ui->lblNoThickTitle->setEnabled(noThick);
    ui->leNoThickTitle->setText(entry->noThickTitle);
    ui->leDescription->setText(entry->description);
    ui->swPanes->setCurrentWidget(ui->pgEdit);
}

void CutLibraryWidget::on_pbEditMat_clicked()
{
    CutLibraryEntry *entry = selectedEntry();
    if (!entry || entry->locked)
        return;
    std::unique_ptr<CutSettingEditBase> editor;
    // The kind of editor follows the current protocol; without one the standard editor is used.
    if (CurrentProtocol && CurrentProtocol->IsGalvo())
        editor = std::make_unique<CutSettingEditGalvo>(m_prefs, this);
    else
        editor = std::make_unique<CutSettingEdit>(m_prefs, this);
    editor->hideOutputAndDefaults = true;
    editor->setCutSetting(&entry->setting, CurrentProtocol);
    if (runEditor(*editor) != QDialog::Accepted)
        return;
    // The editor's copy may differ only in values: the entry keeps its own record and link.
    entry->setting.copy(editor->current, -1);
    // The output switch was hidden in the editor, so an entry is put back to output on whatever
    // the copy brought along.
    entry->setting.doOutput = true;
    entry->setting.LinkPath = entry->path();
    LoadedCutLibrary().modified = true;
    // A changed type may need another icon. The names are untouched, so the row can stay where it
    // is.
    const QList<QTreeWidgetItem *> items = ui->twCuts->selectedItems();
    if (!items.isEmpty())
        updateEntryIcon(*entry, items.first());
    namedSave();
    // Layers linked to this entry may show its values, so the listeners are told even though no
    // layer was written here.
    SendLaserEvent(LE_LayersChanged);
}

void CutLibraryWidget::on_pbDelete_clicked()
{
    CutLibraryEntry *entry = selectedEntry();
    if (!entry || entry->locked)
        return;
    // Holding Shift skips the question, because the message is not reached when the first test is
    // true.
    const bool remove = KeyboardModifiers::shiftHeld()
        || ShowWarningMessage(tr("Delete Library Entry"),
                              tr("Are you sure you want to delete this entry? (press Shift to bypass this message)"),
                              true, false, this);
    if (remove) {
        // The row is found through the entry's data, so it is removed while the entry is still in
        // the library.
        delete findEntryItem(*entry);
        CutLibrary &lib = LoadedCutLibrary();
        lib.removeEntry(entry->id);
        lib.modified = true;
        removeEmptyBranches();
        namedSave();
    }
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
    on_twCuts_itemSelectionChanged();
}

void CutLibraryWidget::on_pbDuplicate_clicked()
{
    CutLibraryEntry *entry = selectedEntry();
    if (!entry)
        return;
    CutLibraryEntry *copy = LoadedCutLibrary().addEntry(entry->material, entry->thickness,
                                                        entry->description + QStringLiteral("_copy"),
                                                        entry->noThickTitle, CutSetting(entry->setting), false);
    const QList<QTreeWidgetItem *> items = ui->twCuts->selectedItems();
    // The old row is deselected so that the copy becomes the selected one; on_pbEditDesc_clicked
    // works on the first selected row and would otherwise open the original.
    if (!items.isEmpty())
        items.first()->setSelected(false);
    addEntryItem(copy, true, true);
    on_pbEditDesc_clicked();
    removeEmptyBranches();
    // The copy is saved at once, before its names are edited. Cancel on the edit page therefore
    // closes the page but keeps the "_copy" entry.
    namedSave();
}

void CutLibraryWidget::on_pbAssign_clicked()
{
    assignToLayer(false);
}

void CutLibraryWidget::on_pbLink_clicked()
{
    assignToLayer(true);
}

void CutLibraryWidget::assignToLayer(bool link)
{
    CutLibraryEntry *entry = selectedEntry();
    CutSetting *layer = selectedLayer ? selectedLayer() : nullptr;
    if (!entry || !layer || layer->isTool())
        return;
    if (layer->isImage() != (typeOf(entry->setting) == 4))
        return;
    CutSetting copy(entry->setting);
    // A plain assignment hands over the values only: without the link path, later edits of the
    // entry no longer concern the layer. Linking keeps the path that the entry's setting carries.
    if (!link) {
        copy.LinkPath.clear();
        copy.linkChanged = true;
    }
    // The layer's settings and the material height form one group, so a single undo takes both
    // back.
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.addUndo(new UndoReplaceCutSetting(layer, copy, true));
    // A thickness from a file that is no length leaves the material height alone.
    if (entry->thickness != -1.0f && std::isfinite(entry->thickness) && entry->thickness >= 0.0f && CurrentDocument)
        GlobalUndoManager.addUndo(new UndoEditMaterialHeight(entry->thickness, CurrentDocument->materialHeight));
    GlobalUndoManager.endGroup();
}

void CutLibraryWidget::on_twCuts_itemDoubleClicked(QTreeWidgetItem *, int)
{
    CutLibraryEntry *entry = selectedEntry();
    if (entry && !entry->locked)
        on_pbEditMat_clicked();
}

void CutLibraryWidget::on_cbNoThickness_clicked(bool checked)
{
    ui->neThickness->setEnabled(!checked);
    ui->leNoThickTitle->setEnabled(checked);
    ui->lblNoThickTitle->setEnabled(checked);
}

// ---- library files ----

void CutLibraryWidget::namedSave()
{
    // A library without a file is left unsaved here, as saveLibrary would open a file dialog after
    // every small edit.
    if (!LoadedCutLibrary().filePath.isEmpty())
        saveLibrary(false);
}

void CutLibraryWidget::on_pbLoad_clicked()
{
    // Unsaved changes are written first; if that fails or is cancelled, the file dialog does not
    // open and the library stays.
    if (!LoadedCutLibrary().modified || saveLibrary(false))
        openLibrary(QString());
}

void CutLibraryWidget::on_pbSaveAs_clicked()
{
    saveLibrary(true);
}

void CutLibraryWidget::on_pbSave_clicked()
{
    saveLibrary(false);
}

// Makes lib the loaded library and brings the device, the choice box, the tree and the layers into
// line with it. The assignment comes first because the steps after it read LoadedCutLibrary().
// Unsaved changes of the former library are lost, so callers settle them beforehand.
void CutLibraryWidget::takeLibrary(const CutLibrary &lib, const QString &path)
{
    CutLibrary &loaded = LoadedCutLibrary();
    loaded = lib;
    if (CurrentDevice)
        setDeviceLibrary(path);
    loaded.modified = false;
    syncLibraryChoice();
    populateTree(false);
    SendLaserEvent(LE_LayersChanged);
}

void CutLibraryWidget::openLibrary(const QString &chosen)
{
    QString path = chosen;
    if (path.isEmpty()) {
        const QStringList files = showFileDialog(this, tr("Open Cut Library"), {tr(LibraryFilter)}, libraryFolder(),
                                                 FileDialog_Open);
        if (files.isEmpty() || files.first().isEmpty())
            return;
        path = files.first();
    }
    // Loading into a local library leaves the loaded one untouched if the file turns out to be
    // unreadable.
    CutLibrary lib;
    if (lib.load(path)) {
        takeLibrary(lib, path);
        if (!lib.heldMessage.isEmpty())
            ShowWarningMessage(tr("Library values held"), lib.heldMessage, false, true, this);
        if (lib.partiallyLoaded) {
            ShowWarningMessage(tr("Library partly read"),
                               tr("The library could not be read in full:\n%1\n\nThe entries read so far are shown. "
                                  "The file will not be saved over without asking.")
                                   .arg(lib.loadMessage),
                               false, true, this);
        }
        return;
    }
    // While a device switch is under way a failed load is reported once; the flag set below keeps
    // further attempts quiet until noteDeviceSwitchEnded.
    if (!loadFailureReported) {
        QString text = tr("The library failed to load (%1)").arg(path);
        if (!lib.loadMessage.isEmpty())
            text += QLatin1Char('\n') + lib.loadMessage;
        const bool ok = ShowCriticalTwoButtonMessage(tr("Library load failed"), text, tr("Unlink Library"), true, this);
        // Unlinking clears the path from the device before offerToForgetLibrary checks which
        // devices still use it.
        if (!ok && CurrentDevice) {
            setDeviceLibrary(QString());
            offerToForgetLibrary(path);
        }
    }
    if (deviceSwitched)
        loadFailureReported = true;
    // The box may already show the file that failed, so it is set back to the library that is
    // really loaded.
    syncLibraryChoice();
}

bool CutLibraryWidget::restoreLibrary(const QString &copy, const QString &libraryPath)
{
    QFile file(copy);
    CutLibrary lib;
    // Read under the library's own name, which the copy's file name is not.
    if (!file.open(QIODevice::ReadOnly) || file.size() > CutLibrary::MaxFileBytes
        || !lib.loadData(file.readAll(), libraryPath) || lib.partiallyLoaded) {
        // Unlike openLibrary, a restore refuses a library that was only partly read.
        ShowCriticalMessage(tr("Library load failed"), tr("The library failed to load (%1)").arg(copy), false, true,
                            this);
        return false;
    }
    takeLibrary(lib, libraryPath);
    CutLibrary &loaded = LoadedCutLibrary();
    loaded.filePath = libraryPath;
    // takeLibrary has just cleared this flag, so it is set afterwards: the restored content is not
    // yet in the library's own file.
    loaded.modified = true;
    syncLibraryChoice();
    return true;
}

// Writes the loaded library and returns true only if the file was written. It asks for a name when
// saveAs is set or the library has no file yet; a cancelled dialog, a declined warning and a
// failed write all return false, which callers take as a sign to stop before dropping anything.
bool CutLibraryWidget::saveLibrary(bool saveAs)
{
    CutLibrary &lib = LoadedCutLibrary();
    QString path = lib.filePath;
    if (saveAs || path.isEmpty()) {
        QString folder;
        QString name;
        if (!path.isEmpty()) {
            folder = QFileInfo(path).absolutePath();
            name = QFileInfo(path).completeBaseName();
        } else {
            folder = libraryFolder();
        }
        const QStringList files = showFileDialog(this, tr("Save Cut Library"), {tr(LibraryFilter)}, folder,
                                                 FileDialog_Save, name, QStringLiteral("czt"));
        if (files.isEmpty() || files.first().isEmpty())
            return false;
        path = files.first();
    }
    // Runs for stored paths as well as picked ones: "wood" becomes "wood.czt", while "wood.CZT"
    // stays as it is.
    if (!path.endsWith(QLatin1String(".czt"), Qt::CaseInsensitive))
        path += QStringLiteral(".czt");
    // Only part of this file is in memory: writing it back drops the rest.
    if (lib.partiallyLoaded && path == lib.filePath) {
        if (!ShowWarningMessage(tr("Library partly read"),
                                tr("%1 was not read in full, so saving replaces it with only the entries that were "
                                   "read.\nSave anyway?")
                                    .arg(path),
                                true, false, this))
            return false;
    }
    if (!lib.save(path)) {
        if (protectedLocation(path)) {
            ShowCriticalMessage(tr("Library save failed"),
                                tr("The library failed to save, because you are trying to save to a protected "
                                   "folder.\nTry saving to your Documents folder instead."),
                                false, true, this);
        } else {
            ShowCriticalMessage(tr("Library save failed"), tr("The library failed to save"), false, true, this);
        }
        return false;
    }
    if (showStatus)
        showStatus(tr("Material library saved."));
    if (CurrentDevice)
        setDeviceLibrary(path);
    // The library's file is the one it was saved to, or the next edit would write the old one.
    lib.filePath = path;
    lib.partiallyLoaded = false;
    lib.loadMessage.clear();
    lib.modified = false;
    // setDeviceLibrary may have rebuilt the choice box while filePath still named the old file, so
    // the box is matched again now.
    syncLibraryChoice();
    return true;
}

// Returns true when the caller may go on to replace the library: nothing was changed, the save
// worked, or the user chose to discard. Discarding does not clear the modified flag; that is left
// to whatever replaces the library.
bool CutLibraryWidget::settleChanges()
{
    if (!LoadedCutLibrary().modified)
        return true;
    const int answer = ShowWarningChoice(tr("Save Library?"),
                                         tr("Your cut settings library has been modified\n\n"
                                            "Would you like to save before closing?"),
                                         tr("&Save"), tr("&Discard"), tr("&Cancel"), 0, this);
    if (answer == 0)
        return saveLibrary(false);
    // Answer 1 is Discard; anything else, such as Cancel, stops the caller.
    return answer == 1;
}

bool CutLibraryWidget::unloadLibrary(bool offerForget)
{
    CutLibrary &loaded = LoadedCutLibrary();
    // A failed save does not drop the changes unasked.
    if (!loaded.filePath.isEmpty() && !loaded.partiallyLoaded) {
        if (!saveLibrary(false) && !settleChanges())
            return false;
    } else if (!settleChanges()) {
        return false;
    }
    dropLibrary(offerForget);
    return true;
}

void CutLibraryWidget::dropLibrary(bool offerForget)
{
    CutLibrary &loaded = LoadedCutLibrary();
    // The path is kept before the reset empties it, for the question below.
    const QString remembered = loaded.filePath;
    loaded = CutLibrary();
    if (CurrentDevice)
        setDeviceLibrary(QString());
    loaded.modified = false;
    // The device has let go of the path by now; otherwise it would still count as in use and the
    // question would not be asked.
    if (offerForget)
        offerToForgetLibrary(remembered);
    syncLibraryChoice();
    populateTree(false);
    SendLaserEvent(LE_LayersChanged);
}

void CutLibraryWidget::on_pbNew_clicked()
{
    CutLibrary &lib = LoadedCutLibrary();
    if (lib.modified && !saveLibrary(false))
        return;
    lib.modified = false;
    lib.clear();
    // With no file path the next save asks for a name instead of writing the new library over the
    // former file.
    lib.filePath.clear();
    lib.partiallyLoaded = false;
    if (CurrentDevice) {
        setDeviceLibrary(QString());
        SendLaserEvent(LE_DeviceChanged);
    }
    populateTree(false);
    syncLibraryChoice();
}

void CutLibraryWidget::on_pbUnload_clicked()
{
    unloadLibrary(true);
}

void CutLibraryWidget::on_pbRename_clicked()
{
    // The one button both starts and ends renaming: the first press opens the text field, the
    // second takes the name and saves it.
    if (renaming) {
        CutLibrary &lib = LoadedCutLibrary();
        lib.displayName = ui->txtLibName->text();
        lib.modified = true;
        // The save comes before the list is rebuilt, because the names in the list are read from
        // the files on disk.
        lib.saveIfNamed();
        on_cmbLibraryChoice_customContextMenuRequested(QPoint());
        setRenameMode(false);
        renaming = false;
        return;
    }
    setRenameMode(true);
    renaming = true;
    ui->txtLibName->setText(LoadedCutLibrary().displayName);
    ui->txtLibName->selectAll();
    ui->txtLibName->setFocus();
}

void CutLibraryWidget::on_txtLibName_returnPressed()
{
    if (renaming)
        on_pbRename_clicked();
}

void CutLibraryWidget::setRenameMode(bool on)
{
    // The tree, the panes and unloading are blocked while a name is typed, so the library cannot
    // be changed or dropped in the middle of a rename.
    ui->swPanes->setEnabled(!on);
    ui->twCuts->setEnabled(!on);
    ui->pbUnload->setEnabled(!on);
    ui->cmbLibraryChoice->setVisible(!on);
    ui->txtLibName->setVisible(on);
    ui->pbRename->setText(on ? tr("Save") : tr("Rename"));
}

void CutLibraryWidget::on_cmbLibraryChoice_currentIndexChanged(int index)
{
    QComboBox *box = ui->cmbLibraryChoice;
    // Ignores changes made while the list is being refilled; only a choice by the user should load
    // or unload a library.
    if (refreshingChoice || index < 0 || index >= box->count())
        return;
    // The path is copied out now, since the rebuild further down clears the items.
    const QString path = box->itemData(index).toString();
    if (path.isEmpty()) {
        // An item without a path is the "no library" choice. If the user cancels, the box goes
        // back to the library still loaded.
        if (!unloadLibrary(false))
            syncLibraryChoice();
        return;
    }
    if (LoadedCutLibrary().modified && !saveLibrary(false)) {
        syncLibraryChoice();
        return;
    }
    on_cmbLibraryChoice_customContextMenuRequested(QPoint());
    openLibrary(path);
}

void CutLibraryWidget::on_cmbLibraryChoice_customContextMenuRequested(const QPoint &)
{
    QComboBox *box = ui->cmbLibraryChoice;
    // Both the flag and the blocked signals keep clear() and addItem() from being taken for a
    // choice that would load another library.
    refreshingChoice = true;
    const bool blocked = box->blockSignals(true);
    box->clear();
    struct Item
    {
        QString text, path;
    };
    QVector<Item> items;
    if (m_prefs) {
        for (const QString &path : qAsConst(m_prefs->materialLibraries)) {
            QString name;
            // A file that cannot be read stays in the list under its base name, so the user can
            // still see that it was known.
            if (!peekLibraryName(path, name))
                name = tr("(File Missing) ") + QFileInfo(path).completeBaseName();
            items.append({name, path});
        }
    }
    // A stable sort keeps libraries of the same display name in the order of the preferences; the
    // tooltip with the path tells them apart.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.text < b.text; });
    box->addItem(tr("<No Library>"), QString());
    box->setItemData(0, tr("No library selected"), Qt::ToolTipRole);
    for (const Item &item : qAsConst(items)) {
        box->addItem(item.text, item.path);
        box->setItemData(box->count() - 1, item.path, Qt::ToolTipRole);
    }
    box->blockSignals(blocked);
    refreshingChoice = false;
    syncLibraryChoice();
}

void CutLibraryWidget::syncLibraryChoice()
{
    QComboBox *box = ui->cmbLibraryChoice;
    const QString path = LoadedCutLibrary().filePath;
    const int index = box->findData(path);
    const bool blocked = box->blockSignals(true);
    // A loaded file that is not listed leaves the shown choice alone, but then renaming and
    // unloading are disabled below.
    if (index >= 0)
        box->setCurrentIndex(index);
    box->blockSignals(blocked);
    const bool listed = index >= 0 && !path.isEmpty();
    ui->pbRename->setEnabled(listed);
    ui->pbUnload->setEnabled(listed);
}

void CutLibraryWidget::setDeviceLibrary(const QString &path)
{
    if (!CurrentDevice)
        return;
    CurrentDevice->LastDevLibraryPath = path;
    // An empty path only clears the device's library. A new one is also added to the known files,
    // once, and the choice box is refilled to show it.
    if (m_prefs && !path.isEmpty() && !m_prefs->materialLibraries.contains(path)) {
        m_prefs->materialLibraries.append(path);
        on_cmbLibraryChoice_customContextMenuRequested(QPoint());
    }
}

void CutLibraryWidget::offerToForgetLibrary(const QString &path)
{
    // Collects the libraries of all devices in the preferences, since a file that another device
    // uses must not be offered for removal.
    QStringList used;
    if (m_prefs) {
        for (const DeviceProfile *device : qAsConst(m_prefs->deviceList)) {
            if (device && !device->LastDevLibraryPath.isEmpty())
                used.append(device->LastDevLibraryPath);
        }
    }
    if (m_prefs && !used.contains(path)
        && ShowWarningMessage(tr("Unload Material Library"),
                              tr("The unloaded library is not longer used by any device.\n"
                                 "Would you like to remove it from the list?"),
                              true, false, this))
        m_prefs->materialLibraries.removeAll(path);
    on_cmbLibraryChoice_customContextMenuRequested(QPoint());
}

QString CutLibraryWidget::libraryFolder() const
{
    // File dialogs start beside the current device's library, or in the documents folder when it
    // has none.
    if (CurrentDevice && !CurrentDevice->LastDevLibraryPath.isEmpty())
        return QFileInfo(CurrentDevice->LastDevLibraryPath).absolutePath();
    return DocumentsDir();
}

void CutLibraryWidget::openDeviceLibrary()
{
    on_cmbLibraryChoice_customContextMenuRequested(QPoint());
    // The library that goes is saved or dropped as the user says; Cancel keeps it loaded.
    const QString path = CurrentDevice ? CurrentDevice->LastDevLibraryPath : QString();
    // The device's library is already loaded: reading it again would throw away unsaved changes.
    if (path == LoadedCutLibrary().filePath && !path.isEmpty())
        return;
    // Saving now must not hand the old library to the device that just became current.
    DeviceProfile *const device = CurrentDevice;
    CurrentDevice = nullptr;
    const bool settled = settleChanges();
    // Put back before anything else runs, also after Cancel, since the code below needs the new
    // device to tie its library to.
    CurrentDevice = device;
    if (!settled)
        return;
    if (!path.isEmpty())
        openLibrary(path);
    else
        dropLibrary(false);
}

void CutLibraryWidget::noteDeviceSwitched()
{
    // Only the first call of a switch resets the flag, so repeated calls do not bring back a
    // failure message already shown.
    if (!deviceSwitched)
        loadFailureReported = false;
    deviceSwitched = true;
}

void CutLibraryWidget::noteDeviceSwitchEnded()
{
    deviceSwitched = false;
    loadFailureReported = false;
}

// ---- merge ----

void CutLibraryWidget::on_pbMerge_clicked()
{
    const QStringList files = showFileDialog(this, tr("Merge Cut Library"), {tr(LibraryFilter)}, libraryFolder(),
                                             FileDialog_Open);
    if (files.isEmpty() || files.first().isEmpty())
        return;
    CutLibrary &loaded = LoadedCutLibrary();
    // The merge reads your library from its file: unsaved changes go there first.
    if (loaded.filePath.isEmpty()) {
        ShowWarningMessage(tr("Merge Cut Library"),
                           tr("Save this library to a file first; the merge combines library files."), false, true,
                           this);
        return;
    }
    if (loaded.modified && !saveLibrary(false))
        return;
    CutLibraryMergeWidget dialog(this);
    if (!dialog.merger.loadBoth(loaded.filePath, files.first())) {
        ShowCriticalMessage(tr("Merge Cut Library"),
                            tr("The libraries could not be merged:\n%1").arg(dialog.merger.loadMessage), false, true,
                            this);
        return;
    }
    // Gives the dialog the folder and name it offers for saving; it clears this path itself before
    // it tries to save.
    dialog.targetPath = loaded.filePath;
    // The first merge runs just after the dialog has opened. With the dialog as context object,
    // the call is dropped if the dialog is destroyed sooner.
    QTimer::singleShot(10, &dialog, &CutLibraryMergeWidget::DoMerge);
    // Accepting alone is not enough: an empty path means that the merged library was not written,
    // and the loaded one then stays.
    if (runMerge(dialog) != QDialog::Accepted || dialog.targetPath.isEmpty())
        return;
    // The merged library is read back from its file, so what gets loaded is what was saved.
    CutLibrary merged;
    if (!merged.load(dialog.targetPath))
        return;
    takeLibrary(merged, dialog.targetPath);
}

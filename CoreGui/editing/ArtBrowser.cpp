/*
 * Shows the loaded art libraries in a tree and the graphics of the selected one in a list, and
 * moves graphics between libraries, files and the project. m_library is the selected library;
 * ArtLibrary's list of loaded ones holds it, so it must be dropped before an unload. Row numbers
 * tie everything together: list row i stands for entry i and tree row i for loaded library i,
 * which is why a search hides items and does not remove them. Changes go into the library first,
 * then to disk through saveLibrary, and then into the list.
 */
#include "ArtBrowser.h"
#include "ui_ArtBrowser.h"

#include "AppFolders.h"
#include "ArtLibrary.h"
#include "ArtNameDialog.h"
#include "DebugLog.h"
#include "DisplayUnits.h"
#include "FileDialogs.h"
#include "KeyboardModifiers.h"
#include "ListDeleteKeys.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectFile.h"
#include "TranslatorDescriptor.h"

#include <QApplication>
#include <QtEndian>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QUrl>

namespace {

// The format in which Qt's item views describe dragged rows; designFromDragBytes reads it.
const QString ListItemFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");
// Pending graphics beyond this are written out before the import goes on.
constexpr qint64 ArtImportBatchBytes = 16777216;
constexpr int ArtNameMaxLength = 56;

// Decides where a dropped file belongs, on the tree or on the list; the case of the ending does
// not matter.
bool isArtLibraryPath(const QString &path)
{
    return path.toLower().endsWith(QLatin1String(".ztart"));
}

QString artFilter()
{
    return ArtBrowser::tr("Art Library Files (*.ztart)");
}

} // namespace

ArtBrowser::ArtBrowser(QWidget *parent) : QDockWidget(parent), ui(std::make_unique<Ui::ArtBrowser>())
{
    ui->setupUi(this);
    // Drops are the dock's: library files on the tree, design files on the list.
    ui->lwContent->setAcceptDrops(false);
    ui->lwContent->viewport()->setAcceptDrops(false);
    ui->lwContent->setDragEnabled(true);
    // Adds the graphic's design to an outgoing drag under the project's own shapes type, so a drop
    // target can take it without knowing about libraries. If no design can be read, the drag keeps
    // just what it had.
    ui->lwContent->completeDragData = [this](QMimeData *data) {
        QByteArray design;
        if (designFromMimeData(data, design))
            data->setData(ProjectFile::shapesMimeType(), design);
    };
    // Nothing is selected yet; the selection slots and updateAddButton enable these again.
    for (QPushButton *b : {ui->pbDeleteGraphic, ui->pbUnloadLibrary, ui->pbAddToProject, ui->pbImportFromFile,
                           ui->pbImportFromProject})
        b->setEnabled(false);
    ListDeleteKeys::bind(ui->lwContent, ui->pbDeleteGraphic);
    setIconSizeLabel();
}

// The importer is shared by all libraries and may refer to the window, so it must not stay
// registered after the dock is gone.
ArtBrowser::~ArtBrowser()
{
    // The window's import goes with the window.
    if (m_context.importFile)
        ArtLibrary::setFileImporter(nullptr);
}

void ArtBrowser::setContext(Context context)
{
    m_context = std::move(context);
    if (m_context.importFile)
        ArtLibrary::setFileImporter(m_context.importFile);
}

void ArtBrowser::reloadLibraries()
{
    // Dropped ahead of unloadAll, so that nothing here reaches a library that is being unloaded.
    m_library = nullptr;
    ui->lwContent->clear();
    ui->twLibs->clear();
    ArtLibrary::unloadAll();
    if (!GlobalPrefs)
        return;
    // A copy, so the loop keeps its list even if the preference changes while libraries load.
    const QStringList paths = GlobalPrefs->artLibraries;
    for (const QString &path : paths) {
        if (!ArtLibrary::loadLibrary(path))
            continue;
        ArtLibrary *library = ArtLibrary::findLoaded(path);
        auto *item = new QTreeWidgetItem(QStringList(library->name()));
        item->setToolTip(0, library->path());
        // Inserted at the library's own index because applySearch pairs tree rows with loaded
        // libraries by number.
        ui->twLibs->insertTopLevelItem(library->listIndex(), item);
    }
}

void ArtBrowser::refreshContent()
{
    ui->lwContent->clear();
    if (!m_library)
        return;
    // Goes in entry order, which makes the rows match the entries.
    for (int i = 0; i < m_library->entryCount(); ++i)
        addContentItem(m_library, m_library->entryAt(i), false);
}

// The dock cannot see the canvas selection, so the caller passes it in. It has to call again when
// the library selection changes too, since that slot leaves this button alone.
void ArtBrowser::updateAddButton(bool canvasHasSelection)
{
    ui->pbImportFromProject->setEnabled(!ui->twLibs->selectedItems().isEmpty() && canvasHasSelection);
}

void ArtBrowser::retranslate()
{
    setWindowTitle(tr("Art Library"));
    ui->leSearch->setPlaceholderText(tr("Search..."));
    ui->label->setText(tr("Icon Size:"));
    ui->groupBox->setTitle(tr("Art Library"));
    ui->pbUnloadLibrary->setText(tr("Unload"));
    ui->pbLoadLibrary->setText(tr("Load"));
    ui->pbNewLibrary->setText(tr("New"));
    ui->pbDeleteLibrary->setText(tr("Delete"));
    ui->groupBox_2->setTitle(tr("Graphic"));
    ui->pbAddToProject->setText(tr("Add Graphic to Project"));
    ui->pbImportFromFile->setText(tr("Import"));
    ui->pbImportFromProject->setText(tr("Import Graphic from Project"));
    ui->pbDeleteGraphic->setText(tr("Delete"));
    setIconSizeLabel();
}

bool ArtBrowser::addLibraryItem(ArtLibrary *library, bool select)
{
    // Also turns away a library that is not in the loaded list: it has no index to insert at.
    const int at = library ? library->listIndex() : -1;
    if (at < 0)
        return false;
    auto *item = new QTreeWidgetItem(QStringList(library->name()));
    item->setToolTip(0, library->path());
    ui->twLibs->insertTopLevelItem(at, item);
    if (select) {
        ui->twLibs->clearSelection();
        // Selecting fires the slot that sets m_library by looking up the tool tip, so the tool tip
        // must be in place by now.
        item->setSelected(true);
        ui->twLibs->setCurrentItem(item);
    }
    ArtLibrary::saveLoadedList();
    return true;
}

bool ArtBrowser::designFromMimeData(const QMimeData *mime, QByteArray &design) const
{
    if (!mime || !mime->hasFormat(ListItemFormat))
        return false;
    // The bytes carry row numbers and no library name, so they are read against the library
    // selected at this moment.
    return designFromDragBytes(m_library, mime->data(ListItemFormat), design);
}

// Walks the drag's items, each a row, a column and a role count followed by that many roles, and
// returns the first design it can read. An item of row 3 without roles is twelve bytes, the
// numbers 3, 0 and 0, and leads to readDesign(3). Bytes that end early give false.
bool ArtBrowser::designFromDragBytes(const ArtLibrary *library, const QByteArray &bytes, QByteArray &design)
{
    // Read by hand rather than through QVariant: the role maps may claim any type and any
    // count, and Qt's reader allocates what they claim before it reads.
    const char *data = bytes.constData();
    const qint64 size = bytes.size();
    qint64 at = 0;
    // Moves on by n bytes only if that many are left: with size 10 and at 8, take(4) fails because
    // 4 > 2. Comparing with size - at avoids a sum that could overflow, and at never passes size.
    const auto take = [&](qint64 n) {
        if (n < 0 || n > size - at)
            return false;
        at += n;
        return true;
    };
    const auto readU32 = [&](quint32 &v) {
        if (!take(4))
            return false;
        // take has already moved past the four bytes, hence the - 4. Qt's data streams are
        // big-endian by default, whatever the machine.
        v = qFromBigEndian<quint32>(data + at - 4);
        return true;
    };
    // The value of one role: only the plain types a list item holds are understood.
    const auto skipValue = [&](quint32 type) {
        switch (type) {
        case QMetaType::UnknownType:
            return true;
        case QMetaType::Bool:
            return take(1);
        case QMetaType::QChar:
            return take(2);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Float:
            return take(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::QSize:
            return take(8);
        case QMetaType::QString:
        case QMetaType::QByteArray: {
            quint32 length = 0;
            if (!readU32(length))
                return false;
            // 0xffffffff marks a null text or array, with no bytes after it. Otherwise the length
            // counts bytes, not characters: "AB" as a QString is 4 and then four bytes.
            return length == 0xffffffffu || take(length);
        }
        default:
            // The length of an unknown type is unknown as well, so the next role could not be
            // found and the reading ends.
            return false;
        }
    };
    // Each round consumes at least the twelve header bytes or returns, so the loop ends.
    while (at < size) {
        quint32 row = 0, column = 0, roles = 0;
        if (!readU32(row) || !readU32(column) || !readU32(roles))
            return false;
        // A huge claimed count does no harm to the running time: a role takes nine bytes or more,
        // and the first one beyond the data returns false.
        for (quint32 r = 0; r < roles; ++r) {
            quint32 role = 0, type = 0;
            // Each role is its number, its type and a null flag before the value.
            if (!readU32(role) || !readU32(type) || !take(1) || !skipValue(type))
                return false;
        }
        if (library && library->readDesign(int(row), design))
            return true;
    }
    return false;
}

// Builds the item for one entry and inserts it at the entry's own row. For the rows to keep
// matching, this entry must be the one the list lacks up to that row.
void ArtBrowser::addContentItem(ArtLibrary *library, const ArtEntry *entry, bool scroll)
{
    if (!library || !entry)
        return;
    const int row = library->indexOf(entry->name);
    if (row < 0)
        return;
    auto *item = new QListWidgetItem(entry->name);
    QByteArray thumbnail;
    if (library->readThumbnail(row, thumbnail)) {
        // Bytes that do not decode get the ban icon. An entry without a thumbnail gets neither an
        // icon nor a tool tip.
        const QImage image = ArtLibrary::decodeThumbnail(thumbnail);
        item->setIcon(image.isNull() ? QIcon(QStringLiteral(":/res/icons/ban-128.svg"))
                                     : QIcon(QPixmap::fromImage(image)));
        const QString picture = QStringLiteral("<img src=\"data:image/png;base64,%1\"><br>")
                                    .arg(QString::fromLatin1(thumbnail.toBase64()));
        // The name is escaped because the tool tip is HTML. arg() with several texts fills all
        // places in one pass, so a "%2" inside a name is not taken for a place. The sizes are
        // scaled to display units.
        item->setToolTip(picture
                         + QStringLiteral("%1 - %2 x %3")
                               .arg(entry->name.toHtmlEscaped(),
                                    QString::number(double(entry->width * DistanceScale), 'f', 2),
                                    QString::number(double(entry->height * DistanceScale), 'f', 2)));
    }
    ui->lwContent->insertItem(row, item);
    if (scroll)
        ui->lwContent->scrollToItem(item);
    // Comes after insertItem, since the hidden state is kept by the list and not by the item.
    item->setHidden(!matchesSearch(entry->name));
}

bool ArtBrowser::askName(const QString &title, const QString &label, int maxLength, QString &name)
{
    return AskArtName(qobject_cast<QWidget *>(CurrentMainWindow), title, label, maxLength, name);
}

// Adds the files to the selected library one by one, saving in batches. Events run between files,
// so after each one the library may have been unloaded or another one selected; both are tested
// before anything further is touched.
void ArtBrowser::importFiles(const QStringList &files)
{
    ArtLibrary *library = m_library;
    if (!library || files.isEmpty())
        return;
    // Kept as a copy, because an unloaded library could no longer be asked for it.
    const QString path = library->path();
    QProgressDialog progress(this);
    progress.setRange(0, files.size());
    progress.setMinimumDuration(100);
    // A box of the loop (a name clash, a save that failed) stands alone: the progress window,
    // shown or still to show itself, would come up over it. A reset hides it and ends a pending
    // show; the next file's value brings it back.
    const auto stepBack = [&progress] { progress.reset(); };
    // Gets one name per file, empty where addFile supplied none, so first() is valid whenever the
    // loop has run through.
    QStringList added;
    for (int i = 0; i < files.size(); ++i) {
        progress.setLabelText(tr("Importing %1...").arg(QFileInfo(files.at(i)).completeBaseName()));
        progress.setValue(i + 1);
        QString name;
        library->addFile(files.at(i), name, stepBack);
        QApplication::processEvents();
        // The events may have unloaded the library.
        if (ArtLibrary::libraryAt(ArtLibrary::indexOfPath(path)) != library)
            return;
        added.append(name);
        // Keeps the memory in use bounded: 10 MiB pending goes on to the next file, 18 MiB is
        // written first, as the limit is 16 MiB. A failed save shows its box and the import
        // continues.
        if (library->pendingBytes() > ArtImportBatchBytes)
            saveLibrary(library, stepBack);
    }
    if (library->pendingBytes() != 0)
        saveLibrary(library, stepBack);
    // Another library was selected during the import. Everything is saved by now, but the list
    // shows that other library and must not get these items.
    if (library != m_library)
        return;
    if (files.size() == 1) {
        if (added.first().isEmpty())
            return;
        // A Replace took an entry whose item is still listed: the whole list then follows.
        if (ui->lwContent->count() + 1 != library->entryCount()) {
            // With five items listed, a plain add makes six entries and 5 + 1 matches; after a
            // replacement there are still five, so one more item would be one too many.
            refreshContent();
            ui->lwContent->scrollToItem(ui->lwContent->item(library->indexOf(added.first())));
        } else {
            addContentItem(library, library->entryAt(library->indexOf(added.first())), true);
        }
    } else {
        // Several files may land anywhere in the order, so the list is built anew instead of
        // inserting item by item.
        refreshContent();
    }
}

void ArtBrowser::renameGraphic(QListWidgetItem *item)
{
    ArtLibrary *library = m_library;
    if (!library || !item)
        return;
    const QString oldName = item->text();
    QString name = oldName;
    if (!askName(tr("Enter a name for your graphic"), tr("Name:"), ArtNameMaxLength, name))
        return;
    // Covers the unchanged name as well, so confirming the box without editing does nothing.
    if (library->indexOf(name) >= 0)
        return;
    int newRow = -1;
    if (!library->renameEntry(library->indexOf(oldName), name, &newRow))
        return;
    saveLibrary(library);
    // The new name may belong to another row. The old item has to go before the new one is
    // inserted, or the rows would be off by one; item is invalid from here on.
    delete item;
    // Used when renameEntry reported no row.
    if (newRow < 0)
        newRow = library->indexOf(name);
    addContentItem(library, library->entryAt(newRow), true);
    ui->lwContent->setCurrentRow(newRow);
}

void ArtBrowser::addGraphicToProject()
{
    if (!m_library)
        return;
    QByteArray design;
    // Both must hold: a readable design for the current row and a window that can place it.
    if (m_library->readDesign(ui->lwContent->currentRow(), design) && m_context.placeDesign)
        m_context.placeDesign(design);
}

void ArtBrowser::on_hsIconSize_valueChanged(int value)
{
    static const int sizes[] = {16, 24, 32, 48, 64, 96, 128, 192, 256};
    // The slider gives a position, not a size: 3 means 48 pixels. The 8 is the last index of the
    // nine sizes and must follow if the table changes.
    const int size = sizes[qBound(0, value, 8)];
    ui->lwContent->setIconSize(QSize(size, size));
    setIconSizeLabel();
}

void ArtBrowser::on_twLibs_itemSelectionChanged()
{
    const QList<QTreeWidgetItem *> selected = ui->twLibs->selectedItems();
    // The path in the tool tip is the key to the loaded library; with nothing selected, m_library
    // is null and refreshContent leaves the list empty.
    m_library = selected.isEmpty() ? nullptr : ArtLibrary::findLoaded(selected.first()->toolTip(0));
    const bool any = !selected.isEmpty();
    ui->pbDeleteLibrary->setEnabled(any);
    ui->pbUnloadLibrary->setEnabled(any);
    ui->pbImportFromFile->setEnabled(any);
    refreshContent();
}

void ArtBrowser::on_pbNewLibrary_clicked()
{
    QString start = GlobalPrefs ? GlobalPrefs->lastArtLibraryPath : QString();
    if (start.isEmpty())
        start = DocumentsDir();
    const QStringList chosen = showFileDialog(this, tr("Create new Library"), {artFilter()}, start, FileDialog_Save,
                                              QString(), QStringLiteral("ztart"));
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString path = chosen.first();
    if (GlobalPrefs)
        GlobalPrefs->lastArtLibraryPath = QFileInfo(path).absolutePath();
    // A library already loaded from this path is left alone: the slot stops before create is
    // called on the same file.
    if (ArtLibrary::indexOfPath(path) >= 0)
        return;
    auto library = std::make_unique<ArtLibrary>();
    if (!library->create(path)) {
        ShowWarningMessage(tr("Create new Library"), library->lastError(), false, true, this);
        return;
    }
    // Ownership passes in two steps. Until the list has accepted the library, the unique_ptr
    // deletes it on return; only then does release() give it up.
    if (!ArtLibrary::addToList(library.get()))
        return;
    addLibraryItem(library.release(), true);
}

void ArtBrowser::on_pbLoadLibrary_clicked()
{
    const QStringList chosen =
        showFileDialog(this, tr("Open Art Library"), {artFilter()}, QString(), FileDialog_OpenMany);
    if (chosen.isEmpty())
        return;
    if (GlobalPrefs)
        GlobalPrefs->lastArtLibraryPath = QFileInfo(chosen.last()).absolutePath();
    for (const QString &path : chosen) {
        if (path.isEmpty() || !ArtLibrary::loadLibrary(path))
            continue;
        // Each library is selected as it is added, so the last one loaded ends up on show. A path
        // that fails to load is passed over without a box.
        addLibraryItem(ArtLibrary::findLoaded(path), true);
    }
}

void ArtBrowser::on_pbUnloadLibrary_clicked()
{
    const QList<QTreeWidgetItem *> selected = ui->twLibs->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *item = selected.first();
    // Compared while the library can still be found by its path; after the unload below, m_library
    // would point at something gone.
    if (m_library == ArtLibrary::findLoaded(item->toolTip(0)))
        m_library = nullptr;
    ArtLibrary::unload(item->toolTip(0));
    // Deleted after the unload, which still needs the path in its tool tip.
    delete item;
    ArtLibrary::saveLoadedList();
}

void ArtBrowser::on_pbDeleteLibrary_clicked() {}

void ArtBrowser::on_pbAddToProject_clicked()
{
    addGraphicToProject();
}

void ArtBrowser::on_pbImportFromProject_clicked()
{
    ArtLibrary *library = m_library;
    if (!library)
        return;
    // The project's file name without its ending is offered as the name.
    QString name = m_context.projectPath ? QFileInfo(m_context.projectPath()).completeBaseName() : QString();
    if (!askName(tr("Enter a name for your graphic"), tr("Name:"), ArtNameMaxLength, name))
        return;
    const int used = library->indexOf(name);
    if (used >= 0) {
        if (!ShowWarningMessage(tr("Entry already exists"),
                                tr("A graphic with this name already exists - would you like to replace it?"),
                                true, false, this))
            return;
        // Entry and item have the same row, so the one index removes both and keeps the rows
        // matching.
        if (library->removeEntry(used)) {
            saveLibrary(library);
            delete ui->lwContent->item(used);
        }
    }
    const QVector<Shape *> shapes = m_context.selectedShapes ? m_context.selectedShapes() : QVector<Shape *>();
    if (!library->addShapes(shapes, name)) {
        ShowCriticalMessage(tr("Could not update library"),
                            tr("The selected shapes could not be added to your Art Library"), false, true, this);
        return;
    }
    saveLibrary(library);
    // The library decides where the new entry goes, so its row is looked up by name.
    addContentItem(library, library->entryAt(library->indexOf(name)), true);
}

void ArtBrowser::on_pbImportFromFile_clicked()
{
    int filterIndex = 0;
    const QString folder = GlobalPrefs ? GlobalPrefs->lastImportPath : QString();
    const QStringList chosen =
        RunFileDialog(this, tr("Import Files"), ImportFileFilters(), filterIndex, folder, FileDialog_OpenMany);
    if (chosen.isEmpty())
        return;
    if (GlobalPrefs)
        GlobalPrefs->lastImportPath = QFileInfo(chosen.first()).absolutePath();
    importFiles(chosen);
}

void ArtBrowser::on_pbDeleteGraphic_clicked()
{
    ArtLibrary *library = m_library;
    const QList<QListWidgetItem *> selected = ui->lwContent->selectedItems();
    if (!library || selected.isEmpty())
        return;
    // Holding Ctrl skips the question.
    if (!KeyboardModifiers::ctrlHeld()) {
        QString text;
        if (selected.size() == 1) {
            const ArtEntry *entry = library->entryAt(ui->lwContent->row(selected.first()));
            if (!entry)
                return;
            text = tr("Are you sure you want to delete '%1' from the library?").arg(entry->name);
        } else {
            text = tr("Are you sure you want to delete the selected graphics from the library?");
        }
        if (!ShowWarningMessage(tr("Delete Graphic?", "window title for deleting a graphic from the library"), text,
                                true, false, this))
            return;
    }
    bool refused = false;
    for (QListWidgetItem *item : selected) {
        // Asked afresh for each item, since a deletion moves up the rows after it. With rows 1 and
        // 3 selected, the second item is at row 2 once the first is gone, and so is its entry.
        const int row = ui->lwContent->row(item);
        if (!library->entryAt(row))
            continue;
        if (!library->removeEntry(row)) {
            refused = true;
            continue;
        }
        saveLibrary(library);
        delete item;
    }
    // An item whose entry stayed must not stand for the entry after it.
    if (refused)
        refreshContent();
}

void ArtBrowser::on_lwContent_itemSelectionChanged()
{
    // The text follows the current row while the buttons below follow the selection; the two can
    // differ when several graphics are selected or none is.
    const ArtEntry *entry = m_library ? m_library->entryAt(ui->lwContent->currentRow()) : nullptr;
    if (entry)
        ui->lblGraphicInfo->setText(QStringLiteral("%1 - %2%4 x %3%4")
                                        .arg(entry->name, QString::number(double(entry->width * DistanceScale), 'g', 6),
                                             QString::number(double(entry->height * DistanceScale), 'g', 6),
                                             DistanceUnitLabel));
    else
        ui->lblGraphicInfo->clear();
    const bool any = !ui->lwContent->selectedItems().isEmpty();
    ui->pbDeleteGraphic->setEnabled(any);
    ui->pbAddToProject->setEnabled(any);
}

void ArtBrowser::on_lwContent_itemDoubleClicked(QListWidgetItem *)
{
    addGraphicToProject();
}

void ArtBrowser::on_lwContent_customContextMenuRequested(const QPoint &)
{
    QMenu menu(this);
    QAction *add = menu.addAction(tr("Add Selection to Library", "Add the selected graphics to the library"));
    QAction *rename = menu.addAction(tr("Rename", "rename graphic in the library"));
    menu.addSeparator();
    QAction *remove = menu.addAction(tr("Delete", "delete a graphic from the library"));
    const bool canvasSelection = m_context.selectedShapes && !m_context.selectedShapes().isEmpty();
    const QList<QListWidgetItem *> selected = ui->lwContent->selectedItems();
    add->setEnabled(canvasSelection);
    rename->setEnabled(!selected.isEmpty());
    remove->setEnabled(!selected.isEmpty());
    // Returns null when the menu is dismissed, which equals none of the three actions, so nothing
    // runs.
    QAction *chosen = menu.exec(QCursor::pos());
    if (chosen == add)
        on_pbImportFromProject_clicked();
    else if (chosen == rename && !selected.isEmpty())
        renameGraphic(selected.first());
    else if (chosen == remove)
        on_pbDeleteGraphic_clicked();
}

void ArtBrowser::on_leSearch_textChanged(const QString &arg1)
{
    // Kept in a member because addContentItem applies it to items that arrive later.
    m_searchText = arg1;
    applySearch();
}

void ArtBrowser::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (DebugLogging())
        for (const QString &format : data->formats())
            qDebug() << format;
    // Rows dragged from another widget do not count, even though they carry the same format; files
    // are welcome from anywhere.
    if ((data->hasFormat(ListItemFormat) && fromOwnList(event)) || data->hasUrls())
        event->acceptProposedAction();
}

void ArtBrowser::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(ListItemFormat)) {
        // The drag was accepted on entry, so these moves keep arriving, and each is refused: a
        // graphic from the list cannot be dropped back on the dock.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    } else if (data->hasUrls()) {
        // The list needs a selected library to import into; the tree does not, as a library file
        // can be loaded at any time.
        const bool onList = m_library && overWidget(ui->lwContent, event->pos());
        const bool onTree = overWidget(ui->twLibs, event->pos());
        if (onList || onTree) {
            // Copy is set explicitly, so that the source is not told its files were moved.
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->setDropAction(Qt::IgnoreAction);
            event->ignore();
        }
    }
}

void ArtBrowser::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(ListItemFormat) && fromOwnList(event))
        return;
    if (!data->hasUrls())
        return;
    if (overWidget(ui->lwContent, event->pos())) {
        if (!m_library)
            return;
        QStringList files;
        for (const QUrl &url : data->urls()) {
            const QString path = url.toLocalFile();
            // Library files belong on the tree and are left out here, as are addresses that name
            // no local file, for which toLocalFile is empty.
            if (!path.isEmpty() && !isArtLibraryPath(path))
                files.append(path);
        }
        importFiles(files);
        event->acceptProposedAction();
    } else if (overWidget(ui->twLibs, event->pos())) {
        for (const QUrl &url : data->urls()) {
            const QString path = url.toLocalFile();
            // The reverse of the list's rule: just library files count here.
            if (path.isEmpty() || !isArtLibraryPath(path) || !ArtLibrary::loadLibrary(path))
                continue;
            addLibraryItem(ArtLibrary::findLoaded(path), true);
        }
        event->acceptProposedAction();
    }
}

bool ArtBrowser::saveLibrary(ArtLibrary *library, const std::function<void()> &beforeBox)
{
    if (library->save())
        return true;
    // Runs only when saving failed and a box is about to open; importFiles uses it to get its
    // progress window out of the way.
    if (beforeBox)
        beforeBox();
    ShowCriticalMessage(tr("Could not save library"),
                        tr("%1 could not be saved: %2.").arg(library->path(), library->lastError()), false, true, this);
    return false;
}

bool ArtBrowser::matchesSearch(const QString &name) const
{
    return m_searchText.isEmpty() || name.contains(m_searchText, Qt::CaseInsensitive);
}

bool ArtBrowser::overWidget(const QWidget *widget, const QPoint &dockPos) const
{
    // The position is in dock coordinates. mapFrom requires the widget to lie inside the dock: for
    // one at (10, 50), the point (15, 60) becomes (5, 10).
    return widget->isVisible() && widget->rect().contains(widget->mapFrom(this, dockPos));
}

bool ArtBrowser::fromOwnList(const QDropEvent *event) const
{
    const QObject *source = event->source();
    // The source is null for a drag from another program. The viewport is tested too, because it
    // is a widget of its own inside the list.
    return source && (source == ui->lwContent || source == ui->lwContent->viewport());
}

void ArtBrowser::applySearch()
{
    for (int i = 0; i < ui->twLibs->topLevelItemCount(); ++i) {
        const ArtLibrary *library = ArtLibrary::libraryAt(i);
        // An empty search shows every library and skips the loop. Otherwise a library stays
        // visible if one entry matches, and the loop stops at the first match.
        bool shown = m_searchText.isEmpty();
        for (int e = 0; library && !shown && e < library->entryCount(); ++e)
            shown = matchesSearch(library->entryAt(e)->name);
        ui->twLibs->topLevelItem(i)->setHidden(!shown);
    }
    if (m_library)
        for (int row = 0; row < ui->lwContent->count(); ++row) {
            // Relies on list row and entry having the same number; a row without an entry is
            // hidden.
            const ArtEntry *entry = m_library->entryAt(row);
            ui->lwContent->item(row)->setHidden(!entry || !matchesSearch(entry->name));
        }
}

void ArtBrowser::setIconSizeLabel()
{
    // Icons are square, so the width is used twice: 48 gives "48 x 48".
    ui->lblIconSize->setText(QStringLiteral("%1 x %1").arg(ui->lwContent->iconSize().width()));
}

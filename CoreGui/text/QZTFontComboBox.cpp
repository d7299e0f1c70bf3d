/*
 * Fills an editable combo box from the font registry and turns row changes into a chosen font. A
 * font row stores flags and a name rather than the font itself, and rowFont looks the font up
 * again in the registry when the row is used. _q_updateModel rebuilds the whole list with signals
 * blocked, so a rebuild reports no choice; onCurrentIndexChanged handles the other row changes and
 * emits currentZTFontChanged for a new font. Key and wheel events leave their direction in
 * navDirection before the base class moves the row, which lets that slot step over headers. The
 * context menu edits the global preferences.
 */
#include "QZTFontComboBox.h"

#include "FontRegistry.h"
#include "Prefs.h"
#include "QZTFontFamilyDelegate.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QWheelEvent>

#include <memory>

namespace {

// The kind is compared as a whole, hidden bit included, so a font and its hidden twin count as
// different here; sameListedFont is the test that ignores that bit.
bool sameFont(const ZTFont &a, const ZTFont &b)
{
    return a.kind == b.kind && a.name == b.name;
}

// The hidden bit aside: a font just hidden is still the current one and keeps its row.
bool sameListedFont(const ZTFont &a, const ZTFont &b)
{
    return a.isShx() == b.isShx() && a.name == b.name;
}

PrefsFontEntry entryOf(int flags, const QString &name)
{
    return PrefsFontEntry{flags, name};
}

// The font lists and show flags; their defaults while no preferences are loaded.
const Prefs &listPrefs()
{
    static const Prefs defaults;
    return GlobalPrefs ? *GlobalPrefs : defaults;
}

} // namespace

QZTFontComboBox::QZTFontComboBox(QWidget *parent) : QComboBox(parent)
{
    qRegisterMetaType<ZTFont>();
    // _q_updateModel finds the current row by this name, so the font has to be set before the
    // first rebuild at the end of the constructor.
    currentFont.family = font().family();
    currentFont.name = currentFont.family;
    currentFont.font = font();

    setEditable(true);
    setItemDelegate(new QZTFontFamilyDelegate(this));
    // With uniform sizes the view does not measure every row, and batched layout spreads the work,
    // which matters for lists of many hundred fonts.
    if (auto *view = qobject_cast<QListView *>(this->view())) {
        view->setUniformItemSizes(true);
        view->setLayoutMode(QListView::Batched);
    }
    setMaxVisibleItems(20);

    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QZTFontComboBox::onCurrentIndexChanged);
    connect(this, QOverload<int>::of(&QComboBox::highlighted), this, &QZTFontComboBox::onHighlighted);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::fontDatabaseChanged, this, &QZTFontComboBox::_q_updateModel);
    // _q_updateModel returns at once while this flag is set; clearing it first lets the next call
    // fill the list.
    constructing = false;
    _q_updateModel();
}

bool QZTFontComboBox::isHiddenFont(const ZTFont &font)
{
    // Without loaded preferences nothing counts as hidden. The function is static so that its
    // address can serve as the filter of fillSystemFonts.
    return GlobalPrefs && GlobalPrefs->isHiddenFont(entryOf(font.kind, font.name));
}

ZTFont QZTFontComboBox::rowFont(int row) const
{
    if (row < 0 || row >= count())
        return ZTFont();
    const int flags = itemData(row, FlagsRole).toInt();
    if (flags & Row_Header)
        return ZTFont();
    const QString name = itemData(row, NameRole).toString();
    const FontRegistry &registry = FontRegistry::instance();
    // The registry answers with its present data, so a kind changed since the row was built shows
    // up in the result.
    return (flags & Row_Shx) ? registry.shxFont(name) : registry.systemFont(name);
}

void QZTFontComboBox::appendHeader(const QString &text)
{
    // Taken before addItem, the count is the index the header is about to get: 0 in an empty list.
    headerRows.append(count());
    addItem(text);
    setItemData(count() - 1, int(Row_Header), FlagsRole);
}

void QZTFontComboBox::appendFont(const ZTFont &font, bool withFamilyTip)
{
    addItem(font.name);
    const int row = count() - 1;
    // The kind bits become the row flags unchanged, so Row_Shx and Row_Hidden must keep the values
    // of the matching ZTFont kind bits.
    setItemData(row, font.kind, FlagsRole);
    setItemData(row, font.name, NameRole);
    if (withFamilyTip)
        setItemData(row, font.family, Qt::ToolTipRole);
}

void QZTFontComboBox::_q_updateModel()
{
    const QSignalBlocker block(this);
    // A rebuild requested while another is running is dropped, not queued.
    if (updateDepth > 0 || constructing)
        return;
    ++updateDepth;
    clear();
    headerRows.clear();

    FontRegistry &registry = FontRegistry::instance();
    // The registry must be filled before the sections are built, because the favourite and recent
    // entries are looked up in it.
    registry.fillSystemFonts(QFontDatabase::Any, &QZTFontComboBox::isHiddenFont);

    const Prefs &prefs = listPrefs();
    int currentRow = -1;
    // A favourite or recent entry lists the registry's font of its name, when there is one.
    auto appendEntries = [&](const QVector<PrefsFontEntry> &entries, bool selects) {
        for (const PrefsFontEntry &e : entries) {
            const bool known = e.isShx() ? registry.hasShxFont(e.name) : registry.hasSystemFont(e.name);
            if (!known)
                continue;
            appendFont(e.isShx() ? registry.shxFont(e.name) : registry.systemFont(e.name), false);
            // The first match wins, and recent entries never select. With the current font as the
            // only favourite, the rows start with a header at 0 and the font at 1, so row 1 is
            // chosen and its second listing under all fonts is passed over.
            if (selects && currentRow < 0 && e.name == currentFont.name)
                currentRow = count() - 1;
        }
    };
    if (!prefs.fontFavorites.isEmpty()) {
        appendHeader(tr("Favorite"));
        appendEntries(prefs.fontFavorites, true);
    }
    if (!prefs.fontRecents.isEmpty()) {
        appendHeader(tr("Recent"));
        appendEntries(prefs.fontRecents, false);
    }
    appendHeader(tr("All Fonts"));
    const bool anyShx = !registry.shxFonts.isEmpty();
    for (const ZTFont &f : qAsConst(registry.fonts)) {
        // The current font is listed whatever the filters say. With system fonts switched off, a
        // current system font keeps its row while the others drop out. When the registry has no
        // SHX fonts the kind switches are ignored, as the menu does not offer them then.
        const bool isCurrent = sameListedFont(f, currentFont);
        const bool kindShown = isCurrent || !anyShx || (f.isShx() ? prefs.fontsShowSHX : prefs.fontsShowTTF);
        const bool hiddenShown = isCurrent || prefs.fontsShowHidden || !(f.kind & ZTFont::Kind_Hidden);
        if (!kindShown || !hiddenShown)
            continue;
        appendFont(f, true);
        if (currentRow < 0 && f.name == currentFont.name)
            currentRow = count() - 1;
    }

    // A current font without any row falls back to row 0, which is a header; currentFont itself is
    // left as it was.
    if (currentRow < 0)
        currentRow = 0;
    setCurrentIndex(currentRow);
    lastIndex = currentRow;
    --updateDepth;
}

void QZTFontComboBox::setCurrentFont(const ZTFont &font)
{
    // Setting the same font again neither rebuilds nor signals, so a listener may set back the
    // font it was just told about without starting a loop.
    if (sameFont(font, currentFont))
        return;
    currentFont = font;
    highlightedFont = currentFont;
    // The rebuild reads currentFont and so follows the assignment; the signal comes last, when the
    // blocker inside the rebuild is gone and the row already matches.
    _q_updateModel();
    emit currentZTFontChanged(currentFont);
}

void QZTFontComboBox::setCurrentFont(const QString &basename)
{
    const FontRegistry &registry = FontRegistry::instance();
    if (registry.contains(basename))
        setCurrentFont(registry.findFont(basename));
}

void QZTFontComboBox::setFontFilters(int filters)
{
    fontFilters = filters;
    _q_updateModel();
}

void QZTFontComboBox::onCurrentIndexChanged(int index)
{
    if (updateDepth > 0 || index < 0)
        return;
    if (isHeaderRow(index) && navDirection == 0) {
        // A click on a header: the shown row goes back to the current font's.
        const QSignalBlocker block(this);
        setCurrentIndex(lastIndex);
        navDirection = 0;
        return;
    }
    const ZTFont found = rowFont(index);
    if (!found.name.isNull() && !sameFont(found, currentFont)) {
        currentFont = found;
        highlightedFont = currentFont;
        lastIndex = index;
        emit currentZTFontChanged(currentFont);
    } else {
        // A header passed by keys or wheel, or the same font again: settle on a font row
        // without reporting anything.
        int target = lastIndex;
        // Take rows 0 header, 1 font A, 2 header, 3 font B. Down from row 1 arrives at 2 and
        // settles on 3; Up from row 3 arrives at 2 and settles on 1. Up from row 1 arrives at 0,
        // which has nothing above it, so lastIndex is used instead.
        if (navDirection < 0 && index > 1)
            target = index - 1;
        else if (navDirection > 0 && index < count() - 1)
            target = index + 1;
        const QSignalBlocker block(this);
        setCurrentIndex(target);
        const ZTFont settled = rowFont(target);
        if (!settled.name.isNull()) {
            currentFont = settled;
            highlightedFont = settled;
        }
    }
    // The direction holds for one change only; left set, it would make a later click on a header
    // look like a key step.
    navDirection = 0;
}

void QZTFontComboBox::onHighlighted(int index)
{
    const ZTFont found = rowFont(index);
    // Headers give a font without a name, so passing over one keeps the font highlighted before
    // it.
    if (!found.name.isNull() && !sameFont(found, highlightedFont))
        highlightedFont = found;
}

void QZTFontComboBox::keyPressEvent(QKeyEvent *event)
{
    // The direction is noted before the base class runs, since that is where the index changes and
    // onCurrentIndexChanged reads it.
    if (event->key() == Qt::Key_Up)
        navDirection = -1;
    else if (event->key() == Qt::Key_Down)
        navDirection = 1;
    QComboBox::keyPressEvent(event);
}

void QZTFontComboBox::wheelEvent(QWheelEvent *event)
{
    const int dy = event->angleDelta().y();
    // A purely horizontal wheel movement has no vertical delta and leaves the direction alone.
    if (dy != 0) {
        navDirection = dy > 0 ? -1 : 1;
        if (event->inverted())
            navDirection = -navDirection;
    }
    QComboBox::wheelEvent(event);
}

void QZTFontComboBox::showPopup()
{
    // Listeners hear of the opening before the list appears and, in hidePopup, of the closing
    // after it has gone, so the two signals enclose the whole time of browsing.
    emit popupStateChanged(true);
    QComboBox::showPopup();
}

void QZTFontComboBox::hidePopup()
{
    QComboBox::hidePopup();
    emit popupStateChanged(false);
}

bool QZTFontComboBox::currentEntry(int &flags, QString &name) const
{
    // With no current row the index is -1 and the item data is empty, giving flags 0 and an empty
    // name, hence false. Both outputs are written even then.
    const int row = currentIndex();
    flags = itemData(row, FlagsRole).toInt();
    name = itemData(row, NameRole).toString();
    return row >= 0 && !(flags & Row_Header) && !name.isEmpty();
}

QMenu *QZTFontComboBox::createContextMenu()
{
    QMenu *menu = lineEdit() ? lineEdit()->createStandardContextMenu() : new QMenu;
    menu->addSeparator();
    const Prefs &prefs = listPrefs();
    if (!FontRegistry::instance().shxFonts.isEmpty()) {
        QAction *ttf = menu->addAction(tr("Show System Fonts"));
        ttf->setCheckable(true);
        // The check state is set before the connection is made, so building the menu does not run
        // the slot and change the preferences.
        ttf->setChecked(prefs.fontsShowTTF);
        connect(ttf, &QAction::toggled, this, &QZTFontComboBox::onShowTTF);
        QAction *shx = menu->addAction(tr("Show SHX Fonts"));
        shx->setCheckable(true);
        shx->setChecked(prefs.fontsShowSHX);
        connect(shx, &QAction::toggled, this, &QZTFontComboBox::onShowSHX);
    }
    QAction *hidden = menu->addAction(tr("Show Hidden Fonts"));
    hidden->setCheckable(true);
    hidden->setChecked(prefs.fontsShowHidden);
    connect(hidden, &QAction::toggled, this, &QZTFontComboBox::onShowHidden);

    // A header row is no font: it can be neither a favourite nor hidden.
    int flags = 0;
    QString name;
    if (currentEntry(flags, name)) {
        menu->addSeparator();
        const PrefsFontEntry entry = entryOf(flags, name);
        if (prefs.isFavoriteFont(entry))
            connect(menu->addAction(tr("Remove from Favorites")), &QAction::triggered, this,
                    &QZTFontComboBox::onRemoveFavorite);
        else
            connect(menu->addAction(tr("Add to Favorites")), &QAction::triggered, this,
                    &QZTFontComboBox::onAddFavorite);
        if (prefs.isHiddenFont(entry))
            connect(menu->addAction(tr("Remove from Hidden fonts")), &QAction::triggered, this,
                    &QZTFontComboBox::onRemoveHidden);
        else
            connect(menu->addAction(tr("Hide this font")), &QAction::triggered, this,
                    &QZTFontComboBox::onAddHidden);
    }
    return menu;
}

void QZTFontComboBox::contextMenuEvent(QContextMenuEvent *event)
{
    // exec returns only when the menu has closed, so the chosen action's slot has run before the
    // menu is deleted.
    std::unique_ptr<QMenu> menu(createContextMenu());
    menu->exec(event->globalPos());
    event->accept();
}

void QZTFontComboBox::onAddFavorite()
{
    int flags = 0;
    QString name;
    // Unlike hiding, this writes no mark into the registry, so no rebuild is requested here.
    if (GlobalPrefs && currentEntry(flags, name))
        GlobalPrefs->addFavoriteFont(entryOf(flags, name));
}

void QZTFontComboBox::onRemoveFavorite()
{
    int flags = 0;
    QString name;
    if (GlobalPrefs && currentEntry(flags, name))
        GlobalPrefs->removeFavoriteFont(entryOf(flags, name));
}

void QZTFontComboBox::onAddHidden()
{
    int flags = 0;
    QString name;
    if (!GlobalPrefs || !currentEntry(flags, name))
        return;
    GlobalPrefs->addHiddenFont(entryOf(flags, name));
    // The registry needs its own mark because the rebuild tests the hidden bit of the registry's
    // fonts, not the preference list.
    FontRegistry::instance().setHidden(name, flags & Row_Shx);
    // The preferences' signal rebuilt the list before the registry knew.
    _q_updateModel();
}

void QZTFontComboBox::onRemoveHidden()
{
    int flags = 0;
    QString name;
    if (!GlobalPrefs || !currentEntry(flags, name))
        return;
    GlobalPrefs->removeHiddenFont(entryOf(flags, name));
    FontRegistry::instance().clearHidden(name, flags & Row_Shx);
    _q_updateModel();
}

void QZTFontComboBox::onShowTTF(bool state)
{
    if (!GlobalPrefs)
        return;
    // One kind stays switched on at all times: with only system fonts shown, unchecking them turns
    // SHX fonts on. onShowSHX does the same the other way round.
    if (!state && !GlobalPrefs->fontsShowSHX)
        GlobalPrefs->fontsShowSHX = true;
    GlobalPrefs->fontsShowTTF = state;
    _q_updateModel();
}

void QZTFontComboBox::onShowSHX(bool state)
{
    if (!GlobalPrefs)
        return;
    if (!state && !GlobalPrefs->fontsShowTTF)
        GlobalPrefs->fontsShowTTF = true;
    GlobalPrefs->fontsShowSHX = state;
    _q_updateModel();
}

void QZTFontComboBox::onShowHidden(bool state)
{
    if (!GlobalPrefs)
        return;
    GlobalPrefs->fontsShowHidden = state;
    _q_updateModel();
}

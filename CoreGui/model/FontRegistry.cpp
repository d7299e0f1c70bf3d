/*
 * Keeps each font in one of two maps, SHX or system, keyed by lower-case name, and also in the
 * flat list fonts, which holds both kinds. addFont() writes to a map and to the list. The two
 * kinds are refilled independently: a refill empties its own map, relists the other map's fonts
 * and then adds the new ones. Additions go to the end of the list, so sort() has to run after them
 * to restore alphabetical order.
 */
#include "FontRegistry.h"

#include "ShxFontEntry.h"
#include "ShxFontList.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace {

struct FontAlias
{
    const char *windowsName;
    const char *face;
};

// fontconfig draws these faces for the Windows names, with the same advance widths.
const FontAlias MetricAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

} // namespace

FontRegistry &FontRegistry::instance()
{
    // Constructed on the first call, so code that runs during static initialisation can use it
    // too.
    static FontRegistry registry;
    return registry;
}

bool FontLess(const ZTFont &a, const ZTFont &b)
{
    return QString::compare(a.name, b.name.toLower(), Qt::CaseInsensitive) < 0;
}

void FontRegistry::addFont(const ZTFont &font)
{
    QMap<QString, ZTFont> &map = font.isShx() ? shxFonts : systemFonts;
    map.insert(font.name.toLower(), font);
    fonts.append(font);
}

// Drops the SHX half: the list is refilled from the system map alone, in ascending order of its
// lower-case keys.
void FontRegistry::rebuild()
{
    fonts.clear();
    shxFonts.clear();
    for (const ZTFont &f : qAsConst(systemFonts))
        fonts.append(f);
}

void FontRegistry::dropSystemFonts()
{
    fonts.clear();
    systemFonts.clear();
    for (const ZTFont &f : qAsConst(shxFonts))
        fonts.append(f);
}

ZTFont FontRegistry::findFont(const QString &name) const
{
    const QString key = name.toLower();
    // A system font takes precedence over an SHX font of the same name; shxFont() still reaches
    // the latter.
    if (systemFonts.contains(key))
        return systemFonts.value(key);
    return shxFonts.value(key);
}

ZTFont FontRegistry::shxFont(const QString &name) const
{
    return shxFonts.value(name.toLower());
}

ZTFont FontRegistry::systemFont(const QString &name) const
{
    return systemFonts.value(name.toLower());
}

bool FontRegistry::contains(const QString &name) const
{
    return hasShxFont(name) || hasSystemFont(name);
}

bool FontRegistry::hasShxFont(const QString &name) const
{
    return shxFonts.contains(name.toLower());
}

bool FontRegistry::hasSystemFont(const QString &name) const
{
    return systemFonts.contains(name.toLower());
}

void FontRegistry::setHidden(const QString &name, bool shx)
{
    changeHidden(name, shx, true);
}

void FontRegistry::clearHidden(const QString &name, bool shx)
{
    changeHidden(name, shx, false);
}

void FontRegistry::changeHidden(const QString &name, bool shx, bool hidden)
{
    const QString key = name.toLower();
    QMap<QString, ZTFont> &map = shx ? shxFonts : systemFonts;
    auto it = map.find(key);
    if (it == map.end() || it->name.isNull())
        return;
    auto apply = [hidden](ZTFont &f) {
        // Only the hidden bit changes, so the other bits of kind, Kind_Shx among them, survive.
        f.kind = hidden ? (f.kind | ZTFont::Kind_Hidden) : (f.kind & ~ZTFont::Kind_Hidden);
    };
    apply(*it);
    for (ZTFont &f : fonts) {
        if (f.name == key && f.isShx() == shx) {
            apply(f);
            break;
        }
    }
}

void FontRegistry::sort()
{
    // std::sort is not stable, so a system and an SHX font with equal names may come out in either
    // order.
    std::sort(fonts.begin(), fonts.end(), FontLess);
}

void FontRegistry::fillSystemFonts(QFontDatabase::WritingSystem system, const HiddenTest &isHidden)
{
    dropSystemFonts();
    const QFontDatabase db;
    const QStringList families = db.families(system);
    for (const QString &family : families) {
        if (db.isPrivateFamily(family) || !db.isSmoothlyScalable(family, QString()))
            continue;
        ZTFont f;
        f.family = family;
        f.name = family;
        f.font = QFont(family);
        // An empty std::function tests false, so without a HiddenTest nothing is marked hidden.
        if (isHidden && isHidden(f))
            f.kind |= ZTFont::Kind_Hidden;
        addFont(f);
    }
    // This has to follow the loop, because addAliases() looks for its faces in the system map that
    // the loop fills.
    addAliases(families, isHidden);
    sort();
}

void FontRegistry::addAliases(const QStringList &families, const HiddenTest &isHidden)
{
    for (const FontAlias &alias : MetricAliases) {
        const QString name = QLatin1String(alias.windowsName);
        const QString face = QLatin1String(alias.face);
        // families is the unfiltered list, so an installed "Arial" that the caller left out as not
        // scalable still blocks the alias.
        if (hasSystemFont(name) || !hasSystemFont(face) || families.contains(name, Qt::CaseInsensitive))
            continue;
        // Without fontconfig's alias rules Qt would fall back to its default face.
        if (QFont::substitutes(name).isEmpty())
            QFont::insertSubstitution(name, face);
        ZTFont f;
        f.family = name;
        f.name = name;
        f.font = QFont(name);
        if (isHidden && isHidden(f))
            f.kind |= ZTFont::Kind_Hidden;
        addFont(f);
    }
}

bool FontRegistry::reloadShxFonts(const QString &folder, ShxFontList &list, const HiddenTest &isHidden)
{
    if (folder.isEmpty()) {
        list.clear();
        rebuild();
        return true;
    }
    // This check has to stay ahead of the clearing below, or a missing folder would cost the fonts
    // loaded earlier.
    if (!QFileInfo(folder).isDir())
        return false;
    list.clear();
    rebuild();
    list.scanFolder({folder});
    for (int i = 0; i < list.count(); ++i) {
        const ShxFontEntry &e = list.at(i);
        ZTFont f;
        f.kind = ZTFont::Kind_Shx;
        f.name = e.baseName;
        f.family = e.fontName.isEmpty() ? e.baseName : e.fontName;
        f.shx = e.font;
        if (isHidden && isHidden(f))
            f.kind |= ZTFont::Kind_Hidden;
        addFont(f);
    }
    // The new entries stand behind the system fonts until the caller runs sort().
    return true;
}

QString FontRegistry::shxFolderMessageTitle()
{
    return QCoreApplication::translate("MainWindow", "SHX Font Load");
}

QString FontRegistry::shxFolderMessage(const QString &folder)
{
    // The folder is appended after translation, so the lookup text stays constant.
    return QCoreApplication::translate("MainWindow", "SHX Font directory unavailable or does not exist: ")
           + folder;
}

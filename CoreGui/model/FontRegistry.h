#pragma once

#include "ZTFont.h"

#include <QFontDatabase>
#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

class ShxFontList;

// The program-wide catalogue of the usable fonts of both kinds, looked up by name without
// regard to letter case. Lookups return copies; an unknown name gives a default ZTFont.
class FontRegistry
{
public:
    using HiddenTest = std::function<bool(const ZTFont &)>;

    void addFont(const ZTFont &font);
    void rebuild();
    void dropSystemFonts();
    ZTFont findFont(const QString &name) const;
    ZTFont shxFont(const QString &name) const;
    ZTFont systemFont(const QString &name) const;
    bool contains(const QString &name) const;
    bool hasShxFont(const QString &name) const;
    bool hasSystemFont(const QString &name) const;
    void setHidden(const QString &name, bool shx);
    void clearHidden(const QString &name, bool shx);
    void sort();

    // The system part, refilled from the font database: private and not smoothly scalable
    // families are left out. The Windows names that projects carry ("Arial", "Times New Roman",
    // "Courier New") are added for their metric-compatible faces when those are installed.
    void fillSystemFonts(QFontDatabase::WritingSystem system, const HiddenTest &isHidden = {});
    // The SHX part, refilled from the list after scanning folder; an empty folder empties it.
    // False, with registry and list unchanged, when the folder is set but does not exist.
    bool reloadShxFonts(const QString &folder, ShxFontList &list, const HiddenTest &isHidden = {});

    // The title and text that report a missing SHX folder.
    static QString shxFolderMessageTitle();
    static QString shxFolderMessage(const QString &folder);

    static FontRegistry &instance();

    QMap<QString, ZTFont> shxFonts;
    QMap<QString, ZTFont> systemFonts;
    QVector<ZTFont> fonts;

private:
    void changeHidden(const QString &name, bool shx, bool hidden);
    void addAliases(const QStringList &families, const HiddenTest &isHidden);
};

// Names compared without regard to letter case.
bool FontLess(const ZTFont &a, const ZTFont &b);

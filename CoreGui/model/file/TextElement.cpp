#include "TextElement.h"

#include "FontRegistry.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "ShapeElementWriter.h"
#include "ShapeFileNumbers.h"
#include "TextShape.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <memory>

using ShapeFileNumbers::g6;
using ShapeFileNumbers::g8;
using ShapeFileNumbers::toInt;
using ShapeFileNumbers::toReal;

namespace {

bool has(const QXmlStreamAttributes &a, const char *name)
{
    return a.hasAttribute(QLatin1String(name));
}

QStringView value(const QXmlStreamAttributes &a, const char *name)
{
    return a.value(QLatin1String(name));
}

bool flag(const QXmlStreamAttributes &a, const char *name)
{
    return toInt(value(a, name)) != 0;
}

void writeFlag(QXmlStreamWriter &w, const char *name, bool on)
{
    if (on)
        w.writeAttribute(QLatin1String(name), QStringLiteral("1"));
}

// The SHX font whose own name is name, for files that stored that name instead of the file's.
bool findShxByFamily(const FontRegistry &registry, const QString &name, ZTFont *out)
{
    for (const ZTFont &f : registry.shxFonts) {
        if (f.family.compare(name, Qt::CaseInsensitive) == 0) {
            *out = f;
            return true;
        }
    }
    return false;
}

ZTFont replacementFont(const FontRegistry &registry)
{
    const QString name = GlobalPrefs ? GlobalPrefs->defaultFontName : QStringLiteral("Arial");
    if (registry.contains(name))
        return registry.findFont(name);
    ZTFont f;
    f.font = QFont();
    f.family = f.font.family();
    f.name = f.family;
    return f;
}

void writeFont(TextShape *t, QXmlStreamWriter &w)
{
    if (t->fontMissing) {
        // In the order an SHX font writes them, so that a file saved without its fonts reads
        // the same as the one saved with them.
        if (t->missingFontFlags & ZTFont::Kind_Shx)
            w.writeAttribute(QStringLiteral("FontFlags"), QString::number(t->missingFontFlags));
        w.writeAttribute(QStringLiteral("Font"), t->missingFontName);
    } else if (t->font.isShx()) {
        w.writeAttribute(QStringLiteral("FontFlags"), QString::number(t->font.kind));
        // The registry key, so that the font is found again on reading.
        w.writeAttribute(QStringLiteral("Font"), t->font.name);
    } else {
        w.writeAttribute(QStringLiteral("Font"), t->font.font.toString());
    }
}

// Anything but three numeric parts counts as older. A document that was never loaded from a
// file (texts pasted from a shapes file of this program) has no version and is not older.
bool isOlder(const QString &appVersion, const QString &version)
{
    return !appVersion.isEmpty() && !ProjectFile::isVersionAtLeast(appVersion, version);
}

} // namespace

namespace {
double dpiOverride = 0.0;
}

void TextElement::setLogicalDpi(double dpi)
{
    dpiOverride = dpi;
}

double TextElement::logicalDpi()
{
    if (dpiOverride > 0.0)
        return dpiOverride;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            return screen->logicalDotsPerInch();
    }
    return 96.0;
}

void TextElement::write(TextShape *t, QXmlStreamWriter &w, ProjectDocument &doc)
{
    // The layout prepares the font (size, weight, style); laid out first, a text describes its
    // font the same way in every save.
    t->toPath();
    if (t->testUser(Shape::hasPartner) && t->pathLink) {
        const int id = doc.shapeIds.value(t->pathLink, -1);
        if (id >= 0)
            w.writeAttribute(QStringLiteral("PathID"), QString::number(id));
    }
    writeFont(t, w);
    w.writeAttribute(QStringLiteral("Str"), t->text);
    writeFlag(w, "RTL", t->rightToLeft);
    w.writeAttribute(QStringLiteral("H"), g8(t->height));
    w.writeAttribute(QStringLiteral("LS"), g8(t->letterSpacing));
    w.writeAttribute(QStringLiteral("LnS"), g8(t->lineSpacing));
    w.writeAttribute(QStringLiteral("Ah"), QString::number(t->hAlign));
    w.writeAttribute(QStringLiteral("Av"), QString::number(t->vAlign));
    writeFlag(w, "Bold", t->bold);
    writeFlag(w, "Italic", t->italic);
    writeFlag(w, "OldWidth", t->oldWidth);
    w.writeAttribute(QStringLiteral("Weld"), t->weld ? QStringLiteral("1") : QStringLiteral("0"));
    writeFlag(w, "BendDistort", t->bendDistort);
    writeFlag(w, "ForceCase", t->forceUpperCase);
    if (t->evalType != 0)
        w.writeAttribute(QStringLiteral("Eval"), QString::number(t->evalType));
    if (t->variableOffset != 0)
        w.writeAttribute(QStringLiteral("VariableOffset"), QString::number(t->variableOffset));
    if (t->bendEnabled && t->bendInEffect) {
        w.writeAttribute(QStringLiteral("Bend"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("BendPX"), g6(t->bendHandle.x));
        w.writeAttribute(QStringLiteral("BendPY"), g6(t->bendHandle.y));
    }
    if (t->maxWidth > 0.0f)
        w.writeAttribute(QStringLiteral("MaxWidth"), g6(t->maxWidth));
    if (!t->squeeze)
        w.writeAttribute(QStringLiteral("SqueezeText"), QStringLiteral("0"));
    writeFlag(w, "IgnoreEmptyVars", t->ignoreEmptyVars);
    w.writeAttribute(QStringLiteral("HasBackupPath"), QStringLiteral("1"));
}

void TextElement::writeBackupPath(TextShape *t, QXmlStreamWriter &w, ShapeElementWriter &writer)
{
    PathShape *outline = t->toPath();
    if (!outline)
        return;
    // A copy placed by the text's own transform: the cached outline may carry the placement
    // of the groups around the text.
    std::unique_ptr<PathShape> copy(static_cast<PathShape *>(outline->clone()));
    copy->transform = t->transform;
    copy->cutSetting = t->cutSetting;
    // A layout can leave −0 where a glyph meets an axis; the file reads it back as 0, so it is
    // written as 0 and a second save matches the first.
    for (PathVertex &v : copy->verts.edit()) {
        for (Point2 *p : {&v.pos, &v.cp1, &v.cp2}) {
            p->x += 0.0f;
            p->y += 0.0f;
        }
    }
    writer.writeUnsharedShape(copy.get(), w, QStringLiteral("BackupPath"));
}

void TextElement::read(const QXmlStreamAttributes &a, TextShape *t, ProjectDocument &doc)
{
    if (has(a, "PathID"))
        doc.pendingRefs.insert(t, toInt(value(a, "PathID")));

    const int flags = has(a, "FontFlags") ? toInt(value(a, "FontFlags")) : 0;
    const QString fontText = value(a, "Font").toString();
    QString name = fontText;
    const bool shx = (flags & ZTFont::Kind_Shx) != 0;
    if (!shx && fontText.contains(QLatin1Char(','))) {
        QFont described;
        if (described.fromString(fontText))
            name = described.family();
    }
    const bool hasBackup = has(a, "HasBackupPath") && flag(a, "HasBackupPath");

    // A name known only as the other kind of font is as missing as an unknown one.
    const FontRegistry &registry = FontRegistry::instance();
    ZTFont found;
    bool known = false;
    if (shx) {
        known = registry.hasShxFont(name);
        if (known)
            found = registry.shxFont(name);
        else
            known = findShxByFamily(registry, name, &found);
    } else {
        known = registry.hasSystemFont(name);
        if (known)
            found = registry.systemFont(name);
    }
    if (known) {
        t->font = found;
    } else {
        const QString message = QCoreApplication::translate(
                "Project_Loading", "Could not find font '%1' installed on this system.").arg(name);
        if (!doc.loadMessages.contains(message))
            doc.loadMessages.append(message);
        if (hasBackup) {
            t->fontMissing = true;
            t->missingFontName = fontText;
            t->missingFontFlags = flags;
        }
        t->font = replacementFont(registry);
    }

    t->setText(value(a, "Str").toString());
    t->rightToLeft = has(a, "RTL") && flag(a, "RTL");
    t->height = toReal(value(a, "H"));
    t->letterSpacing = toReal(value(a, "LS"));
    t->lineSpacing = toReal(value(a, "LnS"));
    t->hAlign = toInt(value(a, "Ah"));
    t->vAlign = toInt(value(a, "Av"));
    t->bold = has(a, "Bold") && flag(a, "Bold");
    t->italic = has(a, "Italic") && flag(a, "Italic");
    t->oldWidth = has(a, "OldWidth") ? flag(a, "OldWidth")
                                     : isOlder(doc.appVersion, QStringLiteral("1.5.00"));
    t->weld = flag(a, "Weld");
    t->bendDistort = has(a, "BendDistort") ? flag(a, "BendDistort")
                                           : isOlder(doc.appVersion, QStringLiteral("1.3.00"));
    t->forceUpperCase = has(a, "ForceCase") && flag(a, "ForceCase");
    if (has(a, "Eval"))
        t->evalType = toInt(value(a, "Eval"));
    if (has(a, "VariableOffset"))
        t->variableOffset = toInt(value(a, "VariableOffset"));
    if (has(a, "Bend")) {
        t->bendEnabled = t->bendInEffect = flag(a, "Bend");
        t->bendHandle = Point2(toReal(value(a, "BendPX")), toReal(value(a, "BendPY")));
    }
    if (has(a, "MaxWidth"))
        t->maxWidth = toReal(value(a, "MaxWidth"));
    if (has(a, "SqueezeText"))
        t->squeeze = flag(a, "SqueezeText");
    t->ignoreEmptyVars = has(a, "IgnoreEmptyVars") && flag(a, "IgnoreEmptyVars");
}

void TextElement::finish(TextShape *t, ProjectDocument &doc, bool childrenRead)
{
    // A file whose children this version cannot read gave no transform to adapt; a mirror made
    // here would be written and then not read back.
    if (childrenRead && doc.axisDirectionsKnown && !t->testUser(Shape::hasPartner) && !doc.pendingRefs.contains(t)) {
        const bool deviceX = GlobalPrefs && GlobalPrefs->mirrorX;
        const bool deviceY = GlobalPrefs && GlobalPrefs->mirrorY;
        const float sx = doc.mirrorX != deviceX ? -1.0f : 1.0f;
        const float sy = doc.mirrorY != deviceY ? -1.0f : 1.0f;
        if (sx < 0.0f || sy < 0.0f) {
            t->setTransform(Transform2(sx, 0, 0, sy, 0, 0) * t->transform);
            if (t->bendEnabled) {
                t->bendHandle.x *= sx;
                t->bendHandle.y *= sy;
            }
        }
    }
    if (!doc.appVersion.isEmpty()) {
        const double f = 72.0 / logicalDpi();
        if (f != 1.0 && isOlder(doc.appVersion, QStringLiteral("0.9.00")))
            t->lineSpacing = float((f - 1.0) * 100.0 + f * double(t->lineSpacing));
    }
}


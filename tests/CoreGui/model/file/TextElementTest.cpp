/*
 * Exercises how text shapes are written to and read back from project and shape files: attribute
 * order, font lookup, stored outlines, version-dependent defaults and mirrored axes. The fixture
 * swaps the program-wide font registry and preferences for small known ones before each test and
 * puts them back afterwards. A test either builds shapes in the fixture's document and inspects
 * the saved bytes, or feeds hand-written XML to the reader and inspects the resulting shapes and
 * load messages. The round-trip tests join both directions and compare whole files byte for byte.
 */
#include "ProjectFileFixtures.h"

#include "../ShxFontFixtures.h"

#include "FontRegistry.h"
#include "Prefs.h"
#include "ShapeElementWriter.h"
#include "TextElement.h"
#include "TextShape.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace ShxFixtures;

namespace {

// The registry holds one system font and the SHX font "romans" whose own name differs.
class TextElements : public testing::Test
{
protected:
    void SetUp() override
    {
        FontRegistry &r = FontRegistry::instance();
        // The registry is a program-wide object, so it is copied whole before being emptied.
        // Without the empty start, fonts registered earlier could satisfy a lookup that a test
        // expects to fail.
        saved = r;
        r = FontRegistry();
        ZTFont sys;
        sys.family = sys.name = QStringLiteral("DejaVu Sans");
        sys.font = QFont(sys.name);
        r.addFont(sys);
        ZTFont shx;
        shx.kind = ZTFont::Kind_Shx;
        // Name and family differ on purpose, so a test can tell whether a font was found by its
        // file name or by the name it carries inside.
        shx.name = QStringLiteral("romans");
        shx.family = QStringLiteral("Roman Simplex");
        shx.shx = basicFont(shx.family);
        r.addFont(shx);
        savedPrefs = GlobalPrefs;
        // GlobalPrefs points into the fixture from here on, so TearDown must put the old pointer
        // back before the fixture and its prefs member are destroyed.
        GlobalPrefs = &prefs;
        prefs.defaultFontName = QStringLiteral("DejaVu Sans");
    }
    void TearDown() override
    {
        FontRegistry::instance() = saved;
        GlobalPrefs = savedPrefs;
    }

    // The font is looked up by name in the fixture's registry, so only the two names added in
    // SetUp give a usable font. The text gets layer 0's cut setting and is added to doc, which the
    // save helpers are then given.
    TextShape *addText(const QString &fontName, const QString &str = QStringLiteral("XX"))
    {
        auto *t = new TextShape;
        t->font = FontRegistry::instance().findFont(fontName);
        t->height = 10;
        t->setText(str);
        t->cutSetting = layerCutSetting(0, false);
        doc.addShape(t, true);
        return t;
    }

    // A failed read is only an EXPECT, so this can still return null. Callers check the pointer
    // before using it.
    Shape *readFirst(const QString &body)
    {
        EXPECT_TRUE(readShapesFromBytes(doc, shapesFile(body)));
        return doc.firstShape();
    }

    // The attribute names of the first element of that name, in the order written.
    static QStringList attributeNames(const QByteArray &xml, const QString &element,
                                      QXmlStreamAttributes *values = nullptr)
    {
        QXmlStreamReader r(xml);
        // readNextStartElement returns false at an end tag as well as at the end of the input. The
        // search therefore stops when the first entered element that has no further children
        // closes.
        while (r.readNextStartElement()) {
            if (r.name() == element) {
                QStringList names;
                for (const QXmlStreamAttribute &a : r.attributes())
                    names.append(a.name().toString());
                if (values)
                    *values = r.attributes();
                return names;
            }
            // The two root elements and Shape are entered so that their children can be searched.
            // Anything else is skipped up to its end tag, which lets the loop go on with the next
            // sibling.
            if (r.name() != QLatin1String("ZentrelShapes") && r.name() != QLatin1String("ZentrelProject")
                && r.name() != QLatin1String("Shape"))
                r.skipCurrentElement();
        }
        return {};
    }

    QString messages() const { return doc.loadMessages.join(QLatin1Char('|')); }

    // Lets a table-driven test load one file after another into the same document. Messages and
    // version must go too: a message left from one row would fail the next row's check for none,
    // and the version decides defaults.
    void clearDoc()
    {
        while (Shape *s = doc.firstShape()) {
            // removeShape takes the shape out of the document without freeing it, so it is deleted
            // here. The order matters, because firstShape must not return a deleted shape on the
            // next pass.
            doc.removeShape(s, false);
            delete s;
        }
        doc.loadMessages.clear();
        doc.appVersion.clear();
    }

    FontRegistry saved;
    Prefs prefs;
    Prefs *savedPrefs = nullptr;
    TestLayers layers;
    ProjectDocument doc;
};

// Attributes shared by the hand-written texts, with a leading space so that they can follow
// another attribute directly. OldWidth and BendDistort are left out, which makes the reader choose
// their defaults.
const char TextTail[] = " H=\"10\" LS=\"0\" LnS=\"0\" Ah=\"0\" Av=\"0\" Weld=\"1\" HasBackupPath=\"1\"";

} // namespace

TEST_F(TextElements, AttributesInTheirOrder)
{
    TextShape *t = addText(QStringLiteral("romans"));
    // Each optional attribute is written only under some condition, so the switches are turned
    // away from their plain state here to make the full list appear.
    t->rightToLeft = t->bold = t->italic = t->oldWidth = t->bendDistort = true;
    t->forceUpperCase = t->ignoreEmptyVars = true;
    t->evalType = 3;
    t->variableOffset = -2;
    t->bendEnabled = t->bendInEffect = true;
    t->bendHandle = Point2(12.3456789f, 40);
    t->maxWidth = 50;
    t->squeeze = false;
    QXmlStreamAttributes a;
    const QStringList names = attributeNames(shapesToBytes(doc, {t}), QStringLiteral("Shape"), &a);
    const int first = names.indexOf(QStringLiteral("FontFlags"));
    // indexOf gives -1 when the attribute is missing, and mid(-1) would then compare a misleading
    // list. The attributes before FontFlags are common to shapes and not checked here.
    ASSERT_GE(first, 0);
    EXPECT_EQ(names.mid(first),
              (QStringList{"FontFlags", "Font", "Str", "RTL", "H", "LS", "LnS", "Ah", "Av", "Bold",
                           "Italic", "OldWidth", "Weld", "BendDistort", "ForceCase", "Eval",
                           "VariableOffset", "Bend", "BendPX", "BendPY", "MaxWidth", "SqueezeText",
                           "IgnoreEmptyVars", "HasBackupPath"}));
    // The SHX font is stored by its file's name, the key it is found by again.
    EXPECT_EQ(a.value(QLatin1String("Font")), QLatin1String("romans"));
    EXPECT_EQ(a.value(QLatin1String("FontFlags")), QLatin1String("2"));
    // Numbers are written with six significant digits: 12.3456789 becomes 12.3457.
    EXPECT_EQ(a.value(QLatin1String("BendPX")), QLatin1String("12.3457"));
    EXPECT_EQ(a.value(QLatin1String("SqueezeText")), QLatin1String("0"));

    // The counterpart with default values: squeeze left on, no bend and a system font mean that
    // SqueezeText, Bend and FontFlags are absent. A system font is stored as QFont's full
    // description, not as a bare family name.
    auto *plain = addText(QStringLiteral("DejaVu Sans"));
    const QStringList few = attributeNames(shapesToBytes(doc, {plain}), QStringLiteral("Shape"), &a);
    EXPECT_FALSE(few.contains(QStringLiteral("SqueezeText")));
    EXPECT_FALSE(few.contains(QStringLiteral("Bend")));
    EXPECT_FALSE(few.contains(QStringLiteral("FontFlags")));
    EXPECT_EQ(a.value(QLatin1String("Font")), plain->font.font.toString());
}

TEST_F(TextElements, EmptyTextIsNotWritten)
{
    // With no characters there is nothing to write, so the writer's own query and the saved bytes
    // must agree that the shape is left out.
    TextShape *t = addText(QStringLiteral("romans"), QString());
    EXPECT_FALSE(ShapeElementWriter::writesShape(t));
    EXPECT_FALSE(shapesToBytes(doc, {t}).contains("Type=\"Text\""));
}

TEST_F(TextElements, FontLookup)
{
    // The shx column serves twice: it puts FontFlags="2" into the file and is the kind expected of
    // the font found. The family is null where the lookup should fail and is not read then.
    struct Row
    {
        const char *name;
        const char *font;
        bool shx;
        bool found;
        const char *family;
    };
    // The kind asked for by the flags is binding. "romans" is registered, yet asking for it
    // without the flag fails, and so does the system family with it. Letter case does not matter
    // for either kind.
    const Row rows[] = {
        {"system by the family in a description", "DejaVu Sans,72,-1,5,75,1,0,0,0,0", false, true, "DejaVu Sans"},
        {"system by a plain family", "dejavu sans", false, true, "DejaVu Sans"},
        {"SHX by the file name", "ROMANS", true, true, "Roman Simplex"},
        {"SHX by its own name, as older files stored it", "Roman Simplex", true, true, "Roman Simplex"},
        {"an SHX name asked for as a system font", "romans", false, false, nullptr},
        {"a system name asked for as an SHX font", "DejaVu Sans", true, false, nullptr},
        {"unknown", "Nowhere Sans", false, false, nullptr},
    };
    for (const Row &row : rows) {
        clearDoc();
        const QString flags = row.shx ? QStringLiteral(" FontFlags=\"2\"") : QString();
        Shape *s = readFirst(QStringLiteral("<Shape Type=\"Text\" Font=\"%1\"%2 Str=\"XX\" Bold=\"1\"%3/>")
                                     .arg(QLatin1String(row.font), flags, QLatin1String(TextTail)));
        ASSERT_NE(s, nullptr) << row.name;
        // The cast holds because the file contains a single Text shape.
        auto *t = static_cast<TextShape *>(s);
        if (row.found) {
            EXPECT_EQ(t->font.family, QLatin1String(row.family)) << row.name;
            EXPECT_EQ(t->font.isShx(), row.shx) << row.name;
            EXPECT_TRUE(doc.loadMessages.isEmpty()) << row.name << messages().toStdString();
            // Bold belongs to the text and not to the font, so it survives the lookup.
            EXPECT_TRUE(t->bold);
        } else {
            EXPECT_TRUE(messages().contains(QStringLiteral("Could not find font"))) << row.name;
            // The replacement is the default font of the preferences.
            EXPECT_EQ(t->font.name, QStringLiteral("DejaVu Sans")) << row.name;
            EXPECT_TRUE(t->fontMissing) << row.name;
        }
    }
}

TEST_F(TextElements, MissingFontKeepsItsOutlineAndNameThroughASave)
{
    const QString backup = QStringLiteral(
            "<BackupPath Type=\"Path\"><VertList>V0 0c0x1c0y0c1x1c1y0V3 4c0x1c0y0c1x1c1y0</VertList>"
            "<PrimList>L0 1</PrimList></BackupPath>");
    QString body;
    // Three texts share one missing font and sit at x = 0, 10 and 20. The second arg call fills
    // %3, the lowest placeholder still open after the first.
    for (int i = 0; i < 3; ++i)
        body += QStringLiteral("<Shape Type=\"Text\" Font=\"gone\" FontFlags=\"130\" Str=\"XX\"%1>%2"
                               "<XForm>1 0 0 1 %3 0</XForm></Shape>")
                        .arg(QLatin1String(TextTail), backup)
                        .arg(i * 10);
    ASSERT_NE(readFirst(body), nullptr);
    // One message for three texts: a missing font is reported once per name, not once per shape.
    EXPECT_EQ(doc.loadMessages, QStringList{QStringLiteral("Could not find font 'gone' installed on this system.")});
    auto *t = static_cast<TextShape *>(doc.firstShape()->nextShape());
    ASSERT_TRUE(t->fontMissing);
    ASSERT_NE(t->backupOutline, nullptr);
    // The box comes from the stored outline, whose points (0,0) and (3,4) moved by 10 give x = 10,
    // width 3 and height 4. A box computed from the replacement font's letters would not match.
    const Rect2 b = t->boundingBox();
    EXPECT_FLOAT_EQ(b.x, 10.0f);
    EXPECT_FLOAT_EQ(b.width, 3.0f);
    EXPECT_FLOAT_EQ(b.height, 4.0f);

    QXmlStreamAttributes a;
    const QByteArray saved = shapesToBytes(doc, {t});
    const QStringList names = attributeNames(saved, QStringLiteral("Shape"), &a);
    // The text now draws with a replacement font, but the name and flags read from the file must
    // be written back unchanged. Otherwise the text could not find its font again where that font
    // is installed.
    EXPECT_EQ(a.value(QLatin1String("Font")), QLatin1String("gone"));
    EXPECT_EQ(a.value(QLatin1String("FontFlags")), QLatin1String("130"));
    // The flags come first in the element, ahead of the name they qualify.
    EXPECT_GT(names.indexOf(QStringLiteral("Font")), names.indexOf(QStringLiteral("FontFlags")));
    EXPECT_TRUE(saved.contains("<BackupPath"));
    EXPECT_TRUE(saved.contains("3 4") || saved.contains("V3 4"));
}

TEST_F(TextElements, BackupPathIsDroppedWhenNotNeeded)
{
    // Two reasons to drop an outline: the first text finds its font and needs none, and the second
    // misses its font but has a backup that is a rectangle, not a path.
    Shape *s = readFirst(QStringLiteral("<Shape Type=\"Text\" Font=\"romans\" FontFlags=\"2\" Str=\"XX\"%1>"
                                        "<BackupPath Type=\"Path\"><VertList>V0 0V3 4</VertList>"
                                        "<PrimList>L0 1</PrimList></BackupPath></Shape>"
                                        "<Shape Type=\"Text\" Font=\"gone\" Str=\"XX\"%1>"
                                        "<BackupPath Type=\"Rect\" W=\"1\" H=\"1\"/></Shape>")
                                 .arg(QLatin1String(TextTail)));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<TextShape *>(s)->backupOutline, nullptr);
    ASSERT_NE(s->nextShape(), nullptr);
    EXPECT_EQ(static_cast<TextShape *>(s->nextShape())->backupOutline, nullptr);
    // The backup elements are nested shapes of the file, but they must not be counted as shapes of
    // the document.
    EXPECT_EQ(doc.shapeCount(), 2);
}

TEST_F(TextElements, OlderFilesAndTheirDefaults)
{
    struct Row
    {
        const char *version;
        bool oldWidth;
        bool bendDistort;
        float lineSpacing;
    };
    // At 96 DPI older files' line spacing 0 means 72/96 of the font's: (0.75 − 1)·100.
    const Row rows[] = {
        {"1.4.99", true, false, 0.0f},
        {"1.5.0", false, false, 0.0f},
        {"1.5", true, true, -25.0f},
        {"1.2.10", true, true, 0.0f},
        {"0.8.06", true, true, -25.0f},
    };
    // Fixes the resolution so that the expected −25 does not depend on the screen of the machine
    // running the test.
    TextElement::setLogicalDpi(96.0);
    for (const Row &row : rows) {
        clearDoc();
        const QByteArray file = QStringLiteral("<?xml version=\"1.0\"?>\n<ZentrelProject AppVersion=\"%1\" "
                                               "FormatVersion=\"1\"><Shape Type=\"Text\" Font=\"romans\" "
                                               "FontFlags=\"2\" Str=\"XX\"%2/></ZentrelProject>")
                                        .arg(QLatin1String(row.version), QLatin1String(TextTail))
                                        .toUtf8();
        ASSERT_TRUE(readFromBytes(doc, file)) << row.version << messages().toStdString();
        auto *t = static_cast<TextShape *>(doc.firstShape());
        ASSERT_NE(t, nullptr) << row.version;
        EXPECT_EQ(t->oldWidth, row.oldWidth) << row.version;
        EXPECT_EQ(t->bendDistort, row.bendDistort) << row.version;
        EXPECT_FLOAT_EQ(t->lineSpacing, row.lineSpacing) << row.version;
    }
    // TearDown does not cover this setting, so the test sets it back to 0 itself.
    TextElement::setLogicalDpi(0.0);
}

TEST_F(TextElements, PastedTextsKeepTheirWidthRule)
{
    // A shapes file carries no version; a new document has none either.
    Shape *s = readFirst(QStringLiteral("<Shape Type=\"Text\" Font=\"romans\" FontFlags=\"2\" Str=\"XX\"%1/>")
                                 .arg(QLatin1String(TextTail)));
    ASSERT_NE(s, nullptr);
    // No version at all is therefore not treated as an old one, although the file lacks the
    // OldWidth and BendDistort attributes just as the older files do.
    EXPECT_FALSE(static_cast<TextShape *>(s)->oldWidth);
    EXPECT_FALSE(static_cast<TextShape *>(s)->bendDistort);
}

TEST_F(TextElements, OtherAxisDirectionsMirrorTheTextButNotOneOnAPath)
{
    const QByteArray file = QStringLiteral(
            "<?xml version=\"1.0\"?>\n<ZentrelShapes FormatVersion=\"1\" MirrorX=\"True\" MirrorY=\"False\">"
            "<Shape Type=\"Text\" Font=\"romans\" FontFlags=\"2\" Str=\"XX\" Bend=\"1\" BendPX=\"10\" "
            "BendPY=\"20\"%1><XForm>1 0 0 1 5 6</XForm></Shape>"
            "<Shape Type=\"Path\" ShapeID=\"0\"><VertList>V0 0V30 0</VertList><PrimList>L0 1</PrimList></Shape>"
            "<Shape Type=\"Text\" Font=\"romans\" FontFlags=\"2\" Str=\"XX\" PathID=\"0\"%1/>"
            "</ZentrelShapes>\n")
                                   .arg(QLatin1String(TextTail))
                                   .toUtf8();
    ASSERT_TRUE(readShapesFromBytes(doc, file));
    auto *t = static_cast<TextShape *>(doc.firstShape());
    // The text is mirrored about its own origin: the x factor turns from 1 to −1, while the
    // position 5, 6 stays.
    EXPECT_EQ(t->transform, Transform2(-1, 0, 0, 1, 5, 6));
    // The handle changes sign with the text and so keeps its place on the page: 10 + 5 before,
    // (−1)·(−10) + 5 after.
    EXPECT_EQ(t->bendHandle, Point2(-10, 20));
    Shape *path = t->nextShape();
    auto *onPath = static_cast<TextShape *>(path->nextShape());
    // A text on a path keeps the identity transform. PathID="0" refers to the path's ShapeID, and
    // the link must be set on both sides, with the text also flagged as having a partner.
    EXPECT_EQ(onPath->transform, Transform2());
    EXPECT_EQ(onPath->pathLink, path);
    EXPECT_EQ(path->usedBy, onPath);
    EXPECT_TRUE(onPath->testUser(Shape::hasPartner));
}

TEST_F(TextElements, SaveLoadSaveIsByteIdentical)
{
    // The shapes cover what a save could lose: a quarter turn, a width limit, a line break inside
    // an attribute, a bend, and a text linked to a path.
    TextShape *shx = addText(QStringLiteral("romans"));
    shx->setTransform(Transform2(0, 1, -1, 0, 20, 30));
    shx->maxWidth = 15;
    TextShape *sys = addText(QStringLiteral("DejaVu Sans"), QStringLiteral("Ab\ncd"));
    sys->italic = true;
    sys->bendEnabled = sys->bendInEffect = true;
    sys->bendHandle = Point2(10, 30);
    auto *path = newPath({{0, 0}, {40, 0}}, false);
    path->cutSetting = layerCutSetting(0, false);
    doc.addShape(path, true);
    TextShape *along = addText(QStringLiteral("romans"), QStringLiteral("II"));
    along->setPathLink(path);
    doc.linkShapes(along, path);

    const QByteArray first = saveToBytes(doc, 1);
    ProjectDocument again;
    ASSERT_TRUE(readFromBytes(again, first)) << again.loadMessages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(again.loadMessages.isEmpty()) << again.loadMessages.join(QLatin1Char('|')).toStdString();
    const QByteArray second = saveToBytes(again, 1);
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(QString::fromUtf8(second).toStdString(), QString::fromUtf8(first).toStdString());

    // Without the fonts the texts come back from their stored outlines, and save the same.
    FontRegistry::instance() = FontRegistry();
    ProjectDocument missing;
    ASSERT_TRUE(readFromBytes(missing, first));
    // Three texts but two messages, because two of them use the same missing font.
    EXPECT_EQ(missing.loadMessages.size(), 2);
    const QByteArray third = saveToBytes(missing, 1);
    // Equal bytes here mean that the outline stored in the first save is written back exactly as
    // it was read, and is not computed again from a replacement font.
    EXPECT_EQ(QString::fromUtf8(third).toStdString(), QString::fromUtf8(first).toStdString());
}

TEST_F(TextElements, StoredOutlinesSaveTheSameEveryTime)
{
    // A backup outline read for other axis directions, with zeros that a flip must not turn
    // into −0, and a shape of the design with the same geometry, which must not make the
    // outline shared data in one save and not in the other.
    const QByteArray file = QStringLiteral(
            "<?xml version=\"1.0\"?>\n<ZentrelProject AppVersion=\"1.7.00\" FormatVersion=\"1\" "
            "MirrorX=\"False\" MirrorY=\"True\">"
            "<Shape Type=\"Text\" Font=\"gone\" FontFlags=\"2\" Str=\"XX\"%1>"
            "<BackupPath Type=\"Path\"><VertList>V0 0V1 1V2 0</VertList><PrimList>L0 1L1 2</PrimList>"
            "</BackupPath></Shape>"
            "<Shape Type=\"Path\"><VertList>V0 0V1 -1V2 0</VertList><PrimList>L0 1L1 2</PrimList></Shape>"
            "</ZentrelProject>")
                                   .arg(QLatin1String(TextTail))
                                   .toUtf8();
    ASSERT_TRUE(readFromBytes(doc, file));
    const QByteArray first = saveToBytes(doc, 1);
    // The three patterns catch a negative zero before a control point mark, before the next vertex
    // and at the start of a vertex. They are enough because the coordinates in this file are whole
    // numbers.
    EXPECT_FALSE(first.contains("-0c") || first.contains("-0V") || first.contains("V-0"));
    // A VertID on the backup path would mean that its vertices are stored as data shared with
    // another shape.
    EXPECT_FALSE(first.contains("<BackupPath Type=\"Path\" CutIndex=\"0\" VertID"));
    ProjectDocument again;
    ASSERT_TRUE(readFromBytes(again, first));
    EXPECT_EQ(QString::fromUtf8(saveToBytes(again, 1)).toStdString(), QString::fromUtf8(first).toStdString());
}

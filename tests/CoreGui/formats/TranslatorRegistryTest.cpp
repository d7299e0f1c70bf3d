// The translator registry: its fixed order, look-up by extension and direction, image names.
#include "Translator.h"
#include "TranslatorDescriptor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the list of format descriptors, walked from first() through nextDescriptor(), and the
// look-ups built on it. Tests on the AllFormats fixture run with a stub factory in each row, so
// their results depend on extensions, directions and flags alone; the plain tests use the
// factories the rows really hold. The rows are shared by the whole test program, so code that
// swaps a factory has to put the old one back before the next test runs.
class StubTranslator : public Translator
{
public:
    QString formatName() const override { return QStringLiteral("stub"); }
};

Translator *makeStub()
{
    return new StubTranslator;
}

// Walks the list and compares names exactly, case included. The result is null when no row
// matches, so a caller has to assert it before use.
TranslatorDescriptor *row(const QString &name)
{
    for (TranslatorDescriptor *d = TranslatorDescriptor::first(); d; d = d->nextDescriptor())
        if (d->name == name)
            return d;
    return nullptr;
}

// Gives every row a translator for the length of a test, as when every format is built.
class AllFormats : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (TranslatorDescriptor *d = TranslatorDescriptor::first(); d; d = d->nextDescriptor()) {
            saved.append(d->factory);
            d->factory = makeStub;
        }
    }
    void TearDown() override
    {
        // Factories go back by position: the n-th saved entry belongs to the n-th row of the walk.
        // This holds only while the list keeps the order it had in SetUp.
        int i = 0;
        for (TranslatorDescriptor *d = TranslatorDescriptor::first(); d; d = d->nextDescriptor())
            d->factory = saved.value(i++);
    }
    QVector<TranslatorDescriptor::Factory> saved;
};

} // namespace

TEST(TranslatorRegistry, FixedOrder)
{
    QStringList names;
    for (TranslatorDescriptor *d = TranslatorDescriptor::first(); d; d = d->nextDescriptor())
        names << d->name;
    // List equality depends on order, so a row that is added, dropped, renamed or moved fails
    // here.
    EXPECT_EQ(names, (QStringList{"Illustrator", "PDF", "EPS", "SignCut", "AutoCAD DXF", "GCode File", "HPGL Plot",
                                  "Ruida UFile", "SignCut Pro", "SVG", "ZTRL"}));
    QStringList all;
    for (TranslatorDescriptor *d = TranslatorDescriptor::first(); d; d = d->nextDescriptor())
        all << d->extensions;
    // removeDuplicates() returns how many entries it took out, so 0 means that no extension is
    // listed twice with the same spelling.
    EXPECT_EQ(all.removeDuplicates(), 0);
    EXPECT_FALSE(translatorRegistry().owning);
}

TEST_F(AllFormats, LookupByExtensionAndDirection)
{
    struct Row { const char *extension; int direction; bool found; };
    // Direction 1 asks for an importer and 0 for an exporter; 2 matches nothing, even for svg,
    // which has both. Case is ignored, but a leading dot is not stripped, so ".svg" finds no row.
    const Row rows[] = {
        {"svg", 1, true}, {"SVG", 1, true}, {"Svg", 1, true}, {".svg", 1, false},
        {"ai", 0, true}, {"dxf", 0, true}, {"svg", 0, true},
        {"pdf", 0, false}, {"eps", 0, false}, {"EPS", 1, true}, {"sc", 0, false}, {"gcode", 0, false},
        {"plt", 0, false}, {"rd", 0, false},
        {"scpro2", 0, false}, {"ztrl", 0, false},
        {"nc", 1, true}, {"qmon", 1, true}, {"png", 1, false}, {"svg", 2, false}, {"ai", 2, false},
    };
    for (const Row &r : rows) {
        std::unique_ptr<Translator> t(TranslatorDescriptor::createTranslator(QString::fromLatin1(r.extension), r.direction));
        EXPECT_EQ(bool(t), r.found) << r.extension << " direction " << r.direction;
    }
}

TEST_F(AllFormats, FileDialogFilters)
{
    EXPECT_EQ(TranslatorDescriptor::importFilter(),
              QStringLiteral("*.ai *.pdf *.eps *.sc *.dxf *.gc *.gcode *.nc *.hpgl *.plt *.rd *.scpro2 *.svg *.ztrl *.ztrl2 *.qmon"));
    // A factory is not enough to be offered for export: each row has the stub here, yet only three
    // appear.
    EXPECT_EQ(TranslatorDescriptor::exportFilters(),
              (QStringList{"Illustrator Files (*.ai)", "AutoCAD DXF Files (*.dxf)", "SVG Files (*.svg)"}));
}

TEST(TranslatorRegistry, FormatsWithoutATranslatorAreNeverOffered)
{
    TranslatorDescriptor *svg = row(QStringLiteral("SVG"));
    ASSERT_TRUE(svg);
    // The svg row is changed in place. The checks up to the restoring line are EXPECTs, which
    // carry on after a failure; an ASSERT among them would return early and leave the row without
    // a factory for later tests.
    const TranslatorDescriptor::Factory saved = svg->factory;
    svg->factory = nullptr;
    EXPECT_EQ(TranslatorDescriptor::createTranslator(QStringLiteral("svg"), 1), nullptr);
    EXPECT_FALSE(TranslatorDescriptor::canImport(QStringLiteral("svg")));
    EXPECT_FALSE(TranslatorDescriptor::importFilter().contains(QStringLiteral("*.svg")));
    svg->factory = saved;
}

TEST_F(AllFormats, CanImportAndImageNames)
{
    // PNG has no row in the registry, as the look-up table above shows, but still counts as
    // importable because it is an image extension. Both a bare extension and a whole file name are
    // accepted, in any case.
    EXPECT_TRUE(TranslatorDescriptor::canImport(QStringLiteral("PNG")));
    EXPECT_TRUE(TranslatorDescriptor::canImport(QStringLiteral("photo.Png")));
    EXPECT_TRUE(TranslatorDescriptor::canImport(QStringLiteral("rd")));
    EXPECT_FALSE(TranslatorDescriptor::canImport(QString()));
    EXPECT_TRUE(imageFileKind(QStringLiteral("scan.WEBP")));
    EXPECT_TRUE(imageFileKind(QStringLiteral("png")));
    // The last suffix decides: "scan.tiff.bak" ends in bak, so the tiff before it does not count.
    EXPECT_FALSE(imageFileKind(QStringLiteral("scan.tiff.bak")));
    EXPECT_EQ(imageExtensions().size(), 9);
}

TEST(TranslatorRegistry, EveryRowMakesATranslatorOfItsFormat)
{
    // A travel move of G-code is nothing that the marked formats import.
    struct Row { const char *extension; const char *formatName; bool importsNothing; };
    // The reported name belongs to the translator, not to the row: pdf, eps and sc all give
    // "Illustrator", and the "HPGL Plot" row gives "HPGL".
    const Row rows[] = {
        {"ai", "Illustrator", false}, {"pdf", "Illustrator", false}, {"eps", "Illustrator", false},
        {"sc", "Illustrator", false},
        {"dxf", "AutoCAD DXF", true}, {"gc", "GCode File", true}, {"hpgl", "HPGL", true},
        {"rd", "Ruida UFile", true}, {"scpro2", "SignCut Pro", true}, {"svg", "SVG", false},
        {"qmon", "ZTRL", true},
    };
    const char content[] = "G1 X10 Y10\n";
    for (const Row &r : rows) {
        std::unique_ptr<Translator> t(TranslatorDescriptor::createTranslator(QString::fromLatin1(r.extension), 1));
        ASSERT_TRUE(t) << r.extension;
        EXPECT_EQ(t->formatName(), QString::fromLatin1(r.formatName)) << r.extension;
        // The length leaves out the terminating zero of the array: sizeof is 12, so 11 bytes are
        // passed.
        if (r.importsNothing)
            EXPECT_EQ(t->importShapes(content, sizeof content - 1), nullptr) << r.extension;
    }
    for (const char *e : {"ai", "dxf", "svg"})
        EXPECT_TRUE(std::unique_ptr<Translator>(TranslatorDescriptor::createTranslator(QString::fromLatin1(e), 0))) << e;
    for (const char *e : {"pdf", "eps", "sc", "gcode", "plt", "rd", "scpro2", "ztrl"})
        EXPECT_FALSE(std::unique_ptr<Translator>(TranslatorDescriptor::createTranslator(QString::fromLatin1(e), 0))) << e;
    EXPECT_EQ(TranslatorDescriptor::createTranslator(QStringLiteral(".svg"), 1), nullptr);
}

TEST(TranslatorRegistry, DuplicateExtensionsAreReported)
{
    TranslatorDescriptor a(QStringLiteral("A"), {QStringLiteral("svg"), QStringLiteral("x")}, true, false, makeStub);
    TranslatorDescriptor b(QStringLiteral("B"), {QStringLiteral("SVG"), QStringLiteral("y")}, true, false, makeStub);
    TranslatorDescriptor c(QStringLiteral("C"), {QStringLiteral("x"), QStringLiteral("svg")}, true, false, makeStub);
    // B repeats svg in capitals, and C repeats both x and svg. Each repeated extension is reported
    // once in lower case, however many rows share it, and y, which occurs once, is left out.
    EXPECT_EQ(duplicateExtensions({&a, &b, &c}), (QStringList{"svg", "x"}));
    EXPECT_TRUE(duplicateExtensions({&a}).isEmpty());

    // The real rows go through the same check, which ignores case, unlike the removeDuplicates()
    // test in FixedOrder.
    QVector<const TranslatorDescriptor *> all;
    for (TranslatorDescriptor *d = TranslatorDescriptor::first(); d; d = d->nextDescriptor())
        all.append(d);
    EXPECT_TRUE(duplicateExtensions(all).isEmpty());
}

TEST(TranslatorRegistry, ImportFileFiltersHoldThreeEntries)
{
    EXPECT_EQ(ImportFileFilters(QStringLiteral("*.ai *.dxf"), QStringLiteral("*.png *.jpg")),
              (QStringList{"All supported (*.ai *.dxf *.png *.jpg)", "Image files (*.png *.jpg)",
                           "Vector files (*.ai *.dxf)"}));
    EXPECT_EQ(ImageFilePatterns(), QStringLiteral("*.bmp *.jpg *.jpeg *.png *.gif *.tif *.tiff *.tga *.webp"));
    EXPECT_EQ(VectorFilePatterns(),
              QStringLiteral("*.ai *.pdf *.eps *.sc *.dxf *.gc *.gcode *.nc *.hpgl *.plt *.rd *.scpro2 *.svg *.ztrl *.ztrl2 *.qmon"));
    const QStringList filters = ImportFileFilters();
    ASSERT_EQ(filters.size(), 3);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("All supported (*.ai ")));
    // The tail spans the join between both lists: the vector patterns end in *.qmon and the image
    // patterns follow at once.
    EXPECT_TRUE(filters[0].endsWith(QStringLiteral("*.qmon *.bmp *.jpg *.jpeg *.png *.gif *.tif *.tiff *.tga *.webp)")));
}

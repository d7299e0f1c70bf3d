// Illustrator, PDF and EPS import: the file's kind, the page choice and page reader, the content
// interpreter line by line, the scanner of the PostScript body, and the way back from the export.
#include "AITranslator.h"
#include "PDFObject.h"
#include "PdfFilters.h"

#include "BitmapShape.h"
#include "DialogScript.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "NumericEntryDialog.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"
#include "RectShape.h"
#include "WorkArea.h"

#include <QBuffer>
#include <QFile>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <zstd.h>

#include <cmath>
#include <memory>

namespace {

// Scripted answers to the page question and the Ctrl key.
class ScriptedQuestions : public ImportQuestions
{
public:
    bool controlHeld() override { return ctrl; }
    int askPageNumber(int count) override
    {
        asked.append(count);
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }
    bool ctrl = false;
    QVector<int> answers;
    QVector<int> asked;
};

// A PDF of numbered objects in the order given; the reader needs no cross-reference table.
QByteArray pdf(const QVector<QByteArray> &objects)
{
    QByteArray out = "%PDF-1.4\n";
    for (int i = 0; i < objects.size(); ++i)
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    return out + "%%EOF\n";
}

QByteArray stream(const QByteArray &data, const QByteArray &extra = QByteArray())
{
    return "<< /Length " + QByteArray::number(data.size()) + extra + " >>\nstream\n" + data + "\nendstream";
}

// The note of text shown with these operators in a font that is not of Type 3.
QString textNote(const char *ops)
{
    return QStringLiteral("Text shown with %1 was left out: text is not imported from PDF files. Convert the text "
                          "to outlines in the program that made the file to import it.")
        .arg(QLatin1String(ops));
}

// A horizontal line of one point at height y in points, stroked.
QByteArray lineAt(int y)
{
    return stream("0 " + QByteArray::number(y) + " m 72 " + QByteArray::number(y) + " l S");
}

class AiImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        prefs = std::make_unique<Prefs>();
        prefs->dxfAutoClose = 0.01f;
        prefs->looseColorMatch = false;
        prefs->matchToolLayerColors = false;
        GlobalPrefs = prefs.get();
        t.setPrefs(prefs.get());
        buildLayerLists();
        WorkArea::instance().width = 400;
        WorkArea::instance().height = 300;
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString();
        };
    }
    void TearDown() override
    {
        result.reset();
        freeLayerLists();
        GlobalPrefs = nullptr;
    }
    Shape *import(const QByteArray &bytes)
    {
        translator = std::make_unique<AITranslator>();
        translator->setPrefs(prefs.get());
        translator->questions = &questions;
        result.reset(translator->importShapes(bytes.constData(), bytes.size()));
        return result.get();
    }
    // The y of every path's first vertex in the result, in tree order.
    QVector<float> firstYs()
    {
        QVector<float> out;
        if (result && result->type() == Shape::Kind_Group)
            for (Shape *s : static_cast<GroupShape *>(result.get())->leafShapes())
                if (s->type() == Shape::Kind_Path)
                    out << std::round(static_cast<PathShape *>(s)->verts[0].pos.y * 10) / 10;
        return out;
    }
    // Runs lines through the interpreter over a fresh root group.
    bool run(const QVector<QByteArray> &lines, const PDFObject_Dictionary *resources = nullptr)
    {
        if (!root) {
            root = std::make_unique<GroupShape>();
            t.rootGroup = t.currentGroup = root.get();
        }
        for (const QByteArray &line : lines)
            if (!t.runLine(line, cursor, resources))
                return false;
        return true;
    }
    QVector<PathShape *> paths() const
    {
        QVector<PathShape *> out;
        for (Shape *s : root->leafShapes())
            if (s->type() == Shape::Kind_Path)
                out << static_cast<PathShape *>(s);
        return out;
    }

    std::unique_ptr<Prefs> prefs;
    ScriptedQuestions questions;
    DialogScript script;
    std::unique_ptr<AITranslator> translator;
    std::unique_ptr<Shape> result;
    AITranslator t;
    ContentCursor cursor;
    std::unique_ptr<GroupShape> root;
};

TEST_F(AiImport, KindOfTheFile)
{
    // Binary EPS header whose offset (0xFFFF) lies beyond the end: read from byte 8.
    const QByteArray binary = QByteArray::fromHex("C5D0D3C6FFFF0000")
                              + "%!PS-Adobe-3.0 EPSF-3.0\n%AI5_FileFormat 4.0\n%%EndComments\n0 0 m 72 0 L S\n";
    const struct { const char *name; QByteArray bytes; bool imported; AITranslator::NullReason reason; int messages; } cases[] = {
        {"EPS without an Illustrator version", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n%%EndComments\n0 0 m 72 0 L S\n",
         false, AITranslator::Null_Unsupported, 0},
        {"30 bytes of plain text", "This is just plain text, no.\n", false, AITranslator::Null_Unsupported, 0},
        {"8 bytes not starting with %", "abcdefgh", false, AITranslator::Null_NotAiPdfEps, 0},
        {"a comment that is neither", "%just a comment\n0 0 m 72 0 L S\n", false, AITranslator::Null_NotAiPdfEps, 0},
        {"binary EPS wrapper", binary, true, AITranslator::Null_None, 0},
        {"header only", "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n%%EndComments\n", false, AITranslator::Null_NoContent, 0},
    };
    for (const auto &c : cases) {
        const int before = script.questions().size();
        EXPECT_EQ(import(c.bytes) != nullptr, c.imported) << c.name;
        EXPECT_EQ(translator->nullReason, c.reason) << c.name;
        EXPECT_EQ(script.questions().size() - before, c.messages) << c.name;
    }
    import("%!PS-Adobe-3.0 EPSF-3.0\n%%EndComments\n");
    EXPECT_TRUE(translator->isPostScript);
    EXPECT_TRUE(translator->isEps);
    // The reader opens no message box: the window shows the reason it gives.
    EXPECT_TRUE(script.questions().isEmpty());
    EXPECT_EQ(translator->nullReason, AITranslator::Null_Unsupported);
    EXPECT_EQ(translator->nullMessage, "This file is an Embedded PostScript file, and is not supported by Zentrel");
    EXPECT_EQ(translator->nullTitle, "Unsupported file type");
    import(binary);
    EXPECT_EQ(firstYs(), QVector<float>{0.0f});
}

TEST_F(AiImport, EncryptedPdfSaysSo)
{
    const QVector<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                         "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                         "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", lineAt(0),
                                         "<< /Filter /Standard /V 2 /R 3 /EncryptMetadata false >>"};
    QByteArray plain = pdf(objects);
    QByteArray locked = plain;
    locked.replace("%%EOF\n", "trailer\n<< /Root 1 0 R /Encrypt 5 0 R >>\n%%EOF\n");
    const int before = script.questions().size();
    EXPECT_EQ(import(locked), nullptr);
    EXPECT_EQ(translator->nullReason, AITranslator::Null_Encrypted);
    EXPECT_TRUE(translator->nullMessage.contains(QStringLiteral("encrypted")));
    // The window shows the reason; the reader itself opens no box.
    EXPECT_EQ(script.questions().size(), before);
    // Another name that starts alike is no encryption.
    EXPECT_NE(import(plain), nullptr);
    EXPECT_EQ(translator->nullReason, AITranslator::Null_None);
}

TEST_F(AiImport, PageChoice)
{
    // Pages at 0, 72 and 144 points, the third in a nested node: depth-first order.
    const QByteArray three = pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 3 /Kids [3 0 R 4 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>",
        "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [6 0 R 7 0 R] >>",
        lineAt(0),
        "<< /Type /Page /Parent 4 0 R /Contents 8 0 R >>",
        "<< /Type /Page /Parent 4 0 R /Contents 9 0 R >>",
        lineAt(72),
        lineAt(144),
    });
    questions.answers = {3};
    ASSERT_TRUE(import(three));
    EXPECT_EQ(questions.asked, QVector<int>{3});
    EXPECT_EQ(firstYs(), QVector<float>{50.8f});

    questions.answers = {0};
    EXPECT_EQ(import(three), nullptr);
    EXPECT_EQ(translator->nullReason, AITranslator::Null_Cancelled);
    questions.answers = {9};
    ASSERT_TRUE(import(three));
    EXPECT_EQ(firstYs(), QVector<float>{50.8f}) << "an answer above the count takes the last page";

    // With Ctrl held the pages follow on from the last one, without a question.
    questions.ctrl = true;
    questions.asked.clear();
    AITranslator::lastImportedPage = 0;
    const QByteArray two = pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>",
        "<< /Type /Page /Contents 5 0 R >>",
        "<< /Type /Page /Contents 6 0 R >>",
        lineAt(0),
        lineAt(72),
    });
    QVector<float> ys;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(import(two));
        ys += firstYs();
    }
    EXPECT_EQ(ys, (QVector<float>{0.0f, 25.4f, 25.4f}));
    EXPECT_TRUE(questions.asked.isEmpty());

    // Unattended (the command port), with no one to ask: the first page, whatever was chosen
    // before, and nothing shown.
    AITranslator::lastImportedPage = 1;
    AITranslator unattended;
    unattended.setPrefs(prefs.get());
    result.reset(unattended.importShapes(three.constData(), three.size()));
    ASSERT_TRUE(result);
    EXPECT_EQ(firstYs(), QVector<float>{0.0f});
    EXPECT_EQ(AITranslator::lastImportedPage, 1);
    EXPECT_TRUE(script.questions().isEmpty());
}

TEST_F(AiImport, PageContentAndDamage)
{
    const QByteArray embeddedAi = "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n%%EndComments\n0 0 m 0 72 L S\n";
    const struct { const char *name; QByteArray file; bool imported; AITranslator::NullReason reason; } cases[] = {
        {"contents array of two streams",
         pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
              "<< /Type /Page /Contents [4 0 R 5 0 R] >>", stream("0 0 m\n"), stream("72 0 l S\n")}),
         true, AITranslator::Null_None},
        {"contents array with a missing stream",
         pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
              "<< /Type /Page /Contents [4 0 R 9 0 R] >>", stream("0 0 m 72 0 l S")}),
         false, AITranslator::Null_NoContent},
        {"no count", pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>",
                          "<< /Type /Page /Contents 4 0 R >>", lineAt(0)}),
         false, AITranslator::Null_NoContent},
        {"a page without Pages node", pdf({"<< /Type /Catalog >>", "<< /Type /Page /Contents 3 0 R >>", lineAt(0)}), true,
         AITranslator::Null_None},
        {"text only", pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                           "<< /Type /Page /Contents 4 0 R >>", stream("BT /F1 12 Tf (Hello) Tj ET")}),
         false, AITranslator::Null_NoContent},
        {"damaged object", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n",
         false, AITranslator::Null_Damaged},
        {"page tree that refers back",
         pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
              "<< /Type /Pages /Kids [2 0 R 3 0 R] >>"}),
         false, AITranslator::Null_NoContent},
        // The PDF null is a value: an object holding it is no damage.
        {"indirect null object",
         pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
              "<< /Type /Page /Contents 4 0 R /Annots 5 0 R >>", lineAt(0), "null"}),
         true, AITranslator::Null_None},
        {"null values inside", pdf({"<< /Type /Catalog /Pages 2 0 R /Outlines null >>",
                                    "<< /Type /Pages /Count 1 /Kids [3 0 R null] >>",
                                    "<< /Type /Page /Contents 4 0 R >>", lineAt(0)}),
         true, AITranslator::Null_None},
        {"embedded Illustrator data, asked nothing",
         pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 2 /Kids [3 0 R 3 0 R] >>",
              "<< /Type /Page /Contents 4 0 R /PieceInfo << /Illustrator << /Private 5 0 R >> >> >>", lineAt(0),
              "<< /AIPrivateData1 6 0 R >>", stream(embeddedAi)}),
         true, AITranslator::Null_None},
        // The operator glued to its array, as pdfTeX writes it: refused for its text, not as
        // holding nothing.
        {"text only, TJ glued to its array",
         pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
              "<< /Type /Page /Contents 4 0 R >>", stream("BT\n/F1 12 Tf 72 100 Td[(H)20(i)]TJ\nET")}),
         false, AITranslator::Null_NoContent},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(import(c.file) != nullptr, c.imported) << c.name;
        EXPECT_EQ(translator->nullReason, c.reason) << c.name;
        // Every refusal reaches the user with its reason.
        if (c.reason == AITranslator::Null_Damaged) {
            EXPECT_TRUE(translator->nullMessage.contains(QLatin1String("damaged"))) << c.name;
        } else if (c.reason == AITranslator::Null_NoContent && translator->importNotes.isEmpty()) {
            EXPECT_TRUE(translator->nullMessage.contains(QLatin1String("holds no vector content"))) << c.name;
        } else if (c.reason == AITranslator::Null_NoContent) {
            // A page of nothing but what was left out names that.
            EXPECT_EQ(translator->nullMessage, translator->importNotes.join(QLatin1Char('\n'))) << c.name;
        }
    }
    import(cases[4].file); // text only
    EXPECT_TRUE(translator->nullMessage.startsWith(QLatin1String("Text shown with Tj was left out")))
        << translator->nullMessage.toStdString();
    import(std::end(cases)[-1].file);
    EXPECT_EQ(translator->nullMessage, textNote("TJ"));
    EXPECT_TRUE(questions.asked.isEmpty());
    ASSERT_TRUE(import(cases[0].file));
    EXPECT_EQ(static_cast<GroupShape *>(result.get())->leafShapes().size(), 1) << "the streams run as one";
    import(cases[9].file);
    // The embedded data, not the page, was imported: a vertical line.
    ASSERT_TRUE(result);
    auto *p = static_cast<PathShape *>(static_cast<GroupShape *>(result.get())->leafShapes().first());
    EXPECT_NEAR(p->verts[1].pos.y, 25.4f, 1e-3);
    EXPECT_NEAR(p->verts[1].pos.x, 0.0f, 1e-3);
}

// One budget holds for the whole file: every stream, the content put together, nested
// Illustrator data and images; a file that needs more imports nothing and says why.
TEST_F(AiImport, DecodeBudgetOfTheWholeFile)
{
    const PdfLimits saved = pdfLimits();
    pdfLimits().maxInflatedBytes = 1 << 20;
    pdfLimits().maxDecodedBytes = 1 << 20;
    const QByteArray line = "0 0 m 72 0 l S\n";
    // 400 KiB of content: within the budget once, not three times.
    const QByteArray padded = line + QByteArray(400 << 10, ' ');
    const QByteArray head[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"};
    // 1.1 MiB of pixels, stored raw: only the decoded image asks the budget.
    const QByteArray greyImage = stream(QByteArray(1100 << 10, '\x80'),
                                      " /Type /XObject /Subtype /Image /Width 1024 /Height 1100"
                                      " /BitsPerComponent 8 /ColorSpace /DeviceGray");
    const struct { const char *name; QByteArray file; bool imported; } cases[] = {
        {"one stream within the budget",
         pdf({head[0], head[1], "<< /Type /Page /Contents 4 0 R >>", stream(padded)}), true},
        {"a contents array listing one stream three times",
         pdf({head[0], head[1], "<< /Type /Page /Contents [4 0 R 4 0 R 4 0 R] >>", stream(padded)}), false},
        {"an image whose pixels the budget cannot take after its stream",
         pdf({head[0], head[1], "<< /Type /Page /Contents 4 0 R /Resources << /XObject << /Im 5 0 R >> >> >>",
              stream(line + "q 100 0 0 100 0 0 cm /Im Do Q"), greyImage}),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(import(c.file) != nullptr, c.imported);
        if (!c.imported) {
            EXPECT_EQ(translator->nullReason, AITranslator::Null_Limit);
            EXPECT_EQ(translator->nullMessage, "The file decodes to more than 1 MiB.");
        }
    }
    pdfLimits() = saved;
}

TEST_F(AiImport, ArtBoxAndMirror)
{
    const QByteArray file = pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                 "<< /Type /Page /ArtBox [0 0 612 792] /Contents 4 0 R >>", lineAt(72)});
    ASSERT_TRUE(import(file));
    EXPECT_NEAR(translator->pageBox.x, 0, 1e-3);
    EXPECT_NEAR(translator->pageBox.width, 215.9, 1e-3);
    EXPECT_NEAR(translator->pageBox.height, 279.4, 1e-3);
    EXPECT_EQ(translator->origin, Point2(0, 0));
    prefs->mirrorX = true;
    ASSERT_TRUE(import(file));
    EXPECT_NEAR(translator->pageBox.x, 184.1, 1e-3);
    EXPECT_NEAR(translator->origin.x, 215.9, 1e-3);
    // x = -72 pt from the origin: 215.9 - 25.4.
    auto *p = static_cast<PathShape *>(static_cast<GroupShape *>(result.get())->leafShapes().first());
    EXPECT_NEAR(p->verts[1].pos.x, 190.5, 1e-3);
}

// /Rotate turns the page clockwise about its shown box as readers show it (the page came in
// unturned). The L of a 100 pt stroke along and a 40 pt one up from (20, 20) on a 200 x 100 pt
// page, turned by hand: by 90 degrees a point (x, y) goes to (y, 200 - x), so the L stands at
// x 20-60, y 80-180 pt; by 270 to (100 - y, x): x 40-80, y 20-120. Each box but the unbalanced
// "Q" (after which poppler draws nothing) is what poppler_check.py of the foreign fixtures gives
// for the same page (with pdftoppm -cropbox for the crop box), moved by the box's corner.
TEST_F(AiImport, PageRotationTurnsThePageAsReadersShowIt)
{
    const QByteArray ell = "20 20 m 120 20 l S 20 20 m 20 60 l S";
    const struct { const char *name; QByteArray page; QByteArray content; float x0, y0, x1, y1; } cases[] = {
        {"-90 is 270", "/MediaBox [0 0 200 100] /Rotate -90", ell, 40, 20, 80, 120},
        {"450 is 90", "/MediaBox [0 0 200 100] /Rotate 450", ell, 20, 80, 60, 180},
        // poppler leaves such a page unturned.
        {"45 is no quarter turn", "/MediaBox [0 0 200 100] /Rotate 45", ell, 20, 20, 120, 60},
        {"the crop box before the media box", "/MediaBox [0 0 400 400] /CropBox [0 0 200 100] /Rotate 90", ell,
         20, 80, 60, 180},
        {"a box given corner last", "/MediaBox [200 100 0 0] /Rotate 90", ell, 20, 80, 60, 180},
        // The L moved into the box; its lower left corner (50, 50) stays: (x, y) goes to
        // (50 + y - 50, 50 + 250 - x).
        {"a box away from the origin", "/MediaBox [50 50 250 150] /Rotate 90", "1 0 0 1 50 50 cm " + ell, 70, 130,
         110, 230},
        // Without a box, the letter page: (x, y) goes to (y, 612 - x).
        {"no box", "/Rotate 90", ell, 20, 492, 60, 592},
        {"an unbalanced Q keeps the turn", "/MediaBox [0 0 200 100] /Rotate 90", "Q " + ell, 20, 80, 60, 180},
        // The picture at 72-108 x 32-50 pt turns to x 32-50, y 92-128.
        {"a picture turns too", "/MediaBox [0 0 200 100] /Rotate 90",
         "q 36 0 0 18 72 32 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI Q", 32, 92, 50, 128},
        {"a rotation that is no number", "/MediaBox [0 0 200 100] /Rotate /R90", ell, 20, 20, 120, 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!import(pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                         "<< /Type /Page /Parent 2 0 R " + c.page + " /Contents 4 0 R >>", stream(c.content)}))) {
            ADD_FAILURE() << translator->nullMessage.toStdString();
            continue;
        }
        const Rect2 box = result->boundingBox();
        const float pt = 0.35277778f;
        EXPECT_NEAR(box.x, c.x0 * pt, 1e-3);
        EXPECT_NEAR(box.y, c.y0 * pt, 1e-3);
        EXPECT_NEAR(box.x + box.width, c.x1 * pt, 1e-3);
        EXPECT_NEAR(box.y + box.height, c.y1 * pt, 1e-3);
    }
}

// A catalog whose page tree is the page itself gives that page, and so does a tree node with no
// kids that holds content; a second page of it there is none.
TEST_F(AiImport, APageTreeThatIsThePageItself)
{
    for (const QByteArray &node : {QByteArray("<< /Type /Page /Contents 3 0 R >>"), QByteArray("<< /Type /Pages /Contents 3 0 R >>")}) {
        SCOPED_TRACE(node.toStdString());
        ASSERT_TRUE(import(pdf({"<< /Type /Catalog /Pages 2 0 R >>", node, lineAt(72)})))
            << translator->nullMessage.toStdString();
        EXPECT_EQ(static_cast<GroupShape *>(result.get())->leafShapes().size(), 1);
        const std::unique_ptr<GroupShape> first(translator->importPage(0, false));
        EXPECT_TRUE(first);
        const std::unique_ptr<GroupShape> second(translator->importPage(1, false));
        EXPECT_FALSE(second);
    }
}

TEST_F(AiImport, PathOperators)
{
    ASSERT_TRUE(run({"100 200 m 300 200 l 300 400 l h f"}));
    ASSERT_EQ(paths().size(), 1);
    PathShape *p = paths().first();
    ASSERT_EQ(p->verts.size(), 3);
    const Point2 expected[3] = {{35.2778f, 70.5556f}, {105.8333f, 70.5556f}, {105.8333f, 141.1111f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p->verts[i].pos.x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(p->verts[i].pos.y, expected[i].y, 1e-3) << i;
    }
    EXPECT_EQ(p->prims.size(), 3);
    EXPECT_EQ(p->prims[2], (PathPrim{PathPrim::Line, 2, 0}));
    ASSERT_EQ(t.colorMap.colorGroups().size(), 1);
    EXPECT_EQ(t.colorMap.colorGroups().first().shapes.size(), 1);

    // Within 0.0025 mm of the current point adds nothing; the path stays open.
    ASSERT_TRUE(run({"10 10 m 10 10.001 l"}));
    ASSERT_TRUE(cursor.currentPath);
    EXPECT_EQ(cursor.currentPath->verts.size(), 1);
    EXPECT_TRUE(run({"n"}));
    EXPECT_EQ(cursor.currentPath, nullptr);

    // A curve whose handles lie on its chord is a line; one with handles off it a cubic.
    ASSERT_TRUE(run({"0 0 m 10 0 20 0 30 0 c 30 30 30 60 v 0 60 0 0 y S"}));
    PathShape *q = paths().last();
    ASSERT_EQ(q->prims.size(), 3);
    EXPECT_EQ(q->prims[0].kind, PathPrim::Line);
    EXPECT_EQ(q->prims[1].kind, PathPrim::Cubic);
    EXPECT_EQ(q->prims[2], (PathPrim{PathPrim::Cubic, 2, 0})) << "the end at the start closes onto vertex 0";
    EXPECT_EQ(q->verts.size(), 3);
    EXPECT_EQ(q->verts[1].cp1, q->verts[1].pos) << "v: the first handle is the current point";
    EXPECT_NEAR(q->verts[2].cp1.y, 60 * 0.35277778, 1e-3) << "y: the first handle as given";

    // One fill over two subpaths: two shapes of one colour; a rectangle is five vertices.
    root.reset();
    t.colorMap = ImportColorMap();
    t.setPrefs(prefs.get());
    ASSERT_TRUE(run({"1 0 0 rg 0 0 m 72 0 l 72 72 l 144 0 m 216 0 l 216 72 l f", "0 0 72 36 re S"}));
    ASSERT_EQ(paths().size(), 3);
    EXPECT_EQ(paths()[0]->prims.size(), 3) << "closed by the lower-case operator";
    // Its fifth vertex lies on the first: the stroke closes onto vertex 0.
    EXPECT_EQ(paths()[2]->verts.size(), 4);
    ASSERT_EQ(paths()[2]->prims.size(), 4);
    EXPECT_EQ(paths()[2]->prims[3], (PathPrim{PathPrim::Line, 3, 0}));
    ASSERT_EQ(t.colorMap.colorGroups().size(), 2);
    EXPECT_EQ(t.colorMap.colorGroups()[0].shapes.size(), 2);
    EXPECT_EQ(t.colorMap.colorGroups()[0].red, 255);
}

// Each operator acts only on the operands it takes; operators without a row of their own act
// by their letter, a leading '*' aside.
TEST_F(AiImport, OperandCountsAndOperatorFamilies)
{
    const struct { QByteArray line; int operandsLeft; int openPaths; int painted; int lastVerts; } cases[] = {
        {"1 2 m", 0, 1, 0, 1},
        {"1 2 3 m", 0, 0, 0, -1},                    // a move takes exactly two
        {"0 0 72 36 9 re", 0, 1, 0, 5},              // a rectangle at least four
        {"0 0 72 re", 0, 0, 0, -1},
        {"0 0 m 10 20 l", 0, 1, 0, 2},
        {"0 0 m 1 2 3 l", 0, 1, 0, 1},
        {"0 0 m 10 0 20 5 30 0 c", 0, 1, 0, 2},
        {"0 0 m 1 2 3 4 5 c", 0, 1, 0, 1},
        {"0 0 m 1 2 3 4 5 6 7 c", 0, 1, 0, 1},
        {"0 0 m 10 10 20 20 v", 0, 1, 0, 2},
        {"0 0 m 10 10 20 y", 0, 1, 0, 1},
        {"1 2 3 4 5 k", 5, 0, 0, -1},                // k ignores and keeps any count but four
        {"1 2 Ex", 2, 0, 0, -1},                     // the end of a compound keeps its operands
        {"1 2 u", 2, 0, 0, -1},
        {"1 2 gs", 0, 0, 0, -1},                     // an unknown operator drops them
        {"0 0 m 10 0 l *", 0, 0, 0, -1},
        {"0 0 m 10 0 l *n", 0, 0, 0, -1},
        {"0 0 m 10 0 l 10 10 l F", 0, 0, 1, -1},
        {"0 0 m 10 0 l 10 10 l *S", 0, 0, 1, -1},
        {"0 0 m 10 0 l 10 10 l Bx", 0, 0, 1, -1},
        {"0 0 m 10 0 l 10 10 l BT", 0, 1, 0, 3},     // a text block is no paint
        {"0 0 m 10 0 l 10 10 l 0 sc", 0, 1, 0, 3},   // nor is a colour
    };
    for (const auto &c : cases) {
        root.reset();
        t.operandStack.clear();
        t.inTextBlock = false;
        ASSERT_TRUE(run({"n", c.line})) << c.line.constData();
        EXPECT_EQ(t.operandStack.size(), c.operandsLeft) << c.line.constData();
        EXPECT_EQ(t.openPaths.size(), c.openPaths) << c.line.constData();
        EXPECT_EQ(paths().size(), c.painted) << c.line.constData();
        EXPECT_EQ(cursor.currentPath ? cursor.currentPath->verts.size() : -1, c.lastVerts) << c.line.constData();
    }
    root.reset();

    // A matrix is the last six operands; fewer leave it as it was.
    t.ctm = Transform2();
    ASSERT_TRUE(run({"9 2 0 0 2 10 20 cm", "1 0 0 1 5 cm"}));
    EXPECT_EQ(t.ctm, Transform2(2, 0, 0, 2, 10, 20));
    // A colour space is one name.
    t.colorSpaceName = "none";
    ASSERT_TRUE(run({"/DeviceCMYK /DeviceGray cs"}));
    EXPECT_EQ(t.colorSpaceName, "none");
    ASSERT_TRUE(run({"/DeviceGray cs"}));
    EXPECT_EQ(t.colorSpaceName, "DeviceGray");
}

TEST_F(AiImport, GraphicsStateAndColours)
{
    ASSERT_TRUE(run({"1 0 0 1 50 50 cm", "q 2 0 0 2 0 0 cm Q"}));
    EXPECT_EQ(t.ctm, Transform2(1, 0, 0, 1, 50, 50));
    run({"Q"});
    EXPECT_EQ(t.ctm, Transform2());

    const struct { QByteArray line; bool fill; QColor colour; int operandsLeft; } cases[] = {
        {"0 0 0 1 k", true, QColor(0, 0, 0), 0},
        {"1 0 0 rg 0 0 0 k", true, QColor(255, 0, 0), 3},
        {"0 1 0 RG", false, QColor(0, 255, 0), 0},
        {"0.5 g", true, QColor(128, 128, 128), 0},
        {"1 G", false, QColor(255, 255, 255), 0},
        {"/DeviceCMYK cs 1 0 0 0 sc", true, QColor(0, 255, 255), 0},
        {"/DeviceGray CS 0.2 SC", false, QColor(51, 51, 51), 0},
        {"/DeviceRGB cs 0 0 1 scn", true, QColor(0, 0, 255), 0},
        {"0 0 1 0 Xk", true, QColor(255, 255, 0), 0},
        {"1 0 1 XA", false, QColor(255, 0, 255), 0},
        {"0 0 0 0 0 1 0 (Spot) 0.5 1 Xx", true, QColor(0, 255, 0), 0},
        {"0 1 0 0 (Spot) 1 0 XX", false, QColor(255, 0, 255), 0},
        {"/GS0 gs", true, QColor(255, 0, 0), 0},
    };
    for (const auto &c : cases) {
        t.operandStack.clear();
        t.fillColor = t.strokeColor = QColor(255, 0, 0);
        ASSERT_TRUE(run({c.line})) << c.line.constData();
        EXPECT_EQ(c.fill ? t.fillColor : t.strokeColor, c.colour) << c.line.constData();
        EXPECT_EQ(t.operandStack.size(), c.operandsLeft) << c.line.constData();
    }

    // Numbers without an operator are kept only up to a bound.
    t.operandStack.clear();
    QByteArray numbers;
    for (int i = 0; i < 70000; ++i)
        numbers += "1 ";
    ASSERT_TRUE(run({numbers}));
    EXPECT_EQ(t.operandStack.size(), 65536);
    ASSERT_TRUE(run({"0 0 m 72 0 l S"}));
    EXPECT_TRUE(t.operandStack.isEmpty());

    // An ICCBased space with a GRAY profile: one operand is a grey.
    QByteArray profile(128, '\0');
    profile.replace(16, 4, "GRAY");
    auto *icc = new PDFObject_Stream;
    icc->data = profile;
    t.storeObject(7, icc);
    auto *spaceArray = new PDFObject_Array;
    spaceArray->items << new PDFObject_Name("ICCBased") << new PDFObject_Reference(7, 0);
    auto *spaces = new PDFObject_Dictionary;
    spaces->insert("CS0", spaceArray);
    auto *res = new PDFObject_Dictionary;
    res->insert("ColorSpace", spaces);
    PDFObject_Dictionary page;
    page.insert("Resources", res);
    ASSERT_TRUE(run({"/CS0 cs 0.5 sc"}, &page));
    EXPECT_EQ(t.fillColor, QColor(128, 128, 128));
    EXPECT_EQ(t.colorSpaceName, "GRAY");
    // An unknown space keeps the kind.
    ASSERT_TRUE(run({"/Nothing cs 0.25 sc"}, &page));
    EXPECT_EQ(t.fillColor, QColor(64, 64, 64));

    // "B" on a white fill takes the stroke colour.
    ASSERT_TRUE(run({"1 g 0 0 1 RG 0 0 m 72 0 l 72 72 l B"}));
    EXPECT_EQ(t.colorMap.colorGroups().last().blue, 255);
    EXPECT_EQ(t.colorMap.colorGroups().last().red, 0);
}

TEST_F(AiImport, GroupsLayersAndText)
{
    EXPECT_FALSE(run({"U"})) << "an empty root has no group to leave";
    root.reset();
    ASSERT_TRUE(run({"u", "0 0 m 72 0 l S", "U", "u", "U"}));
    ASSERT_EQ(root->childCount(), 1) << "the empty group is removed";
    EXPECT_EQ(root->firstChild()->type(), Shape::Kind_Group);
    // After the root itself ended, shapes still go to the root.
    ASSERT_TRUE(run({"U", "0 0 m 0 72 l S"}));
    EXPECT_EQ(root->childCount(), 2);

    const struct { QByteArray layer; bool importHidden; int imported; } cases[] = {
        {"1 0 1 0 0 Lb", false, 1},
        {"0 0 1 0 0 Lb", false, 0},
        {"0 0 1 0 0 Lb", true, 1},
        {"1 0 0 0 0 Lb", true, 0},
        // Flags far outside int's range, as a damaged file gives them, are read as nonzero.
        {"1e30 0 -3e38 0 0 Lb", false, 1},
        {"0 0 1e30 0 0 Lb", false, 0},
    };
    for (const auto &c : cases) {
        root.reset();
        prefs->importHiddenAILayers = c.importHidden;
        ASSERT_TRUE(run({c.layer, "0 0 m 72 0 l S", "LB", "0 0 m 0 72 l S"}));
        EXPECT_EQ(paths().size(), c.imported + 1) << c.layer.constData() << c.importHidden;
    }

    root.reset();
    ASSERT_TRUE(run({"BT /F1 12 Tf (Hello) Tj ET"}));
    EXPECT_FALSE(t.inTextBlock);
    ASSERT_TRUE(run({"BT /F1 12 Tf", "(a b) Tj 0 0 m 72 0 l S", "ET 0 0 m 0 72 l S"}));
    EXPECT_EQ(paths().size(), 1) << "only the path after ET";
    ASSERT_TRUE(run({"To", "TO"}));
    EXPECT_FALSE(t.skipTextObject);
}

TEST_F(AiImport, FormsAndImages)
{
    // A form that paints a line and then itself; a second one nested inside.
    const QByteArray file = pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        "<< /Type /Page /Resources << /XObject << /Fm0 5 0 R >> >> /Contents 4 0 R >>",
        stream("/Fm0 Do\n/Fm0 Do"),
        stream("0 0 m 72 0 l S\n/Fm0 Do\n/Fm1 Do", " /Subtype /Form /Resources << /XObject << /Fm0 5 0 R /Fm1 6 0 R >> >>"),
        stream("0 0 m 0 72 l S\n/Fm0 Do", " /Subtype /Form /Resources << /XObject << /Fm0 5 0 R >> >>"),
    });
    ASSERT_TRUE(import(file));
    auto *g = static_cast<GroupShape *>(result.get());
    // Each Do of Fm0 paints its line and Fm1's; neither runs Fm0 again while it is running.
    EXPECT_EQ(g->childCount(), 2);
    EXPECT_EQ(g->leafShapes().size(), 4);

    // A form that paints the path the page content is still building.
    const QByteArray takesThePath = pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        "<< /Type /Page /Resources << /XObject << /Fm0 5 0 R >> >> /Contents 4 0 R >>",
        stream("0 0 m\n/Fm0 Do\n72 0 l S\n0 0 m 72 0 l\n/Fm0 Do\n72 72 l S"),
        stream("f", " /Subtype /Form"),
    });
    ASSERT_TRUE(import(takesThePath));
    EXPECT_EQ(static_cast<GroupShape *>(result.get())->leafShapes().size(), 1);

    // Forms that each paint the next one twice, twenty deep: the runs are bounded.
    QVector<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                   "<< /Type /Page /Resources << /XObject << /F 5 0 R >> >> /Contents 4 0 R >>",
                                   stream("/F Do")};
    for (int i = 0; i < 20; ++i)
        objects << stream("0 0 m 1 0 l S\n/F Do\n/F Do",
                          " /Subtype /Form /Resources << /XObject << /F " + QByteArray::number(6 + i) + " 0 R >> >>");
    objects << stream("0 0 m 1 1 l S", " /Subtype /Form");
    ASSERT_TRUE(import(pdf(objects)));
    EXPECT_LE(static_cast<GroupShape *>(result.get())->leafShapes().size(), AITranslator::MaxFormRuns + 1);

    // An Illustrator raster: 2 x 2 grey pixels in hexadecimal lines.
    const QByteArray ai = "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n%%EndComments\n"
                          "%AI5_BeginRaster\n"
                          "[1 0 0 -1 0 144] 0 0 2 2 2 2 8 1 0 0 0 XI\n"
                          "%00FF\n%8040\n%%EndData\n"
                          "%AI5_EndRaster\n";
    ASSERT_TRUE(import(ai));
    const QVector<Shape *> leaves = static_cast<GroupShape *>(result.get())->leafShapes();
    ASSERT_EQ(leaves.size(), 1);
    ASSERT_EQ(leaves.first()->type(), Shape::Kind_Bitmap);
    const Rect2 box = leaves.first()->boundingBox();
    EXPECT_NEAR(box.width, 2 * 0.35277778, 1e-3);
    EXPECT_NEAR(box.y, 142 * 0.35277778, 1e-3);

    const struct { const char *name; QByteArray line, data; } dropped[] = {
        {"type 2", "[1 0 0 -1 0 144] 0 0 2 2 2 2 8 2 0 0 0 XI", "%00FF00FF\n"},
        {"short data", "[1 0 0 -1 0 144] 0 0 2 2 2 2 8 1 0 0 0 XI", "%00\n"},
        {"huge size", "[1 0 0 -1 0 144] 0 0 2 2 2147483647 2147483647 8 1 0 0 0 XI", "%00FF\n"},
        {"too few operands", "0 0 2 2 8 1 0 0 0 XI", "%00FF\n"},
    };
    for (const auto &c : dropped) {
        const QByteArray bad = "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n%%EndComments\n" + c.line + "\n" + c.data
                               + "%%EndData\n0 0 m 72 0 l S\n";
        ASSERT_TRUE(import(bad)) << c.name;
        EXPECT_EQ(static_cast<GroupShape *>(result.get())->leafShapes().size(), 1) << c.name;
    }
}

TEST_F(AiImport, HeaderComments)
{
    const struct { QByteArray header; bool mirrorX; float version, x, width; } cases[] = {
        {"%AI5_FileFormat 4.0\n", false, 4.0f, 0, 0},
        {"%AI5_ArtSize: 612 792\n", false, 0.01f, 0, 0},
        {"%AI5_FileFormat 3\n%AI5_ArtSize: 612 792\n", false, 3.0f, 0, 0},
        {"%%BoundingBox: 0 0 72 72\n", true, 0.0f, 374.6f, 25.4f},
        {"%%BoundingBox: 0 0 72 72\n%%HiResBoundingBox: 72 0 144 72\n", false, 0.0f, 25.4f, 25.4f},
        {"%%BoundingBox: 0 0 72 72\n%%HiResBoundingBox: 10 20\n", false, 0.0f, 0.0f, 25.4f},
    };
    for (const auto &c : cases) {
        prefs->mirrorX = c.mirrorX;
        const QByteArray text = "%!PS-Adobe-3.0\n" + c.header + "%%EndComments\n";
        AITranslator a;
        a.setPrefs(prefs.get());
        a.setData(text.constData(), text.size());
        QByteArray first;
        a.readLine(first);
        ASSERT_TRUE(a.readHeaderComments());
        EXPECT_FLOAT_EQ(a.aiVersion, c.version) << c.header.constData();
        EXPECT_NEAR(a.pageBox.x, c.x, 1e-3) << c.header.constData();
        EXPECT_NEAR(a.pageBox.width, c.width, 1e-3) << c.header.constData();
    }
    // A drawing line ends the header without being read.
    const QByteArray text = "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n0 0 m\n";
    AITranslator a;
    a.setPrefs(prefs.get());
    a.setData(text.constData(), text.size());
    QByteArray first;
    a.readLine(first);
    a.readHeaderComments();
    EXPECT_EQ(a.position(), text.indexOf("0 0 m"));
}

TEST_F(AiImport, BodySections)
{
    const QByteArray head = "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n%%EndComments\n";
    const QByteArray drawing = "0 0 m 72 0 l S\n";
    const QByteArray inner = head + "0 0 m 0 72 l S\n";
    QByteArray zlib = qCompress(inner).mid(4);
    QByteArray zstd(int(ZSTD_compressBound(size_t(inner.size()))), '\0');
    zstd.resize(int(ZSTD_compress(zstd.data(), size_t(zstd.size()), inner.constData(), size_t(inner.size()), 3)));
    const struct { const char *name; QByteArray body; int paths; } cases[] = {
        {"prolog and setup skipped", "%%BeginProlog\n1 0 0 1 0 0 m 5 5 l S\n%%EndProlog\n%%BeginSetup\n0 0 m 5 0 l S\n"
                                     "%%EndSetup\n" + drawing, 1},
        {"placed art skipped", "%AI5_BeginPlace\n0 0 m 5 0 l S\n%AI5_EndPlace\n" + drawing, 1},
        {"symbol skipped", "%AI14_BeginSymbol\n(Sym)\n0 0 m 5 0 l S\n%AI14_EndSymbol\n" + drawing, 1},
        {"raster lines with an end marker", "%AI5_BeginRaster\n%_0 0 m 5 0 l S\n%AI5_EndRaster\n" + drawing, 2},
        {"raster lines without an end marker", "%AI5_BeginRaster\n%_0 0 m 5 0 l S\n" + drawing, 1},
        {"text object skipped", "To\n0 0 m 5 0 l S\n0 0 m 9 0 l S TO\n" + drawing, 1},
        {"end of file", drawing + "%%EOF\n" + drawing, 1},
        {"a refused line ends the drawing", "U\n" + drawing, -1},
        {"AI12 compressed data", "%AI12_CompressedData" + zlib, 1},
        {"AI24 Zstandard data", "%AI24_ZStandard_Data" + zstd, 1},
        {"damaged compressed data goes on", "%AI12_CompressedDatanot zlib\n" + drawing, 1},
    };
    for (const auto &c : cases) {
        import(head + c.body);
        if (c.paths < 0) {
            EXPECT_FALSE(result) << c.name;
            EXPECT_TRUE(translator->stopped) << c.name;
            continue;
        }
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(static_cast<GroupShape *>(result.get())->leafShapes().size(), c.paths) << c.name;
    }
    // The compressed blocks were imported through a fresh translator: the vertical line.
    import(head + "%AI24_ZStandard_Data" + zstd);
    auto *p = static_cast<PathShape *>(static_cast<GroupShape *>(result.get())->leafShapes().first());
    EXPECT_NEAR(p->verts[1].pos.y, 25.4f, 1e-3);
}

TEST_F(AiImport, NestedAndOversizedBlocks)
{
    // A compressed block holding itself eight times over ends at the nesting limit.
    QByteArray inner = "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n%%EndComments\n0 0 m 72 0 l S\n";
    for (int i = 0; i < 10; ++i)
        inner = "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n%%EndComments\n%AI12_CompressedData" + qCompress(inner).mid(4);
    EXPECT_EQ(import(inner), nullptr);

    // A Zstandard block whose content would be larger than the limit is never allocated.
    const QByteArray big(1 << 20, 'x');
    QByteArray packed(int(ZSTD_compressBound(size_t(big.size()))), '\0');
    packed.resize(int(ZSTD_compress(packed.data(), size_t(packed.size()), big.constData(), size_t(big.size()), 3)));
    char *out = nullptr;
    size_t length = 0;
    EXPECT_FALSE(ZStdDecompress(packed, &out, &length, 1000));
    EXPECT_EQ(out, nullptr);
    ASSERT_TRUE(ZStdDecompress(packed, &out, &length, 2 << 20));
    EXPECT_EQ(length, size_t(big.size()));
    std::free(out);
    EXPECT_FALSE(ZStdDecompress(packed.left(packed.size() / 2), &out, &length, 2 << 20));
    EXPECT_FALSE(ZStdDecompress(QByteArray(), &out, &length, 2 << 20));
}

// Inputs the fuzzer found, kept in its corpus; under the sanitizers any undefined conversion
// of theirs ends the test.
TEST_F(AiImport, FuzzFindingsReadCleanly)
{
    const char *findings[] = {
        // A layer line whose flag is a float far beyond int.
        "ai_import/crash-98dfab81f78038e97fd8f68bd86e446d6b00dd5b",
    };
    for (const char *name : findings) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(ZT_FUZZ_CORPUS "/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (Shape *shape = import(bytes)) {
            const QVector<Shape *> leaves = shape->type() == Shape::Kind_Group
                                                ? static_cast<GroupShape *>(shape)->leafShapes()
                                                : QVector<Shape *>{shape};
            for (Shape *leaf : leaves)
                if (leaf->type() == Shape::Kind_Path)
                    for (const PathVertex &v : static_cast<PathShape *>(leaf)->verts)
                        EXPECT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
        }
    }
    // Colour and raster operands out of int's range pick no kind rather than a wrapped one.
    root.reset();
    ASSERT_TRUE(run({"0 0 0 1 (Spot) 0.5 3e9 Xx", "0 0 m 72 0 l S", "1 0 0 1 0 0 0 0 0 0 1e20 -1e20 8 1 0 0 1 XI"}));
    EXPECT_EQ(paths().size(), 1);
}

TEST_F(AiImport, ExportComesBackAlike)
{
    for (bool mirror : {false, true}) {
        prefs->mirrorX = prefs->mirrorY = mirror;
        GroupShape group;
        auto *r = new RectShape(40, 20);
        r->setTransform(Transform2(1, 0, 0, 1, 30, 15));
        r->cutSetting = layerCutSetting(2, false);
        group.addChild(r, false);
        auto *curve = new PathShape;
        curve->verts.edit() << PathVertex(Point2(0, 0), Point2(0, 10), Point2(0, 0))
                            << PathVertex(Point2(20, 0), Point2(20, 0), Point2(20, 10));
        curve->prims.edit() << PathPrim{PathPrim::Cubic, 0, 1};
        curve->cutSetting = layerCutSetting(1, false);
        group.addChild(curve, false);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        AITranslator exporter;
        exporter.setPrefs(prefs.get());
        ASSERT_TRUE(exporter.exportShapes({&group}, &buffer));
        ASSERT_TRUE(import(bytes)) << mirror;
        const QVector<Shape *> back = static_cast<GroupShape *>(result.get())->leafShapes();
        ASSERT_EQ(back.size(), 2);
        // Lower-left corners matched, the outlines agree within 0.001 mm; each colour its layer.
        const Rect2 a = group.boundingBox(), b = result->boundingBox();
        EXPECT_NEAR(a.width, b.width, 1e-3);
        EXPECT_NEAR(a.height, b.height, 1e-3);
        const Point2 shift(a.x - b.x, a.y - b.y);
        auto *bp = static_cast<PathShape *>(back[1]);
        ASSERT_EQ(bp->prims.size(), 1);
        EXPECT_EQ(bp->prims[0].kind, PathPrim::Cubic);
        const Point2 want[4] = {{0, 0}, {0, 10}, {20, 10}, {20, 0}};
        const Point2 got[4] = {bp->verts[0].pos, bp->verts[0].cp1, bp->verts[1].cp2, bp->verts[1].pos};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i].x + shift.x, want[i].x, 1e-3) << mirror << i;
            EXPECT_NEAR(got[i].y + shift.y, want[i].y, 1e-3) << mirror << i;
        }
        EXPECT_EQ(back[0]->cutSetting, layerCutSetting(2, false));
        EXPECT_EQ(back[1]->cutSetting, layerCutSetting(1, false));
    }
}

// The page question: a number typed over the selected value is taken on OK; Cancel leaves the
// entered value at 0 and the dialog unaccepted.
TEST(NumericEntryDialog, TypedNumberIsTakenOnOkOnly)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        NumericEntryDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Enter page number"));
        dialog.setLabelText(QStringLiteral("Page Number (1 to 5)"));
        dialog.setRange(1, 5);
        dialog.setValue(1);
        dialog.selectValue();
        auto *spin = dialog.findChild<QSpinBox *>(QStringLiteral("sbPageIndex"));
        ASSERT_TRUE(spin);
        QTimer::singleShot(0, [&] {
            QTest::keyClicks(spin, QStringLiteral("3"));
            QTest::keyClick(spin, ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        QTimer::singleShot(5000, &dialog, &QDialog::reject);
        EXPECT_EQ(dialog.exec() == QDialog::Accepted, ok);
        EXPECT_EQ(dialog.wasAccepted(), ok);
        EXPECT_EQ(dialog.value(), ok ? 3 : 0);
        EXPECT_EQ(spin->maximum(), 5);
    }
}

} // namespace

// A whole PDF with a cross-reference table (qpdf --check finds no error) whose object 5 is null.
TEST_F(AiImport, ValidPdfWithAnIndirectNullOpens)
{
    QFile file(QStringLiteral(ZT_FORMATS_TEST_DATA "/foreign/pdf-indirect-null.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(import(file.readAll()));
    auto *p = static_cast<PathShape *>(static_cast<GroupShape *>(result.get())->leafShapes().first());
    // 72 points are 25.4 mm.
    EXPECT_EQ(p->verts.size(), 3);
    EXPECT_NEAR(p->verts[2].pos.y, 25.4f, 1e-3);
}

namespace {

QByteArray foreignFile(const char *name)
{
    QFile file(QStringLiteral(ZT_FORMATS_TEST_DATA "/foreign/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(AiImport, TokensOnLinesOfTheirOwnAreRead)
{
    // Object headers, dictionaries and content operators one token per line; clean under
    // qpdf --check, and poppler draws the path M 72 72 L 144 72 L 144 144 (points).
    const QByteArray file = foreignFile("pdf-token-per-line.pdf");
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(import(file)) << translator->nullMessage.toStdString();
    const QVector<Shape *> leaves = static_cast<GroupShape *>(result.get())->leafShapes();
    ASSERT_EQ(leaves.size(), 1);
    ASSERT_EQ(leaves.first()->type(), Shape::Kind_Path);
    auto *p = static_cast<PathShape *>(leaves.first());
    ASSERT_EQ(p->verts.size(), 3);
    EXPECT_NEAR(p->verts[0].pos.x, 25.4f, 1e-3);
    EXPECT_NEAR(p->verts[0].pos.y, 25.4f, 1e-3);
    EXPECT_NEAR(p->verts[2].pos.x, 50.8f, 1e-3);
    EXPECT_NEAR(p->verts[2].pos.y, 50.8f, 1e-3);

    // The same header split at other line ends and blanks.
    const QByteArray page = "<< /Type /Page /Contents 4 0 R >>";
    for (const QByteArray &header : {QByteArray("3 0\nobj\n"), QByteArray("3\r\n0 obj\n"), QByteArray("3\t0\tobj\n"),
                                     QByteArray("3\n\n0\n\nobj\n")}) {
        const QByteArray text = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                                "2 0 obj\n<< /Type /Pages /Count 1 /Kids [3 0 R] >>\nendobj\n"
                                + header + page + "\nendobj\n4 0 obj\n" + lineAt(0) + "\nendobj\n%%EOF\n";
        EXPECT_TRUE(import(text)) << header.toStdString();
    }
}

TEST_F(AiImport, FormThatPaintsNothingLeavesTheBoxAlone)
{
    // A line from (100, 150) to (200, 150) points and a form whose content is "q Q"; poppler
    // draws only the line. An empty group for the form would put the box's corner at the origin.
    const QByteArray file = foreignFile("pdf-empty-form.pdf");
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(import(file));
    auto *g = static_cast<GroupShape *>(result.get());
    EXPECT_EQ(g->childCount(), 1);
    const Rect2 box = g->boundingBox();
    EXPECT_NEAR(box.x, 100 * 0.35277778, 1e-3);
    EXPECT_NEAR(box.y, 150 * 0.35277778, 1e-3);
    EXPECT_NEAR(box.width, 100 * 0.35277778, 1e-3);
    EXPECT_NEAR(box.height, 0, 1e-3);

    // Forms nested inside each other that all paint nothing import nothing, with the reason.
    const QByteArray nested = pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        "<< /Type /Page /Resources << /XObject << /Fm0 5 0 R >> >> /Contents 4 0 R >>",
        stream("/Fm0 Do"),
        stream("q /Fm1 Do Q", " /Subtype /Form /Resources << /XObject << /Fm1 6 0 R >> >>"),
        stream("0 0 m", " /Subtype /Form"),
    });
    EXPECT_FALSE(import(nested));
    EXPECT_EQ(translator->nullReason, AITranslator::Null_NoContent);
    EXPECT_TRUE(translator->nullMessage.contains(QLatin1String("holds no vector content")));
}

TEST_F(AiImport, ContentReadsTheSameWithOneTokenPerLine)
{
    // Each content stream once on one line and once with every token on a line of its own:
    // the same paths at the same points. The point is that of the path's first vertex, in
    // millimetres (72 points are 25.4 mm).
    const struct { const char *name; const char *content; int paths; float x, y; } cases[] = {
        {"line", "72 144 m 144 144 l S", 1, 25.4f, 50.8f},
        {"marked content with properties", "/OC /MC0 BDC 72 144 m 144 144 l S EMC", 1, 25.4f, 50.8f},
        {"marked content with a dictionary", "/Span << /MCID 0 >> BDC 72 144 m 144 144 l S EMC", 1, 25.4f, 50.8f},
        {"matrix and state", "q 1 0 0 1 72 0 cm 0 144 m 72 144 l S Q", 1, 25.4f, 50.8f},
        {"rectangle and colour", "1 0 0 RG 72 144 72 72 re S", 1, 25.4f, 50.8f},
        {"curve and width", "2 w 72 144 m 100 200 120 200 144 144 c S", 1, 25.4f, 50.8f},
        {"text between paths", "72 144 m 144 144 l S BT /F1 12 Tf (a b) Tj ET 72 72 m 144 72 l S", 2, 25.4f, 50.8f},
        {"dash array", "[3 2] 0 d 72 144 m 144 144 l S", 1, 25.4f, 50.8f},
        {"cmyk colour", "0 0 0 1 K 72 144 m 144 144 l S", 1, 25.4f, 50.8f},
        {"colour space", "/CS0 cs 0.5 sc 72 144 m 144 144 l f", 1, 25.4f, 50.8f},
    };
    const QByteArray head = "<< /Type /Page /Contents 4 0 R >>";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray perLine = c.content;
        perLine.replace(' ', '\n');
        for (const QByteArray &content : {QByteArray(c.content), perLine}) {
            ASSERT_TRUE(import(pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                    head, stream(content)})))
                << content.toStdString();
            const QVector<Shape *> leaves = static_cast<GroupShape *>(result.get())->leafShapes();
            ASSERT_EQ(leaves.size(), c.paths) << content.toStdString();
            ASSERT_EQ(leaves.first()->type(), Shape::Kind_Path);
            const Point2 first = static_cast<PathShape *>(leaves.first())->verts[0].pos;
            EXPECT_NEAR(first.x, c.x, 1e-3) << content.toStdString();
            EXPECT_NEAR(first.y, c.y, 1e-3) << content.toStdString();
        }
    }
}

// Valid files (clean under qpdf --check) that the reader once refused or read short: comments
// after "obj", inside dictionaries and glued to content operators; hexadecimal strings with blanks
// and line ends between the digits of a byte; inline pictures in the middle of a content line and
// written with the grey abbreviation; indexed pictures whose palette is a string or a stream;
// inline pictures under each standard filter (which gave none), a JPEG after "ID" and CR LF, "EI"
// right after ASCII85's end marker; pages turned by /Rotate (which came in unturned) and a page
// tree that is the page itself (refused); a page of two content streams whose first ends on an
// operator (the second's first rectangle was lost), a form with a /Matrix (drawn unmoved at its
// own size, and its matrix leaked into what followed), pictures whose /Decode turns their
// samples round (came in inverted), a shading painted in a clip (left nothing) and text (left
// out in silence); layers the default view switches off (imported), a compatibility section at a
// line's start (dropped), forms without resources under a page that inherits its own (lost in
// silence) and Type 3 text (said with advice that cannot be followed). The boxes are poppler's (pdftocairo -svg, pdftoppm), in millimetres (72
// points are 25.4 mm); the grey levels are the pixels' 0.3 R + 0.59 G + 0.11 B (red 76, blue 28),
// each row from the picture's top; a colour is that of every painted path.
TEST_F(AiImport, ForeignFilesDrawWhatPopplerDraws)
{
    using Rows = QVector<QVector<int>>;
    const Rows grey4x2 = {{16, 64, 128, 192}, {192, 128, 64, 16}};
    const QVector<int> jpegRow = {64, 64, 64, 64, 64, 64, 64, 64, 192, 192, 192, 192, 192, 192, 192, 192};
    const QVector<int> white16(16, 255);
    // The L of a 100 pt stroke along and a 40 pt one up from (20, 20) on a 200 x 100 pt page,
    // turned clockwise: by 90 degrees it stands at x 20-60, y 80-180 pt; by 180 at x 80-180,
    // y 40-80; by 270 at x 40-80, y 20-120.
    const float pt = 0.35277778f;
    const Rows decoded1bit = {{0, 0, 255, 255, 255, 255, 0, 0}, {255, 255, 0, 0, 0, 0, 255, 255}};
    const struct {
        const char *file;
        int paths;
        float x, y, w, h;
        Rows picture;
        QStringList notes = {};
        QColor colour = {};
    } cases[] = {
        {"pdf-comment-after-obj.pdf", 1, 25.4f, 25.4f, 25.4f, 25.4f, {}},
        {"pdf-hex-blanks.pdf", 1, 25.4f, 25.4f, 25.4f, 25.4f, {}},
        {"pdf-comment-glued.pdf", 1, 25.4f, 25.4f, 25.4f, 12.7f, {}},
        // The picture 72-144 x 72-108 pt and, after its EI on the same line, a line at 144 pt.
        {"pdf-inline-one-line.pdf", 1, 25.4f, 25.4f, 25.4f, 25.4f, {{76, 76, 28, 28}, {28, 28, 76, 76}}},
        {"pdf-inline-gray.pdf", 0, 25.4f, 25.4f, 25.4f, 12.7f, {{16, 64, 128, 192}, {192, 128, 64, 16}}},
        {"pdf-indexed-string.pdf", 0, 25.4f, 25.4f, 25.4f, 25.4f, {{76, 28}, {28, 76}}},
        // Four bits an index into red, blue and white.
        {"pdf-indexed-stream.pdf", 0, 25.4f, 25.4f, 25.4f, 25.4f, {{76, 28, 255}, {255, 28, 76}}},
        // The grey 4 x 2 picture of pdf-inline-gray.pdf under each filter, abbreviated.
        {"pdf-inline-flate.pdf", 0, 25.4f, 25.4f, 25.4f, 12.7f, grey4x2},
        {"pdf-inline-ahx.pdf", 0, 25.4f, 25.4f, 25.4f, 12.7f, grey4x2},
        {"pdf-inline-a85-glued-ei.pdf", 0, 25.4f, 25.4f, 25.4f, 12.7f, grey4x2},
        {"pdf-inline-a85-flate.pdf", 0, 25.4f, 25.4f, 25.4f, 12.7f, grey4x2},
        {"pdf-inline-lzw.pdf", 0, 25.4f, 25.4f, 25.4f, 12.7f, grey4x2},
        // One bit a pixel, 1 white.
        {"pdf-inline-rl.pdf", 0, 25.4f, 25.4f, 25.4f, 12.7f, {{255, 255, 0, 0, 0, 0, 255, 255}, {0, 0, 255, 255, 255, 255, 0, 0}}},
        // The Group 4 strip of g4-16x4.bin: black at even columns of row 1, at 4-11 of row 2.
        {"pdf-inline-ccitt.pdf", 0, 25.4f, 25.4f, 25.4f, 12.7f,
         {white16,
          {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255},
          {255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255},
          white16}},
        {"pdf-inline-dct-crlf.pdf", 0, 25.4f, 25.4f, 25.4f, 12.7f, Rows(8, jpegRow)},
        {"pdf-rotate-90-inherited.pdf", 2, 20 * pt, 80 * pt, 40 * pt, 100 * pt, {}},
        {"pdf-rotate-180.pdf", 2, 80 * pt, 40 * pt, 100 * pt, 40 * pt, {}},
        {"pdf-rotate-270.pdf", 2, 40 * pt, 20 * pt, 40 * pt, 100 * pt, {}},
        {"pdf-root-page.pdf", 1, 25.4f, 25.4f, 25.4f, 25.4f, {}},
        // Rectangles (10, 10) 50 x 30 and (100, 50) 80 x 40 pt, one a stream.
        {"pdf-contents-array.pdf", 2, 10 * pt, 10 * pt, 170 * pt, 80 * pt, {}},
        // The form's corner doubled and moved to (110, 60)-(210, 110) pt; the page's line after
        // it at (10, 10)-(30, 10), as neither the form's matrix nor its own "cm" leaks out.
        {"pdf-form-matrix.pdf", 2, 10 * pt, 10 * pt, 200 * pt, 100 * pt, {}},
        {"pdf-decode-1bit.pdf", 0, 25.4f, 25.4f, 25.4f, 12.7f, decoded1bit},
        // Each level v of pdf-inline-gray.pdf's picture as 255 - v.
        {"pdf-decode-gray.pdf", 0, 25.4f, 25.4f, 25.4f, 12.7f, {{239, 191, 127, 63}, {63, 127, 191, 239}}},
        // A stencil mask: black where it paints in the fill colour, white where it does not.
        {"pdf-decode-mask.pdf", 0, 25.4f, 25.4f, 25.4f, 12.7f, decoded1bit},
        // The clip filled in the shading function's start colour.
        {"pdf-shading-clip.pdf", 1, 25.4f, 25.4f, 25.4f, 12.7f, {}, {}, QColor(255, 0, 0)},
        {"pdf-text-left-out.pdf", 1, 25.4f, 25.4f, 25.4f, 0.0f, {}, {textNote("Tj")}},
        // The lines at 72 and 144 pt show; a frame, two lines, a form's line and a picture are on
        // the layer that is off.
        {"pdf-layer-off.pdf", 2, 25.4f, 25.4f, 25.4f, 25.4f, {},
         {QStringLiteral("5 shapes on layers that the file switches off were left out.")}},
        {"pdf-layer-base-off.pdf", 2, 25.4f, 25.4f, 25.4f, 25.4f, {},
         {QStringLiteral("2 shapes on layers that the file switches off were left out.")}},
        // The red shading in its clip and the line, each in a compatibility section.
        {"pdf-compatibility-section.pdf", 2, 25.4f, 25.4f, 25.4f, 25.4f, {}},
        {"pdf-form-resources.pdf", 2, 25.4f, 25.4f, 25.4f, 25.4f, {},
         {QStringLiteral("The file names Missing but does not hold it; what it would draw was left out.")}},
        {"pdf-type3-text.pdf", 1, 25.4f, 25.4f, 25.4f, 0.0f, {},
         {QStringLiteral("Text drawn with a Type 3 font and shown with Tj was left out: text is not imported from "
                         "PDF files.")}},
        // Operators glued to the arrays, strings and names before them: the dashed line, and
        // the text of "]TJ", "(!)Tj" and "<48>Tj" said.
        {"pdf-text-glued.pdf", 1, 25.4f, 25.4f, 25.4f, 0.0f, {}, {textNote("TJ, Tj")}},
        // Inside the clip 72-144 x 72-108 pt a square; a frame 0-200 pt, a line across the page
        // and a form's line reach past it; a line after Q. Imported whole: x and y 0-200 pt.
        {"pdf-clip-past.pdf", 5, 0.0f, 0.0f, 200 * pt, 200 * pt, {},
         {QStringLiteral("3 shapes reach past the clip that would hide part of them: clips are not applied, so "
                         "they were imported whole.")}},
        // Fm0 paints the Fm1 of its own resources (at 144 pt), not the page's (at 72 pt).
        {"pdf-form-own-resources.pdf", 1, 25.4f, 50.8f, 25.4f, 0.0f, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray file = foreignFile(c.file);
        ASSERT_FALSE(file.isEmpty());
        if (!import(file)) {
            ADD_FAILURE() << translator->nullMessage.toStdString();
            continue;
        }
        const QVector<Shape *> leaves = static_cast<GroupShape *>(result.get())->leafShapes();
        int paths = 0;
        QVector<BitmapShape *> pictures;
        for (Shape *s : leaves) {
            if (s->type() == Shape::Kind_Path)
                ++paths;
            else if (s->type() == Shape::Kind_Bitmap)
                pictures << static_cast<BitmapShape *>(s);
        }
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(translator->importNotes, c.notes);
        if (c.colour.isValid()) {
            EXPECT_FALSE(translator->colorMap.colorGroups().isEmpty());
            for (const ImportColorGroup &group : translator->colorMap.colorGroups())
                EXPECT_EQ(QColor(group.red, group.green, group.blue), c.colour);
        }
        const Rect2 box = result->boundingBox();
        EXPECT_NEAR(box.x, c.x, 1e-3);
        EXPECT_NEAR(box.y, c.y, 1e-3);
        EXPECT_NEAR(box.width, c.w, 1e-3);
        EXPECT_NEAR(box.height, c.h, 1e-3);
        if (c.picture.isEmpty()) {
            EXPECT_TRUE(pictures.isEmpty());
            continue;
        }
        EXPECT_EQ(pictures.size(), 1);
        if (pictures.size() != 1 || !pictures.first()->sourceImage)
            continue;
        // The picture is kept bottom row first, as the design's y axis points up.
        const QImage img = pictures.first()->sourceImage->mirrored(false, true);
        EXPECT_EQ(img.height(), c.picture.size());
        for (int y = 0; y < qMin(img.height(), c.picture.size()); ++y) {
            QVector<int> row;
            for (int x = 0; x < img.width(); ++x)
                row << qGray(img.pixel(x, y));
            EXPECT_EQ(row, c.picture.at(y)) << "row " << y;
        }
    }
}

// A shading fills the clip it is painted in, in the colour its function starts with, however the
// function and the colour space are written; a clip lasts until the "Q" that ends its state. What
// is left out is said: a shading with no clip to fill (it would cover the page), and text unless
// its rendering mode draws nothing (3 invisible, as over scanned pages, and 7 clip only).
TEST_F(AiImport, ShadingsFillTheirClipAndWhatIsLeftOutIsSaid)
{
    const QString shNote = QStringLiteral("What the operator sh draws could not be imported and was left out.");
    const QByteArray clipped = "q 0 0 72 36 re W n /Sh0 sh Q";
    const QByteArray exponential = "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 1 >>";
    const struct {
        const char *name;
        QByteArray content;
        QByteArray shading;
        int paths;
        QColor colour;
        QStringList notes;
    } cases[] = {
        {"exponential function in RGB", clipped, "/ShadingType 2 /ColorSpace /DeviceRGB " + exponential, 1,
         QColor(0, 255, 0), {}},
        {"stitching function in CMYK", clipped,
         "/ShadingType 3 /ColorSpace /DeviceCMYK /Function << /FunctionType 3 /Domain [0 1] /Bounds [0.5] "
         "/Encode [0 1 0 1] /Functions [<< /FunctionType 2 /C0 [0 1 1 0] /C1 [0 0 0 1] /N 1 >> "
         "<< /FunctionType 2 /C0 [0 0 0 1] /C1 [0 0 0 0] /N 1 >>] >>",
         1, QColor(255, 0, 0), {}},
        {"one function a component in grey", clipped,
         "/ShadingType 2 /ColorSpace /DeviceGray /Function [<< /FunctionType 2 /C0 [0.5] /C1 [1] /N 1 >>]", 1,
         QColor(128, 128, 128), {}},
        {"ICC profile of three components", clipped,
         "/ShadingType 2 /ColorSpace [/ICCBased 6 0 R] " + exponential, 1, QColor(0, 255, 0), {}},
        {"function of a kind not read", clipped,
         "/ShadingType 2 /ColorSpace /DeviceRGB /Function << /FunctionType 4 /Domain [0 1] >>", 1,
         QColor(0, 0, 0), {}},
        {"a clip of two subpaths", "q 0 0 72 36 re 100 0 10 10 re W* n /Sh0 sh Q",
         "/ShadingType 2 /ColorSpace /DeviceRGB " + exponential, 2, QColor(0, 255, 0), {}},
        {"a clip that is filled too", "q 0 0 1 rg 0 0 72 36 re W f /Sh0 sh Q",
         "/ShadingType 2 /ColorSpace /DeviceRGB " + exponential, 2, QColor(), {}},
        {"no clip", "0 0 m 72 0 l S /Sh0 sh", "/ShadingType 2 /ColorSpace /DeviceRGB " + exponential, 1,
         QColor(0, 0, 0), {shNote}},
        {"the clip ended by Q", "q 0 0 72 36 re W n Q 0 0 m 72 0 l S /Sh0 sh",
         "/ShadingType 2 /ColorSpace /DeviceRGB " + exponential, 1, QColor(0, 0, 0), {shNote}},
        {"text on lines of its own", "0 0 m 72 0 l S\nBT\n/F1 9 Tf\n[(a) 20 (b)] TJ\n(c) '\nET", "", 1,
         QColor(0, 0, 0), {textNote("TJ, '")}},
        {"text on one line", "0 0 m 72 0 l S BT /F1 9 Tf 0 0 Td 1 2 (a) \" ET", "", 1, QColor(0, 0, 0),
         {textNote("\"")}},
        {"invisible text", "0 0 m 72 0 l S\nBT\n3 Tr\n(a) Tj\nET", "", 1, QColor(0, 0, 0), {}},
        {"clipping text", "0 0 m 72 0 l S BT 7 Tr (a) Tj ET", "", 1, QColor(0, 0, 0), {}},
        {"the invisible mode ended by Q", "0 0 m 72 0 l S q 3 Tr Q BT (a) Tj ET", "", 1, QColor(0, 0, 0),
         {textNote("Tj")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray &content = c.content;
        const QByteArray file = pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                     "<< /Type /Page /Resources << /Shading << /Sh0 5 0 R >> >> /Contents 4 0 R >>",
                                     stream(content), "<< " + c.shading + " >>",
                                     stream(QByteArray(128, 'x'), " /N 3")});
        if (!import(file)) {
            ADD_FAILURE() << translator->nullMessage.toStdString();
            continue;
        }
        const QVector<Shape *> leaves = static_cast<GroupShape *>(result.get())->leafShapes();
        EXPECT_EQ(leaves.size(), c.paths);
        EXPECT_EQ(translator->importNotes, c.notes);
        if (!c.colour.isValid())
            continue;
        // The colour of the shading's fill, or of the stroke beside it.
        const QVector<ImportColorGroup> &groups = translator->colorMap.colorGroups();
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(QColor(groups.first().red, groups.first().green, groups.first().blue), c.colour);
        EXPECT_EQ(groups.first().shapes.size(), c.paths);
    }
    // The filled clip is the clip: the rectangle 0-72 x 0-36 pt.
    ASSERT_TRUE(import(pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                            "<< /Type /Page /Resources << /Shading << /Sh0 5 0 R >> >> /Contents 4 0 R >>",
                            stream(clipped), "<< /ShadingType 2 /ColorSpace /DeviceRGB " + exponential + " >>"})));
    const Rect2 box = result->boundingBox();
    EXPECT_NEAR(box.x, 0, 1e-3);
    EXPECT_NEAR(box.y, 0, 1e-3);
    EXPECT_NEAR(box.width, 25.4f, 1e-3);
    EXPECT_NEAR(box.height, 12.7f, 1e-3);
    const QVector<Shape *> leaves = static_cast<GroupShape *>(result.get())->leafShapes();
    ASSERT_EQ(leaves.size(), 1);
    EXPECT_EQ(static_cast<PathShape *>(leaves.first())->prims.size(), 4) << "a closed rectangle";
}

// An operator written right after the array, string or name it takes ends there, as the PDF
// delimiters end a token: "]TJ" (as pdfTeX and Acrobat write it) was one token, so its text was
// not said and a page of such text was refused as holding nothing.
TEST_F(AiImport, OperatorsGluedToTheirOperandsAreRead)
{
    const QByteArray line = "0 0 m 72 0 l S ";
    const struct {
        const char *name;
        QByteArray content;
        int paths;
        QStringList notes;
    } cases[] = {
        {"TJ after its array", line + "BT /F1 9 Tf 0 0 Td[(a)20(b)]TJ ET", 1, {textNote("TJ")}},
        {"an array after the font", line + "BT /F1 9 Tf[(a)]TJ ET", 1, {textNote("TJ")}},
        {"Tj after a string", line + "BT (a)Tj ET", 1, {textNote("Tj")}},
        {"Tj after a hexadecimal string", line + "BT <61>Tj ET", 1, {textNote("Tj")}},
        {"brackets inside the strings", line + "BT [(a]b)(c\\)])]TJ ET", 1, {textNote("TJ")}},
        {"text on lines of its own", line + "\nBT\n/F1 9 Tf\n[(a)-250(b)]TJ\nET", 1, {textNote("TJ")}},
        // A dash array glued to its phase, and an empty one: the line keeps its operators.
        {"a dash array", "[2 1]0 d 0 0 m 72 0 l S[]0 d 0 36 m 72 36 l S", 2, {}},
        {"a comment glued to an array", "[2 1]0 d%dash\n0 0 m 72 0 l S", 1, {}},
        // Marked content after its dictionary and its name, and a layer name after the tag.
        {"BDC after a dictionary", "/P<</MCID 0>>BDC 0 0 m 72 0 l S EMC", 1, {}},
        {"a string and an operator after a name", "0 0 m 72 0 l S BT /F1 9 Tf(a)Tj/Span<</ActualText(b)>>BDC EMC ET",
         1, {textNote("Tj")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                     "<< /Type /Page /Contents 4 0 R >>", stream(c.content)});
        if (!import(file)) {
            ADD_FAILURE() << translator->nullMessage.toStdString();
            continue;
        }
        EXPECT_EQ(static_cast<GroupShape *>(result.get())->leafShapes().size(), c.paths);
        EXPECT_EQ(translator->importNotes, c.notes);
    }
}

// Clips are not applied; a shape that reaches past the box that the clips in force leave visible
// is counted and said, so a CAD plot whose viewport clip showed a small part of a large drawing
// no longer comes in whole without a word. The clips of nested states intersect; Q and the end of
// a form end them; a shape on the clip's edge lies inside it.
TEST_F(AiImport, ShapesThatReachPastAClipAreSaid)
{
    auto note = [](int n) {
        return n == 1 ? QStringLiteral("One shape reaches past the clip that would hide part of it: clips are not "
                                       "applied, so it was imported whole.")
                      : QStringLiteral("%1 shapes reach past the clip that would hide part of them: clips are not "
                                       "applied, so they were imported whole.")
                            .arg(n);
    };
    const QByteArray clip = "q 0 0 72 36 re W n ";
    const QByteArray picture = "q 72 0 0 36 60 0 cm BI /W 2 /H 1 /CS /G /BPC 8 ID \x10\x80 EI Q ";
    const struct {
        const char *name;
        QByteArray content;
        int shapes;
        QStringList notes;
    } cases[] = {
        {"inside the clip", clip + "10 10 20 10 re S 0 0 m 72 0 l S Q", 2, {}},
        {"on the clip's edge", clip + "0 0 72 36 re S Q", 1, {}},
        {"one past it", clip + "10 10 20 10 re S 0 18 m 100 18 l S Q", 2, {note(1)}},
        {"two past it", clip + "-10 0 m 10 0 l S 0 0 m 0 50 l S Q", 2, {note(2)}},
        {"after the Q", clip + "Q 0 18 m 100 18 l S", 1, {}},
        {"no clip", "0 0 m 500 500 l S", 1, {}},
        // The second clip alone leaves x 36-108 visible; both leave 36-72.
        {"nested clips", clip + "q 36 0 72 36 re W n 40 10 m 70 10 l S 40 20 m 100 20 l S 0 30 m 50 30 l S Q Q", 3,
         {note(2)}},
        {"a picture past it", clip + picture + "Q", 1, {note(1)}},
        {"a form's shape past it", clip + "/Fm0 Do Q", 1, {note(1)}},
        // The form's own clip ends with it.
        {"a clip inside a form", "/Fm1 Do 0 18 m 100 18 l S", 2, {}},
        // A form's box clips what it draws as any clip does.
        {"a form within its box", "/Fm0 Do", 1, {}},
        {"a form past its box", "/Fm2 Do", 1, {note(1)}},
        // The clip filled by the shading is the clip.
        {"a filled clip", "q 0 0 72 36 re W f Q", 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file =
            pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                 "<< /Type /Page /Resources << /XObject << /Fm0 5 0 R /Fm1 6 0 R /Fm2 7 0 R >> >> /Contents 4 0 R >>",
                 stream(c.content), stream("0 0 m 0 100 l S", " /Type /XObject /Subtype /Form /BBox [0 0 200 200]"),
                 stream("0 0 10 10 re W n 0 5 m 5 5 l S", " /Type /XObject /Subtype /Form /BBox [0 0 200 200]"),
                 stream("0 5 m 50 5 l S", " /Type /XObject /Subtype /Form /BBox [0 0 10 10]")});
        if (!import(file)) {
            ADD_FAILURE() << translator->nullMessage.toStdString();
            continue;
        }
        EXPECT_EQ(static_cast<GroupShape *>(result.get())->leafShapes().size(), c.shapes);
        EXPECT_EQ(translator->importNotes, c.notes);
    }
}

// Optional content as the default view shows it (the design imports every layer, so a CAD plot's
// construction layer was cut): marked content "/OC /name BDC ... EMC" naming a group or a
// membership dictionary through the page's /Properties, and forms and pictures whose /OC names
// one, are left out while that is off, nested marked content kept as a stack; the note counts the
// shapes left out. Group 5 is on, 6 off, 12 is not listed in /OCGs; 7 to 11 are membership
// dictionaries of 5 and 6 (any on by default, all on, any off, all off) and of 6 alone.
TEST_F(AiImport, LayersTheFileSwitchesOffAreLeftOut)
{
    const QByteArray off = "/D << /OFF [6 0 R] >>";
    const QByteArray visible = "\n0 0 m 0 72 l S";
    const QByteArray hidden = "/OC /Off BDC 0 0 m 1 0 l S EMC";
    const struct {
        const char *name;
        QByteArray view;
        QByteArray content;
        int paths;
        int hiddenShapes;
        int pictures = 0;
    } cases[] = {
        {"a group that is off", off, hidden + visible, 1, 1},
        {"a group that is on", off, "/OC /On BDC 0 0 m 1 0 l S EMC" + visible, 2, 0},
        {"a group the document does not list", off, "/OC /Unlisted BDC 0 0 m 1 0 l S EMC" + visible, 2, 0},
        {"a name no resources hold", off, "/OC /Nowhere BDC 0 0 m 1 0 l S EMC" + visible, 2, 0},
        {"a tag other than OC", off, "/Span /Off BDC 0 0 m 1 0 l S EMC" + visible, 2, 0},
        {"membership: any on, the default", off, "/OC /Any BDC 0 0 m 1 0 l S EMC" + visible, 2, 0},
        {"membership: all on", off, "/OC /All BDC 0 0 m 1 0 l S EMC" + visible, 1, 1},
        {"membership: any off", off, "/OC /AnyOff BDC 0 0 m 1 0 l S EMC" + visible, 2, 0},
        {"membership: all off", off, "/OC /AllOff BDC 0 0 m 1 0 l S EMC" + visible, 1, 1},
        {"membership of one group, not in an array", off, "/OC /Single BDC 0 0 m 1 0 l S EMC" + visible, 1, 1},
        {"over several lines", off, "/OC /Off BDC\n0 0 m 72 0 l\nS\nEMC" + visible, 1, 1},
        // The inner EMC ends the BMC, not the hidden section; the third line is in the visible
        // outer one.
        {"nested marked content",
         off, "/OC /On BDC /OC /Off BDC /X BMC 0 0 m 1 0 l S EMC 0 0 m 2 0 l S EMC 0 0 m 3 0 l S EMC" + visible, 2, 2},
        {"an EMC without its BDC", off, "EMC " + hidden + " EMC" + visible, 1, 1},
        {"base state off, one group switched on", "/D << /BaseState /OFF /ON [5 0 R] >>",
         "/OC /On BDC 0 0 m 1 0 l S EMC " + hidden + visible, 2, 1},
        {"base state off", "/D << /BaseState /OFF >>", "/OC /On BDC 0 0 m 1 0 l S EMC" + visible, 1, 1},
        {"no default view", "", hidden + visible, 2, 0},
        // The form's own EMC ends nothing of the page's, nor does its open BDC outlast it.
        {"a form painted in hidden content", off, "/OC /Off BDC /FmEnd Do 0 0 m 2 0 l S EMC" + visible, 1, 2},
        {"a form that leaves its BDC open", off, "/FmOpen Do" + visible, 1, 1},
        {"a form on a layer that is off", off, "/FmOff Do" + visible, 1, 2},
        {"a picture on a layer that is off", off, "/ImOff Do" + visible, 1, 1},
        {"a picture in hidden content", off, "/OC /Off BDC q 72 0 0 36 0 0 cm /Im Do Q EMC" + visible, 1, 1},
        {"a picture that shows", off, "q 72 0 0 36 0 0 cm /Im Do Q" + visible, 1, 0, 1},
        {"an inline picture in hidden content", off, "/OC /Off BDC\nBI /W 2 /H 1 /CS /G /BPC 8 ID xy EI\nEMC" + visible,
         1, 1},
        {"a shading in hidden content", off, "q 0 0 72 36 re W n /OC /Off BDC /Sh sh EMC Q" + visible, 1, 1},
        // Text in hidden content would not show: it is not said, and no shape was left out.
        {"text in hidden content", off, "/OC /Off BDC BT /F1 9 Tf (a) Tj ET /Nowhere Do EMC" + visible, 1, 0},
    };
    const QByteArray line = " /Subtype /Form";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = pdf({
            "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] " + c.view + " >> >>",
            "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
            "<< /Type /Page /Resources << /Properties << /On 5 0 R /Off 6 0 R /Any 7 0 R /All 8 0 R /AnyOff 9 0 R "
            "/AllOff 10 0 R /Single 11 0 R /Unlisted 12 0 R >> /XObject << /FmEnd 13 0 R /FmOpen 14 0 R "
            "/FmOff 15 0 R /ImOff 16 0 R /Im 17 0 R >> /Shading << /Sh 18 0 R >> >> /Contents 4 0 R >>",
            stream(c.content),
            "<< /Type /OCG /Name (On) >>",
            "<< /Type /OCG /Name (Off) >>",
            "<< /Type /OCMD /OCGs [5 0 R 6 0 R] >>",
            "<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AllOn >>",
            "<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AnyOff >>",
            "<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AllOff >>",
            "<< /Type /OCMD /OCGs 6 0 R >>",
            "<< /Type /OCG /Name (Unlisted) >>",
            stream("EMC 0 0 m 1 0 l S", line),
            // No resources of its own: /Off is the page's.
            stream("/OC /Off BDC 0 0 m 1 0 l S", line),
            stream("0 0 m 1 0 l S 0 0 m 0 1 l S", line + " /OC 6 0 R"),
            stream("xy", " /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /OC 6 0 R"),
            stream("xy", " /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8"),
            "<< /ShadingType 2 /ColorSpace /DeviceRGB /Function << /FunctionType 2 /C0 [0 1 0] /C1 [0 0 1] /N 1 >> >>",
        });
        if (!import(file)) {
            ADD_FAILURE() << translator->nullMessage.toStdString();
            continue;
        }
        int paths = 0, pictures = 0;
        for (Shape *s : static_cast<GroupShape *>(result.get())->leafShapes()) {
            paths += s->type() == Shape::Kind_Path ? 1 : 0;
            pictures += s->type() == Shape::Kind_Bitmap ? 1 : 0;
        }
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(pictures, c.pictures);
        QStringList notes;
        if (c.hiddenShapes == 1)
            notes << QStringLiteral("One shape on a layer that the file switches off was left out.");
        else if (c.hiddenShapes > 1)
            notes << QStringLiteral("%1 shapes on layers that the file switches off were left out.").arg(c.hiddenShapes);
        EXPECT_EQ(translator->importNotes, notes);
    }
    // A page of nothing but what is switched off is refused with the note as its reason.
    const QByteArray allOff = pdf({"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >> >>",
                                   "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                   "<< /Type /Page /Resources << /Properties << /L 5 0 R >> >> /Contents 4 0 R >>",
                                   stream("/OC /L BDC 0 0 m 72 0 l S EMC"), "<< /Type /OCG /Name (L) >>"});
    EXPECT_FALSE(import(allOff));
    EXPECT_EQ(translator->nullMessage, QStringLiteral("One shape on a layer that the file switches off was left out."));
}

// "BX" and "EX" only ask a reader to pass over operators it does not know: what lies between them
// is content like any other (a line that began with "BX" was dropped up to "EX"), and "BX" paints
// nothing (it was taken for a painting operator).
TEST_F(AiImport, CompatibilitySectionsAreReadAsContent)
{
    const struct { const char *name; QVector<QByteArray> lines; int paths; } cases[] = {
        {"a section on one line", {"BX 0 0 m 72 0 l S EX"}, 1},
        {"a section over lines", {"BX", "0 0 m 72 0 l S", "EX"}, 1},
        {"an operator no reader knows", {"BX 1 2 zz 0 0 m 72 0 l S EX"}, 1},
        {"a section without its end", {"BX 0 0 m 72 0 l S"}, 1},
        {"BX paints nothing", {"0 0 m 72 0 l BX EX n"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        root.reset();
        ASSERT_TRUE(run(c.lines));
        EXPECT_EQ(paths().size(), c.paths);
    }
}

// A form without resources of its own, or whose own lack a name, finds it in the resources of the
// form or page that paints it (the design looked in the page tree's root alone, so the form's
// drawing was lost in silence); a name that no resources hold is said.
TEST_F(AiImport, FormsFindNamesInTheResourcesOfWhatPaintsThem)
{
    const QByteArray form = " /Subtype /Form";
    const struct {
        const char *name;
        QByteArray page, fm0;
        int paths;
        float width;
        QStringList notes = {};
        QColor colour = {};
    } cases[] = {
        {"a form of the page", "/Fm0 Do", "/Fm2 Do", 1, 25.4f},
        {"a colour space of the page", "/Fm0 Do", "/CS0 cs 1 0 0 0 sc 0 0 m 72 0 l 72 72 l f", 1, 25.4f, {},
         QColor(0, 255, 255)},
        {"a shading of the page", "/Fm0 Do", "q 0 0 72 36 re W n /Sh0 sh Q", 1, 25.4f},
        // Fm1's resources hold no Fm2; through Fm0, which has none, it is the page's.
        {"resources that lack the name", "/Fm0 Do", "/Fm1 Do", 1, 25.4f},
        // Fm3's own Fm2 draws a line up, not the page's line along.
        {"the form's own name first", "/Fm3 Do", "", 1, 0.0f},
        {"a name no resources hold", "/Nowhere Do 0 0 m 72 0 l S", "", 1, 25.4f,
         {QStringLiteral("The file names Nowhere but does not hold it; what it would draw was left out.")}},
        {"two of them, one in a form", "/Fm0 Do 0 0 m 72 0 l S q 0 0 1 1 re W n /Nothing sh Q", "/Nowhere Do", 1,
         25.4f, {QStringLiteral("The file names Nowhere, Nothing but does not hold them; what they would draw was left "
                                "out.")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = pdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
            "<< /Type /Page /Resources << /XObject << /Fm0 5 0 R /Fm1 6 0 R /Fm2 7 0 R /Fm3 8 0 R >> "
            "/ColorSpace << /CS0 /DeviceCMYK >> /Shading << /Sh0 9 0 R >> >> /Contents 4 0 R >>",
            stream(c.page),
            stream(c.fm0, form),
            stream("/Fm2 Do", form + " /Resources << /ProcSet [/PDF] >>"),
            stream("0 0 m 72 0 l S", form),
            stream("/Fm2 Do", form + " /Resources << /XObject << /Fm2 10 0 R >> >>"),
            "<< /ShadingType 2 /ColorSpace /DeviceRGB /Function << /FunctionType 2 /C0 [0 1 0] /C1 [0 0 1] /N 1 >> >>",
            stream("0 0 m 0 72 l S", form),
        });
        if (!import(file)) {
            ADD_FAILURE() << translator->nullMessage.toStdString();
            continue;
        }
        int paths = 0;
        for (Shape *s : static_cast<GroupShape *>(result.get())->leafShapes())
            paths += s->type() == Shape::Kind_Path ? 1 : 0;
        EXPECT_EQ(paths, c.paths);
        EXPECT_NEAR(result->boundingBox().width, c.width, 1e-3);
        EXPECT_EQ(translator->importNotes, c.notes);
        if (c.colour.isValid()) {
            ASSERT_EQ(translator->colorMap.colorGroups().size(), 1);
            const ImportColorGroup &group = translator->colorMap.colorGroups().first();
            EXPECT_EQ(QColor(group.red, group.green, group.blue), c.colour);
        }
    }
}

// Text is left out of PDF imports; for a Type 3 font, whose glyphs are outlines already, the note
// does not advise converting the text to outlines. The font is part of the state "q" saves.
TEST_F(AiImport, Type3TextIsSaidInWordsTrueForItsFont)
{
    auto type3Note = [](const char *ops) {
        return QStringLiteral("Text drawn with a Type 3 font and shown with %1 was left out: text is not imported "
                              "from PDF files.")
            .arg(QLatin1String(ops));
    };
    const QByteArray line = "0 0 m 72 0 l S\n";
    const struct { const char *name; QByteArray content; QStringList notes; } cases[] = {
        {"on one line", line + "BT /T3 9 Tf (a) Tj ET", {type3Note("Tj")}},
        {"on lines of their own", line + "BT\n/T3 9 Tf\n(a) Tj\n[(b)] TJ\nET", {type3Note("Tj, TJ")}},
        {"both kinds of font", line + "BT /F1 9 Tf (a) Tj /T3 9 Tf (b) ' ET", {textNote("Tj"), type3Note("'")}},
        {"the font ended by Q", line + "q BT /T3 9 Tf ET Q BT (a) Tj ET", {textNote("Tj")}},
        {"a font no resources hold", line + "BT /F9 9 Tf (a) Tj ET", {textNote("Tj")}},
        {"in a form without resources", line + "/Fm0 Do", {type3Note("Tj")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = pdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
            "<< /Type /Page /Resources << /Font << /F1 5 0 R /T3 << /Type /Font /Subtype /Type3 >> >> "
            "/XObject << /Fm0 6 0 R >> >> /Contents 4 0 R >>",
            stream(c.content),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            stream("BT /T3 9 Tf (a) Tj ET", " /Subtype /Form"),
        });
        ASSERT_TRUE(import(file)) << translator->nullMessage.toStdString();
        EXPECT_EQ(translator->importNotes, c.notes);
    }
}

// A picture whose filter cannot be undone is left out with a note that names the filters, and
// its bytes are never read as pixels (an unknown filter's data was once taken for grey levels);
// a page that held nothing else is refused with that note as its reason.
TEST_F(AiImport, PicturesThatCannotBeReadAreSaid)
{
    const QByteArray line = "0 0 m 72 0 l S ";
    const struct { const char *name; QByteArray content; QByteArray image; int pictures; QString note; } cases[] = {
        {"JPEG 2000", line + "/Im0 Do", "/Filter /JPXDecode", 0, "JPXDecode"},
        {"an unknown filter on two bytes that would make a picture", line + "/Im0 Do", "/Filter /Zip", 0, "Zip"},
        {"JPEG data that does not read", line + "/Im0 Do", "/Filter [/ASCIIHexDecode /DCTDecode]", 0,
         "ASCIIHexDecode, DCTDecode"},
        {"a picture that reads", line + "/Im0 Do", "", 1, ""},
        {"an inline picture", line + "BI /W 2 /H 1 /CS /G /BPC 8 /F [/AHx /Zip] ID 7879> EI", "", 0,
         "ASCIIHexDecode, Zip"},
    };
    // Samples of a kind not read (poppler draws them) went without a word.
    const struct { const char *name; QByteArray content; QString note; } unread[] = {
        {"grey of four bits", line + "/Im0 Do", "A picture in DeviceGray, 4 bits a component could not be read and "
                                                "was left out."},
        {"an inline RGB picture of 16 bits", line + "BI /W 2 /H 1 /CS /RGB /BPC 16 ID xyzxyzxyzxyz EI",
         "A picture in DeviceRGB, 16 bits a component could not be read and was left out."},
    };
    for (const auto &c : unread) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(import(pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                "<< /Type /Page /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>",
                                stream(c.content),
                                stream("x", " /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                                            "/BitsPerComponent 4")})));
        EXPECT_EQ(translator->importNotes, QStringList{c.note});
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray image = c.image.contains("Hex") ? QByteArray("ffd87879>") : QByteArray("xy");
        const QByteArray file = pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                     "<< /Type /Page /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>",
                                     stream(c.content),
                                     stream(image, " /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                                                   "/BitsPerComponent 8 " + c.image)});
        ASSERT_TRUE(import(file)) << translator->nullMessage.toStdString();
        int pictures = 0;
        for (Shape *s : static_cast<GroupShape *>(result.get())->leafShapes())
            pictures += s->type() == Shape::Kind_Bitmap ? 1 : 0;
        EXPECT_EQ(pictures, c.pictures);
        const QStringList expected = c.note.isEmpty() ? QStringList()
            : QStringList{QStringLiteral("A picture encoded with %1 could not be read and was left out.").arg(c.note)};
        EXPECT_EQ(translator->importNotes, expected);
    }
    // Alone on its page.
    const QByteArray alone = pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                  "<< /Type /Page /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>",
                                  stream("/Im0 Do"),
                                  stream("xy", " /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                                               "/BitsPerComponent 8 /Filter /JPXDecode")});
    EXPECT_FALSE(import(alone));
    EXPECT_EQ(translator->nullReason, AITranslator::Null_NoContent);
    EXPECT_EQ(translator->nullMessage, QStringLiteral("A picture encoded with JPXDecode could not be read and was left out."));
}

// A comment in content runs from its '%' to the line's end, glued to an operator or not; a
// hexadecimal string is one operand, its blanks and letters included (the "ff" of <00 ff> is no
// fill operator).
TEST_F(AiImport, CommentsAndHexStringsInContent)
{
    const struct { const char *name; QByteArray content; int paths; QColor colour; int prims; } cases[] = {
        {"comment glued to an operator", "72 72 72 36 re%c\nS", 1, QColor(0, 0, 0), 4},
        {"comment glued to a colour", "1 0 0 RG% red\n0 0 m 72 0 l S", 1, QColor(255, 0, 0), 1},
        {"operators in a comment do nothing", "0 0 m 72 0 l S % 0 0 m 0 72 l S", 1, QColor(0, 0, 0), 1},
        {"a '%' in a string is a byte", "0 0 m 72 0 l BT (50%) Tj ET S", 1, QColor(0, 0, 0), 1},
        {"hexadecimal string with blanks", "1 0 0 RG 0 0 1 rg 0 0 m 72 0 l BT /F1 9 Tf <00 ff> Tj ET S", 1,
         QColor(255, 0, 0), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!import(pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                         "<< /Type /Page /Contents 4 0 R >>", stream(c.content)}))) {
            ADD_FAILURE() << translator->nullMessage.toStdString();
            continue;
        }
        const QVector<Shape *> leaves = static_cast<GroupShape *>(result.get())->leafShapes();
        ASSERT_EQ(leaves.size(), c.paths);
        ASSERT_EQ(leaves.first()->type(), Shape::Kind_Path);
        EXPECT_EQ(static_cast<PathShape *>(leaves.first())->prims.size(), c.prims);
        const QVector<ImportColorGroup> &groups = translator->colorMap.colorGroups();
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(QColor(groups.first().red, groups.first().green, groups.first().blue), c.colour);
    }
}

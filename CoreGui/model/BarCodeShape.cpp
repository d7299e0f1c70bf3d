/*
 * Turns text into a bar code outline that is built on demand and cached. The stored content is
 * first expanded into the text to encode, the encoder makes a vector symbol of it, the symbol is
 * written as an SVG document, and the installed reader turns that document into shapes that are
 * scaled to the box. The width is an input of this chain and the height a result of it, so code
 * that needs the height asks for the outline first. When encoding or reading fails, a crossed
 * square takes the symbol's place.
 */
#include "BarCodeShape.h"

#include "DebugLog.h"
#include "PathShape.h"
#include "ShapeOutline.h"
#include "VariableTextFormat.h"
#include "CutSetting.h"

#include <QDateTime>
#include <QTextStream>
#include <QtDebug>

#include <zint.h>

#include <cmath>
#include <memory>

namespace {

// Null until setSvgReader is called; until then buildPath draws the crossed box even for content
// that encodes well.
BarCodeShape::SvgReader installedReader = nullptr;

// The position in the table is the character's code: "<GS>" stands at index 29 and becomes
// character 29. The longest names have five characters, a limit that replaceControlNames relies
// on.
const char *const ControlNames[32] = {"<NUL>", "<SOH>", "<STX>", "<ETX>", "<EOT>", "<ENQ>", "<ACK>", "<BEL>",
                                      "<BS>",  "<HT>",  "<LF>",  "<VT>",  "<FF>",  "<CR>",  "<SO>",  "<SI>",
                                      "<DLE>", "<DC1>", "<DC2>", "<DC3>", "<DC4>", "<NAK>", "<SYN>", "<ETB>",
                                      "<CAN>", "<EM>",  "<SUB>", "<ESC>", "<FS>",  "<GS>",  "<RS>",  "<US>"};

// Its human-readable digits are set in a fixed-pitch face.
bool isEanUpcFamily(int id)
{
    switch (id) {
    case 13: case 14: case 34: case 35: case 37: case 38: case 69: case 130: case 135: case 136:
        return true;
    default:
        return false;
    }
}

QString number(float v)
{
    // QString::number writes a decimal point whatever the locale, as SVG needs. Six significant
    // digits turn 12.3456789 into 12.3457.
    return QString::number(double(v), 'g', 6);
}

// Frees the encoder's symbol on every path out.
struct SymbolDeleter
{
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

} // namespace

void BarCodeShape::setSvgReader(SvgReader reader)
{
    installedReader = reader;
}

BarCodeShape::SvgReader BarCodeShape::svgReader()
{
    return installedReader;
}

BarCodeShape::BarCodeShape()
{
    for (int i = 0; i < 32; ++i)
        controlNames.insert(QLatin1String(ControlNames[i]), QChar(i));
}

BarCodeShape::~BarCodeShape()
{
    setLogo(nullptr);
}

void BarCodeShape::setLogo(Shape *shape)
{
    // Setting the same logo again must stop here, or the shape would be deleted and its pointer
    // kept.
    if (logo == shape)
        return;
    if (logo) {
        delete logo->cutSetting;
        logo->cutSetting = nullptr;
        delete logo;
    }
    logo = shape;
}

PathShape *BarCodeShape::toPath()
{
    return ShapeOutline::current(outline, stateFlags, outlineStale, [this] { buildPath(); });
}

Shape *BarCodeShape::clone() const
{
    auto *copy = new BarCodeShape;
    copy->copyBaseFrom(*this);
    copy->halfWidth = halfWidth;
    copy->halfHeight = halfHeight;
    copy->content = content;
    copy->contentMode = contentMode;
    copy->variableOffset = variableOffset;
    copy->symbology = symbology;
    copy->option1 = option1;
    copy->option2 = option2;
    copy->option3 = option3;
    copy->showText = showText;
    copy->processControlChars = processControlChars;
    // The clone builds its own outline on first use. The logo stays with the original, because
    // each destructor deletes its logo and a shared one would be freed twice.
    copy->stateFlags |= outlineStale;
    return copy;
}

void BarCodeShape::updateBounds()
{
    // The box's height follows the symbol, so the outline comes first.
    toPath();
    updateBoxBounds(halfWidth, halfHeight);
}

void BarCodeShape::unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                                     bool includeNonOutput, bool includeNonFrame)
{
    // buildPath sets halfHeight, so the box passed on below is right only once the outline is up
    // to date.
    toPath();
    unionBoxOutputExtent(halfWidth, halfHeight, extra, inOut, started, includeNonOutput, includeNonFrame);
}

void BarCodeShape::notifyOwnerArray()
{
    // A move needs no new encoding: the cached outline keeps its vertices and only takes over the
    // transform.
    if (outline)
        outline->transform = transform;
    Shape::notifyOwnerArray();
}

// Text outside angle brackets is copied straight through, while a possible name is gathered in
// token until it is closed, grows too long or is cut off by another "<". For example, "A<<GS>B"
// gives "A<", character 29 and "B".
QString BarCodeShape::replaceControlNames(const QString &text) const
{
    QString out;
    QString token;
    bool inToken = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('<')) {
            out += token;
            token = c;
            inToken = true;
            continue;
        }
        if (!inToken) {
            out += c;
            continue;
        }
        token += c;
        if (c == QLatin1Char('>')) {
            auto it = controlNames.constFind(token);
            out += it == controlNames.constEnd() ? token : QString(it.value());
            token.clear();
            inToken = false;
        } else if (token.size() > 5) {
            // No name is this long: the text was meant as typed.
            out += token;
            token.clear();
            inToken = false;
        }
    }
    // A name still open at the end, as in "12<GS", is kept as typed.
    return out + token;
}

QByteArray BarCodeShape::evaluatedContent() const
{
    const QString raw = QString::fromUtf8(content.constData(), content.size());
    QString text;
    // Only the CSV and serial number modes use this sum: a counter of 5 with an offset of 2 gives
    // 7.
    const int value = VariableTextCounter + variableOffset;
    switch (contentMode) {
    case 1: text = formatDateTime(raw, QDateTime::currentDateTime()); break;
    case 2: text = expandCsvFields(raw, value, false); break;
    case 3: text = formatSerialNumber(raw, value); break;
    default: text = raw; break;
    }
    // The names are replaced after the expansion, so a name that comes out of a CSV field is
    // replaced too.
    if (processControlChars)
        text = replaceControlNames(text);
    return text.toUtf8();
}

QByteArray BarCodeShape::encodeSvg(const QByteArray &data)
{
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        lastError = QStringLiteral("out of memory");
        return QByteArray();
    }
    symbol->symbology = symbology;
    symbol->option_1 = option1;
    symbol->option_2 = option2;
    symbol->option_3 = option3;
    symbol->show_hrt = showText ? 1 : 0;
    // The length is passed explicitly, because a replaced "<NUL>" puts a zero byte inside the
    // data.
    const int result = ZBarcode_Encode_and_Buffer_Vector(
            symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), data.size(), 0);
    // A warning is a symbol the user did not ask for: it counts as a failure.
    if (result != 0 || !symbol->vector) {
        const QString message = QString::fromUtf8(symbol->errtxt);
        // Only the text behind the first colon and the space after it is kept; a message without a
        // colon is kept whole.
        const int colon = message.indexOf(QLatin1Char(':'));
        lastError = colon < 0 ? message : message.mid(colon + 2);
        return QByteArray();
    }
    const zint_vector *v = symbol->vector;
    QString svg;
    QTextStream s(&svg);
    s << "<?xml version=\"1.0\" standalone=\"no\"?>\n"
      << "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
      << "<svg width=\"" << int(std::ceil(v->width)) << "\" height=\"" << int(std::ceil(v->height))
      << "\" stroke=\"none\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\">\n"
      << "<g id=\"barcode\" fill=\"#000000\">\n";
    if (v->rectangles) {
        s << "  <path d=\"";
        // Each bar is a closed subpath of one common path: x 2, y 0, width 3 and height 10 give
        // "M2 0h3v10h-3Z".
        for (const zint_vector_rect *r = v->rectangles; r; r = r->next)
            s << 'M' << number(r->x) << ' ' << number(r->y) << 'h' << number(r->width) << 'v' << number(r->height)
              << "h-" << number(r->width) << 'Z';
        s << "\"/>\n";
    }
    const QString family = isEanUpcFamily(symbology) ? QStringLiteral("monospace") : QStringLiteral("Arial, sans-serif");
    for (const zint_vector_string *t = v->strings; t; t = t->next) {
        const char *anchor = t->halign == 1 ? "start" : t->halign == 2 ? "end" : "middle";
        s << "\n<text x=\"" << number(t->x) << "\" y=\"" << number(t->y) << "\" text-anchor=\"" << anchor
          << "\" font-family=\"" << family << "\" font-size=\"" << number(t->fsize) << '"';
        if (t->rotation != 0)
            s << " transform=\"rotate(" << t->rotation << ',' << number(t->x) << ',' << number(t->y) << ")\"";
        // The text is escaped because a "&" or "<" in the content would break the XML.
        s << '>'
          << QString::fromUtf8(reinterpret_cast<const char *>(t->text), t->length).toHtmlEscaped()
          << "</text>";
    }
    s << "\n</g>\n</svg>\n";
    s.flush();
    return svg.toUtf8();
}

void BarCodeShape::buildPath()
{
    PathShape *path = ShapeOutline::begin(outline, *this);
    QByteArray data = evaluatedContent();
    if (data.isEmpty())
        data = " ";
    const QByteArray svg = encodeSvg(data);
    std::unique_ptr<Shape> result;
    if (!svg.isEmpty() && installedReader) {
        result.reset(installedReader(svg));
        if (!result && DebugLogging())
            qDebug().noquote() << "Error loading generated barcode SVG" << QString::fromUtf8(svg);
    }
    // The height starts out square, replacing that of the previous symbol. On failure the cross is
    // drawn in this square.
    halfHeight = halfWidth;
    if (!result) {
        // The crossed box tells the user the content cannot be encoded.
        const float hw = halfWidth;
        auto *cross = new PathShape;
        cross->verts.edit() << PathVertex(Point2(-hw, -hw)) << PathVertex(Point2(hw, hw))
                            << PathVertex(Point2(hw, -hw)) << PathVertex(Point2(-hw, hw));
        cross->prims.edit() << PathPrim{PathPrim::Line, 0, 1} << PathPrim{PathPrim::Line, 2, 3};
        result.reset(cross);
    }
    const Rect2 box = result->boundingBox();
    // A box without area, such as the cross of a bar code of width 0, has no aspect to fit by;
    // a bar code of width 0 has no box to fit into.
    if (halfWidth > 0 && box.width > 0 && box.height > 0 && std::isfinite(box.width) && std::isfinite(box.height)) {
        // With halfWidth 20 and a box of 100 by 50, halfHeight becomes 10 and both scales 0.4, so
        // the symbol keeps its proportions.
        halfHeight = halfWidth * box.height / box.width;
        const float sx = 2.0f * halfWidth / box.width;
        const float sy = 2.0f * halfHeight / box.height;
        // The translation comes first, since the box centre must lie on the origin before the
        // scaling.
        const Transform2 fit = Transform2::fromTranslation(
                                       Point2(-(box.x + box.width / 2.0f), -(box.y + box.height / 2.0f)))
                               * Transform2(sx, 0, 0, sy, 0, 0);
        QVector<Shape *> pieces;
        result->convertToPaths(pieces, 0.05f, fit);
        // The pieces belong to this method: a path is appended to the outline, and every piece is
        // then deleted.
        for (Shape *piece : pieces) {
            if (piece->type() == Kind_Path)
                path->appendPath(*static_cast<PathShape *>(piece));
            delete piece;
        }
    }
    path->cutSetting = cutSetting;
    path->cutOrder = cutOrder;
    path->powerScale = powerScale;
    path->transform = transform;
    path->stateFlags &= quint8(~outlineStale);
    path->invalidate();
    path->updateBounds();
    bounds = path->bounds;
    controlBounds = path->controlBounds;
}

void BarCodeShape::notifyContentChanged()
{
    markModified();
    invalidate();
}

void BarCodeShape::setContent(const QByteArray &text)
{
    content = text;
    notifyContentChanged();
}

void BarCodeShape::setContentMode(int mode)
{
    markModified();
    contentMode = mode;
    invalidate();
}

void BarCodeShape::setVariableOffset(int offset)
{
    variableOffset = offset;
    notifyContentChanged();
}

BarCodeSettings BarCodeShape::settings() const
{
    BarCodeSettings s;
    s.symbology = symbology;
    s.option1 = option1;
    s.option2 = option2;
    s.option3 = option3;
    s.showText = showText;
    s.processControlChars = processControlChars;
    return s;
}

void BarCodeShape::setSettings(const BarCodeSettings &s)
{
    symbology = s.symbology;
    option1 = s.option1;
    option2 = s.option2;
    option3 = s.option3;
    showText = s.showText;
    processControlChars = s.processControlChars;
    // One notification follows after all six fields are stored, so the next rebuild sees the
    // settings as a whole.
    notifyContentChanged();
}

#include "ModelElement.h"

#include "ModelShape.h"
#include "ShapeFileNumbers.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstring>

using ShapeFileNumbers::g6;
using ShapeFileNumbers::g8;
using ShapeFileNumbers::toInt;
using ShapeFileNumbers::toReal;

namespace {

// Walks a compact list text such as "V1 2 3V4 5 6".
class TripleScanner
{
public:
    explicit TripleScanner(const QString &text) : t(text) {}

    bool atEnd() const { return i >= t.size(); }
    QChar peek(int ahead = 0) const { return i + ahead < t.size() ? t.at(i + ahead) : QChar(); }
    void skip() { ++i; }
    // A token after at most one blank, up to a blank, one of enders or the end; false when it
    // is longer than the file's numbers can be.
    bool token(const char *enders, QString &out)
    {
        if (peek() == QLatin1Char(' '))
            ++i;
        const int start = i;
        while (i < t.size() && t.at(i) != QLatin1Char(' ') && !std::strchr(enders, t.at(i).toLatin1()))
            ++i;
        out = t.mid(start, i - start);
        return out.size() <= ModelElement::MaxNumberLength;
    }
    bool point(const char *enders, Point3 &p)
    {
        QString x, y, z;
        if (!token(enders, x) || !token(enders, y) || !token(enders, z))
            return false;
        p = Point3(toReal(x), toReal(y), toReal(z));
        return true;
    }

private:
    const QString &t;
    int i = 0;
};

QString point(const Point3 &p)
{
    return g8(p.x) + QLatin1Char(' ') + g8(p.y) + QLatin1Char(' ') + g8(p.z);
}

} // namespace

void ModelElement::write(const ModelShape *m, QXmlStreamWriter &w)
{
    w.writeAttribute(QStringLiteral("AsWireframe"), m->wireframe ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("Ppmm"), g6(m->previewPpmm));
}

void ModelElement::writeChildren(const ModelShape *m, QXmlStreamWriter &w)
{
    const Transform3 &t = m->transform3d();
    const float numbers[12] = {t.m11, t.m12, t.m13, t.m21, t.m22, t.m23, t.m31, t.m32, t.m33, t.dx, t.dy, t.dz};
    QStringList parts;
    for (float v : numbers)
        parts << g6(v);
    w.writeTextElement(QStringLiteral("XForm3d"), parts.join(QLatin1Char(' ')));
    QString verts;
    for (const Point3 &p : m->vertices)
        verts += QLatin1Char('V') + point(p);
    w.writeTextElement(QStringLiteral("Vert3List"), verts);
    QString faces;
    for (const ModelFace &f : m->faces) {
        faces += f.isTriangle() ? QLatin1Char('T') : QLatin1Char('P');
        for (int k = 0; k < f.indices.size(); ++k) {
            if (k > 0)
                faces += QLatin1Char(' ');
            faces += QString::number(f.indices.at(k));
        }
        faces += QLatin1Char('N') + point(f.normal);
    }
    w.writeTextElement(QStringLiteral("FaceList"), faces);
}

void ModelElement::read(const QXmlStreamAttributes &a, ModelShape *m)
{
    // Older files lack them and keep the defaults.
    if (a.hasAttribute(QLatin1String("AsWireframe")))
        m->wireframe = toInt(a.value(QLatin1String("AsWireframe"))) != 0;
    if (a.hasAttribute(QLatin1String("Ppmm")))
        m->previewPpmm = toReal(a.value(QLatin1String("Ppmm")));
}

void ModelElement::readTransform3d(const QString &text, ModelShape *m)
{
    Transform3 t;
    float *numbers[12] = {&t.m11, &t.m12, &t.m13, &t.m21, &t.m22, &t.m23,
                          &t.m31, &t.m32, &t.m33, &t.dx,  &t.dy,  &t.dz};
    const QStringList parts = text.split(QLatin1Char(' '));
    for (int k = 0; k < parts.size() && k < 12; ++k)
        *numbers[k] = toReal(parts.at(k));
    m->setTransform3d(t);
}

bool ModelElement::readVertices(const QString &text, QVector<Point3> &out)
{
    TripleScanner s(text);
    while (!s.atEnd()) {
        if (s.peek() != QLatin1Char('V')) {
            s.skip();
            continue;
        }
        s.skip();
        Point3 p;
        if (!s.point("VcST", p))
            return false;
        out.append(p);
    }
    return true;
}

bool ModelElement::readFaces(const QString &text, QVector<ModelFace> &out)
{
    TripleScanner s(text);
    ModelFace face;
    while (!s.atEnd()) {
        const QChar c = s.peek();
        if ((c == QLatin1Char('P') || c == QLatin1Char('T')) && s.peek(1) != QLatin1Char('N')) {
            s.skip();
            while (!s.atEnd() && s.peek() != QLatin1Char('N')) {
                QString number;
                if (!s.token("LBNV", number))
                    return false;
                if (!number.isEmpty())
                    face.indices.append(toInt(number));
                else if (!s.atEnd() && s.peek() != QLatin1Char('N'))
                    s.skip();
            }
        } else if (c == QLatin1Char('N')) {
            s.skip();
            if (!s.point("PTVcS", face.normal))
                return false;
            out.append(face);
            face = ModelFace();
        } else {
            s.skip();
        }
    }
    // A face without its normal is not complete: it is not added.
    return true;
}

int ModelElement::dropBadFaces(ModelShape *m)
{
    const int n = m->vertices.size();
    const int before = m->faces.size();
    m->faces.erase(std::remove_if(m->faces.begin(), m->faces.end(),
                                  [n](const ModelFace &f) {
                                      return std::any_of(f.indices.begin(), f.indices.end(),
                                                         [n](int i) { return i < 0 || i >= n; });
                                  }),
                   m->faces.end());
    return before - m->faces.size();
}

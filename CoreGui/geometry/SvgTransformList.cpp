/*
 * Builds one matrix from a transform list by matching its name(arguments) items from left to right
 * and multiplying each new one in front of the result. In "translate(10) scale(2)" the scale
 * therefore acts first: x = 1 becomes 2 and then 12.
 */
#include "SvgTransformList.h"

#include "DebugLog.h"

#include <QRegularExpression>
#include <QVector>
#include <QtDebug>

#include <cmath>

namespace {

constexpr float DegToRad = 3.14159265358979f / 180.0f;

} // namespace

Transform2 parseSvgTransform(const QString &text)
{
    Transform2 result;
    static const QRegularExpression item(QStringLiteral("([A-Za-z]+)\\s*\\(([^)]*)\\)"));
    auto it = item.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        QVector<float> v;
        // Arguments end at the first one that is not a finite number, and those before it still
        // count: translate(10 x) is read as translate(10).
        for (const QString &p : m.captured(2).split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
            bool ok = false;
            const float f = p.toFloat(&ok);
            if (!ok || !std::isfinite(f))
                break;
            v.append(f);
        }
        Transform2 t;
        if (name == QLatin1String("matrix") && v.size() >= 6) {
            t = Transform2(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (name == QLatin1String("translate") && !v.isEmpty()) {
            t = Transform2::fromTranslation(Point2(v[0], v.size() > 1 ? v[1] : 0.0f));
        } else if (name == QLatin1String("scale") && !v.isEmpty()) {
            // A single factor scales both axes, whereas a missing second value of translate is 0.
            t = Transform2(v[0], 0, 0, v.size() > 1 ? v[1] : v[0], 0, 0);
        } else if (name == QLatin1String("rotate") && !v.isEmpty()) {
            const float a = v[0] * DegToRad, c = std::cos(a), s = std::sin(a);
            t = Transform2(c, s, -s, c, 0, 0);
            // The left factor acts first: the centre is moved to the origin, the rotation applied
            // and the centre moved back. rotate(90 5 5) leaves (5,5) in place and takes (10,5) to
            // (5,10).
            if (v.size() >= 3) {
                t = Transform2::fromTranslation(Point2(-v[1], -v[2])) * t
                    * Transform2::fromTranslation(Point2(v[1], v[2]));
            }
        } else if (name == QLatin1String("skewX") && !v.isEmpty()) {
            t = Transform2(1, 0, std::tan(v[0] * DegToRad), 1, 0, 0);
        } else if (name == QLatin1String("skewY") && !v.isEmpty()) {
            t = Transform2(1, std::tan(v[0] * DegToRad), 0, 1, 0, 0);
        } else {
            if (DebugLogging())
                qDebug().noquote() << "SVG import: transform not understood:" << m.captured(0);
            break;
        }
        // The rightmost item acts first.
        result = t * result;
    }
    return result;
}

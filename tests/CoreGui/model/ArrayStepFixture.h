#pragma once

#include "ArrayShape.h"
#include "ShapeStepFixture.h"

#include <algorithm>
#include <utility>

// The shape step fixture with virtual arrays in the document, for the steps that must keep an
// array's sources and copies as they were.
class ArrayStepFixture : public ShapeStepFixture
{
protected:
    // An array of cols copies in a row at the end of the document, repeating sources.
    ArrayShape *placeArray(const QString &name, const QVector<Shape *> &sources, int cols = 3)
    {
        auto *array = new ArrayShape();
        array->params.numCols = cols;
        names.insert(array, name);
        doc.addShape(array, true);
        if (!sources.isEmpty())
            array->addSources(sources);
        return array;
    }

    // The sources by name, sorted, "~" marking a companion; then every shape of the fixture
    // with the array it names ("-" for none).
    QString membership(ArrayShape *array) const
    {
        QStringList sources;
        for (Shape *s : array->sources())
            sources << nameOf(s) + (s->arrayCompanion ? QStringLiteral("~") : QString());
        sources.sort();
        QStringList owners;
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (it.key()->type() != Shape::Kind_VirtualArray)
                owners << it.value() + QLatin1Char('>')
                                + (it.key()->ownerArray ? nameOf(it.key()->ownerArray)
                                                        : QStringLiteral("-"));
        }
        owners.sort();
        return sources.join(QLatin1Char(' ')) + QStringLiteral(" | ")
                + owners.join(QLatin1Char(' '));
    }

    // Where the array's copies stand: the corner of every copy's box, in x then y order, so
    // the array's output is compared whatever order its sources are listed in.
    static QString copies(ArrayShape *array)
    {
        QVector<std::pair<int, int>> corners;
        for (Shape *copy : array->instances()) {
            const Rect2 box = copy->boundingBox();
            corners.append({qRound(box.x), qRound(box.y)});
            delete copy;
        }
        std::sort(corners.begin(), corners.end());
        QStringList out;
        for (const auto &c : qAsConst(corners))
            out << QStringLiteral("%1,%2").arg(c.first).arg(c.second);
        return out.join(QLatin1Char(' '));
    }
};

#pragma once

#include <QColor>
#include <QMap>
#include <QSet>
#include <QVector>

class Prefs;
class Shape;

// One colour met by an importer and the shapes registered under it.
struct ImportColorGroup
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    int paletteIndex = -1;
    QVector<Shape *> shapes; // not owned
};

// Groups the shapes an importer creates by colour and, once the tree is complete, gives every
// colour a palette layer: the nearest palette colour when no earlier colour took it, else the
// nearest free one, else the lowest free layer.
class ImportColorMap
{
public:
    void addShape(const QColor &colour, Shape *shape);
    // Takes the shape out of its colour's group; the group stays.
    void removeShape(const QColor &colour, Shape *shape);
    // Takes every shape of the set out of its group, in one pass over the groups.
    void removeShapes(const QSet<Shape *> &gone);
    // Registers a copy of a registered shape in the source's group.
    void addCopy(Shape *source, Shape *copy);
    void assignLayers();

    const QVector<ImportColorGroup> &colorGroups() const { return groups; }

    // Whose "MatchToolLayerColors" counts; null: the defaults.
    const Prefs *prefs = nullptr;

private:
    QMap<QRgb, int> colorIndex;
    QMap<Shape *, int> shapeGroup;
    QVector<ImportColorGroup> groups;
};
